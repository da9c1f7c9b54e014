/*
 * Implements a modal search dialog. The user picks a field, types text and presses Search, which
 * runs FindIssue from the start. The hit is kept in m_shown and shown in four read-only boxes.
 * Find Next passes m_shown back in so that the search resumes after it. Go To Issue copies it to
 * m_goTo and closes the dialog as Accepted. Exit, Escape and the close button all go through
 * exitForm, which slides the form away and closes it as Rejected.
 */
#include "search/search_form.h"

#include "data/prompter.h"
#include "data/session.h"
#include "help/help_topics.h"
#include "widgets/busy_cursor.h"
#include "widgets/field_keys.h"
#include "widgets/guarded_action.h"
#include "widgets/window_helpers.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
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

// The buddy lets the label's mnemonic move focus to the field, and the field's accessible name is
// the label's text.
QLabel* label(const QString& text, const QString& name, QWidget* field)
{
    auto* l = new QLabel(text);
    l->setObjectName(name);
    l->setBuddy(field);
    field->setAccessibleName(text);
    return l;
}

QPushButton* button(const QString& caption, const QString& name)
{
    auto* b = new QPushButton(caption);
    b->setObjectName(name);
    // Enter moves on from a field; on a button it presses that button alone.
    b->setAutoDefault(false);
    return b;
}

QLineEdit* resultBox(const QString& name)
{
    auto* box = new QLineEdit;
    box->setObjectName(name);
    box->setReadOnly(true);
    return box;
}

} // namespace

// The window flags leave out any minimise, maximise or help button, and the size is fixed further
// down.
SearchForm::SearchForm(Session& session, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      m_session(session)
{
    setObjectName(QStringLiteral("Search"));
    setHelpTopic(this, HelpTopic::SearchForm);
    setWindowTitle(QStringLiteral("Inkwarden Search Engine"));
    setModal(true);

    // The combo box shows searchFieldEntries, so wanted() can turn its current text back into a
    // field.
    ScbxSearchIn = new QComboBox;
    ScbxSearchIn->setObjectName(QStringLiteral("ScbxSearchIn"));
    ScbxSearchIn->addItems(searchFieldEntries());
    ScbxSearchIn->setCurrentIndex(0);
    StxtInfo = new QLineEdit;
    StxtInfo->setObjectName(QStringLiteral("StxtInfo"));
    SbtnSearch = button(QStringLiteral("&Search"), QStringLiteral("SbtnSearch"));
    SbtnNext = button(QStringLiteral("Find &Next"), QStringLiteral("SbtnNext"));
    SbtnGo = button(QStringLiteral("&Go To Issue"), QStringLiteral("SbtnGo"));
    SbtnExit = button(QStringLiteral("E&xit"), QStringLiteral("SbtnExit"));
    StxtSeries = resultBox(QStringLiteral("StxtSeries"));
    StxtSeriesNo = resultBox(QStringLiteral("StxtSeriesNo"));
    StxtIssue = resultBox(QStringLiteral("StxtIssue"));
    StxtPrint = resultBox(QStringLiteral("StxtPrint"));

    auto* query = new QGridLayout;
    query->addWidget(label(QStringLiteral("Search In"), QStringLiteral("Label1_3"), ScbxSearchIn),
                     0, 0);
    query->addWidget(ScbxSearchIn, 1, 0);
    query->addWidget(
        label(QStringLiteral("Information to search for"), QStringLiteral("Label1_2"), StxtInfo), 0,
        1);
    query->addWidget(StxtInfo, 1, 1);
    query->setColumnStretch(1, 1);

    auto* frame = new QGroupBox(QStringLiteral("Search Results"));
    frame->setObjectName(QStringLiteral("Frame1"));
    auto* results = new QGridLayout(frame);
    const std::pair<const char*, QLineEdit*> boxes[] = {{"Series", StxtSeries},
                                                        {"Series No", StxtSeriesNo},
                                                        {"Issue", StxtIssue},
                                                        {"Print", StxtPrint}};
    // The labels are named Label4 to Label7 in the same order as the boxes.
    for (int i = 0; i < 4; ++i) {
        results->addWidget(label(QString::fromLatin1(boxes[i].first),
                                 QStringLiteral("Label%1").arg(4 + i), boxes[i].second),
                           0, i);
        results->addWidget(boxes[i].second, 1, i);
    }
    // The series box takes the spare width, and the other three are fixed at 800 twips each.
    results->setColumnStretch(0, 4);
    for (QLineEdit* small : {StxtSeriesNo, StxtIssue, StxtPrint})
        small->setFixedWidth(twipsToPixelsX(800, this));

    auto* left = new QVBoxLayout;
    left->addLayout(query);
    left->addStretch();
    left->addWidget(frame);

    auto* buttons = new QVBoxLayout;
    for (QPushButton* b : {SbtnSearch, SbtnNext, SbtnGo, SbtnExit})
        buttons->addWidget(b);
    buttons->addStretch();

    auto* layout = new QHBoxLayout(this);
    layout->addLayout(left, 1);
    layout->addLayout(buttons);
    // The form is at least 6075 by 3120 twips, and it grows to the layout's size hint when that is
    // larger.
    setFixedSize(twipsToPixels(6075, 3120, this).expandedTo(sizeHint()));

    // Tab goes through the query fields, then the buttons, then the result boxes.
    QWidget* order[] = {ScbxSearchIn, StxtInfo,   SbtnSearch,   SbtnNext,  SbtnGo,
                        SbtnExit,     StxtSeries, StxtSeriesNo, StxtIssue, StxtPrint};
    for (std::size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);

    connectAction(SbtnSearch, &QPushButton::clicked, this, m_session.prompter, &SearchForm::search);
    connectAction(SbtnNext, &QPushButton::clicked, this, m_session.prompter, &SearchForm::findNext);
    connectAction(SbtnGo, &QPushButton::clicked, this, m_session.prompter, &SearchForm::goToIssue);
    connectAction(SbtnExit, &QPushButton::clicked, this, m_session.prompter, &SearchForm::exitForm);
    ScbxSearchIn->setFocus();
}

void SearchForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // The form is centred only when it is first shown; later shows keep wherever it was.
    if (!m_centred) {
        m_centred = true;
        CentreForm(this);
    }
}

std::optional<std::pair<SearchField, QString>> SearchForm::wanted()
{
    const auto field = searchFieldOfEntry(ScbxSearchIn->currentText());
    const QString text = StxtInfo->text();
    // Text made only of spaces is refused. Otherwise the text is passed on untrimmed, so leading
    // and trailing spaces are part of what is matched.
    if (!field || text.trimmed().isEmpty()) {
        m_session.prompter.inform(
            QStringLiteral("You need to fill in the Information to search for."), BoxTitle::App,
            MessageIcon::Information);
        StxtInfo->setFocus();
        return std::nullopt;
    }
    return std::pair{*field, text};
}

void SearchForm::showResult(const std::optional<SearchHit>& hit)
{
    // A missing hit clears m_shown as well as the boxes. After that, Find Next acts as Search and
    // Go To Issue refuses.
    m_shown = hit;
    StxtSeries->setText(hit ? hit->seriesName : QString());
    StxtSeriesNo->setText(hit ? hit->seriesNo : QString());
    StxtIssue->setText(hit ? hit->issue : QString());
    StxtPrint->setText(hit ? hit->print : QString());
}

void SearchForm::search()
{
    const auto what = wanted();
    if (!what)
        return;
    std::optional<SearchHit> hit;
    {
        BusyCursor busy;
        // No `after` is given, so the search starts at the first series even when an issue is
        // already shown.
        hit = FindIssue(m_session.library, what->first, what->second);
    }
    showResult(hit);
    if (!hit)
        m_session.prompter.inform(QStringLiteral("No issue was found with ''%1'' in its %2.")
                                      .arg(what->second, ScbxSearchIn->currentText()),
                                  BoxTitle::App, MessageIcon::Information);
}

void SearchForm::findNext()
{
    // Nothing shown yet: the first issue is the next one.
    if (!m_shown) {
        search();
        return;
    }
    // The field and text are read again from the form rather than saved from the last search. If
    // the user has edited them, the new text is searched for after the issue that is shown.
    const auto what = wanted();
    if (!what)
        return;
    std::optional<SearchHit> hit;
    {
        BusyCursor busy;
        hit = FindIssue(m_session.library, what->first, what->second, m_shown);
    }
    if (!hit) {
        // The last issue found stays shown.
        m_session.prompter.inform(QStringLiteral("No more issues were found with ''%1'' in their "
                                                 "%2.")
                                      .arg(what->second, ScbxSearchIn->currentText()),
                                  BoxTitle::App, MessageIcon::Information);
        return;
    }
    showResult(hit);
}

void SearchForm::goToIssue()
{
    if (!m_shown) {
        m_session.prompter.inform(
            QStringLiteral("There is no issue to go to: search for one first."), BoxTitle::App,
            MessageIcon::Information);
        return;
    }
    // The hit is copied to m_goTo only on this path, just before the dialog closes as Accepted.
    m_goTo = m_shown;
    done(QDialog::Accepted);
}

void SearchForm::exitForm()
{
    SlideAwayForm(this);
    done(QDialog::Rejected);
}

// Escape and the window's close button call reject, and routing it through exitForm makes them
// slide the form away as Exit does.
void SearchForm::reject()
{
    exitForm();
}

void SearchForm::keyPressEvent(QKeyEvent* event)
{
    // Keys that enterPressesOrMovesOn does not handle, such as Escape, get the dialog's normal
    // handling.
    if (!enterPressesOrMovesOn(this, event))
        QDialog::keyPressEvent(event);
}

} // namespace iw
