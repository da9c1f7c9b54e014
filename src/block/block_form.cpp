/*
 * A modal dialog that gathers one block of consecutive issues of a regular series and hands it to
 * AddBlock. The constructor keeps the shared series type and grade, switches the type to regular,
 * marks the form open and wires the fields; giveBackSharedValues puts the kept values back exactly
 * once, whether the dialog ends through done or is destroyed. addBlock copies every field's text
 * into a BlockRequest, then moves focus to a refused field, or adds newly created names to the
 * lists and clears the entries when no number was left out. lookUpSeries fills the publisher from
 * the series' first stored row.
 */
#include "block/block_form.h"

#include "block/add_issue_block.h"
#include "data/grades.h"
#include "data/issue_columns.h"
#include "data/lookup_tables.h"
#include "data/series_tables.h"
#include "data/session.h"
#include "help/help_topics.h"
#include "input/series_issues.h"
#include "widgets/busy_cursor.h"
#include "widgets/field_keys.h"
#include "widgets/grade_picker.h"
#include "widgets/guarded_action.h"
#include "widgets/money_edit.h"
#include "widgets/name_field.h"
#include "widgets/window_helpers.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace iw
{

namespace
{

// When a field is given, the label becomes its buddy, so the label's mnemonic focuses the field,
// and the field takes the label text as its accessible name; the lone "To" between From and To has
// no field.
QLabel* label(const QString& text, const QString& name, QWidget* field = nullptr)
{
    auto* l = new QLabel(text);
    l->setObjectName(name);
    if (field) {
        l->setBuddy(field);
        field->setAccessibleName(text);
    }
    return l;
}

// The caller passes the matching issue column's width as the length limit, so the box never holds
// more characters than the column takes.
QLineEdit* numberBox(const QString& name, const QString& help, int maxLength)
{
    auto* box = new QLineEdit;
    box->setObjectName(name);
    box->setToolTip(help);
    box->setAlignment(Qt::AlignCenter);
    box->setMaxLength(maxLength);
    return box;
}

QPushButton* button(const QString& caption, const QString& name)
{
    auto* b = new QPushButton(caption);
    b->setObjectName(name);
    // Enter moves on from a field; on a button it presses that button alone.
    b->setAutoDefault(false);
    return b;
}

} // namespace

// The members keep the caller's series type and grade before the body overwrites the type, so
// giveBackSharedValues can restore the values the other pages had.
BlockForm::BlockForm(Session& session, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      m_session(session), m_keptType(session.state.CurrentSeriesType),
      m_keptGrade(session.state.CurrentCondID)
{
    setObjectName(QStringLiteral("frmBlock"));
    setHelpTopic(this, HelpTopic::BlockAddForm);
    setWindowTitle(QStringLiteral("Multiple Issue Adding Form"));
    setModal(true);
    SharedState& state = m_session.state;
    // The type must be regular before ListSeriesOfType runs further down, which lists the series
    // of the current type.
    state.CurrentSeriesType = SeriesType::Regular;
    state.BlockFormOpen = true;

    cdbBlkSeries = new QComboBox;
    cdbBlkSeries->setObjectName(QStringLiteral("cdbBlkSeries"));
    cdbBlkSeries->setToolTip(QStringLiteral("Series Name"));
    makeNameField(cdbBlkSeries, MaxSeriesNameLength);
    cdbBlkPub = new QComboBox;
    cdbBlkPub->setObjectName(QStringLiteral("cdbBlkPub"));
    makeNameField(cdbBlkPub, MaxNameLength);
    cbxBlkCond = new QComboBox;
    cbxBlkCond->setObjectName(QStringLiteral("cbxBlkCond"));
    cbxBlkCond->setToolTip(QStringLiteral("Condition that Comicbook is in"));
    makeNameField(cbxBlkCond);
    txtBlkSeriesNo =
        numberBox(QStringLiteral("txtBlkSeriesNo"), QStringLiteral("Series Number of Issue"),
                  issueFieldLength("SeriesNo"));
    // The box starts at "1", the same number AddBlock assumes when it is left empty.
    txtBlkSeriesNo->setText(QStringLiteral("1"));
    txtBlkFrom = numberBox(QStringLiteral("txtBlkFrom"),
                           QStringLiteral("First Issue number of comic you would like to add"),
                           issueFieldLength("Issue"));
    txtBlkTo = numberBox(QStringLiteral("txtBlkTo"),
                         QStringLiteral("Last Issue number of comic you would like to add."),
                         issueFieldLength("Issue"));
    mbxBlkValue = new MoneyEdit(MoneyTextWidth);
    mbxBlkValue->setObjectName(QStringLiteral("mbxBlkValue"));
    mbxBlkValue->setToolTip(QStringLiteral("Current Value of comics (not required)"));
    btnBlkAdd = button(QStringLiteral("Add Block"), QStringLiteral("btnBlkAdd"));
    btnBlkExit = button(QStringLiteral("Exit"), QStringLiteral("btnBlkExit"));

    auto* names = new QGridLayout;
    names->addWidget(label(QStringLiteral("Series"), QStringLiteral("Label2_0"), cdbBlkSeries), 0,
                     0);
    names->addWidget(label(QStringLiteral("Publisher"), QStringLiteral("Label2_1"), cdbBlkPub), 0,
                     1);
    names->addWidget(label(QStringLiteral("Condition"), QStringLiteral("Label2_2"), cbxBlkCond), 0,
                     2);
    names->addWidget(cdbBlkSeries, 1, 0);
    names->addWidget(cdbBlkPub, 1, 1);
    names->addWidget(cbxBlkCond, 1, 2);
    names->setColumnStretch(0, 3);
    names->setColumnStretch(1, 2);
    names->setColumnStretch(2, 2);
    cdbBlkSeries->setMinimumWidth(twipsToPixelsX(2600, this));
    cdbBlkPub->setMinimumWidth(twipsToPixelsX(1800, this));

    auto* numbers = new QGridLayout;
    numbers->addWidget(
        label(QStringLiteral("Series No"), QStringLiteral("Label1_0"), txtBlkSeriesNo), 0, 0,
        Qt::AlignHCenter);
    numbers->addWidget(label(QStringLiteral("From"), QStringLiteral("Label1_4"), txtBlkFrom), 0, 1,
                       Qt::AlignHCenter);
    numbers->addWidget(label(QStringLiteral("To"), QStringLiteral("Label1_3"), txtBlkTo), 0, 3,
                       Qt::AlignHCenter);
    numbers->addWidget(
        label(QStringLiteral("Price Bought"), QStringLiteral("Label1_2"), mbxBlkValue), 0, 4,
        Qt::AlignHCenter);
    numbers->addWidget(txtBlkSeriesNo, 1, 0);
    numbers->addWidget(txtBlkFrom, 1, 1);
    numbers->addWidget(label(QStringLiteral("To"), QStringLiteral("Label1_1")), 1, 2,
                       Qt::AlignCenter);
    numbers->addWidget(txtBlkTo, 1, 3);
    numbers->addWidget(mbxBlkValue, 1, 4);
    for (QLineEdit* box : {txtBlkSeriesNo, txtBlkFrom, txtBlkTo})
        box->setFixedWidth(twipsToPixelsX(900, this));
    mbxBlkValue->setMinimumWidth(twipsToPixelsX(1500, this));
    numbers->setColumnStretch(5, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnBlkAdd);
    buttons->addWidget(btnBlkExit);
    buttons->addStretch();

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(names);
    layout->addSpacing(8);
    layout->addLayout(numbers);
    layout->addSpacing(8);
    layout->addLayout(buttons);
    // The dialog takes the layout's size and cannot be resized by the user.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // Typing flows as the form reads.
    QWidget* order[] = {cdbBlkSeries, cdbBlkPub,   cbxBlkCond, txtBlkSeriesNo, txtBlkFrom,
                        txtBlkTo,     mbxBlkValue, btnBlkAdd,  btnBlkExit};
    // Each widget is chained to the one before it, giving the Tab order from the series name to
    // Exit.
    for (std::size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);

    // The series field: other keys arm completion, Enter looks the series up.
    watchEvents(cdbBlkSeries, [this, &state](QEvent* event) {
        // Only key presses matter; returning true swallows Enter so the combo box does not act on
        // it, while any other key arms type-ahead and still reaches the field.
        if (event->type() != QEvent::KeyPress)
            return false;
        if (isEnterKey(event)) {
            lookUpSeries();
            return true;
        }
        state.TypeAheadArmed = true;
        return false;
    });
    completeOnChange(cdbBlkSeries, state, true);
    armingKeys(cdbBlkPub, state);
    completeOnChange(cdbBlkPub, state, true);
    enterMovesOn(cbxBlkCond);
    connectAction(cbxBlkCond, &QComboBox::editTextChanged, this, m_session.prompter,
                  [&state](const QString& text) { ReadCondition(state, text); });
    // The casts give the braced list a single element type, since MoneyEdit and QLineEdit differ.
    for (QWidget* field : {static_cast<QWidget*>(txtBlkSeriesNo), static_cast<QWidget*>(txtBlkFrom),
                           static_cast<QWidget*>(txtBlkTo), static_cast<QWidget*>(mbxBlkValue)})
        enterMovesOn(field);
    connectAction(btnBlkAdd, &QPushButton::clicked, this, m_session.prompter, &BlockForm::addBlock);
    connectAction(btnBlkExit, &QPushButton::clicked, this, m_session.prompter,
                  &BlockForm::exitForm);

    // With the form open every regular series is listed, with or without issues.
    if (m_session.library.isOpen()) {
        cdbBlkSeries->addItems(
            ListSeriesOfType(m_session.library, state, SeriesListMode::InputPage));
        setSortedNames(cdbBlkPub, FillNameList(m_session.library, QStringLiteral("Pub")));
    }
    // Adding items to an empty combo box selects the first one, so the selection and text are
    // cleared to start with no series or publisher chosen.
    cdbBlkSeries->setCurrentIndex(-1);
    cdbBlkSeries->setEditText(QString());
    FillConditionList(cbxBlkCond);
    cdbBlkPub->setCurrentIndex(-1);
    cdbBlkPub->setEditText(QString());
    cdbBlkSeries->setFocus();
}

// Covers a dialog destroyed without passing through done; the guard in giveBackSharedValues keeps
// a second call from writing anything.
BlockForm::~BlockForm()
{
    giveBackSharedValues();
}

void BlockForm::giveBackSharedValues()
{
    // Without this guard, the destructor after done would write the kept values again and
    // overwrite any type or grade set since the form closed.
    if (m_givenBack)
        return;
    m_givenBack = true;
    m_session.state.BlockFormOpen = false;
    m_session.state.CurrentSeriesType = m_keptType;
    m_session.state.CurrentCondID = m_keptGrade;
}

void BlockForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Centring happens on the first show only, so a later show keeps wherever the dialog was.
    if (!m_centred) {
        m_centred = true;
        CentreForm(this);
    }
}

void BlockForm::lookUpSeries()
{
    SharedState& state = m_session.state;
    const QString name = cdbBlkSeries->currentText().trimmed();
    // A blank or all-space name empties the field and looks nothing up.
    if (name.isEmpty()) {
        cdbBlkSeries->setEditText(QString());
        return;
    }
    state.TypeAheadArmed = false;
    // A series with a stored row gives its publisher and focus skips to From; otherwise the
    // publisher is cleared and focused for the user to enter.
    const auto first = FirstRowOfSeries(m_session.library, state, name);
    if (first) {
        cdbBlkPub->setEditText(first->publisher);
        txtBlkFrom->setFocus();
    } else {
        cdbBlkPub->setEditText(QString());
        cdbBlkPub->setFocus();
    }
}

void BlockForm::addBlock()
{
    BlockRequest request;
    request.series = cdbBlkSeries->currentText();
    request.publisher = cdbBlkPub->currentText();
    request.condition = cbxBlkCond->currentText();
    request.seriesNo = txtBlkSeriesNo->text();
    request.from = txtBlkFrom->text();
    request.to = txtBlkTo->text();
    request.price = mbxBlkValue->shownText();
    BlockResult result;
    {
        // The busy cursor lasts only for the AddBlock call and is gone before focus moves.
        BusyCursor busy;
        result = AddBlock(m_session, request);
    }
    if (result.outcome == BlockOutcome::Refused) {
        // Indexed by the value of BlockField, so the order must follow that enum: None, Series,
        // Publisher, Condition, SeriesNo, From, To, Price. For example, To has value 6 and selects
        // txtBlkTo; None maps to nothing and leaves focus alone.
        QWidget* const fields[] = {nullptr,        cdbBlkSeries, cdbBlkPub, cbxBlkCond,
                                   txtBlkSeriesNo, txtBlkFrom,   txtBlkTo,  mbxBlkValue};
        if (QWidget* field = fields[int(result.field)])
            field->setFocus();
        return;
    }
    // ReadOnly and Failed fall through here with the entries untouched.
    if (result.outcome != BlockOutcome::Added)
        return; // the entries stay for another try
    // A new series goes to the end of the list unsorted, while a new publisher is inserted into
    // its sorted place.
    if (result.seriesCreated)
        cdbBlkSeries->addItem(result.seriesName); // at the end, as the user sees it
    if (result.publisherCreated)
        addSortedName(cdbBlkPub, result.publisher);
    // Numbers not added keep the block on the form, to mend and add again.
    if (!result.notAdded.isEmpty())
        return;
    clearEntries();
}

void BlockForm::clearEntries()
{
    m_session.state.TypeAheadArmed = false;
    cdbBlkSeries->setCurrentIndex(-1);
    cdbBlkSeries->setEditText(QString());
    cdbBlkPub->setCurrentIndex(-1);
    cdbBlkPub->setEditText(QString());
    txtBlkFrom->clear();
    txtBlkTo->clear();
    // Cleared to empty rather than back to "1"; AddBlock still reads empty as series number 1.
    txtBlkSeriesNo->clear();
    mbxBlkValue->setAmountText(QString());
    cdbBlkSeries->setFocus();
}

// done restores the shared values, so every way out of the form passes through
// giveBackSharedValues.
void BlockForm::exitForm()
{
    SlideAwayForm(this);
    done(QDialog::Rejected);
}

// Esc and the close box take the same route as Exit, sliding away before closing.
void BlockForm::reject()
{
    exitForm();
}

void BlockForm::done(int result)
{
    giveBackSharedValues();
    QDialog::done(result);
}

// Keys the helper does not take go to QDialog, whose handler turns Esc into reject and so into
// exitForm.
void BlockForm::keyPressEvent(QKeyEvent* event)
{
    if (!enterPressesOrMovesOn(this, event))
        QDialog::keyPressEvent(event);
}

} // namespace iw
