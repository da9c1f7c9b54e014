/*
 * Runs the statistics page: a chart list, a chart or table view of the chosen chart, notes, and
 * PNG or PDF export. Entering the page or changing the library starts a sliced count into m_sums
 * through m_count. When the count finishes, countDone reads publisher names and value history and
 * builds one ChartFigures per chart into m_figures; showChart draws the chosen one and fills the
 * table from the same figures. Leaving the page or closing the library cancels the count, and
 * closing also clears every figure. Export draws the chosen chart afresh from m_figures.
 */
#include "stats/stats_page.h"

#include "data/db_error.h"
#include "data/prompter.h"
#include "data/session.h"
#include "help/help_topics.h"
#include "reports/report_amounts.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeAxis>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QHorizontalBarSeries>
#include <QLabel>
#include <QLineSeries>
#include <QLocale>
#include <QPainter>
#include <QPdfWriter>
#include <QPieSeries>
#include <QPieSlice>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableWidget>
#include <QVBoxLayout>
#include <QValueAxis>

namespace iw
{

namespace
{

// historyFigures writes dates with this format and makeChart parses them back with it, so both
// must match; minutes are the finest step kept.
const QString HistoryDateFormat = QStringLiteral("yyyy-MM-dd HH:mm");

QString countText(qint64 n)
{
    // A fixed US English locale makes 1234567 read 1,234,567 whatever the system locale.
    return QLocale(QLocale::English, QLocale::UnitedStates).toString(n);
}

QString counted(qint64 n, const QString& one, const QString& many)
{
    // Only exactly 1 takes the singular: 0 issues, 1 issue, 2 issues.
    return countText(n) + QLatin1Char(' ') + (n == 1 ? one : many);
}

QString figureText(const ChartFigures& figures, qint64 value)
{
    return figures.money ? formatCents(value) : countText(value);
}

double chartValue(const ChartFigures& figures, qint64 value)
{
    // Money in cents is drawn in dollars: 12345 becomes 123.45, matching the $ axis labels.
    return figures.money ? double(value) / 100.0 : double(value);
}

QString categoryHeader(StatsPage::Chart chart)
{
    switch (chart) {
    case StatsPage::ByPublisher:
    case StatsPage::PaidAgainstValue:
        return QStringLiteral("Publisher");
    case StatsPage::ByGrade:
        return QStringLiteral("Grade");
    case StatsPage::ByType:
        return QStringLiteral("Series type");
    case StatsPage::ByDecade:
        return QStringLiteral("Decade");
    case StatsPage::OverTime:
    case StatsPage::ChartCount:
        break;
    }
    // Value over time, and any value past the listed charts, heads its first column Date.
    return QStringLiteral("Date");
}

QValueAxis* amountAxis(const ChartFigures& figures)
{
    auto* axis = new QValueAxis;
    // Money gets whole dollars with a $ sign and counts get plain numbers; the minimum of 0 keeps
    // bars starting at zero.
    axis->setLabelFormat(figures.money ? QStringLiteral("$%.0f") : QStringLiteral("%.0f"));
    axis->setMin(0);
    return axis;
}

} // namespace

StatsPage::StatsPage(Session& session, QWidget* parent)
    : WindowPage(parent), m_session(session),
      m_count(TablesPerRead, [this](const QStringList& some) {
          // Each slice is added into the same m_sums, so the sums must be reset before a new count
          // starts.
          AddStatsOfTables(m_session.library.database(), some, m_sums);
      })
{
    setHelpTopic(this, HelpTopic::StatsPage);
    // One empty ChartFigures per chart keeps m_figures.at(chart) valid before any count finishes.
    for (int i = 0; i < ChartCount; ++i)
        m_figures << ChartFigures();

    auto* chartCaption = new QLabel(QStringLiteral("&Chart:"), this);
    m_chartList = new QComboBox(this);
    m_chartList->setObjectName(QStringLiteral("cboChart"));
    m_chartList->setAccessibleName(QStringLiteral("Chart"));
    // The items follow the Chart enum's order, because showChart turns the current index straight
    // into a Chart.
    m_chartList->addItems({QStringLiteral("Value by publisher"), QStringLiteral("Value by grade"),
                           QStringLiteral("Value by series type"),
                           QStringLiteral("Price paid and value"),
                           QStringLiteral("Issues by decade"), QStringLiteral("Value over time")});
    chartCaption->setBuddy(m_chartList);

    m_asTable = new QCheckBox(QStringLiteral("Show as &table"), this);
    m_asTable->setObjectName(QStringLiteral("chkTable"));
    m_asTable->setAccessibleName(QStringLiteral("Show as table"));
    m_savePng = new QPushButton(QStringLiteral("Save as &PNG..."), this);
    m_savePng->setObjectName(QStringLiteral("cmdSavePng"));
    m_savePng->setAccessibleName(QStringLiteral("Save the chart as PNG"));
    m_savePdf = new QPushButton(QStringLiteral("Save as P&DF..."), this);
    m_savePdf->setObjectName(QStringLiteral("cmdSavePdf"));
    m_savePdf->setAccessibleName(QStringLiteral("Save the chart as PDF"));

    m_view = new QChartView(this);
    m_view->setObjectName(QStringLiteral("chartView"));
    m_view->setRenderHint(QPainter::Antialiasing);
    m_view->setFocusPolicy(Qt::StrongFocus);
    m_table = new QTableWidget(this);
    m_table->setObjectName(QStringLiteral("tblChart"));
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->verticalHeader()->hide();
    m_table->horizontalHeader()->setStretchLastSection(true);
    m_stack = new QStackedWidget(this);
    m_stack->addWidget(m_view);
    m_stack->addWidget(m_table);

    m_notes = new QLabel(this);
    m_notes->setObjectName(QStringLiteral("lblNotes"));
    m_notes->setAccessibleName(QStringLiteral("Notes"));
    m_notes->setWordWrap(true);
    m_notes->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);

    auto* controls = new QHBoxLayout;
    controls->addWidget(chartCaption);
    controls->addWidget(m_chartList, 1);
    controls->addWidget(m_asTable);
    controls->addWidget(m_savePng);
    controls->addWidget(m_savePdf);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(controls);
    layout->addWidget(m_stack, 1);
    layout->addWidget(m_notes);

    connect(m_chartList, &QComboBox::currentIndexChanged, this, &StatsPage::showChart);
    connect(m_asTable, &QCheckBox::toggled, this, [this](bool asTable) {
        // This only switches the view; showChart keeps the table filled whichever one is shown.
        m_stack->setCurrentWidget(asTable ? static_cast<QWidget*>(m_table) : m_view);
    });
    connect(m_savePng, &QPushButton::clicked, this, &StatsPage::saveAsPng);
    connect(m_savePdf, &QPushButton::clicked, this, &StatsPage::saveAsPdf);

    // Progress replaces the notes during a count, and showChart leaves them alone while counting.
    connect(&m_count, &SlicedTables::progressed, this, [this] {
        m_notes->setText(QStringLiteral("Counting the collection: %1 of %2 tables...")
                             .arg(countText(m_count.readCount()), countText(m_count.tableCount())));
    });
    connect(&m_count, &SlicedTables::finished, this, &StatsPage::countDone);
    connect(&m_count, &SlicedTables::failed, this, &StatsPage::countFailed);
    // Draws the empty first chart so that the view and table are set up before any count.
    showChart();
}

// The collection changes on other pages, so the figures are counted each
// time the page comes into view.
void StatsPage::pageEntered()
{
    recount();
}

// Counted again when the page comes back into view: a count for a page out
// of sight would only take slices from what the user does meanwhile.
void StatsPage::pageLeft()
{
    m_count.cancel();
}

void StatsPage::libraryChanged()
{
    // Counted only where they are looked at: a large library takes a moment.
    if (isPageShown())
        recount();
    else
        libraryClosing();
}

void StatsPage::libraryClosing()
{
    // The count is cancelled before clearing, so no slice adds into the freshly reset sums.
    m_count.cancel();
    m_sums = CollectionStats();
    m_history.clear();
    for (ChartFigures& figures : m_figures)
        figures = ChartFigures();
    // Redrawing with empty figures also disables both save buttons and clears the notes.
    showChart();
}

void StatsPage::recount()
{
    // A count under way starts over: what it read may have changed since.
    libraryClosing();
    // With no open library the page stays empty and no count starts.
    if (!m_session.library.isOpen())
        return;
    m_notes->setText(QStringLiteral("Counting the collection..."));
    m_count.start(m_session.library.tables());
}

bool StatsPage::counting() const
{
    return m_count.running();
}

void StatsPage::countFailed(const QString& description)
{
    // A library found damaged behind its opening is closed when its check
    // ends; until then it shows no figures.
    libraryClosing();
    // This is set after libraryClosing, whose redraw would otherwise leave the notes empty.
    m_notes->setText(QStringLiteral("The figures could not be read: %1").arg(description));
}

void StatsPage::countDone()
{
    QHash<qint64, QString> publishers;
    try {
        publishers = PublisherNames(m_session.library.database());
        m_history = valueHistoryOf(m_session.library);
    } catch (const DbError& e) {
        countFailed(e.description());
        return;
    }
    m_figures[ByPublisher] = valueByPublisherFigures(m_sums, publishers);
    m_figures[ByGrade] = valueByGradeFigures(m_sums);
    m_figures[ByType] = valueByTypeFigures(m_sums);
    m_figures[PaidAgainstValue] = paidAgainstValueFigures(m_sums, publishers);
    m_figures[ByDecade] = decadeFigures(m_sums);
    // With no recorded history, the line gets a single point of today's totals, taken now.
    m_figures[OverTime] = historyFigures(
        m_history.isEmpty()
            ? QList<HistoryPoint>{historyPointOf(m_sums, HistoryOccasion::FirstOpening,
                                                 QDateTime::currentDateTime())}
            : m_history);
    showChart();
}

ChartFigures StatsPage::historyFigures(const QList<HistoryPoint>& points)
{
    ChartFigures figures;
    figures.title = QStringLiteral("Value over time");
    figures.sets = {QStringLiteral("Value"), QStringLiteral("Price Paid")};
    for (const HistoryPoint& point : points) {
        // Each recorded point gives one row: its date as the label, then value and price paid as
        // the two sets.
        figures.labels << point.taken.toString(HistoryDateFormat);
        figures.values << QList<qint64>{point.valueCents, point.paidCents};
    }
    return figures;
}

QChart* StatsPage::makeChart(Chart chart, const ChartFigures& figures)
{
    auto* drawn = new QChart;
    drawn->setTitle(figures.title);
    drawn->setAnimationOptions(QChart::NoAnimation);
    drawn->legend()->setAlignment(Qt::AlignRight);
    // With no rows, as before a count, the chart is empty apart from its title.
    if (figures.labels.isEmpty())
        return drawn;
    switch (chart) {
    case ByPublisher:
    case ByType: {
        auto* pie = new QPieSeries;
        for (qsizetype row = 0; row < figures.labels.size(); ++row) {
            // Pie slices use only the first set, and each slice's label carries its amount as
            // figureText writes it.
            const qint64 value = figures.values.at(row).at(0);
            pie->append(figures.labels.at(row) + QStringLiteral("  ") + figureText(figures, value),
                        chartValue(figures, value));
        }
        drawn->addSeries(pie);
        break;
    }
    case ByGrade:
    case PaidAgainstValue:
    case ByDecade: {
        // Names of grades and publishers read across, beside their bars.
        const bool across = chart != ByDecade;
        QAbstractBarSeries* bars =
            across ? static_cast<QAbstractBarSeries*>(new QHorizontalBarSeries) : new QBarSeries;
        for (qsizetype set = 0; set < figures.sets.size(); ++set) {
            auto* barSet = new QBarSet(figures.sets.at(set));
            for (qsizetype row = 0; row < figures.values.size(); ++row) {
                // Horizontal bars take the rows last first, matching the labels reversed below, so
                // the first row stands at the top.
                const qsizetype at = across ? figures.values.size() - 1 - row : row;
                barSet->append(chartValue(figures, figures.values.at(at).at(set)));
            }
            bars->append(barSet);
        }
        drawn->addSeries(bars);
        auto* categories = new QBarCategoryAxis;
        QStringList labels = figures.labels;
        // Read from the top down, as the table lists them.
        if (across)
            std::reverse(labels.begin(), labels.end());
        categories->append(labels);
        // Twelve publishers fit the window's height.
        QFont small = categories->labelsFont();
        small.setPointSizeF(small.pointSizeF() * 0.85);
        categories->setLabelsFont(small);
        categories->setTruncateLabels(false);
        drawn->addAxis(categories, across ? Qt::AlignLeft : Qt::AlignBottom);
        bars->attachAxis(categories);
        QValueAxis* amounts = amountAxis(figures);
        drawn->addAxis(amounts, across ? Qt::AlignBottom : Qt::AlignLeft);
        bars->attachAxis(amounts);
        amounts->applyNiceNumbers();
        // Below, so that the names beside the bars keep the width.
        drawn->legend()->setAlignment(Qt::AlignBottom);
        // A single set needs no legend.
        if (figures.sets.size() == 1)
            drawn->legend()->hide();
        break;
    }
    case OverTime: {
        auto* dates = new QDateTimeAxis;
        dates->setFormat(QStringLiteral("yyyy-MM-dd"));
        dates->setTickCount(3);
        drawn->legend()->setAlignment(Qt::AlignBottom);
        drawn->addAxis(dates, Qt::AlignBottom);
        QValueAxis* amounts = amountAxis(figures);
        drawn->addAxis(amounts, Qt::AlignLeft);
        // top holds the largest amount over both lines, in cents, for the value axis.
        qint64 top = 0;
        QDateTime first, last;
        for (qsizetype set = 0; set < figures.sets.size(); ++set) {
            auto* line = new QLineSeries;
            line->setName(figures.sets.at(set));
            line->setPointsVisible(true);
            for (qsizetype row = 0; row < figures.labels.size(); ++row) {
                const QDateTime taken =
                    QDateTime::fromString(figures.labels.at(row), HistoryDateFormat);
                // first and last track the earliest and latest dates across every point of every
                // line.
                first = first.isValid() ? std::min(first, taken) : taken;
                last = last.isValid() ? std::max(last, taken) : taken;
                top = std::max(top, figures.values.at(row).at(set));
                // Points are placed by milliseconds since the epoch, as the date-time axis
                // expects.
                line->append(double(taken.toMSecsSinceEpoch()),
                             chartValue(figures, figures.values.at(row).at(set)));
            }
            drawn->addSeries(line);
            line->attachAxis(dates);
            line->attachAxis(amounts);
        }
        // A single day still spans a width the axis can draw.
        dates->setRange(first.addDays(-1), last.addDays(1));
        // This leaves ten percent of room above the highest amount: a top of 50000 cents gives a
        // range up to 550 before nice numbers; when every amount is zero, the range still reaches
        // 1.
        amounts->setRange(0, std::max(1.0, chartValue(figures, top) * 1.1));
        amounts->applyNiceNumbers();
        break;
    }
    case ChartCount:
        break;
    }
    return drawn;
}

QChart* StatsPage::shownChart() const
{
    return m_view->chart();
}

void StatsPage::showChart()
{
    // An empty list reports -1, which is treated as the first chart.
    const auto chart = Chart(std::max(0, m_chartList->currentIndex()));
    const ChartFigures& figures = m_figures.at(chart);
    QChart* previous = m_view->chart();
    QChart* drawn = makeChart(chart, figures);
    // The chart list names the chart on the screen; saved, it carries its title.
    drawn->setTitle(QString());
    drawn->setMargins(QMargins(2, 2, 2, 2));
    // setChart releases the old chart to the caller, so it is deleted once the new one is in
    // place.
    m_view->setChart(drawn);
    delete previous;
    m_view->setAccessibleName(QStringLiteral("Chart: ") + m_chartList->currentText());
    m_table->setAccessibleName(QStringLiteral("Table: ") + m_chartList->currentText());
    // The table always shows the same figures as the chart.
    fillTable(figures);
    const bool ready = !figures.labels.isEmpty();
    m_savePng->setEnabled(ready);
    m_savePdf->setEnabled(ready);
    // While counting, the progress text stays in the notes.
    if (!counting())
        m_notes->setText(notesText());
}

void StatsPage::fillTable(const ChartFigures& figures)
{
    const auto chart = Chart(std::max(0, m_chartList->currentIndex()));
    m_table->clear();
    // One column holds the category and one more is added per set, headed by categoryHeader and
    // the set names.
    m_table->setColumnCount(int(figures.sets.size()) + 1);
    m_table->setRowCount(int(figures.labels.size()));
    m_table->setHorizontalHeaderLabels(QStringList{categoryHeader(chart)} + figures.sets);
    for (qsizetype row = 0; row < figures.labels.size(); ++row) {
        m_table->setItem(int(row), 0, new QTableWidgetItem(figures.labels.at(row)));
        for (qsizetype set = 0; set < figures.sets.size(); ++set) {
            auto* item = new QTableWidgetItem(figureText(figures, figures.values.at(row).at(set)));
            item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            m_table->setItem(int(row), int(set) + 1, item);
        }
    }
    m_table->resizeColumnsToContents();
}

QString StatsPage::notesText() const
{
    // Nothing is shown before the figures are counted, because ByPublisher's sets stay empty until
    // countDone fills them.
    if (!m_session.library.isOpen() || m_figures.at(ByPublisher).sets.isEmpty())
        return {};
    QStringList notes;
    notes << QStringLiteral("%1 in %2; total value %3, price paid %4.")
                 .arg(counted(m_sums.issues, QStringLiteral("issue"), QStringLiteral("issues")),
                      counted(m_sums.series, QStringLiteral("series"), QStringLiteral("series")),
                      formatCents(m_sums.valueCents), formatCents(m_sums.paidCents));
    switch (Chart(std::max(0, m_chartList->currentIndex()))) {
    case PaidAgainstValue:
        // A withoutPaid of 1 reads "1 issue has"; any other number N reads "N issues have".
        notes << QStringLiteral("Counted over the %1 that have both a price paid and a value; "
                                "%2 no price paid.")
                     .arg(
                         counted(m_sums.paidAgainstValue.issues, QStringLiteral("issue"),
                                 QStringLiteral("issues")),
                         m_sums.withoutPaid == 1
                             ? QStringLiteral("1 issue has")
                             : QStringLiteral("%1 issues have").arg(countText(m_sums.withoutPaid)));
        break;
    case ByDecade:
        if (m_sums.undated > 0)
            notes << QStringLiteral("%1 without an issue date that can be read.")
                         .arg(counted(m_sums.undated, QStringLiteral("issue"),
                                      QStringLiteral("issues")));
        break;
    case OverTime:
        if (m_history.isEmpty())
            notes << QStringLiteral("No history is recorded yet: this is today's value. The line "
                                    "grows with each price update.");
        else if (m_history.size() == 1)
            notes << QStringLiteral("The line grows with each price update.");
        break;
    default:
        break;
    }
    // Both skipped counts are named together whenever either is above zero.
    if (m_sums.valueTextsSkipped + m_sums.paidTextsSkipped > 0)
        notes << QStringLiteral("Not counted, as text and no amount: %1 and %2.")
                     .arg(counted(m_sums.valueTextsSkipped, QStringLiteral("value"),
                                  QStringLiteral("values")),
                          counted(m_sums.paidTextsSkipped, QStringLiteral("price paid"),
                                  QStringLiteral("prices paid")));
    return notes.join(QLatin1Char(' '));
}

QString StatsPage::suggestedFileName(const QString& suffix) const
{
    // The chart's name from the list plus the suffix, e.g. Value by grade.png.
    return m_chartList->currentText() + suffix;
}

bool StatsPage::saveAsPng()
{
    // Starts in the folder last saved into from this page, else in the open library's folder.
    const QString folder = m_saveFolder.isEmpty() ? m_session.openLibraryFolder() : m_saveFolder;
    QString path = m_session.prompter.chooseSaveFile(
        QStringLiteral("Save Chart as PNG"), QStringLiteral("PNG pictures (*.png)"),
        suggestedFileName(QStringLiteral(".png")), folder);
    // An empty path ends the save with false and writes nothing.
    if (path.isEmpty())
        return false;
    // The check ignores case, so a name ending in .PNG is kept as it is and any other name gets
    // .png.
    if (!path.endsWith(QLatin1String(".png"), Qt::CaseInsensitive))
        path += QStringLiteral(".png");
    return writeChart(path, false);
}

bool StatsPage::saveAsPdf()
{
    const QString folder = m_saveFolder.isEmpty() ? m_session.openLibraryFolder() : m_saveFolder;
    QString path = m_session.prompter.chooseSaveFile(
        QStringLiteral("Save Chart as PDF"), QStringLiteral("PDF files (*.pdf)"),
        suggestedFileName(QStringLiteral(".pdf")), folder);
    if (path.isEmpty())
        return false;
    if (!path.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive))
        path += QStringLiteral(".pdf");
    return writeChart(path, true);
}

bool StatsPage::writeChart(const QString& path, bool pdf)
{
    // The folder is remembered before writing, so the next dialog starts there whether or not this
    // save succeeds.
    m_saveFolder = QFileInfo(path).absolutePath();
    const auto chart = Chart(std::max(0, m_chartList->currentIndex()));
    // Drawn afresh at a size of its own, whatever the size of the window.
    QChartView view(makeChart(chart, m_figures.at(chart)));
    view.setRenderHint(QPainter::Antialiasing);
    // A fixed 1000 by 650 size gives every saved chart the same layout whatever the window's size.
    view.resize(1000, 650);
    bool written = false;
    if (pdf) {
        QPdfWriter writer(path);
        writer.setPageSize(QPageSize(QPageSize::A4));
        writer.setPageOrientation(QPageLayout::Landscape);
        writer.setTitle(m_chartList->currentText());
        writer.setCreator(QStringLiteral("Inkwarden"));
        QPainter painter;
        if (painter.begin(&writer)) {
            const QRect page = painter.viewport();
            // The 1000 by 650 picture is scaled to the page's viewport with its aspect kept and
            // placed at the top left.
            QRect target(QPoint(), view.size().scaled(page.size(), Qt::KeepAspectRatio));
            view.render(&painter, target, view.viewport()->rect());
            written = painter.end();
        }
    } else {
        // The PNG is a grab of the offscreen view at its 1000 by 650 size.
        written = view.grab().save(path, "PNG");
    }
    // A file left empty counts as a failure too.
    written = written && QFileInfo(path).size() > 0;
    // A failure is reported to the user and returned as false.
    if (!written)
        m_session.prompter.inform(
            QStringLiteral("The chart could not be saved as ''%1''.").arg(path),
            QStringLiteral("Inkwarden Message Box"));
    return written;
}

} // namespace iw
