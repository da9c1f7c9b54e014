#pragma once

#include <QTableView>

namespace iw
{

// A grid whose leading columns stay in view while the others scroll
// sideways, as a spreadsheet's frozen panes do. A second view over the left
// edge shows those columns of the same rows; it shares the model and the
// selection, follows the vertical scrolling and the widths, and passes its
// clicks on: the keyboard and the current cell stay with the grid itself.
class FrozenColumnsGrid : public QTableView
{
    Q_OBJECT
public:
    explicit FrozenColumnsGrid(QWidget* parent = nullptr);

    void setModel(QAbstractItemModel* model) override;
    // The first `count` columns stay in view.
    void setFrozenColumnCount(int count);
    int frozenColumnCount() const { return m_count; }
    // The view that shows the frozen columns.
    QTableView* frozenView() const { return m_frozen; }

    // A cell of a scrolling column is brought into view beside the frozen
    // ones, never under them; a frozen cell is always in view sideways.
    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void updateGeometries() override;

private:
    // The frozen view shows the frozen columns alone, as wide as the grid's.
    void followColumns();
    void placeFrozenView();
    int frozenWidth() const;

    QTableView* m_frozen = nullptr;
    int m_count = 0;
};

} // namespace iw
