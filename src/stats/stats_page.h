#pragma once

#include "data/sliced_tables.h"
#include "stats/collection_stats.h"
#include "stats/value_history.h"
#include "widgets/window_page.h"

#include <QHash>
#include <QList>
#include <QStringList>

class QCheckBox;
class QChart;
class QChartView;
class QComboBox;
class QLabel;
class QPushButton;
class QStackedWidget;
class QTableWidget;

namespace iw
{

struct Session;

// The collection in figures: what it is worth by publisher, grade and series
// type, what was paid against what it is worth, issues by decade and the
// value over time. Each chart is also given as a table with the same numbers
// and can be saved as a picture or a PDF.
class StatsPage : public WindowPage
{
    Q_OBJECT
public:
    // The charts in the order of the chart list.
    enum Chart {
        ByPublisher,
        ByGrade,
        ByType,
        PaidAgainstValue,
        ByDecade,
        OverTime,
        ChartCount,
    };

    StatsPage(Session& session, QWidget* parent = nullptr);

    void pageEntered() override;
    void pageLeft() override;
    void libraryChanged() override;
    void libraryClosing() override;

    // Counts the open library afresh, a few series at a time between the
    // window's other work; the charts show when the count is done.
    void recount();
    // True while a count is under way (tests and the benchmark wait for it).
    bool counting() const;

    // The figures of a chart as last counted (empty while counting).
    const ChartFigures& figures(Chart chart) const { return m_figures.at(chart); }
    // The chart shown, as drawn.
    QChart* shownChart() const;

    // Saves the chart shown through the save dialog; false when cancelled or
    // it could not be written (the user is told).
    bool saveAsPng();
    bool saveAsPdf();

    // A chart of `figures` drawn by the charts module, for the screen or a file.
    static QChart* makeChart(Chart chart, const ChartFigures& figures);
    // The figures of the value over time: the points recorded, or today's
    // totals when none is.
    static ChartFigures historyFigures(const QList<HistoryPoint>& points);

private:
    void countDone();
    void countFailed(const QString& description);
    void showChart();
    void fillTable(const ChartFigures& figures);
    QString notesText() const;
    QString suggestedFileName(const QString& suffix) const;
    bool writeChart(const QString& path, bool pdf);

    Session& m_session;
    QComboBox* m_chartList = nullptr;
    QCheckBox* m_asTable = nullptr;
    QPushButton* m_savePng = nullptr;
    QPushButton* m_savePdf = nullptr;
    QStackedWidget* m_stack = nullptr;
    QChartView* m_view = nullptr;
    QTableWidget* m_table = nullptr;
    QLabel* m_notes = nullptr;

    SlicedTables m_count;
    CollectionStats m_sums;
    QList<HistoryPoint> m_history;
    QList<ChartFigures> m_figures;
    QString m_saveFolder;
};

} // namespace iw
