// The main window opens where it was closed: its size, place and maximised
// state come back after a restart, on a screen where they fit, and otherwise
// it opens at its first-start size in the middle of the screen.

#include "shell_fixture.h"

#include "scripted_prompter.h"

#include "data/issue_row.h"
#include "data/series_tables.h"
#include "edit/edit_rows.h"
#include "shell/main_window.h"
#include "widgets/window_helpers.h"
#include "shell/window_placement.h"

#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QScreen>
#include <QSettings>
#include <QStatusBar>
#include <QTableView>
#include <QtTest>

#include <memory>

using namespace iw;
using namespace iw::test;

namespace
{

// One start of the program over the same folders and settings file.
struct Start {
    // Members are built in declaration order, so settings and prompter exist before window takes
    // them. Each Start over the same folders opens the same settings file, which is how a second
    // start sees what the first left there.
    explicit Start(const ShellFolders& folders)
        : settings(folders.settingsFile(), QSettings::IniFormat),
          window(prompter, settings, folders.program())
    {
    }
    QSettings settings;
    ScriptedPrompter prompter;
    MainWindow window;
};

// Turns to the page that shows single issues, the Edit\Update page.
void showEditPage(MainWindow& window)
{
    // There is no break, so if several pages show issues, the last of them ends up current.
    for (int page = 0; page < window.tabMain()->count(); ++page) {
        if (window.page(page)->showsIssues())
            window.tabMain()->setCurrentIndex(page);
    }
}

QRect screenArea()
{
    // Available geometry leaves out space the desktop reserves, such as a task bar, so rectangles
    // placed from it lie where a window can go.
    return QGuiApplication::primaryScreen()->availableGeometry();
}

} // namespace

class TestWindowPlacement : public QObject
{
    Q_OBJECT

private slots:
    // Points QStandardPaths at test locations, so the tests never read or write the user's own
    // files there.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void placeOnScreens_data()
    {
        QTest::addColumn<QRect>("saved");
        QTest::addColumn<QList<QRect>>("screens");
        // Every row after the first three expects an empty rectangle.
        QTest::addColumn<QRect>("placed"); // empty: first-start size, centred

        // Two screens side by side: the second starts at x = 1920, where the first ends.
        const QRect wide(0, 0, 1920, 1080);
        const QRect right(1920, 0, 1280, 1024);
        const QList<QRect> two{wide, right};
        QTest::newRow("on the first screen")
            << QRect(100, 80, 900, 600) << two << QRect(100, 80, 900, 600);
        QTest::newRow("on the second screen")
            << QRect(2000, 100, 800, 600) << two << QRect(2000, 100, 800, 600);
        // A rectangle exactly equal to a screen is kept, so touching the screen's edges still
        // counts as fitting.
        QTest::newRow("filling a screen") << wide << two << wide;
        // 1800 + 400 = 2200 crosses the border at 1920, so it lies on neither screen alone and is
        // refused.
        QTest::newRow("across both screens") << QRect(1800, 100, 400, 300) << two << QRect();
        QTest::newRow("second screen gone")
            << QRect(2000, 100, 800, 600) << QList<QRect>{wide} << QRect();
        QTest::newRow("off every screen") << QRect(-3000, -2000, 800, 600) << two << QRect();
        QTest::newRow("larger than every screen") << QRect(0, 0, 2500, 1500) << two << QRect();
        // 300x200 is below the 623x409 minimum passed in below, so it grows to that size and keeps
        // its top-left corner at 100,100.
        QTest::newRow("smaller than the least: grown")
            << QRect(100, 100, 300, 200) << two << QRect(100, 100, 623, 409);
        // Grown to 623x409 from 1500,900 it would reach 2123,1309, past the single 1920x1080
        // screen, so it is refused.
        QTest::newRow("grown past the edge")
            << QRect(1500, 900, 300, 100) << QList<QRect>{wide} << QRect();
        QTest::newRow("nothing saved") << QRect() << two << QRect();
    }

    void placeOnScreens()
    {
        QFETCH(QRect, saved);
        QFETCH(QList<QRect>, screens);
        QFETCH(QRect, placed);
        // The third argument is the smallest size a placement is grown to. No placement maps to
        // QRect(), which the empty expected values stand for.
        const std::optional<QRect> place = iw::placeOnScreens(saved, screens, QSize(623, 409));
        QCOMPARE(place.value_or(QRect()), placed);
    }

    // Moved and resized, maximised or not, closed, started again: the same
    // state, and out of the maximised state the same size and place.
    void placeAfterRestart_data()
    {
        QTest::addColumn<QPoint>("offset");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("maximised");
        QTest::newRow("moved and resized") << QPoint(30, 40) << QSize(700, 480) << false;
        QTest::newRow("maximised") << QPoint(20, 10) << QSize(650, 420) << true;
    }

    void placeAfterRestart()
    {
        QFETCH(QPoint, offset);
        QFETCH(QSize, size);
        QFETCH(bool, maximised);
        ShellFolders folders;
        // Measured from the available area's corner, so the window lies inside usable screen space
        // on any test machine.
        const QRect normal(screenArea().topLeft() + offset, size);
        {
            // The block ends the first start, destroying its window and then its settings, before
            // the second start opens the same file.
            Start first(folders);
            first.prompter.texts << QStringLiteral("mycomics");
            first.window.load();
            first.window.show();
            QVERIFY(QTest::qWaitForWindowExposed(&first.window));
            first.window.setGeometry(normal);
            // The window system applies geometry changes later, so the check waits instead of
            // comparing at once.
            QTRY_COMPARE(first.window.geometry(), normal);
            if (maximised) {
                // The normal rectangle is set before maximising, so it is the rectangle a restore
                // should bring back.
                first.window.showMaximized();
                QTRY_VERIFY(first.window.isMaximized());
            }
            first.window.close();
        }
        Start second(folders);
        second.window.load();
        second.window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&second.window));
        // The second start gets no queued answers, so it must not ask anything.
        QVERIFY(second.prompter.messages.isEmpty());
        if (maximised) {
            QTRY_VERIFY(second.window.isMaximized());
            // The grids had the room of the whole screen.
            QVERIFY(second.window.width() > size.width());
            // Out of the maximised state, the geometry must equal the saved normal rectangle, not
            // the maximised one.
            second.window.showNormal();
        } else {
            QVERIFY(!second.window.isMaximized());
        }
        QTRY_COMPARE(second.window.geometry(), normal);
    }

    // A place kept from a screen no longer there, a size larger than the
    // screen, or no number at all: the first-start size, in the middle.
    void firstStartSizeWhenSavedPlaceDoesNotFit_data()
    {
        // Raw setting values, which may be any variant, including text.
        QTest::addColumn<QVariantList>("saved"); // left, top, width, height
        QTest::newRow("off the screen") << QVariantList{5000, 4000, 700, 480};
        QTest::newRow("partly off the screen") << QVariantList{-300, 20, 700, 480};
        QTest::newRow("larger than the screen") << QVariantList{0, 0, 5000, 4000};
        QTest::newRow("not numbers") << QVariantList{"left", "top", "wide", "high"};
    }

    void firstStartSizeWhenSavedPlaceDoesNotFit()
    {
        QFETCH(QVariantList, saved);
        ShellFolders folders;
        {
            // The first start creates the settings file and closes without being shown.
            Start first(folders);
            first.prompter.texts << QStringLiteral("mycomics");
            first.window.load();
            first.window.close();
        }
        {
            // The block destroys this QSettings, writing the values to the file, before the second
            // start reads it.
            QSettings settings(folders.settingsFile(), QSettings::IniFormat);
            const char* keys[] = {"WindowLeft", "WindowTop", "WindowWidth", "WindowHeight"};
            for (int n = 0; n < 4; ++n)
                settings.setValue(QStringLiteral("Inkwarden/") + QLatin1String(keys[n]),
                                  saved.at(n));
        }
        Start second(folders);
        second.window.load();
        second.window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&second.window));
        // The first-start size is 9345 by 6135 twips in pixels, but never below the window's
        // minimum size hint.
        QCOMPARE(
            second.window.size(),
            twipsToPixels(9345, 6135, &second.window).expandedTo(second.window.minimumSizeHint()));
        QVERIFY(!second.window.isMaximized());
        // Centring is checked against the full screen geometry, with up to 8 pixels of error in
        // total.
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        // Centred before it is shown, when its frame is not known yet.
        const QPoint off = second.window.frameGeometry().center() - screen.center();
        QVERIFY2(off.manhattanLength() <= 8,
                 qPrintable(QStringLiteral("%1,%2 from the middle").arg(off.x()).arg(off.y())));
    }

    // A column of the edit grid widened by its edge keeps its width after a
    // restart; the others fit what they show.
    void editGridWidthsAfterRestart()
    {
        ShellFolders folders;
        int widened = 0;
        int fitted = 0;
        // Columns are found by name, so the test does not depend on where Title and Issue sit.
        const int title = EditRowSet::columnOf(QStringLiteral("Title"));
        const int issue = EditRowSet::columnOf(QStringLiteral("Issue"));
        {
            Start first(folders);
            first.prompter.texts << QStringLiteral("mycomics");
            first.window.load();
            Session& session = first.window.session();
            QString encoded = QStringLiteral("Batman");
            FindSeriesTable(session.library, session.state, encoded);
            CreateSeriesTable(session.library, session.state, encoded,
                              SeriesTableState::WithIssues);
            // A single issue, so the grid has exactly one row to fit column widths to.
            IssueRow row;
            row.set(u"SeriesNo", "1");
            row.set(u"Issue", 7);
            row.set(u"Title", "Dark");
            insertIssue(session.library,
                        SeriesTableName(SeriesType::Regular, SeriesTableState::WithIssues, encoded),
                        row);
            first.window.show();
            QVERIFY(QTest::qWaitForWindowExposed(&first.window));
            showEditPage(first.window);
            auto* grid = first.window.findChild<QTableView*>(QStringLiteral("UdgUpdate"));
            QVERIFY(grid);
            QCOMPARE(grid->model()->rowCount(), 1);
            // The width the Issue column was fitted to, before anything was dragged.
            fitted = grid->columnWidth(issue);
            QHeaderView* header = grid->horizontalHeader();
            // One pixel inside the Title section's right edge, halfway down the header, where a
            // drag resizes the section.
            const QPoint edge(header->sectionViewportPosition(title) + header->sectionSize(title) -
                                  1,
                              header->height() / 2);
            widened = header->sectionSize(title) + 50;
            // Press, two moves and release make a 50 pixel drag to the right. The width is checked
            // at once, so the drag is known to have worked before the restart.
            QTest::mousePress(header->viewport(), Qt::LeftButton, {}, edge);
            QTest::mouseMove(header->viewport(), edge + QPoint(25, 0));
            QTest::mouseMove(header->viewport(), edge + QPoint(50, 0));
            QTest::mouseRelease(header->viewport(), Qt::LeftButton, {}, edge + QPoint(50, 0));
            QCOMPARE(grid->columnWidth(title), widened);
            first.window.close();
        }
        Start second(folders);
        second.window.load();
        second.window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&second.window));
        showEditPage(second.window);
        auto* grid = second.window.findChild<QTableView*>(QStringLiteral("UdgUpdate"));
        QCOMPARE(grid->model()->rowCount(), 1);
        // Title keeps its dragged width from the settings. Issue is fitted again over the same row
        // and so matches its first fitted width.
        QCOMPARE(grid->columnWidth(title), widened);
        QCOMPARE(grid->columnWidth(issue), fitted);
    }

    // The status bar shows a menu item's description in full.
    void statusBarShowsDescriptions()
    {
        ShellFolders folders;
        Start start(folders);
        start.prompter.texts << QStringLiteral("mycomics");
        start.window.load();
        start.window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&start.window));
        auto* bar = start.window.findChild<QStatusBar*>();
        QVERIFY(bar);
        QVERIFY(bar->isVisible());
        // The bar must be at least one line of text tall.
        QVERIFY(bar->height() >= bar->fontMetrics().height());
        auto* item = start.window.findChild<QAction*>(QStringLiteral("mnuNew"));
        QVERIFY(item);
        // Sends the action's status tip to the window, and the bar must show it unchanged.
        item->showStatusText(&start.window);
        QCOMPARE(bar->currentMessage(), QStringLiteral("Add a New Library to the program"));
    }

    // The window can be made larger than its first-start size, never smaller.
    void growsButNeverBelowFirstStartSize()
    {
        ShellFolders folders;
        Start start(folders);
        start.prompter.texts << QStringLiteral("mycomics");
        start.window.load();
        start.window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&start.window));
        const QSize first = start.window.size();
        // Growing is allowed: the new size is reached exactly.
        start.window.resize(first + QSize(120, 90));
        QTRY_COMPARE(start.window.size(), first + QSize(120, 90));
        // Shrinking by 100x100 stops at the first-start size, so that size acts as the minimum.
        start.window.resize(first - QSize(100, 100));
        QTRY_COMPARE(start.window.size(), first);
    }
};

QTEST_MAIN(TestWindowPlacement)
#include "tst_window_placement.moc"
