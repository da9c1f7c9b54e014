/*
 * Builds the dialog that edits one issue of the series named in the shared state. The constructor
 * lays out the name combos, the value and sale fields, the guest rows and the cover, and fills
 * them from the row map and from OpenedIssueNames. It then fixes the dialog at its laid-out size.
 * Each field bound to a column is tagged with setEntryOf, so that SaveEditedIssue can send focus
 * back to a field whose value the save refused. editedIssue gathers every field into an
 * EditedIssue for the free iw::SaveEditedIssue, and closeForm folds the window away and ends exec
 * with accept or reject. The Near Mint value and the picked grade feed recomputeValue, which
 * rewrites the condition value.
 */
#include "edit/comic_form.h"

#include "data/covers.h"
#include "data/db_error.h"
#include "data/grades.h"
#include "data/guest_set.h"
#include "data/issue_columns.h"
#include "data/lookup_tables.h"
#include "data/opened_issue.h"
#include "data/session.h"
#include "edit/save_edited_issue.h"
#include "help/help_topics.h"
#include "widgets/cover_area.h"
#include "widgets/date_edit.h"
#include "widgets/field_keys.h"
#include "widgets/grade_picker.h"
#include "widgets/guarded_action.h"
#include "widgets/guest_rows.h"
#include "widgets/money_edit.h"
#include "widgets/name_field.h"
#include "widgets/window_helpers.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace iw
{

namespace
{

// A maxLength of zero or less leaves the line edit's own limit in place; the hidden guest key
// field relies on this by passing 0. Any other value, such as issueFieldLength("Title"), caps what
// the user can type.
QLineEdit* textField(const QString& name, int maxLength, QWidget* parent)
{
    auto* field = new QLineEdit(parent);
    field->setObjectName(name);
    if (maxLength > 0)
        field->setMaxLength(maxLength);
    return field;
}

// A label that names its field for the user and for screen readers.
void labelled(QFormLayout* form, const QString& text, QWidget* field)
{
    // The label is parented to the field's own parent, so it belongs to the same group box as the
    // field it names.
    auto* label = new QLabel(text, field->parentWidget());
    label->setBuddy(field);
    field->setAccessibleName(text);
    form->addRow(label, field);
}

} // namespace

// CustomizeWindowHint turns off the default title bar buttons and WindowTitleHint brings back only
// the title. The title bar therefore offers no close box, which keeps Update and Exit as the only
// ways out. The row map is copied into m_row.
ComicForm::ComicForm(Session& session, qint64 rowid, const QVariantMap& row, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint |
                          Qt::WindowTitleHint),
      m_session(session), m_rowid(rowid), m_row(row)
{
    setObjectName(QStringLiteral("frmUpdate"));
    setHelpTopic(this, HelpTopic::ComicForm);
    setWindowTitle(QStringLiteral("Individual Comic Information"));
    SharedState& state = session.state;
    // The category combo and its label are shown only for Misc series, but editedIssue reads the
    // hidden combo for every type as well.
    const bool misc = state.CurrentSeriesType == SeriesType::Misc;

    auto* top = new QVBoxLayout(this);
    auto* series = new QLabel(state.EditedSeriesName, this);
    series->setObjectName(QStringLiteral("UcdbSeries"));
    series->setFont(QFont(QStringLiteral("Times New Roman"), 12, QFont::Bold));
    top->addWidget(series);

    auto* columns = new QHBoxLayout;
    top->addLayout(columns);

    // Names and the issue's place.
    auto* names = new QFormLayout;
    columns->addLayout(names);
    auto* seriesNo = new QLabel(row.value(QStringLiteral("SeriesNo")).toString(), this);
    seriesNo->setObjectName(QStringLiteral("Label15"));
    names->addRow(QStringLiteral("Series No."), seriesNo);
    auto* issue = new QLabel(row.value(QStringLiteral("Issue")).toString(), this);
    issue->setObjectName(QStringLiteral("Label16"));
    names->addRow(QStringLiteral("Issue#"), issue);
    m_print = textField(QStringLiteral("UtxtPrintNo"), issueFieldLength("Print"), this);
    m_print->setToolTip(QStringLiteral("Issue Print Letter"));
    // Print is upper-cased when the field is left and again in editedIssue, so a letter pasted or
    // typed in the field is stored upper-case either way.
    upperCaseOnLeave(m_print);
    labelled(names, QStringLiteral("Print"), m_print);

    // Each name combo takes the sorted names stored under its code (Pub, Cat, Loc, Wri, Art, Ink),
    // is capped at MaxNameLength, and is tied to the shared state for typing and completion. The
    // lambda captures locals by reference and runs only inside the constructor.
    auto nameField = [&](const QString& object, const QString& code) {
        auto* box = new QComboBox(this);
        box->setObjectName(object);
        makeNameField(box, MaxNameLength);
        setSortedNames(box, FillNameList(session.library, code));
        armingKeys(box, state);
        completeOnChange(box, state, true);
        return box;
    };
    m_pub = nameField(QStringLiteral("UcdbPub"), QStringLiteral("Pub"));
    labelled(names, QStringLiteral("Publisher"), m_pub);
    m_title = textField(QStringLiteral("UtxtTitle"), issueFieldLength("Title"), this);
    m_title->setToolTip(QStringLiteral("Title of Comicbook"));
    labelled(names, QStringLiteral("Title"), m_title);
    m_cat = nameField(QStringLiteral("UcdbCat"), QStringLiteral("Cat"));
    m_catLabel = new QLabel(QStringLiteral("Catagory"), this);
    m_catLabel->setObjectName(QStringLiteral("UlblCat"));
    m_catLabel->setBuddy(m_cat);
    m_cat->setAccessibleName(QStringLiteral("Catagory"));
    names->addRow(m_catLabel, m_cat);
    m_cat->setVisible(misc);
    m_catLabel->setVisible(misc);
    m_loc = nameField(QStringLiteral("UcdbLoc"), QStringLiteral("Loc"));
    labelled(names, QStringLiteral("Location"), m_loc);
    // The creator slots are stored by index (0 penciller, 1 inker, 2 writer), not in the order
    // they appear on screen. showOpenedIssue and editedIssue use the same indices.
    m_creators[2] = nameField(QStringLiteral("UcbxCreator2"), QStringLiteral("Wri"));
    labelled(names, QStringLiteral("Writer"), m_creators[2]);
    m_creators[0] = nameField(QStringLiteral("UcbxCreator0"), QStringLiteral("Art"));
    labelled(names, QStringLiteral("Penciller"), m_creators[0]);
    m_creators[1] = nameField(QStringLiteral("UcbxCreator1"), QStringLiteral("Ink"));
    labelled(names, QStringLiteral("Inker"), m_creators[1]);

    // Values.
    auto* middle = new QVBoxLayout;
    columns->addLayout(middle);
    auto* valueBox = new QGroupBox(QStringLiteral("Value Information"), this);
    auto* values = new QFormLayout(valueBox);
    m_cost = new MoneyEdit(MoneyTextWidth, valueBox);
    m_cost->setObjectName(QStringLiteral("UmeCost"));
    labelled(values, QStringLiteral("Price Paid"), m_cost);
    m_condition = new QComboBox(valueBox);
    m_condition->setObjectName(QStringLiteral("UcdbCondition"));
    labelled(values, QStringLiteral("Condition"), m_condition);
    m_date = new DateEdit(valueBox);
    m_date->setObjectName(QStringLiteral("UmbxDate"));
    labelled(values, QStringLiteral("Issue Date"), m_date);
    m_nearMint = new MoneyEdit(MoneyTextWidth, valueBox);
    m_nearMint->setObjectName(QStringLiteral("UmeNMValue"));
    labelled(values, QStringLiteral("Near Mint Value"), m_nearMint);
    m_copies = textField(QStringLiteral("UtxtCopies"), issueFieldLength("Copies"), valueBox);
    labelled(values, QStringLiteral("# of Copies"), m_copies);
    m_value = new MoneyEdit(MoneyTextWidth, valueBox);
    m_value->setObjectName(QStringLiteral("UmbxComicValue"));
    m_value->setToolTip(
        QStringLiteral("The value calculated according to Condition of comicbook."));
    labelled(values, QStringLiteral("Condition Value"), m_value);
    middle->addWidget(valueBox);

    auto* commentBox = new QGroupBox(QStringLiteral("Comments"), this);
    auto* commentLayout = new QVBoxLayout(commentBox);
    m_comments = new QPlainTextEdit(commentBox);
    m_comments->setObjectName(QStringLiteral("UtxtComments"));
    m_comments->setAccessibleName(QStringLiteral("Comments"));
    // Tab leaves the comments box instead of inserting a tab character, so the form keeps one tab
    // order.
    m_comments->setTabChangesFocus(true);
    limitLength(m_comments, issueFieldLength("Comments"));
    m_comments->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_comments->setMaximumHeight(60);
    commentLayout->addWidget(m_comments);
    middle->addWidget(commentBox);

    auto* specialBox = new QGroupBox(QStringLiteral("Special Catagories"), this);
    auto* special = new QFormLayout(specialBox);
    m_sale = textField(QStringLiteral("Text1"), issueFieldLength("Sale"), specialBox);
    m_sale->setAlignment(Qt::AlignCenter);
    labelled(special, QStringLiteral("# Of Copies For Sale"), m_sale);
    m_salePrice = new MoneyEdit(MoneyTextWidth, specialBox);
    m_salePrice->setObjectName(QStringLiteral("UmeSale"));
    labelled(special, QStringLiteral("Sale Price"), m_salePrice);
    m_autographs =
        textField(QStringLiteral("UtxtAutographNo"), issueFieldLength("Autograph"), specialBox);
    m_autographs->setAlignment(Qt::AlignCenter);
    labelled(special, QStringLiteral("# Of Autographed Copies"), m_autographs);
    m_autographValue = new MoneyEdit(MoneyTextWidth, specialBox);
    m_autographValue->setObjectName(QStringLiteral("UmeAutograph"));
    labelled(special, QStringLiteral("Autographed Value"), m_autographValue);
    middle->addWidget(specialBox);

    // Guests.
    auto* guestBox = new QGroupBox(QStringLiteral("Guest"), this);
    auto* guestLayout = new QVBoxLayout(guestBox);
    m_guests = new GuestRows(state, QStringLiteral("U"), guestBox);
    m_guests->setHeadings(QStringLiteral("H"), QStringLiteral("V"));
    m_guests->setAskLeaningOfNewNames(true);
    m_guests->setNames(FillNameList(session.library, QStringLiteral("Char")));
    // The lookup holds a reference to the session's library. The session has to outlive the form,
    // as m_session already requires.
    m_guests->setLeaningLookup([&library = session.library](const QString& name) {
        return CharacterLeaning(library, name);
    });
    guestLayout->addWidget(m_guests);
    guestLayout->addStretch();
    // A hidden field keeps the guest set key the issue was opened with. showOpenedIssue fills it,
    // and editedIssue hands it to the save unchanged.
    m_guestKey = textField(QStringLiteral("UtxtGuest"), 0, guestBox);
    m_guestKey->setVisible(false);
    columns->addWidget(guestBox);
    // A touch marks both the form's own flag, which is passed to the save as guestsChanged, and
    // the shared GuestsChanged.
    connect(m_guests, &GuestRows::touched, this, [this] {
        m_guestsChanged = true;
        m_session.state.GuestsChanged = true;
    });

    // The cover, beside everything else: the form widens for it.
    m_cover = new CoverArea(&session.prompter, QStringLiteral("U"), this);
    columns->addWidget(m_cover);
    try {
        // The cover is read from the table that editedSeriesTable names for the current type and
        // series, by the row's rowid.
        m_cover->showStored(
            readCover(session.library,
                      editedSeriesTable(state.CurrentSeriesType, state.EditedSeriesName), rowid));
    } catch (const DbError&) {
        // Unreadable: the form opens without its cover, which Update then
        // leaves as it is unless the user gives another.
        m_cover->showStored(QByteArray("?"));
    }

    auto* buttons = new QHBoxLayout;
    m_update = new QPushButton(QStringLiteral("&Update"), this);
    m_update->setObjectName(QStringLiteral("UbtnUpdate"));
    m_exit = new QPushButton(QStringLiteral("E&xit"), this);
    m_exit->setObjectName(QStringLiteral("UbtnExit"));
    buttons->addStretch();
    buttons->addWidget(m_update);
    buttons->addWidget(m_exit);
    top->addLayout(buttons);
    m_guests->setAfterLastRow(m_update);
    connectAction(m_update, &QPushButton::clicked, this, m_session.prompter,
                  &ComicForm::SaveEditedIssue);
    // Exit goes through closeForm(false), which rejects the dialog and stores nothing.
    connect(m_exit, &QPushButton::clicked, this, [this] { closeForm(false); });

    // Enter moves on in every field, as Tab does.
    for (QLineEdit* field :
         {static_cast<QLineEdit*>(m_print), m_title, static_cast<QLineEdit*>(m_cost),
          static_cast<QLineEdit*>(m_date), m_copies, static_cast<QLineEdit*>(m_value), m_sale,
          static_cast<QLineEdit*>(m_salePrice), m_autographs,
          static_cast<QLineEdit*>(m_autographValue)})
        enterMovesOn(field);
    enterMovesOn(m_comments);
    // Enter in Near Mint both moves on and recomputes the condition value. Leaving the field by
    // focus-out recomputes as well, so Tab and a click give the same result as Enter.
    enterMovesOn(m_nearMint, [this] { recomputeValue(); });
    // The filter returns false, so the focus-out still reaches the field's own handling.
    watchEvents(m_nearMint, [this](QEvent* event) {
        if (event->type() == QEvent::FocusOut)
            recomputeValue();
        return false;
    });
    armingKeys(m_condition, state);

    // Each field bound to the row shows its column's stored text and knows
    // its column, so that a value the save refuses brings the user back to
    // the field that holds it.
    const std::pair<const char*, QWidget*> bound[] = {{"Print", m_print},
                                                      {"Title", m_title},
                                                      {"Cost", m_cost},
                                                      {"Date", m_date},
                                                      {"NMValue", m_nearMint},
                                                      {"Copies", m_copies},
                                                      {"Value", m_value},
                                                      {"Comments", m_comments},
                                                      {"Sale", m_sale},
                                                      {"SalePrice", m_salePrice},
                                                      {"Autograph", m_autographs},
                                                      {"AutographValue", m_autographValue}};
    // MoneyEdit and DateEdit are QLineEdits (the Enter loop casts them so), so they must be tested
    // before the plain QLineEdit branch. Otherwise their stored text would be set raw instead of
    // through setAmountText or setStoredText.
    for (const auto& [name, field] : bound) {
        const QString column = QString::fromLatin1(name);
        const QString text = row.value(column).toString();
        setEntryOf(field, column);
        if (auto* money = qobject_cast<MoneyEdit*>(field))
            money->setAmountText(text);
        else if (auto* date = qobject_cast<DateEdit*>(field))
            date->setStoredText(text);
        else if (auto* line = qobject_cast<QLineEdit*>(field))
            line->setText(text);
        else if (auto* comments = qobject_cast<QPlainTextEdit*>(field))
            comments->setPlainText(text);
    }

    // The grade picker sets the shared grade as the user picks.
    connect(m_condition, &QComboBox::currentTextChanged, this,
            [this](const QString& grade) { ReadCondition(m_session.state, grade); });
    // The list is filled after the connect, so the grades added while filling and the stored grade
    // picked next both reach ReadCondition and set the shared grade.
    FillConditionList(m_condition);
    const int code = row.value(QStringLiteral("CondID")).toInt();
    // CondID is an index into the grade list. The isNull test matters because a null value
    // converts to 0 and would pick the first grade. For example, CondID 3 in a list of 10 grades
    // selects the fourth grade, while CondID 12 or a null CondID leaves the list at whatever
    // filling left current.
    if (!row.value(QStringLiteral("CondID")).isNull() && code >= 0 && code < m_condition->count())
        m_condition->setCurrentIndex(code);

    // The shared flag is cleared before the opened names and guests are shown. m_guestsChanged is
    // not touched here.
    state.GuestsChanged = false;
    showOpenedIssue();
    adjustSize();
    // adjustSize and then setFixedSize lock the form at the size its layout asks for, including
    // the width the cover takes beside the fields.
    setFixedSize(sizeHint());
    CentreForm(this);
}

void ComicForm::showOpenedIssue()
{
    SharedState& state = m_session.state;
    const QStringList& n = state.OpenedIssueNames;
    // QStringList::value returns an empty string for a slot past the end, so a short
    // OpenedIssueNames leaves the later fields blank.
    const auto slot = [&](int i) { return n.value(i); };
    // TypeAheadArmed is off while the stored names are written into the combos, and turned back on
    // only after the guests have loaded.
    state.TypeAheadArmed = false;
    m_cat->setEditText(slot(OpenedSlot::Category));
    m_loc->setEditText(slot(OpenedSlot::Location));
    m_pub->setEditText(slot(OpenedSlot::Publisher));
    m_creators[0]->setEditText(slot(OpenedSlot::Penciller));
    m_creators[1]->setEditText(slot(OpenedSlot::Inker));
    m_creators[2]->setEditText(slot(OpenedSlot::Writer));
    m_guestKey->setText(slot(OpenedSlot::GuestKey));
    loadGuests(slot(OpenedSlot::GuestKey));
    state.TypeAheadArmed = true;
}

void ComicForm::loadGuests(const QString& guestKey)
{
    // Rows are cleared first, so an issue with no guest key always opens with empty guest rows.
    m_guests->clear();
    if (guestKey.isEmpty())
        return;
    // The names as opened: empty slots when the key names no guest set.
    for (int i = 0; i < 5; ++i) {
        const QString name = m_session.state.OpenedIssueNames.value(OpenedSlot::FirstGuest + i);
        m_guests->nameField(i)->setEditText(name);
        // A leaning is set only when CharacterLeaning finds one; a row with an unknown or empty
        // name keeps its default.
        if (const auto hero = CharacterLeaning(m_session.library, name))
            m_guests->setLeaning(i, *hero);
    }
}

void ComicForm::recomputeValue()
{
    // With no Near Mint value or no grade picked, the condition value is left as it is rather than
    // cleared. The computation uses CurrentCondID, which ReadCondition keeps in step with the
    // picked grade.
    if (m_nearMint->shownText().isEmpty() || m_condition->currentText().isEmpty())
        return;
    m_value->setAmountText(ConditionValue(m_nearMint->shownText(), m_session.state.CurrentCondID));
}

EditedIssue ComicForm::editedIssue() const
{
    EditedIssue e;
    e.series = m_session.state.EditedSeriesName;
    e.rowid = m_rowid;
    e.publisher = m_pub->currentText();
    e.category = m_cat->currentText();
    e.location = m_loc->currentText();
    e.penciller = m_creators[0]->currentText();
    e.inker = m_creators[1]->currentText();
    e.writer = m_creators[2]->currentText();
    e.guestsChanged = m_guestsChanged;
    e.guests = m_guests->guests();
    e.grade = m_condition->currentText();
    e.guestKey = m_guestKey->text();
    // Print is upper-cased here too, so a value that never lost focus is still stored upper-case.
    e.print = m_print->text().toUpper();
    e.title = m_title->text();
    e.copies = m_copies->text();
    e.cost = m_cost->shownText();
    e.nearMint = m_nearMint->shownText();
    e.conditionValue = m_value->shownText();
    e.date = m_date->storedText();
    e.comments = m_comments->toPlainText();
    e.sale = m_sale->text();
    e.salePrice = m_salePrice->shownText();
    e.autographs = m_autographs->text();
    e.autographValue = m_autographValue->shownText();
    e.cover = m_cover->edit();
    return e;
}

bool ComicForm::SaveEditedIssue()
{
    // Both a missing required field and a refused value can come back. When both do, the refused
    // field's setFocus runs last and wins.
    const SaveEditedResult result = iw::SaveEditedIssue(m_session, editedIssue());
    switch (result.missing) {
    case EditedField::Publisher:
        m_pub->setFocus();
        break;
    case EditedField::Title:
        m_title->setFocus();
        break;
    case EditedField::Category:
        m_cat->setFocus();
        break;
    case EditedField::None:
        break;
    }
    if (result.outcome == SaveOutcome::ValueRefused) {
        if (QWidget* field = entryOf(this, result.refusedColumn))
            field->setFocus(Qt::OtherFocusReason);
    }
    // When the save fails, the form stays open with everything typed still in it.
    if (!result.saved())
        return false;
    closeForm(true);
    return true;
}

void ComicForm::keyPressEvent(QKeyEvent* event)
{
    // The form closes only through Update and Exit. Escape, often pressed to
    // back out of a list or a completion, would otherwise throw away every
    // change typed into the form without the user choosing Exit.
    if (event->matches(QKeySequence::Cancel)) {
        // Accepting the event and returning keeps it from QDialog::keyPressEvent, which would
        // reject the dialog on Escape.
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void ComicForm::closeForm(bool saved)
{
    // The position is handed to FoldAwayForm in twips, and only while the form is on screen.
    // accept or reject then ends exec with Accepted or Rejected.
    if (isVisible())
        FoldAwayForm(pixelsToTwipsX(x(), this), pixelsToTwipsY(y(), this), this);
    if (saved)
        accept();
    else
        reject();
}

} // namespace iw
