/*
 * A list delegate makes every row of a uniform-size list as wide as its widest name, and caches
 * that width for one set of font metrics. Added rows only widen the cached value. Removed or
 * changed rows and model resets drop it to -1, so the next sizeHint measures every row again.
 */
#include "widgets/name_list.h"

#include <QAbstractItemModel>
#include <QListView>

#include <algorithm>

namespace iw
{

void layOutAsNames(QListView* list)
{
    list->setItemDelegate(new WidestNameDelegate(list));
    list->setUniformItemSizes(true);
}

WidestNameDelegate::WidestNameDelegate(QListView* list)
    : QStyledItemDelegate(list), m_model(list->model())
{
    // Without a model nothing is watched, and widest() always yields 0.
    if (!m_model)
        return;
    const auto forget = [this] { m_widest = -1; };
    connect(m_model, &QAbstractItemModel::rowsInserted, this,
            [this](const QModelIndex&, int first, int last) { rowsCame(first, last); });
    connect(m_model, &QAbstractItemModel::rowsRemoved, this, forget);
    connect(m_model, &QAbstractItemModel::dataChanged, this, forget);
    connect(m_model, &QAbstractItemModel::modelReset, this, forget);
}

int WidestNameDelegate::widestIn(int first, int last, const QFontMetrics& metrics) const
{
    int widest = 0;
    for (int row = first; row <= last; ++row)
        widest =
            std::max(widest, metrics.horizontalAdvance(m_model->index(row, 0).data().toString()));
    return widest;
}

void WidestNameDelegate::rowsCame(int first, int last)
{
    // Only a width already measured is widened. While it is -1, the next full measurement covers
    // the new rows.
    if (m_widest >= 0 && m_metrics)
        m_widest = std::max(m_widest, widestIn(first, last, *m_metrics));
}

int WidestNameDelegate::widest(const QFontMetrics& metrics) const
{
    // A different font invalidates the cached width, because every name must be measured in the
    // new metrics.
    if (!m_metrics || !(*m_metrics == metrics)) {
        m_metrics = metrics;
        m_widest = -1;
    }
    if (m_widest < 0 && m_model)
        m_widest = widestIn(0, m_model->rowCount() - 1, metrics);
    return std::max(m_widest, 0);
}

QSize WidestNameDelegate::sizeHint(const QStyleOptionViewItem& option,
                                   const QModelIndex& index) const
{
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    const int own = option.fontMetrics.horizontalAdvance(index.data().toString());
    // The style rounds a text's width up where horizontalAdvance rounds to the
    // nearest pixel: one pixel more, or the widest name's end is cut off.
    const int widen = widest(option.fontMetrics) - own + 1;
    // Example: with a widest name of 200 pixels and this row's name at 120, the row grows by 81.
    // The widest row itself grows by 1.
    size.rwidth() += std::max(0, widen);
    return size;
}

} // namespace iw
