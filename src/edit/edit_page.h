#pragma once

#include "data/delete_issue.h"
#include "data/series_type.h"
#include "widgets/window_page.h"

#include <QByteArray>
#include <QMap>
#include <QString>

#include <functional>
#include <optional>

class QLabel;
class QListWidget;
class QMenu;
class QPushButton;
class QTableView;

namespace iw
{

class CoverArea;
class EditRowSet;
struct Session;

// The Edit\Update page: the series of one type, and the issues of one
// series in a grid where values are corrected in place, issues deleted or
// opened in the individual comic form.
class EditPage : public WindowPage
{
    Q_OBJECT
public:
    explicit EditPage(Session& session, QWidget* parent = nullptr);
    ~EditPage() override;

    void pageEntered() override;
    void pageLeft() override;
    void libraryChanged() override;
    void libraryClosing() override;
    // The widths the user gave the grid's columns, by column name.
    void restoreArrangement(const QSettings& settings) override;
    void saveArrangement(QSettings& settings) const override;

    // Shows the series of the type of button `index` (0..3).
    void ShowEditSeriesType(int index);
    // Shows the issues of the series selected in the list.
    void ShowSeriesIssues();
    void DeleteIssue();
    void OpenIssueEditor();
    // Shows one issue: its series type, its series selected and its row
    // selected in the grid. False when the series or the row is not there.
    bool showsIssues() const override { return true; }
    bool showIssue(SeriesType type, const QString& seriesName, qint64 rowid) override;
    // The selected issue leaves the collection for the wish list.
    void TransferToWishList();

    EditRowSet* rows() const { return m_rows; }
    QTableView* grid() const { return m_grid; }
    CoverArea* cover() const { return m_cover; }
    // The tooltip of the grid's row `row`: its cover, small; empty without one.
    QString coverToolTip(int row) const;
    // The grid's pop-up menu (PopU), made ready on first use.
    QMenu* popupMenu();

private:
    // The rowid of the row the user selected whole; nothing otherwise.
    std::optional<qint64> selectedRowId() const;
    void letGo();
    // The columns fit their contents, except those the user gave a width.
    void fitColumns();
    void resizeEvent(QResizeEvent* event) override;
    // Read when shown, never with the rows: one cover at a time.
    std::optional<QByteArray> storedCover(int row) const;
    void showSelectedCover();
    // Removes the selected issue with `remove` and shows what is left.
    void removeSelected(
        const std::function<DeleteOutcome(const QString&, std::optional<qint64>)>& remove);

    Session& m_session;
    int m_typeIndex = 0;
    QString m_shownSeries; // the series whose rows the grid holds
    QList<QPushButton*> m_typeButtons;
    QLabel* m_typeLabel = nullptr;
    QListWidget* m_series = nullptr;
    QLabel* m_caption = nullptr;
    QTableView* m_grid = nullptr;
    EditRowSet* m_rows = nullptr;
    QMenu* m_popup = nullptr;
    CoverArea* m_cover = nullptr;
    QMap<QString, int> m_widths; // set by dragging a column's edge
    bool m_fitting = false;      // the program, not the user, sets widths
};

} // namespace iw
