/*
 * Checks the window helpers: twip and pixel conversion through a widget's logical DPI, centring a
 * window on its screen, and the stepwise fold and slide that move a window away. GeometryLog
 * filters a window's events and keeps the width of each Resize and the top of each Move, so a test
 * can check every step and its order, not only where the window ends. Each geometry test shows the
 * window and waits until it is exposed before it makes the log, so the moves and resizes of
 * showing are not counted.
 */
#include "widgets/window_helpers.h"

#include <QScreen>
#include <QWidget>
#include <QtTest>

using namespace iw;

namespace
{

// Records the size and place of a window each time the window system reports it.
class GeometryLog : public QObject
{
public:
    explicit GeometryLog(QWidget* window) { window->installEventFilter(this); }
    QList<int> widths;
    QList<int> tops;

protected:
    // Returning false passes every event on to the window; the log only watches and never changes
    // what the window receives.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* window = static_cast<QWidget*>(watched);
        if (event->type() == QEvent::Resize)
            widths << static_cast<QResizeEvent*>(event)->size().width();
        if (event->type() == QEvent::Move)
            tops << window->y();
        return false;
    }
};

} // namespace

class TestWindowHelpers : public QObject
{
    Q_OBJECT
private slots:
    // 1440 twips make one inch, so 1440 twips give the logical DPI and 720 give half of it; at 96
    // dpi, 9345 twips give 9345 * 96 / 1440 = 623 pixels wide, and the height uses the Y
    // resolution instead.
    void twipsFollowTheScreenResolution()
    {
        QWidget widget;
        const int dpi = widget.logicalDpiX();
        QCOMPARE(twipsToPixelsX(1440, &widget), dpi);
        QCOMPARE(twipsToPixelsX(720, &widget), dpi / 2);
        QCOMPARE(pixelsToTwipsX(dpi, &widget), 1440);
        QCOMPARE(twipsToPixels(9345, 6135, &widget),
                 QSize(qRound(9345.0 * dpi / 1440), qRound(6135.0 * widget.logicalDpiY() / 1440)));
    }

    void centreForm()
    {
        QWidget window;
        window.resize(300, 200);
        CentreForm(&window);
        const QRect screen = window.screen()->geometry();
        QCOMPARE(window.x(), screen.x() + (screen.width() - 300) / 2);
        QCOMPARE(window.y(), screen.y() + (screen.height() - 200) / 2);
    }

    // The first recorded width is 7500 twips, wider than the window's 4000, and each later width
    // is strictly narrower down to 100 twips; then the window is hidden, with its height unchanged
    // and its place at 1000, 1200 twips.
    void foldAwayWidensThenNarrowsAndHides()
    {
        QWidget window;
        window.setFixedSize(twipsToPixels(4000, 3000, &window));
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const int height = window.height();
        GeometryLog log(&window);

        FoldAwayForm(1000, 1200, &window);

        QVERIFY(window.isHidden());
        QVERIFY(!log.widths.isEmpty());
        QCOMPARE(log.widths.first(), twipsToPixelsX(7500, &window));
        QCOMPARE(log.widths.last(), twipsToPixelsX(100, &window));
        for (qsizetype i = 1; i < log.widths.size(); ++i)
            QVERIFY(log.widths.at(i) < log.widths.at(i - 1));
        QCOMPARE(window.height(), height);
        QCOMPARE(window.pos(),
                 QPoint(twipsToPixelsX(1000, &window), twipsToPixelsY(1200, &window)));
    }

    void slideAway_data()
    {
        QTest::addColumn<int>("startTwips");
        QTest::addColumn<int>("endTwips");
        QTest::addColumn<int>("moves");
        // In these rows each step is 300 twips: 8400 twips from the top take 28 moves, and a
        // window already below the end still takes one step, from 9000 to 9300.
        QTest::newRow("from the top") << 0 << 8400 << 28;
        QTest::newRow("just above the end") << 8100 << 8400 << 1;
        QTest::newRow("already below the end: one step still") << 9000 << 9300 << 1;
    }
    void slideAway()
    {
        QFETCH(int, startTwips);
        QFETCH(int, endTwips);
        QFETCH(int, moves);
        QWidget window;
        window.resize(200, 100);
        window.move(40, twipsToPixelsY(startTwips, &window));
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        GeometryLog log(&window);

        SlideAwayForm(&window);

        QCOMPARE(log.tops.size(), moves);
        QCOMPARE(window.y(), twipsToPixelsY(endTwips, &window));
        QCOMPARE(window.x(), 40);
        for (qsizetype i = 1; i < log.tops.size(); ++i)
            QVERIFY(log.tops.at(i) > log.tops.at(i - 1));
    }
};

QTEST_MAIN(TestWindowHelpers)
#include "tst_window_helpers.moc"
