/*
 * Keeps a second table view over the left edge of the grid that shows only the first m_count
 * columns, so those columns stay put while the grid scrolls sideways. The overlay shares the
 * grid's model and selection model. It mirrors the grid's vertical scroll, row heights, column
 * widths and selection and edit settings, and it passes its clicks and context-menu requests on as
 * the grid's own. followColumns decides which columns the overlay shows and placeFrozenView sizes
 * and positions it; both run again after model changes, column resizes, grid resizes and layout
 * updates. scrollTo keeps cells of the scrolling columns from ending up under the overlay.
 */
#include "widgets/frozen_columns_grid.h"

#include <QHeaderView>
#include <QScrollBar>

#include <algorithm>

namespace iw
{

FrozenColumnsGrid::FrozenColumnsGrid(QWidget* parent) : QTableView(parent)
{
    // The overlay is a child of the grid widget, not of its viewport, so it does not scroll with
    // the cells; stackUnder keeps it drawn above them.
    m_frozen = new QTableView(this);
    m_frozen->setObjectName(QStringLiteral("frozenColumns"));
    // A click there makes the grid the focused control; keys go to the grid.
    m_frozen->setFocusPolicy(Qt::ClickFocus);
    // Focus given to the overlay passes on to the grid.
    m_frozen->setFocusProxy(this);
    m_frozen->setFrameShape(QFrame::NoFrame);
    m_frozen->verticalHeader()->hide();
    m_frozen->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_frozen->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_frozen->setContextMenuPolicy(Qt::CustomContextMenu);
    m_frozen->hide();
    viewport()->stackUnder(m_frozen);
    // Pixel by pixel, so that a column can stand right beside the frozen ones.
    setHorizontalScrollMode(ScrollPerPixel);

    // Both directions are wired. setValue with the value the slider already holds emits nothing,
    // so the pair does not loop.
    connect(verticalScrollBar(), &QAbstractSlider::valueChanged, m_frozen->verticalScrollBar(),
            &QAbstractSlider::setValue);
    connect(m_frozen->verticalScrollBar(), &QAbstractSlider::valueChanged, verticalScrollBar(),
            &QAbstractSlider::setValue);
    // Only frozen columns matter here. Hiding a grid column also arrives as a resize, to width
    // zero.
    connect(horizontalHeader(), &QHeaderView::sectionResized, this, [this](int column) {
        if (column < m_count)
            followColumns(); // widened, hidden or shown again
    });
    // A frozen column widened by its edge in the frozen view widens the grid's.
    connect(m_frozen->horizontalHeader(), &QHeaderView::sectionResized, this,
            [this](int column, int, int size) {
                // Only visible, non-zero widths are passed on, so a hidden column's width of zero
                // is never copied onto the grid. The grid's own resize signal then runs
                // followColumns, which finds the overlay already at that width.
                if (column < m_count && size > 0 && !m_frozen->isColumnHidden(column))
                    setColumnWidth(column, size);
            });
    // Row heights flow one way only, from the grid to the overlay; the overlay's row header is
    // hidden.
    connect(verticalHeader(), &QHeaderView::sectionResized, this,
            [this](int row, int, int size) { m_frozen->setRowHeight(row, size); });
    connect(m_frozen, &QAbstractItemView::doubleClicked, this, &QAbstractItemView::doubleClicked);
    connect(m_frozen, &QAbstractItemView::clicked, this, &QAbstractItemView::clicked);
    // The point arrives in the overlay viewport's coordinates. It is mapped through global
    // coordinates into the grid viewport's, so a handler connected to the grid gets the position
    // of the click.
    connect(m_frozen, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        if (contextMenuPolicy() == Qt::CustomContextMenu)
            emit customContextMenuRequested(
                viewport()->mapFromGlobal(m_frozen->viewport()->mapToGlobal(at)));
    });
}

void FrozenColumnsGrid::setModel(QAbstractItemModel* model)
{
    QTableView::setModel(model);
    m_frozen->setModel(model);
    // QTableView::setModel makes a fresh selection model, so the grid's is shared only after that
    // call; both views then select the same cells.
    m_frozen->setSelectionModel(selectionModel());
    if (model) {
        // After the views' own handling of the change.
        connect(model, &QAbstractItemModel::modelReset, this, &FrozenColumnsGrid::followColumns);
        connect(model, &QAbstractItemModel::columnsInserted, this,
                &FrozenColumnsGrid::followColumns);
        connect(model, &QAbstractItemModel::columnsRemoved, this,
                &FrozenColumnsGrid::followColumns);
    }
    followColumns();
}

void FrozenColumnsGrid::setFrozenColumnCount(int count)
{
    m_count = std::max(0, count);
    followColumns();
}

void FrozenColumnsGrid::followColumns()
{
    m_frozen->setSelectionMode(selectionMode());
    m_frozen->setSelectionBehavior(selectionBehavior());
    m_frozen->setEditTriggers(editTriggers());
    const int columns = model() ? model()->columnCount() : 0;
    for (int column = 0; column < columns; ++column)
        m_frozen->setColumnHidden(column, column >= m_count || isColumnHidden(column));
    placeFrozenView();
}

int FrozenColumnsGrid::frozenWidth() const
{
    int width = 0;
    // Counts only columns that exist and are visible; with no model or a count of 0 the width is
    // 0.
    const int columns = model() ? std::min(m_count, model()->columnCount()) : 0;
    for (int column = 0; column < columns; ++column) {
        if (!isColumnHidden(column))
            width += columnWidth(column);
    }
    return width;
}

void FrozenColumnsGrid::placeFrozenView()
{
    // The widths follow here too: fitting columns to their contents does not
    // tell every section it changed.
    const int columns = model() ? std::min(m_count, model()->columnCount()) : 0;
    for (int column = 0; column < columns; ++column) {
        if (!isColumnHidden(column) && m_frozen->columnWidth(column) != columnWidth(column))
            m_frozen->setColumnWidth(column, columnWidth(column));
    }
    // The width is capped at the viewport's width, so wide frozen columns never cover more than
    // the grid's cell area. A width of 0 hides the overlay.
    const int width = std::min(frozenWidth(), viewport()->width());
    m_frozen->setVisible(width > 0);
    if (width <= 0)
        return;
    if (m_frozen->verticalHeader()->defaultSectionSize() != verticalHeader()->defaultSectionSize())
        m_frozen->verticalHeader()->setDefaultSectionSize(verticalHeader()->defaultSectionSize());
    m_frozen->horizontalHeader()->setVisible(horizontalHeader()->isVisible());
    m_frozen->horizontalHeader()->setFixedHeight(horizontalHeader()->height());
    // When the header shows, the overlay starts at the header's top, so its own header covers the
    // grid's frozen headings, and it is made taller by the header's height to match.
    m_frozen->setGeometry(
        viewport()->x(),
        horizontalHeader()->isVisible() ? horizontalHeader()->y() : viewport()->y(), width,
        viewport()->height() +
            (horizontalHeader()->isVisible() ? horizontalHeader()->height() : 0));
    m_frozen->verticalScrollBar()->setValue(verticalScrollBar()->value());
}

void FrozenColumnsGrid::resizeEvent(QResizeEvent* event)
{
    QTableView::resizeEvent(event);
    placeFrozenView();
}

void FrozenColumnsGrid::updateGeometries()
{
    QTableView::updateGeometries();
    // Skipped while m_frozen is still null, before the constructor has created the overlay.
    if (m_frozen)
        placeFrozenView();
}

void FrozenColumnsGrid::scrollTo(const QModelIndex& index, ScrollHint hint)
{
    if (!index.isValid())
        return;
    // A frozen cell is always in view in the overlay, so only the vertical part of the base scroll
    // is kept and the sideways position is put back.
    if (index.column() < m_count) {
        const int sideways = horizontalScrollBar()->value();
        QTableView::scrollTo(index, hint);
        horizontalScrollBar()->setValue(sideways);
        return;
    }
    QTableView::scrollTo(index, hint);
    // Example: the frozen columns are 120 pixels wide and, after the base scroll, a cell's left
    // edge is at 40. That leaves 80 pixels under the overlay, and scrolling back by 80 puts the
    // edge at 120. Pixel scrolling makes this exact.
    const int hidden = frozenWidth() - visualRect(index).left();
    if (hidden > 0)
        horizontalScrollBar()->setValue(horizontalScrollBar()->value() - hidden);
}

} // namespace iw
