#pragma once

#include <QFontMetrics>
#include <QPointer>
#include <QStyledItemDelegate>

#include <optional>

class QAbstractItemModel;
class QListView;

namespace iw
{

// Makes `list`, a list of one-line names, lay out from one row's size: a list
// of thousands of series is laid out at once, not measured name by name
// after every change. Each row is as wide as the widest name, so a long name
// can still be scrolled to.
void layOutAsNames(QListView* list);

// The row size of such a list: one row's own size, widened to the widest
// name. The widest name is kept up as rows come, and measured again only
// after rows go or change.
class WidestNameDelegate : public QStyledItemDelegate
{
public:
    explicit WidestNameDelegate(QListView* list);
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    // The widest of the names in rows first to last.
    int widestIn(int first, int last, const QFontMetrics& metrics) const;
    void rowsCame(int first, int last);
    int widest(const QFontMetrics& metrics) const;

    QPointer<QAbstractItemModel> m_model;
    mutable std::optional<QFontMetrics> m_metrics;
    mutable int m_widest = -1; // -1: to be measured again
};

} // namespace iw
