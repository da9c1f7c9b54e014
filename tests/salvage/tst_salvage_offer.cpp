/*
 * Tests the offer to salvage a damaged library, made by the main window after it opens that
 * library at start. makeDamagedLibrary builds a library with a readable Avengers series and a
 * Batman series whose root page is zeroed. Settings name that file as the last library used, and a
 * ScriptedPrompter supplies the user's answers and the new file's path. The test loads and shows
 * the window and waits until the session's library has switched to the new file. It then checks
 * the three messages, the window title, the new library's tables, the recorded settings and that
 * the damaged file is unchanged.
 */
#include "data/db_error.h"
#include "data/library_database.h"
#include "data/series_tables.h"
#include "data/shared_state.h"
#include "data/sql_names.h"
#include "gui_test_main.h"
#include "library/library_files.h"
#include "shell/main_window.h"
#include "shell/shell_fixture.h"
#include "support/scripted_prompter.h"

#include <QSqlQuery>
#include <QStandardPaths>
#include <QtTest>

using namespace iw;
using namespace iw::test;

namespace
{

// A library with the series Avengers (3 issues) and Batman, whose first page
// is overwritten.
bool makeDamagedLibrary(const QString& path)
{
    // The file is made as the program makes new libraries, then filled inside its own scope, so
    // the connection is closed before the file is written directly.
    ShellFolders::makeLibrary(path);
    int root = 0;
    int pageSize = 0;
    {
        LibraryDatabase library;
        if (!library.open(path))
            return false;
        Transaction filling(library);
        SharedState state;
        for (const QString& series : {QStringLiteral("Avengers"), QStringLiteral("Batman")}) {
            QString name = series;
            CreateSeriesTable(library, state, name, SeriesTableState::WithIssues);
            // Batman's 400 rows with 60 characters of comments each span several pages. Its root
            // is therefore an interior page, and zeroing it loses the whole table while Avengers
            // still reads.
            const int issues = series == QLatin1String("Batman") ? 400 : 3;
            for (int i = 1; i <= issues; ++i)
                runSql(library.database(),
                       QStringLiteral("INSERT INTO %1 (SeriesNo, Issue, Print, CondID, Comments) "
                                      "VALUES ('1', ?, '', 3, ?)")
                           .arg(quoteIdentifier(SeriesTableName(
                               SeriesType::Regular, SeriesTableState::WithIssues, name))),
                       {i, QString(60, QChar('c'))});
        }
        filling.commit();
        QSqlQuery q = runSql(library.database(),
                             "SELECT rootpage FROM sqlite_master WHERE name = '10Batman'");
        // 0 when the table is not found, and likewise for the page size; either one makes the
        // function return false below.
        root = q.next() ? q.value(0).toInt() : 0;
        QSqlQuery size = runSql(library.database(), "PRAGMA page_size");
        pageSize = size.next() ? size.value(0).toInt() : 0;
    }
    QFile file(path);
    // The root must be at least 2, because page 1 holds the schema and zeroing it would break the
    // whole file rather than one series. Page N begins at byte (N - 1) * pageSize.
    if (root < 2 || pageSize == 0 || !file.open(QIODevice::ReadWrite) ||
        !file.seek(qint64(root - 1) * pageSize))
        return false;
    // True only when the whole page was overwritten with zeros.
    return file.write(QByteArray(pageSize, '\0')) == pageSize;
}

} // namespace

class TestSalvageOffer : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    // The window opens the start library at once; the check behind it finds
    // the damage, the library is closed and the user takes up the offer: a
    // new library with what still reads becomes the open one.
    void damagedStartLibraryIsCopiedIntoANewOne()
    {
        ShellFolders folders;
        QSettings settings{folders.settingsFile(), QSettings::IniFormat};
        ScriptedPrompter prompter;
        MainWindow window(prompter, settings, folders.program());
        const QString bad = folders.inElsewhere("bad.iwl");
        QVERIFY(makeDamagedLibrary(bad));
        const QByteArray hash = fileHash(bad);
        const QString copy = folders.inElsewhere("copy.iwl");
        // The damaged file is the only library known and the last one used, so load opens it at
        // once.
        writeSettings(settings, {{"LibAmount", "1"}, {"Lib1", bad}, {"LastLib", "Lib1"}});
        // The answers and the chosen file name are queued before load, since the offer comes from
        // a check that runs after the window is shown.
        prompter.answer(true, false);
        prompter.files << copy;

        window.load();
        window.show();
        // Right after load the damaged library is still the open one. The switch to the copy comes
        // later, hence the wait of up to 30 seconds.
        QCOMPARE(window.session().library.path(), bad);
        QTRY_COMPARE_WITH_TIMEOUT(window.session().library.path(), copy, 30000);

        QVERIFY(prompter.unexpected.isEmpty());
        // Three messages: the offer, one titled New Library File, and the salvage report.
        QCOMPARE(prompter.messages.size(), 3);
        const auto& offer = prompter.messages.at(0);
        QVERIFY2(offer.text.startsWith("The library ''bad.iwl'' is damaged: the damage is in "),
                 qPrintable(offer.text));
        QVERIFY2(offer.text.contains("the series ''Batman'' (issues)"), qPrintable(offer.text));
        QVERIFY2(offer.text.contains(". It has been closed, so that nothing is written to it"),
                 qPrintable(offer.text));
        // The offer's default answer is no.
        QVERIFY(!offer.defaultYes);
        QCOMPARE(prompter.messages.at(1).title, QStringLiteral("New Library File"));
        // Only Avengers' 3 issues came across.
        QCOMPARE(prompter.messages.at(2).text,
                 QStringLiteral("Copied 1 series with 3 issues into the library ''copy.iwl''; "
                                "could not read: the series ''Batman'' (issues)."));
        QCOMPARE(window.windowTitle(), QStringLiteral("Inkwarden Library  ''copy.iwl''  In Use."));
        LibraryDatabase& library = window.session().library;
        QVERIFY(library.hasTable("10Avengers"));
        QVERIFY(!library.hasTable("10Batman"));
        QCOMPARE(library.damageFound(), QString());
        // Recorded as a new library is, and the next start opens it.
        settings.sync();
        settings.beginGroup("Inkwarden");
        // The copy is recorded as the second library and as the last one used.
        QCOMPARE(settings.value("Lib2").toString(), copy);
        QCOMPARE(settings.value("LastLib").toString(), QStringLiteral("Lib2"));
        settings.endGroup();
        // The damaged file's bytes are unchanged after the salvage.
        QCOMPARE(fileHash(bad), hash);
    }
};

IW_GUI_TEST_MAIN(TestSalvageOffer)
#include "tst_salvage_offer.moc"
