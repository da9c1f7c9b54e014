/*
 * Shows the edit page. Four buttons pick a series type, a list shows that type's series, and a
 * grid over an EditRowSet shows the chosen series' issues for in-place editing, with the current
 * issue's cover beside it. Picking a type refills the list and selects its first entry, and that
 * selection loads the series through ShowSeriesIssues. m_shownSeries names the series whose rows
 * are loaded, and letGo empties it along with the rows. Opening, deleting and wish-list transfer
 * all act on the row selectedRowId gives; deleting and transfer go through removeSelected, which
 * reloads or resets according to the outcome. Column widths the user drags are kept by column name
 * and saved to and restored from QSettings.
 */
#include "edit/edit_page.h"

#include "data/covers.h"
#include "data/db_error.h"
#include "data/delete_issue.h"
#include "data/opened_issue.h"
#include "data/prompter.h"
#include "data/series_tables.h"
#include "data/session.h"
#include "edit/comic_form.h"
#include "edit/edit_rows.h"
#include "help/help_topics.h"
#include "widgets/cover_area.h"
#include "widgets/cover_image.h"
#include "widgets/field_keys.h"
#include "widgets/frozen_columns_grid.h"
#include "widgets/guarded_action.h"
#include "widgets/name_list.h"
#include "wish/wish_list.h"

#include <QAction>
#include <QBuffer>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QSettings>
#include <QTableView>
#include <QToolTip>
#include <QVBoxLayout>

namespace iw
{

namespace
{

// The captions for one series type. The array index is the type button's index, and SeriesType is
// that index plus one.
struct TypeView {
    const char* button;
    const char* help;
    const char* label;
    const char* caption;
};

// The order must match the buttons and ShowEditSeriesType: index 2, the trade row, hides the
// Copies column.
const TypeView TypeViews[4] = {
    {"&Series Issue", "All Series Issues", "Series Issues", "Series Issue Collection"},
    {"&Annual", "All Annuals ", "Annual Issues", "Annual Collection"},
    {"&Trade", "All Trade Paperbacks", "Trade Paperbacks", "Trade Collection"},
    {"&Misc", "All Miscellaneous Catagories", "Misc. Issues", "Misc Collection"},
};

// Where the widths of the grid's columns are kept, one key per column name.
const QString WidthsGroup = QStringLiteral("Inkwarden/EditGridWidths/");

QPushButton* pressButton(const QString& caption, const QString& name, QWidget* parent)
{
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(name);
    button->setAutoDefault(true); // Enter on the focused button presses it
    return button;
}

// The grid, able to write a cell still being edited before its rows go.
class EditGrid : public FrozenColumnsGrid
{
public:
    using FrozenColumnsGrid::FrozenColumnsGrid;
    // Writes what an open editor holds into the model and closes it, so that clearing or reloading
    // the rows does not drop a value still being typed. It does nothing unless the grid is
    // editing.
    void commitPending()
    {
        if (state() != EditingState)
            return;
        // Open editors are the viewport's own children.
        const auto editors = viewport()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
        // Only visible direct children of the viewport are treated as editors; hidden children are
        // skipped.
        for (QWidget* editor : editors) {
            if (editor->isVisible()) {
                commitData(editor);
                closeEditor(editor, QAbstractItemDelegate::NoHint);
            }
        }
    }
};

} // namespace

EditPage::EditPage(Session& session, QWidget* parent) : WindowPage(parent), m_session(session)
{
    setObjectName(QStringLiteral("EditPage"));
    setHelpTopic(this, HelpTopic::EditPage);
    auto* layout = new QHBoxLayout(this);

    auto* left = new QVBoxLayout;
    // Button i calls ShowEditSeriesType(i), and its object name carries the same digit (UbtnType0
    // to UbtnType3).
    for (int i = 0; i < 4; ++i) {
        QPushButton* button = pressButton(QString::fromUtf8(TypeViews[i].button),
                                          QStringLiteral("UbtnType%1").arg(i), this);
        button->setToolTip(QString::fromUtf8(TypeViews[i].help));
        connectAction(button, &QPushButton::clicked, this, m_session.prompter,
                      [this, i] { ShowEditSeriesType(i); });
        m_typeButtons << button;
        left->addWidget(button);
    }
    m_typeLabel = new QLabel(this);
    m_typeLabel->setObjectName(QStringLiteral("TypeLabel"));
    QFont font = m_typeLabel->font();
    font.setBold(true);
    font.setItalic(true);
    font.setUnderline(true);
    m_typeLabel->setFont(font);
    left->addWidget(m_typeLabel);
    m_series = new QListWidget(this);
    m_series->setObjectName(QStringLiteral("UlbxSeries"));
    // The list sorts its items, so row 0 is the first name in sort order, not the first one
    // ListSeriesOfType returned.
    m_series->setSortingEnabled(true);
    m_series->setAccessibleName(QStringLiteral("Series"));
    layOutAsNames(m_series);
    m_typeLabel->setBuddy(m_series);
    left->addWidget(m_series, 1);
    layout->addLayout(left);

    auto* right = new QVBoxLayout;
    auto* hint =
        new QLabel(QStringLiteral("Use Scroll bar across the bottom to Edit other values"), this);
    hint->setObjectName(QStringLiteral("Label4"));
    right->addWidget(hint);
    m_caption = new QLabel(this);
    m_caption->setObjectName(QStringLiteral("UdgUpdateCaption"));
    m_caption->setAlignment(Qt::AlignCenter);
    m_caption->setFrameShape(QFrame::StyledPanel);
    right->addWidget(m_caption);

    m_rows = new EditRowSet(session.library, session.prompter, this);
    m_grid = new EditGrid(this);
    m_grid->setObjectName(QStringLiteral("UdgUpdate"));
    m_grid->setModel(m_rows);
    m_grid->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectItems);
    // AnyKeyPressed starts editing on any typed key, which is why Shift+Space is caught before the
    // grid sees it.
    m_grid->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                            QAbstractItemView::AnyKeyPressed);
    m_grid->verticalHeader()->setVisible(true);
    m_grid->verticalHeader()->setDefaultSectionSize(m_grid->fontMetrics().height() + 6);
    m_grid->verticalHeader()->setMinimumWidth(18);
    m_grid->horizontalHeader()->setStretchLastSection(false);
    m_grid->setContextMenuPolicy(Qt::CustomContextMenu);
    // The issue's place in its series stays in view while the other values
    // scroll sideways.
    static_cast<EditGrid*>(m_grid)->setFrozenColumnCount(
        EditRowSet::columnOf(QStringLiteral("Print")) + 1);
    static_cast<EditGrid*>(m_grid)->frozenView()->setObjectName(QStringLiteral("UdgUpdateFrozen"));
    // Only widths the user drags are recorded. m_fitting is set during programmatic fits, and
    // hiding a column resizes it to 0, so both are filtered out. Widths are keyed by column name,
    // not by column number.
    connect(m_grid->horizontalHeader(), &QHeaderView::sectionResized, this,
            [this](int column, int, int size) {
                if (!m_fitting && size > 0 && !m_grid->isColumnHidden(column))
                    m_widths.insert(EditRowSet::columnNames().value(column), size);
            });
    m_caption->setBuddy(m_grid);
    right->addWidget(m_grid, 1);

    auto* buttons = new QHBoxLayout;
    auto* edit =
        pressButton(QStringLiteral("&Edit Info Not Listed"), QStringLiteral("UbtnEdit"), this);
    auto* remove = pressButton(QStringLiteral("&Delete Issue"), QStringLiteral("UbtnDelete"), this);
    buttons->addStretch();
    buttons->addWidget(edit);
    buttons->addWidget(remove);
    buttons->addStretch();
    right->addLayout(buttons);
    layout->addLayout(right, 1);

    // The selected issue's cover, in the room the window gives beside the grid.
    m_cover = new CoverArea(nullptr, QStringLiteral("E"), this);
    m_cover->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    m_cover->setMinimumWidth(1);
    m_cover->hide();
    layout->addWidget(m_cover);
    connect(m_grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this] { showSelectedCover(); });
    // A row's cover, small, when the pointer rests on it.
    const QList<QAbstractItemView*> views = {m_grid, static_cast<EditGrid*>(m_grid)->frozenView()};
    // The frozen columns are a separate view over the same model, so both viewports get the
    // tooltip filter. A row of -1 from indexAt yields an empty tip, which hides any shown tip.
    // Returning true consumes the event, so no default tooltip follows.
    for (QAbstractItemView* view : views) {
        watchEvents(view->viewport(), [this, view](QEvent* event) {
            if (event->type() != QEvent::ToolTip)
                return false;
            auto* help = static_cast<QHelpEvent*>(event);
            const QString tip = coverToolTip(view->indexAt(help->pos()).row());
            if (tip.isEmpty())
                QToolTip::hideText();
            else
                QToolTip::showText(help->globalPos(), tip, view->viewport());
            return true;
        });
    }
    connectAction(edit, &QPushButton::clicked, this, m_session.prompter,
                  &EditPage::OpenIssueEditor);
    connectAction(remove, &QPushButton::clicked, this, m_session.prompter, &EditPage::DeleteIssue);

    // popupMenu builds or finds the menu on its first call only, so its actions are connected
    // once.
    connect(m_grid, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { popupMenu()->popup(m_grid->viewport()->mapToGlobal(at)); });
    shiftF10OpensMenu(m_grid);
    // Cells that are not locked are edited through the DoubleClicked edit trigger. Only locked
    // columns open the full form.
    connectAction(m_grid, &QAbstractItemView::doubleClicked, this, m_session.prompter,
                  [this](const QModelIndex& index) {
                      // Locked cells open the issue; the others are edited in place.
                      if (EditRowSet::isLocked(index.column()))
                          OpenIssueEditor();
                  });
    // The record selectors from the keyboard: Shift+Space selects the whole row.
    watchEvents(m_grid, [this](QEvent* event) {
        // Shift+Space selects the whole row and is consumed, so the AnyKeyPressed trigger does not
        // start editing the cell with a space.
        if (event->type() != QEvent::KeyPress)
            return false;
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Space && key->modifiers() == Qt::ShiftModifier &&
            m_grid->currentIndex().isValid()) {
            m_grid->selectRow(m_grid->currentIndex().row());
            return true;
        }
        return false;
    });

    // A row of -1, sent when the list empties without its signals blocked, loads nothing.
    connectAction(m_series, &QListWidget::currentRowChanged, this, m_session.prompter,
                  [this](int row) {
                      if (row >= 0)
                          ShowSeriesIssues();
                  });
}

EditPage::~EditPage() = default;

void EditPage::pageEntered()
{
    // Entering the page always starts on the first type, Series Issue.
    ShowEditSeriesType(0);
}

void EditPage::letGo()
{
    // A cell still being edited is written (or reported) before the rows go.
    static_cast<EditGrid*>(m_grid)->commitPending();
    m_rows->clear();
    m_shownSeries.clear();
    showSelectedCover();
}

void EditPage::pageLeft()
{
    letGo();
}

void EditPage::libraryChanged()
{
    letGo();
    // The list is cleared with its signals blocked, so no series load is attempted for the changed
    // library.
    const QSignalBlocker quiet(m_series);
    m_series->clear();
}

void EditPage::libraryClosing()
{
    letGo();
}

void EditPage::ShowEditSeriesType(int index)
{
    // index must be 0 to 3, since it indexes TypeViews directly.
    m_typeIndex = index;
    const TypeView& view = TypeViews[index];
    m_typeLabel->setText(QString::fromUtf8(view.label));
    m_caption->setText(QString::fromUtf8(view.caption));
    m_grid->setAccessibleName(m_caption->text());
    m_session.state.CurrentSeriesType = SeriesType(index + 1);
    {
        // The Copies column is hidden or shown with m_fitting set, so the resize this causes is
        // not recorded as a user width.
        const QScopedValueRollback fitting(m_fitting, true);
        m_grid->setColumnHidden(EditRowSet::columnOf(QStringLiteral("Copies")), index == 2);
    }
    letGo();
    {
        const QSignalBlocker quiet(m_series);
        m_series->clear();
        if (m_session.library.isOpen())
            m_series->addItems(
                ListSeriesOfType(m_session.library, m_session.state, SeriesListMode::EditPage));
    }
    // The current row is set after the blocker ends. After clear the current row is -1, so
    // selecting row 0 always emits and loads the first series. An empty first item leaves the grid
    // empty.
    if (m_series->count() > 0 && !m_series->item(0)->text().isEmpty())
        m_series->setCurrentRow(0);
}

void EditPage::ShowSeriesIssues()
{
    QListWidgetItem* item = m_series->currentItem();
    if (!item)
        return;
    const QString name = item->text();
    const SeriesType type = m_session.state.CurrentSeriesType;
    m_caption->setText(name + QLatin1Char(' ') + SeriesTypeName(type) +
                       QStringLiteral(" Collection."));
    m_grid->setAccessibleName(m_caption->text());
    letGo();
    const QString table = editedSeriesTable(type, name);
    // When the selected series has no table, the selection falls back to row 0, and its signal
    // loads that series instead. If row 0 itself has no table, the load below is tried anyway and
    // its error shown.
    if (!m_session.library.hasTable(table) && m_series->currentRow() != 0) {
        m_series->setCurrentRow(0);
        return;
    }
    QString error;
    if (!m_rows->load(table, &error)) {
        // The grid is empty now: never the rows of another series under this caption.
        m_session.prompter.inform(
            QStringLiteral("The issues of ''%1'' could not be read: %2").arg(name, error),
            BoxTitle::Update, MessageIcon::Information);
        return;
    }
    // m_shownSeries is set only after a successful load, so a failed load leaves it empty and no
    // row can be acted on.
    m_shownSeries = name;
    fitColumns();
    showSelectedCover();
}

void EditPage::resizeEvent(QResizeEvent* event)
{
    WindowPage::resizeEvent(event);
    // The cover takes only the room a larger window gives: at the smallest
    // size the grid and its caption keep all of theirs.
    // It shows once everything beside it has its preferred width, so it
    // never takes from the grid; its own minimum stays out of the window's.
    const int coverRoom = m_cover->sizeHint().width() + layout()->spacing();
    // A layout's size hint leaves out hidden widgets, so the cover's room is subtracted only while
    // it is visible. For example, a cover hint of 200 and spacing of 6 give a coverRoom of 206. A
    // visible page hint of 900 then gives withoutCover 694, and the cover shows only when the
    // width is at least 900.
    const int withoutCover = sizeHint().width() - (m_cover->isVisibleTo(this) ? coverRoom : 0);
    m_cover->setVisible(width() >= withoutCover + coverRoom);
}

void EditPage::fitColumns()
{
    const QScopedValueRollback fitting(m_fitting, true);
    // Widths are first fitted to the contents, then overridden by the widths the user set. A name
    // that no longer names a column (columnOf gives -1) is skipped.
    m_grid->resizeColumnsToContents();
    for (auto width = m_widths.cbegin(); width != m_widths.cend(); ++width) {
        const int column = EditRowSet::columnOf(width.key());
        if (column >= 0)
            m_grid->setColumnWidth(column, width.value());
    }
}

void EditPage::restoreArrangement(const QSettings& settings)
{
    m_widths.clear();
    // Keys come back with their group prefix, and the column name is what follows WidthsGroup.
    // Only widths from 1 to 4000 are kept, and only for columns that still exist.
    for (const QString& key : settings.allKeys()) {
        if (!key.startsWith(WidthsGroup))
            continue;
        const QString column = key.mid(WidthsGroup.size());
        bool ok = false;
        const int width = settings.value(key).toInt(&ok);
        // A column since gone, or a width no one could have dragged, is left out.
        if (ok && width > 0 && width <= 4000 && EditRowSet::columnOf(column) >= 0)
            m_widths.insert(column, width);
    }
    fitColumns();
}

void EditPage::saveArrangement(QSettings& settings) const
{
    // The whole group is removed before writing, so a column with no stored width loses any old
    // value. chopped(1) drops the trailing slash to name the group itself.
    settings.remove(WidthsGroup.chopped(1));
    for (auto width = m_widths.cbegin(); width != m_widths.cend(); ++width)
        settings.setValue(WidthsGroup + width.key(), width.value());
}

bool EditPage::showIssue(SeriesType type, const QString& seriesName, qint64 rowid)
{
    // Choosing the type already selects and loads the list's first series. The series asked for is
    // then matched exactly and case-sensitively.
    ShowEditSeriesType(typeDigit(type) - 1);
    const auto found = m_series->findItems(seriesName, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (found.isEmpty())
        return false;
    m_series->setCurrentItem(found.first());
    // Selecting the item normally loads it through currentRowChanged. The explicit call covers the
    // case where the load did not leave this series shown.
    if (m_shownSeries != seriesName)
        ShowSeriesIssues();
    // Returns false when the series is not listed or when no loaded row has this rowid.
    for (int row = 0; row < m_rows->rowCount(); ++row) {
        if (m_rows->rowId(row) != rowid)
            continue;
        // The whole row, as a click on its record selector selects it.
        m_grid->selectRow(row);
        m_grid->scrollTo(m_rows->index(row, 0));
        m_grid->setFocus();
        return true;
    }
    return false;
}

QMenu* EditPage::popupMenu()
{
    if (m_popup)
        return m_popup;
    // The window's PopU when the page sits in the window; a menu of the same
    // items when it stands alone.
    m_popup = window() != this ? window()->findChild<QMenu*>(QStringLiteral("PopU")) : nullptr;
    if (!m_popup) {
        m_popup = new QMenu(QStringLiteral("PopU"), this);
        m_popup->setObjectName(QStringLiteral("PopU"));
        for (const auto& [name, caption] : {std::pair{"mnuPopEdit", "Edit Issue Information"},
                                            std::pair{"mnuPopDelete", "Delete"},
                                            std::pair{"mnuPopWish", "Transfer To Wish List"}})
            m_popup->addAction(QString::fromLatin1(caption))
                ->setObjectName(QString::fromLatin1(name));
    }
    const auto item = [this](const char* name) {
        return m_popup->findChild<QAction*>(QString::fromLatin1(name));
    };
    if (QAction* edit = item("mnuPopEdit"))
        connectAction(edit, &QAction::triggered, this, m_session.prompter,
                      &EditPage::OpenIssueEditor);
    if (QAction* remove = item("mnuPopDelete"))
        connectAction(remove, &QAction::triggered, this, m_session.prompter,
                      &EditPage::DeleteIssue);
    if (QAction* wish = item("mnuPopWish"))
        connectAction(wish, &QAction::triggered, this, m_session.prompter,
                      &EditPage::TransferToWishList);
    return m_popup;
}

std::optional<qint64> EditPage::selectedRowId() const
{
    // selectedRows lists only rows whose every column is selected, so a selection of single cells
    // counts as nothing selected. For example, with rows 3 and 7 fully selected and the current
    // cell in row 7, row 7 is used; if the current cell is in neither, row 3 is used.
    const QModelIndexList rows = m_grid->selectionModel()->selectedRows();
    if (rows.isEmpty() || m_shownSeries.isEmpty())
        return std::nullopt;
    int row = rows.first().row();
    for (const QModelIndex& index : rows) {
        if (index.row() == m_grid->currentIndex().row())
            row = index.row();
    }
    return m_rows->rowId(row);
}

void EditPage::DeleteIssue()
{
    removeSelected([this](const QString& series, std::optional<qint64> rowid) {
        return iw::DeleteIssue(m_session, series, rowid);
    });
}

void EditPage::TransferToWishList()
{
    removeSelected([this](const QString& series, std::optional<qint64> rowid) {
        return iw::TransferToWishList(m_session, series, rowid);
    });
}

void EditPage::removeSelected(
    const std::function<DeleteOutcome(const QString&, std::optional<qint64>)>& remove)
{
    // The rowid and series are taken before the pending cell is committed and before remove runs.
    const std::optional<qint64> rowid = selectedRowId();
    const QString series = m_shownSeries;
    // The pending cell first. The rows stay in the grid while the question or
    // a failure's message is up, so that nothing looks gone that is not; they
    // were read whole and hold nothing open on the table.
    static_cast<EditGrid*>(m_grid)->commitPending();
    const DeleteOutcome outcome = remove(series, rowid);
    switch (outcome) {
    // An emptied series changes the list itself, so the whole type is shown again.
    case DeleteOutcome::SeriesEmptied:
        ShowEditSeriesType(m_typeIndex);
        return;
    case DeleteOutcome::NothingSelected:
    case DeleteOutcome::Declined:
    case DeleteOutcome::ReadOnly:
        return; // nothing changed: the rows and the selection stay
    case DeleteOutcome::Deleted:
    // A deletion and a rolled-back failure both reload the rows, so the grid shows the table as it
    // now stands.
    case DeleteOutcome::Failed:
        break;
    }
    if (!series.isEmpty())
        m_rows->load(editedSeriesTable(m_session.state.CurrentSeriesType, series));
    showSelectedCover();
}

std::optional<QByteArray> EditPage::storedCover(int row) const
{
    const qint64 rowid = m_rows->rowId(row);
    // There is no cover without a shown series, and none for a negative rowid from the row set.
    if (rowid < 0 || m_shownSeries.isEmpty())
        return std::nullopt;
    try {
        return readCover(m_session.library,
                         editedSeriesTable(m_session.state.CurrentSeriesType, m_shownSeries),
                         rowid);
    } catch (const DbError&) {
        // Shown as a cover that cannot be read; the grid itself goes on.
        return QByteArray("?");
    }
}

void EditPage::showSelectedCover()
{
    const QModelIndex current = m_grid->currentIndex();
    // With no current cell, nullopt is passed, so the cover area shows no stored cover.
    m_cover->showStored(current.isValid() ? storedCover(current.row()) : std::nullopt);
}

QString EditPage::coverToolTip(int row) const
{
    if (row < 0)
        return {};
    const auto stored = storedCover(row);
    if (!stored)
        return {};
    const QImage picture = coverPicture(*stored);
    if (picture.isNull())
        return QStringLiteral("The stored cover is damaged and cannot be shown.");
    QByteArray small;
    QBuffer buffer(&small);
    buffer.open(QIODevice::WriteOnly);
    // The cover is scaled to fit 120 by 180, keeping its aspect, and saved as PNG. It is embedded
    // as a base64 data image in rich text the tooltip renders.
    picture.scaled(120, 180, Qt::KeepAspectRatio, Qt::SmoothTransformation).save(&buffer, "PNG");
    return QStringLiteral("<img src=\"data:image/png;base64,%1\">")
        .arg(QString::fromLatin1(small.toBase64()));
}

void EditPage::OpenIssueEditor()
{
    const std::optional<qint64> rowid = selectedRowId();
    if (!rowid) {
        m_session.prompter.inform(
            QStringLiteral("No issue was selected. You must click on box next to issue number you "
                           "would like to Edit.  And make sure that the entire row is "
                           "highlighted."),
            BoxTitle::Edit, MessageIcon::Information);
        return;
    }
    const QString series = m_shownSeries;
    // When the handover gives no row, no form opens and the page is left as it is.
    const auto row = OpenIssueHandover(m_session.library, m_session.state, series, *rowid);
    if (!row)
        return;
    {
        // The form lives only in this block, so it is destroyed before the page is refreshed.
        ComicForm form(m_session, *rowid, *row, window());
        form.exec();
    }
    // Show the saved values: the list again, the same series selected.
    const QSignalBlocker quiet(m_series);
    m_series->clear();
    m_series->addItems(
        ListSeriesOfType(m_session.library, m_session.state, SeriesListMode::EditPage));
    const auto found = m_series->findItems(m_session.state.EditedSeriesName, Qt::MatchExactly);
    if (!found.isEmpty())
        m_series->setCurrentItem(found.first());
    ShowSeriesIssues();
}

} // namespace iw
