/*
 * Builds the field list page: one button per list of fieldListViews, a stacked pair of lists
 * (series entries and names) sharing one place, an entry field in its frame, a hero/villain choice
 * shown only for characters, and the Add New, Rename and Delete buttons. A list button calls
 * ShowFieldList, which records the index and kind, writes the name column into the shared state's
 * FieldListColumn, and fills the matching list. Choosing an item copies its text into the entry
 * field; the action buttons read that field, and for a rename or a series delete the selected
 * item, and hand the work to the field_entries functions, refilling the list on success. The
 * series list is rebuilt only when the library's tables version differs from the one it was filled
 * from.
 */
#include "fieldlist/field_list_page.h"

#include "data/lookup_tables.h"
#include "data/name_order.h"
#include "data/series_tables.h"
#include "data/session.h"
#include "fieldlist/field_entries.h"
#include "help/help_topics.h"
#include "input/series_type_form.h"
#include "widgets/field_keys.h"
#include "widgets/guarded_action.h"
#include "widgets/name_list.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace iw
{

namespace
{

// Shared by the list buttons and the action buttons; the accessible name drops the mnemonic
// marker, so "Ar&tists" reads as "Artists".
QPushButton* pressButton(const QString& caption, const QString& name, QWidget* parent)
{
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(name);
    button->setAccessibleName(QString(caption).remove(QLatin1Char('&')));
    button->setAutoDefault(true); // Enter on the focused button presses it
    return button;
}

// Makes a group box with a bold title; the bold font passes down to the widgets inside it, which
// is why the entry and the radio buttons are given a plain font.
QGroupBox* boldFrame(const QString& title, const QString& name, QWidget* parent)
{
    auto* frame = new QGroupBox(title, parent);
    frame->setObjectName(name);
    QFont font = frame->font();
    font.setBold(true);
    frame->setFont(font);
    return frame;
}

// The typed entry of `item` ("1  Batman"), or empty.
QString entryOf(const QListWidget* list)
{
    // The lists allow a single selection, so the first selected item is the only one.
    const auto selected = list->selectedItems();
    return selected.isEmpty() ? QString() : selected.first()->text();
}

} // namespace

FieldListPage::FieldListPage(Session& session, QWidget* parent)
    : WindowPage(parent), m_session(session)
{
    setObjectName(QStringLiteral("FieldListPage"));
    setHelpTopic(this, HelpTopic::FieldListPage);
    auto* layout = new QHBoxLayout(this);

    auto* buttons = new QVBoxLayout;
    const QList<FieldListView>& views = fieldListViews();
    // Button i shows view i; the index is captured by value, so each button keeps its own list,
    // and the object names run from FbtnArray0 in the same order.
    for (int i = 0; i < views.size(); ++i) {
        QPushButton* button =
            pressButton(views.at(i).caption, QStringLiteral("FbtnArray%1").arg(i), this);
        button->setToolTip(views.at(i).help);
        button->setAccessibleDescription(views.at(i).help);
        connectAction(button, &QPushButton::clicked, this, m_session.prompter,
                      [this, i] { ShowFieldList(i); });
        m_listButtons << button;
        buttons->addWidget(button);
    }
    buttons->addStretch();
    layout->addLayout(buttons);

    // The two lists share one place; one of them is shown at a time.
    m_lists = new QStackedLayout;
    m_seriesList = new QListWidget(this);
    m_seriesList->setObjectName(QStringLiteral("FlbxSeries"));
    m_seriesList->setAccessibleName(QStringLiteral("Series"));
    m_seriesList->setSelectionMode(QAbstractItemView::SingleSelection);
    m_nameList = new QListWidget(this);
    m_nameList->setObjectName(QStringLiteral("FlbxField"));
    m_nameList->setSelectionMode(QAbstractItemView::SingleSelection);
    layOutAsNames(m_seriesList);
    layOutAsNames(m_nameList);
    // The series list goes in first and the names list second; ShowFieldList switches between them
    // by widget.
    m_lists->addWidget(m_seriesList);
    m_lists->addWidget(m_nameList);
    layout->addLayout(m_lists, 1);

    auto* right = new QVBoxLayout;
    m_fieldFrame = boldFrame(SeriesListKind, QStringLiteral("frField"), this);
    auto* fieldLayout = new QVBoxLayout(m_fieldFrame);
    m_field = new QLineEdit(m_fieldFrame);
    m_field->setObjectName(QStringLiteral("FtxtField"));
    m_field->setAlignment(Qt::AlignCenter);
    // The frame's caption is bold, what it holds is not.
    QFont plain = font();
    plain.setBold(false);
    m_field->setFont(plain);
    // Wide enough for a full series name.
    m_field->setMinimumWidth(m_field->fontMetrics().averageCharWidth() * 36);
    fieldLayout->addWidget(m_field);
    right->addWidget(m_fieldFrame);

    m_leaningFrame =
        boldFrame(QStringLiteral("Public Preferance"), QStringLiteral("frFieldHV"), this);
    auto* leaningLayout = new QHBoxLayout(m_leaningFrame);
    m_hero = new QRadioButton(QStringLiteral("Hero"), m_leaningFrame);
    m_hero->setObjectName(QStringLiteral("FrbHero"));
    m_villain = new QRadioButton(QStringLiteral("Villain"), m_leaningFrame);
    m_villain->setObjectName(QStringLiteral("FrbVillain"));
    for (QRadioButton* option : {m_hero, m_villain}) {
        option->setFont(plain);
        option->setAccessibleName(option->text());
        leaningLayout->addWidget(option);
    }
    // The group makes the two options exclusive; clearLeaning has to lift that to leave both
    // unchecked.
    m_leaning = new QButtonGroup(this);
    m_leaning->addButton(m_hero);
    m_leaning->addButton(m_villain);
    m_leaningFrame->setAccessibleName(m_leaningFrame->title());
    right->addWidget(m_leaningFrame);

    auto* add = pressButton(QStringLiteral("&Add New"), QStringLiteral("FbtnAdd"), this);
    auto* rename = pressButton(QStringLiteral("&Rename"), QStringLiteral("FbtnEdit"), this);
    auto* remove = pressButton(QStringLiteral("&Delete"), QStringLiteral("FbtnDelete"), this);
    auto* actions = new QHBoxLayout;
    actions->addWidget(add);
    actions->addWidget(rename);
    actions->addWidget(remove);
    right->addLayout(actions);
    // Each action runs through connectAction with the session's prompter, as do the list buttons
    // and the list signals below.
    connectAction(add, &QPushButton::clicked, this, m_session.prompter,
                  &FieldListPage::AddFieldEntry);
    connectAction(rename, &QPushButton::clicked, this, m_session.prompter,
                  &FieldListPage::RenameFieldEntry);
    connectAction(remove, &QPushButton::clicked, this, m_session.prompter,
                  &FieldListPage::DeleteFieldEntry);

    m_info = new QLabel(QStringLiteral("The numbers next to the Series name indicate the series "
                                       "type.  Use the legend below to identify which type it is."),
                        this);
    m_info->setObjectName(QStringLiteral("FlblInfo"));
    m_info->setAlignment(Qt::AlignCenter);
    m_info->setWordWrap(true);
    m_info->setAccessibleName(m_info->text());
    right->addWidget(m_info);

    m_legend = new QLabel(QStringLiteral(" 1= Regular Series       2= Annual                   "
                                         "3= Trade Paperback   4= Misc."),
                          this);
    m_legend->setObjectName(QStringLiteral("FtxtLegend"));
    m_legend->setWordWrap(true);
    m_legend->setFrameShape(QFrame::Box);
    m_legend->setAutoFillBackground(true);
    QPalette cyan = m_legend->palette();
    cyan.setColor(QPalette::Window, Qt::cyan);
    cyan.setColor(QPalette::WindowText, Qt::black);
    m_legend->setPalette(cyan);
    // As wide as its longest item, so that each type stands on a line of its own.
    m_legend->setFixedWidth(
        m_legend->fontMetrics().horizontalAdvance(QStringLiteral(" 3= Trade Paperback ")) +
        2 * m_legend->frameWidth() + 8);
    // Fixing the height to the wrapped height for that width keeps all four items in view, each on
    // its own line.
    m_legend->setFixedHeight(m_legend->heightForWidth(m_legend->width()));
    m_legend->setAccessibleName(m_legend->text().simplified());
    right->addWidget(m_legend, 0, Qt::AlignHCenter);
    right->addStretch();
    layout->addLayout(right);

    // Enter in the entry moves on to the next control, as Tab does.
    enterMovesOn(m_field);

    // A choice with the mouse moves on to the entry; arrow keys stay in the list.
    connectAction(m_seriesList, &QListWidget::itemSelectionChanged, this, m_session.prompter,
                  [this] { seriesChosen(false); });
    // A click passes true and moves focus to the entry; a selection change made with the keyboard
    // passes false, so the arrow keys keep working in the list.
    connectAction(m_seriesList, &QListWidget::itemClicked, this, m_session.prompter,
                  [this] { seriesChosen(true); });
    connectAction(m_seriesList, &QListWidget::itemDoubleClicked, this, m_session.prompter,
                  [this] { seriesChosen(false); });
    connectAction(m_nameList, &QListWidget::itemSelectionChanged, this, m_session.prompter,
                  &FieldListPage::nameChosen);

    // The page starts on the series list.
    ShowFieldList(0);
}

void FieldListPage::pageEntered()
{
    // Each visit starts on the series list; fillSeriesList skips the rebuild when the tables have
    // not changed.
    ShowFieldList(0);
    // As a click on no entry: an empty entry field, ready for typing.
    m_field->clear();
    m_field->setFocus();
}

void FieldListPage::libraryChanged()
{
    // Out of sight the page is read when entered; meanwhile nothing of the
    // library before stays on it.
    if (isPageShown())
        ShowFieldList(m_index);
    else
        libraryClosing();
}

void FieldListPage::libraryClosing()
{
    // Signals are blocked so that clearing a list does not reach seriesChosen or nameChosen.
    // Resetting m_seriesFilledFrom to 0 makes the next fillSeriesList compare against 0 instead of
    // the version the cleared entries came from.
    const QSignalBlocker quietSeries(m_seriesList);
    const QSignalBlocker quietNames(m_nameList);
    m_seriesList->clear();
    m_seriesFilledFrom = 0;
    m_nameList->clear();
}

bool FieldListPage::seriesShown() const
{
    return m_kind == SeriesListKind;
}

void FieldListPage::ShowFieldList(int index)
{
    // index must be a valid position in fieldListViews; 0 is the series view.
    const FieldListView& view = fieldListViews().at(index);
    m_index = index;
    m_kind = view.kind;
    m_fieldFrame->setTitle(m_kind);
    m_field->setAccessibleName(m_kind);
    m_nameList->setAccessibleName(m_kind);
    const bool series = index == 0;
    m_lists->setCurrentWidget(series ? static_cast<QWidget*>(m_seriesList) : m_nameList);
    m_info->setVisible(series);
    m_legend->setVisible(series);
    // The kind text "Charactor" picks out the character view.
    m_leaningFrame->setVisible(m_kind == QLatin1String("Charactor"));
    if (series) {
        m_field->setMaxLength(MaxSeriesNameLength);
        fillSeriesList();
    } else {
        // The action methods pass FieldListColumn to the field_entries functions, so it is set
        // here before any of them can run; the series view leaves it as it was.
        m_session.state.FieldListColumn = view.column;
        m_field->setMaxLength(MaxNameLength);
        fillNameList();
        // Focus goes to the names only while the page is on screen.
        if (isPageShown())
            m_nameList->setFocus();
    }
    // Cleared last, so the field is empty after any switch, once the list fill has run with its
    // signals blocked.
    m_field->clear();
}

void FieldListPage::fillSeriesList()
{
    const QSignalBlocker quiet(m_seriesList);
    // The entries follow the list of tables alone: with 20,000 series, making
    // them again on each visit to the page costs a noticeable moment. The
    // list shows as a list filled afresh does: nothing chosen, from the top.
    const quint64 from = m_session.library.tablesVersion();
    // A matching version means the entries are still current; only the selection and the scroll
    // position are reset.
    if (from == m_seriesFilledFrom) {
        m_seriesList->setCurrentItem(nullptr);
        m_seriesList->clearSelection();
        m_seriesList->scrollToTop();
        return;
    }
    m_seriesList->clear();
    // The version is recorded even when the library is closed, so the empty list is not rebuilt
    // until the tables version changes.
    m_seriesFilledFrom = from;
    if (!m_session.library.isOpen())
        return;
    QStringList entries = ListAllSeries(m_session.library, SeriesEntryForm::Typed);
    // Sorted: the type digit groups the series by type.
    std::sort(entries.begin(), entries.end(), lessCaseBlind);
    m_seriesList->addItems(entries);
}

void FieldListPage::fillNameList()
{
    const QSignalBlocker quiet(m_nameList);
    m_nameList->clear();
    if (!m_session.library.isOpen())
        return;
    // Each item keeps the name's key under Qt::UserRole, which nameChosen reads to fetch a
    // character's leaning; unlike the series list, this list is rebuilt on every call.
    for (const NameEntry& entry : nameEntries(m_session.library, m_session.state.FieldListColumn)) {
        auto* item = new QListWidgetItem(entry.name, m_nameList);
        item->setData(Qt::UserRole, entry.key);
    }
}

void FieldListPage::seriesChosen(bool moveFocus)
{
    // An empty entry means the selection was cleared; the field then keeps its text.
    const QString entry = entryOf(m_seriesList);
    if (entry.isEmpty())
        return;
    // The series name starts at the entry's fourth character.
    m_field->setText(entry.mid(3));
    if (moveFocus)
        m_field->setFocus();
}

void FieldListPage::nameChosen()
{
    const auto selected = m_nameList->selectedItems();
    if (selected.isEmpty())
        return;
    m_field->setText(selected.first()->text());
    // Only characters fetch a leaning; the key comes from the item's user data.
    if (m_kind == QLatin1String("Charactor"))
        ShowCharacterPreference(selected.first()->data(Qt::UserRole).toLongLong());
}

void FieldListPage::ShowCharacterPreference(qlonglong key)
{
    // With no such character the radio buttons stay as they were.
    if (const auto hero = characterLeaning(m_session.library, key))
        (*hero ? m_hero : m_villain)->setChecked(true);
}

void FieldListPage::clearLeaning()
{
    // An exclusive group ignores unchecking its checked button, so exclusivity is lifted while
    // both are cleared and then restored.
    m_leaning->setExclusive(false);
    m_hero->setChecked(false);
    m_villain->setChecked(false);
    m_leaning->setExclusive(true);
}

bool FieldListPage::heroChosen() const
{
    // Neither option checked reads as false, a villain; tables without a leaning ignore the value.
    return m_hero->isChecked();
}

void FieldListPage::AddFieldEntry()
{
    const QString text = m_field->text();
    if (text.isEmpty())
        return;
    if (seriesShown()) {
        // The type question opens the series-type form over this window; AddSeriesEntry asks it
        // only once the name has passed its checks.
        const auto askType = [this] {
            return SeriesTypeForm::askSeriesType(m_session.state, window());
        };
        if (AddSeriesEntry(m_session, text, askType) == EntryOutcome::Done)
            fillSeriesList(); // the entry keeps its text
        return;
    }
    const bool character = m_kind == QLatin1String("Charactor");
    const EntryOutcome outcome =
        AddNameEntry(m_session, m_session.state.FieldListColumn, text, heroChosen());
    if (outcome != EntryOutcome::Done)
        return;
    // ShowFieldList refills the names and empties the field; the leaning is cleared only for
    // characters.
    if (character)
        clearLeaning();
    ShowFieldList(m_index);
}

void FieldListPage::RenameFieldEntry()
{
    const QString text = m_field->text();
    if (text.isEmpty())
        return;
    if (seriesShown()) {
        const auto askType = [this] {
            return SeriesTypeForm::askSeriesType(m_session.state, window());
        };
        // The selected series entry supplies the old name and type; with nothing selected
        // RenameSeriesEntry shows its failure message.
        if (RenameSeriesEntry(m_session, entryOf(m_seriesList), text, askType) ==
            EntryOutcome::Done)
            ShowFieldList(0);
        return;
    }
    const auto selected = m_nameList->selectedItems();
    // With nothing selected oldName is empty, which RenameNameEntry reports as a failure.
    const QString oldName = selected.isEmpty() ? QString() : selected.first()->text();
    if (RenameNameEntry(m_session, m_session.state.FieldListColumn, oldName, text, heroChosen()) !=
        EntryOutcome::Done)
        return;
    fillNameList();
    // The name was stored exactly as typed, so an exact match finds the renamed item to select and
    // scroll to.
    const auto found = m_nameList->findItems(text, Qt::MatchExactly);
    if (!found.isEmpty()) {
        m_nameList->setCurrentItem(found.first());
        m_nameList->scrollToItem(found.first());
    }
    m_field->clear();
    clearLeaning();
}

void FieldListPage::DeleteFieldEntry()
{
    const QString text = m_field->text();
    if (text.isEmpty())
        return;
    if (seriesShown()) {
        const EntryOutcome outcome = DeleteSeriesEntry(m_session, entryOf(m_seriesList), text);
        if (outcome == EntryOutcome::Done)
            fillSeriesList();
        // A refused delete also empties the field; after Nothing or Failed the typed name stays
        // for another try.
        if (outcome == EntryOutcome::Done || outcome == EntryOutcome::Refused)
            m_field->clear();
        return;
    }
    // m_kind names the list in the confirmation question, e.g. "Publisher".
    if (DeleteNameEntry(m_session, m_kind, m_session.state.FieldListColumn, text) !=
        EntryOutcome::Done)
        return;
    fillNameList();
    m_field->clear();
    clearLeaning();
}

} // namespace iw
