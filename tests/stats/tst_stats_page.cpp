/*
 * Checks the statistics page against sums worked out again from the fixture's own numbers.
 * expectedCharts builds each chart's labels and values in cents, or as counts for decades.
 * drawnValues reads those figures back from whatever pie, bar or line series the page's chart
 * holds. ShownPage puts the page in a window and lets a test wait until counting ends. The tests
 * compare the charts, the table beside them and the notes below, along with recorded history
 * points, saving a chart through the scripted save dialog, and the switch between chart and table.
 */
#include "data/grades.h"
#include "reports/report_amounts.h"
#include "stats/stats_page.h"
#include "stats/value_history.h"
#include "stats_fixture.h"
#include "support/gui_test_main.h"

#include <QAbstractBarSeries>
#include <QBarCategoryAxis>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineSeries>
#include <QMap>
#include <QPieSeries>
#include <QPieSlice>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <QtTest>

#include <algorithm>
#include <optional>

using namespace iw;
using namespace iw::test;

namespace
{

// One chart's rows: labels and values are parallel lists, and each value row holds one number per
// bar set or line. Paid against value gives two per row (paid, then value), and over time gives
// two (value, then paid).
struct Expected {
    QStringList labels;
    QList<QList<qint64>> values;
    void add(const QString& label, QList<qint64> row)
    {
        labels << label;
        values << row;
    }
};

QString publisherName(const FixtureIssue& issue)
{
    // Issues with no publisher are summed together under one label, as if it were a publisher's
    // name.
    return issue.publisher.isEmpty() ? QStringLiteral("No publisher") : issue.publisher;
}

// Largest first, equal sums by name; the ten largest and the rest as "Other".
QStringList topTen(const QMap<QString, qint64>& sums, QList<QString>* rest)
{
    QStringList names = sums.keys();
    // Ties in sum are broken case-insensitively by name, so the order is fully fixed. With the
    // fixture's twelve publishers plus "No publisher", thirteen names come in, ten are returned
    // and three go to rest.
    std::sort(names.begin(), names.end(), [&](const QString& a, const QString& b) {
        if (sums.value(a) != sums.value(b))
            return sums.value(a) > sums.value(b);
        return a.compare(b, Qt::CaseInsensitive) < 0;
    });
    *rest = names.mid(10);
    // mid(10) leaves rest empty when there are ten names or fewer, and the callers add no "Other"
    // row in that case.
    return names.mid(0, 10);
}

// Every chart's figures, summed here from the fixture's own numbers.
QList<Expected> expectedCharts(const QList<FixtureIssue>& issues)
{
    // One Expected per chart, indexed by the StatsPage chart constants that the loops below use.
    QList<Expected> charts(StatsPage::ChartCount);

    QMap<QString, qint64> byPublisher;
    QMap<QString, qint64> paidByPublisher, valueOfPaidByPublisher;
    // Slots 0 to 6 are the grade codes; slot 7 collects issues with no grade.
    std::array<qint64, 8> byGrade{};
    // The index int(type) - 1 relies on the series type values running from 1 to 4.
    std::array<qint64, 4> byType{};
    // Counts issues rather than summing money, which is why the decade chart is compared without
    // the cents scaling.
    QMap<int, qint64> byDecade;
    // The two totals cover every issue with that amount, while paidBoth and valueBoth cover only
    // issues that have both. An issue with a value but no paid amount counts in totalValue but not
    // in valueBoth.
    qint64 paidBoth = 0, valueBoth = 0, totalValue = 0, totalPaid = 0;
    for (const FixtureIssue& issue : issues) {
        if (issue.value) {
            byPublisher[publisherName(issue)] += *issue.value;
            byGrade[issue.grade < 0 ? 7 : issue.grade] += *issue.value;
            byType[int(issue.type) - 1] += *issue.value;
            totalValue += *issue.value;
        }
        if (issue.paid)
            totalPaid += *issue.paid;
        if (issue.value && issue.paid) {
            paidBoth += *issue.paid;
            valueBoth += *issue.value;
            paidByPublisher[publisherName(issue)] += *issue.paid;
            valueOfPaidByPublisher[publisherName(issue)] += *issue.value;
        }
        // A year of 0 marks an unreadable date. Integer division rounds down to the decade: 1987 /
        // 10 * 10 = 1980.
        if (issue.year)
            ++byDecade[issue.year / 10 * 10];
    }

    QList<QString> rest;
    for (const QString& name : topTen(byPublisher, &rest))
        charts[StatsPage::ByPublisher].add(name, {byPublisher.value(name)});
    qint64 other = 0;
    for (const QString& name : rest)
        other += byPublisher.value(name);
    if (!rest.isEmpty())
        charts[StatsPage::ByPublisher].add(QStringLiteral("Other"), {other});

    const QStringList grades = gradeNames();
    for (int code = 0; code < 7; ++code)
        charts[StatsPage::ByGrade].add(grades.at(code), {byGrade[code]});
    // The "No grade" row appears only when some valued issue lacks a grade.
    if (byGrade[7])
        charts[StatsPage::ByGrade].add(QStringLiteral("No grade"), {byGrade[7]});

    const QStringList types{"Regular", "Annual", "Trade", "Misc"};
    for (int t = 0; t < 4; ++t)
        charts[StatsPage::ByType].add(types.at(t), {byType[t]});

    // The "All issues" row comes first, then publishers over the issues where both amounts are
    // known. The second topTen call overwrites rest.
    charts[StatsPage::PaidAgainstValue].add(QStringLiteral("All issues"), {paidBoth, valueBoth});
    for (const QString& name : topTen(paidByPublisher, &rest))
        charts[StatsPage::PaidAgainstValue].add(
            name, {paidByPublisher.value(name), valueOfPaidByPublisher.value(name)});
    qint64 otherPaid = 0, otherValue = 0;
    for (const QString& name : rest) {
        otherPaid += paidByPublisher.value(name);
        otherValue += valueOfPaidByPublisher.value(name);
    }
    if (!rest.isEmpty())
        charts[StatsPage::PaidAgainstValue].add(QStringLiteral("Other"), {otherPaid, otherValue});

    // QMap walks keys in ascending order, so decades run oldest first, as labels such as "1980s".
    for (auto it = byDecade.cbegin(); it != byDecade.cend(); ++it)
        charts[StatsPage::ByDecade].add(QStringLiteral("%1s").arg(it.key()), {it.value()});

    // No history recorded: today's totals.
    charts[StatsPage::OverTime].add(QDate::currentDate().toString(Qt::ISODate),
                                    {totalValue, totalPaid});
    return charts;
}

// The numbers a chart draws, row by row and set by set, in cents for money.
QList<QList<qint64>> drawnValues(QChart* chart, bool money, QStringList* labels)
{
    QList<QList<qint64>> rows;
    // Money is drawn in dollars, so it is scaled to cents and rounded to undo floating error: 10.0
    // becomes 1000. Counts pass through unchanged.
    const auto toInt = [money](double v) { return qint64(std::llround(money ? v * 100 : v)); };
    const QList<QAbstractSeries*> series = chart->series();
    if (series.isEmpty())
        return rows;
    if (auto* pie = qobject_cast<QPieSeries*>(series.first())) {
        for (QPieSlice* slice : pie->slices()) {
            // A pie gives one row per slice, with a single value each.
            rows << QList<qint64>{toInt(slice->value())};
            *labels << slice->label();
        }
    } else if (auto* bars = qobject_cast<QAbstractBarSeries*>(series.first())) {
        // Bars laid across are listed from the top down.
        const bool across = bars->type() == QAbstractSeries::SeriesTypeHorizontalBar;
        const QList<QBarSet*> sets = bars->barSets();
        // Each row takes the same index from every set, so a row lines up with one category. The
        // number of rows comes from the first set.
        for (int row = 0; row < sets.first()->count(); ++row) {
            QList<qint64> values;
            for (QBarSet* set : sets)
                values << toInt(set->at(row));
            rows << values;
        }
        for (QAbstractAxis* axis : chart->axes()) {
            if (auto* categories = qobject_cast<QBarCategoryAxis*>(axis))
                *labels = categories->categories();
        }
        // Horizontal bars list their categories bottom up, so rows and labels are both reversed to
        // match the expected top-down order.
        if (across) {
            std::reverse(rows.begin(), rows.end());
            std::reverse(labels->begin(), labels->end());
        }
    } else {
        // Any series that is neither pie nor bar is taken as lines. Each point's x is milliseconds
        // since the epoch, and its date becomes the row label.
        for (int row = 0; row < qobject_cast<QLineSeries*>(series.first())->count(); ++row) {
            QList<qint64> values;
            for (QAbstractSeries* s : series)
                values << toInt(qobject_cast<QLineSeries*>(s)->at(row).y());
            rows << values;
            *labels << QDateTime::fromMSecsSinceEpoch(
                           qint64(qobject_cast<QLineSeries*>(series.first())->at(row).x()))
                           .date()
                           .toString(Qt::ISODate);
        }
    }
    return rows;
}

// The page in a window of its own, as the main window holds it.
struct ShownPage {
    QWidget window;
    StatsPage& page;
    // The page is created with new and parented to window, which owns and deletes it; the
    // reference only names it. pageEntered starts the counting that counted() waits on.
    explicit ShownPage(Session& session) : page(*new StatsPage(session, &window))
    {
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(&page);
        window.resize(900, 600);
        window.show();
        window.activateWindow();
        page.pageEntered();
    }
    bool counted()
    {
        // Returns false if counting is still running after sixty seconds, which fails the calling
        // QVERIFY.
        return QTest::qWaitFor([this] { return !page.counting(); }, 60000);
    }
    QComboBox* chartList() { return page.findChild<QComboBox*>("cboChart"); }
    QTableWidget* table() { return page.findChild<QTableWidget*>("tblChart"); }
    QString notes() { return page.findChild<QLabel*>("lblNotes")->text(); }
};

} // namespace

class TestStatsPage : public QObject
{
    Q_OBJECT
private slots:
    void everyFigureAgreesWithTheFixture();
    void historyDrawsEachRecordedPoint();
    void savesTheChartShown_data();
    void savesTheChartShown();
    void tableTakesTurnsWithTheChart();
};

// Each chart, reached with the arrow keys in the chart list, draws and
// lists exactly the sums of the fixture's rows.
void TestStatsPage::everyFigureAgreesWithTheFixture()
{
    const QList<FixtureIssue> issues = fixtureIssues();
    StatsLibrary lib(issues);
    ShownPage shown(lib.session);
    QVERIFY(shown.counted());
    const QList<Expected> expected = expectedCharts(issues);

    QComboBox* list = shown.chartList();
    // The list needs focus so that Key_Down below moves its current index.
    list->setFocus();
    QCOMPARE(list->currentIndex(), 0);
    for (int chart = 0; chart < StatsPage::ChartCount; ++chart) {
        if (chart > 0)
            QTest::keyClick(list, Qt::Key_Down);
        QCOMPARE(list->currentIndex(), chart);
        const Expected& want = expected.at(chart);
        // Only the decade chart shows counts; every other chart's values are in cents.
        const bool money = chart != StatsPage::ByDecade;

        QStringList drawnLabels;
        const QList<QList<qint64>> drawn =
            drawnValues(shown.page.shownChart(), money, &drawnLabels);
        QCOMPARE(drawn, want.values);
        QCOMPARE(drawnLabels.size(), want.labels.size());
        // startsWith allows a drawn label to carry more text after the expected name.
        for (qsizetype row = 0; row < want.labels.size(); ++row)
            QVERIFY2(drawnLabels.at(row).startsWith(want.labels.at(row)),
                     qPrintable(drawnLabels.at(row) + " / " + want.labels.at(row)));

        // The table for a screen reader: the same rows, to the cent.
        QTableWidget* table = shown.table();
        QCOMPARE(table->rowCount(), want.labels.size());
        // One label column plus one column per set.
        QCOMPARE(table->columnCount(), want.values.first().size() + 1);
        for (int row = 0; row < table->rowCount(); ++row) {
            // The over-time table labels its rows with date and time, while the expected label is
            // the date only, so that column is skipped.
            if (chart != StatsPage::OverTime)
                QCOMPARE(table->item(row, 0)->text(), want.labels.at(row));
            for (int set = 0; set < want.values.at(row).size(); ++set) {
                const qint64 v = want.values.at(row).at(set);
                QCOMPARE(table->item(row, set + 1)->text(),
                         money ? formatCents(v) : QString::number(v));
            }
        }
    }

    // What was left out is said.
    const qint64 withoutPaid = std::count_if(issues.begin(), issues.end(),
                                             [](const auto& i) { return i.paidText.isEmpty(); });
    const qint64 bothKnown = std::count_if(issues.begin(), issues.end(),
                                           [](const auto& i) { return i.paid && i.value; });
    const qint64 undated =
        std::count_if(issues.begin(), issues.end(), [](const auto& i) { return i.year == 0; });
    list->setCurrentIndex(StatsPage::PaidAgainstValue);
    QVERIFY2(shown.notes().contains(QStringLiteral("Counted over the %1 issues that have both a "
                                                   "price paid and a value; %2 issues have no "
                                                   "price paid.")
                                        .arg(bothKnown)
                                        .arg(withoutPaid)),
             qPrintable(shown.notes()));
    QVERIFY2(shown.notes().contains(
                 QLatin1String("Not counted, as text and no amount: 1 value and 1 price paid.")),
             qPrintable(shown.notes()));
    list->setCurrentIndex(StatsPage::ByDecade);
    QVERIFY2(shown.notes().contains(
                 QStringLiteral("%1 issues without an issue date that can be read.").arg(undated)),
             qPrintable(shown.notes()));
    list->setCurrentIndex(StatsPage::OverTime);
    QVERIFY2(shown.notes().contains(QLatin1String("The line grows with each price update.")),
             qPrintable(shown.notes()));

    // Every control can be named by a screen reader.
    for (QWidget* control : shown.page.findChildren<QWidget*>()) {
        // Only focusable controls that are visible and have an object name must carry an
        // accessible name.
        if (control->focusPolicy() != Qt::NoFocus && control->isVisibleTo(&shown.page) &&
            !control->objectName().isEmpty())
            QVERIFY2(!control->accessibleName().isEmpty(), qPrintable(control->objectName()));
    }
}

// Each recorded point is a point of the line, with its own totals.
void TestStatsPage::historyDrawsEachRecordedPoint()
{
    test::Library lib;
    lib.seedIssue(SeriesType::Regular, QStringLiteral("Batman"),
                  {{"SeriesNo", "1"}, {"Issue", 1}, {"Value", "$10.00"}, {"Cost", "$4.00"}});
    const QString table = SeriesTableName(SeriesType::Regular, SeriesTableState::WithIssues,
                                          EncodeSeriesName(QStringLiteral("Batman")));
    // Two points at different dates and times. The table shows the time to the minute, and the
    // chart shows only the date.
    const QDateTime first(QDate(2026, 3, 1), QTime(9, 0));
    const QDateTime second(QDate(2026, 9, 15), QTime(18, 30));
    {
        Transaction transaction(lib.session.library);
        // The first point is taken with the seeded $10.00 value and $4.00 paid. The update between
        // the two calls makes the second point record $1,025.55 against the same paid amount.
        QVERIFY(recordHistoryPoint(lib.session.library, HistoryOccasion::PriceUpdate, first));
        lib.query(QStringLiteral("UPDATE %1 SET Value = '$1,025.55'").arg(quoteIdentifier(table)));
        QVERIFY(recordHistoryPoint(lib.session.library, HistoryOccasion::FirstOpening, second));
        transaction.commit();
    }

    ShownPage shown(lib.session);
    QVERIFY(shown.counted());
    shown.chartList()->setCurrentIndex(StatsPage::OverTime);
    QStringList dates;
    // Over time, each row lists value then paid, in cents: $10.00 gives 1000 and $4.00 gives 400.
    QCOMPARE(drawnValues(shown.page.shownChart(), true, &dates),
             (QList<QList<qint64>>{{1000, 400}, {102555, 400}}));
    QCOMPARE(dates, (QStringList{"2026-03-01", "2026-09-15"}));
    QCOMPARE(shown.table()->item(1, 0)->text(), QStringLiteral("2026-09-15 18:30"));
    QCOMPARE(shown.table()->item(1, 1)->text(), QStringLiteral("$1,025.55"));
    // Once points are recorded, the notes must not say there is no history.
    QVERIFY2(!shown.notes().contains(QLatin1String("No history")), qPrintable(shown.notes()));
}

void TestStatsPage::savesTheChartShown_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QByteArray>("start");
    // Each row gives the Alt key, the expected dialog title, the name the dialog returns and the
    // leading bytes of the written format. "chart" lacks the suffix, while "chart.pdf" already has
    // it.
    QTest::newRow("PNG") << int(Qt::Key_P) << "Save Chart as PNG"
                         << "chart" << QByteArray("\x89PNG");
    QTest::newRow("PDF") << int(Qt::Key_D) << "Save Chart as PDF"
                         << "chart.pdf" << QByteArray("%PDF");
}

// Alt+P and Alt+D from the chart list save the chart shown through the save
// dialog; a cancelled dialog writes nothing.
void TestStatsPage::savesTheChartShown()
{
    QFETCH(int, key);
    QFETCH(QString, title);
    QFETCH(QString, fileName);
    QFETCH(QByteArray, start);
    StatsLibrary lib(fixtureIssues());
    ShownPage shown(lib.session);
    QVERIFY(QTest::qWaitForWindowActive(&shown.window));
    QVERIFY(shown.counted());
    QTemporaryDir dir;
    shown.chartList()->setFocus();

    // A mnemonic clicks its button once the press has shown.
    lib.prompter.files << QString();
    QTest::keyClick(shown.chartList(), Qt::Key(key), Qt::AltModifier);
    QTRY_COMPARE(lib.prompter.messages.size(), 1);
    QVERIFY(QDir(dir.path()).isEmpty());

    lib.prompter.files << dir.filePath(fileName);
    QTest::keyClick(shown.chartList(), Qt::Key(key), Qt::AltModifier);
    QTRY_COMPARE(lib.prompter.messages.size(), 2);
    const auto& asked = lib.prompter.messages.last();
    QCOMPARE(asked.kind, test::ScriptedPrompter::Kind::ChooseSaveFile);
    QCOMPARE(asked.title, title);
    // The suffix is added when the name lacks it.
    const QString written =
        dir.filePath(QFileInfo(fileName).completeBaseName() + (key == Qt::Key_P ? ".png" : ".pdf"));
    QFile file(written);
    QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(written));
    QVERIFY(file.read(start.size()) == start);
    if (key == Qt::Key_P) {
        const QImage picture(written);
        // The saved picture must be at least 800 pixels wide.
        QVERIFY(picture.width() >= 800);
    }
}

// Alt+T shows the same figures as a table and back.
void TestStatsPage::tableTakesTurnsWithTheChart()
{
    StatsLibrary lib(fixtureIssues());
    ShownPage shown(lib.session);
    QVERIFY(QTest::qWaitForWindowActive(&shown.window));
    QVERIFY(shown.counted());
    auto* stack = shown.page.findChild<QStackedWidget*>();
    shown.chartList()->setFocus();
    // The chart view is shown first; ticking the box swaps in the table.
    QCOMPARE(stack->currentWidget(), shown.page.findChild<QChartView*>("chartView"));
    // A mnemonic clicks its control once the press has shown.
    QTest::keyClick(shown.chartList(), Qt::Key_T, Qt::AltModifier);
    QTRY_VERIFY(shown.page.findChild<QCheckBox*>("chkTable")->isChecked());
    QCOMPARE(stack->currentWidget(), shown.table());
    // Space on the focused box unticks it, and the switch back happens at once, without waiting.
    QTest::keyClick(shown.page.findChild<QCheckBox*>("chkTable"), Qt::Key_Space);
    QCOMPARE(stack->currentWidget(), shown.page.findChild<QChartView*>("chartView"));
}

IW_GUI_TEST_MAIN(TestStatsPage)
#include "tst_stats_page.moc"
