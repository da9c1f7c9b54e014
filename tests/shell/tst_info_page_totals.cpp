#include "data/series_tables.h"
#include "data/sql_names.h"
#include "edit/edit_page.h"
#include "gui_test_main.h"
#include "library/library_files.h"
#include "shell/info_page.h"
#include "shell/main_window.h"
#include "shell_fixture.h"
#include "stats/stats_page.h"
#include "support/scripted_prompter.h"
#include "support/window_pages.h"

#include <QLabel>
#include <QSettings>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTabWidget>
#include <QtTest>

using namespace iw;
using namespace iw::test;
using iw::test::ShellFolders;

namespace
{

// The main window loaded on one empty library of its own.
struct LoadedWindow {
    LoadedWindow() { window.load(); }
    ShellFolders folders;
    QSettings settings{folders.settingsFile(), QSettings::IniFormat};
    test::ScriptedPrompter prompter;
    const QString path = [this] {
        const QString made = ShellFolders::makeLibrary(folders.inProgram("a.iwl"));
        test::writeSettings(settings, {{"LibAmount", "1"}, {"Lib1", made}, {"LastLib", "Lib1"}});
        return made;
    }();
    MainWindow window{prompter, settings, folders.program()};
};

} // namespace

// Page 0's totals follow changes made on the other pages and forms.
class TestInfoPageTotals : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    void followTheCollection();
    void countOnlyWhileInSight();
};

void TestInfoPageTotals::followTheCollection()
{
    LoadedWindow loaded;
    MainWindow& window = loaded.window;
    auto* totals = window.findChild<QLabel*>(QStringLiteral("lblTotals"));
    QVERIFY(totals);
    // The totals are counted on a thread of their own, after the window shows.
    QTRY_COMPARE(totals->text(), QStringLiteral("0 issues, 0 copies, 0 series\nTotal value $0.00"));

    // An issue added while another page is shown.
    QVERIFY(turnTo<EditPage>(window));
    Session& session = window.session();
    session.state.CurrentSeriesType = SeriesType::Regular;
    QString name = QStringLiteral("Batman");
    FindSeriesTable(session.library, session.state, name);
    CreateSeriesTable(session.library, session.state, name, SeriesTableState::WithIssues);
    QSqlQuery insert(session.library.database());
    QVERIFY(insert.exec(QStringLiteral("INSERT INTO %1 (Issue, Value, Copies) VALUES (5, "
                                       "'$1,000.05', '2')")
                            .arg(quoteIdentifier(SeriesTableName(
                                SeriesType::Regular, SeriesTableState::WithIssues, name)))));
    QVERIFY(turnTo<InfoPage>(window));
    QTRY_COMPARE(totals->text(),
                 QStringLiteral("1 issue, 2 copies, 1 series\nTotal value $1,000.05"));

    // A change made while a count is under way is counted too: the count
    // started on entering the page is followed by another.
    QVERIFY(turnTo<EditPage>(window));
    QVERIFY(turnTo<InfoPage>(window));
    QVERIFY(insert.exec(QStringLiteral("INSERT INTO %1 (Issue, Value, Copies) VALUES (6, "
                                       "'$0.95', '1')")
                            .arg(quoteIdentifier(SeriesTableName(
                                SeriesType::Regular, SeriesTableState::WithIssues, name)))));
    auto* info = pageOf<InfoPage>(window);
    QVERIFY(info);
    info->showTotals();
    QTRY_VERIFY(!info->countingTotals());
    QCOMPARE(totals->text(), QStringLiteral("2 issues, 3 copies, 1 series\nTotal value $1,001.00"));

    // No library: no totals.
    window.libraryFiles().CloseLibrary();
    QTRY_VERIFY(!info->countingTotals());
    QCOMPARE(totals->text(), QString());
}

// A count runs in slices on the window's own thread: a page out of sight
// counts nothing, so an add on another page is not held up by it.
void TestInfoPageTotals::countOnlyWhileInSight()
{
    LoadedWindow loaded;
    MainWindow& window = loaded.window;
    auto* info = pageOf<InfoPage>(window);
    auto* stats = pageOf<StatsPage>(window);
    QVERIFY(info && stats);
    QVERIFY(info->countingTotals());

    // Each page's count stops as the page is left, before it read anything.
    QVERIFY(turnTo<StatsPage>(window));
    QVERIFY(!info->countingTotals());
    QVERIFY(stats->counting());
    QVERIFY(turnTo<EditPage>(window));
    QVERIFY(!stats->counting());

    // A change of library or of the collection behind the page starts none.
    window.libraryFiles().CloseLibrary();
    window.libraryFiles().OpenGivenLibrary(loaded.path);
    QVERIFY(window.session().library.isOpen());
    info->collectionChanged();
    QVERIFY(!info->countingTotals());
    QVERIFY(!stats->counting());

    // Coming back into view counts afresh, to the end.
    auto* totals = window.findChild<QLabel*>(QStringLiteral("lblTotals"));
    QVERIFY(turnTo<InfoPage>(window));
    QVERIFY(info->countingTotals());
    QTRY_COMPARE(totals->text(), QStringLiteral("0 issues, 0 copies, 0 series\nTotal value $0.00"));
}

IW_GUI_TEST_MAIN(TestInfoPageTotals)
#include "tst_info_page_totals.moc"
