/*
 * Tests the library-file operations of LibraryFiles: first start, opening at start, Open, New,
 * Rename, Delete and the recent-library menu. Each test builds a Shell with its own folders,
 * settings file and scripted prompter. It queues the prompter's file choices, typed texts and
 * yes/no answers, calls one operation, then checks the messages in order, the open path, the
 * captions and menu signals, the recorded settings and the bytes on disk. Helpers in the anonymous
 * namespace make hard-to-get files: libraries with spoiled pages, journals left by a crash, and
 * foreign triggers or views. Tests of the check and the day backup behind the window call
 * settleSoundness or settleBehindWork before they look at the outcome.
 */
#include "shell_fixture.h"

#include "backup/library_backup.h"
#include "data/db_error.h"
#include "data/series_tables.h"
#include "data/session.h"
#include "data/sql_names.h"
#include "edit/edit_rows.h"
#include "input/add_issue.h"
#include "library/file_filter.h"
#include "library/library_files.h"
#include "support/crashed_library.h"
#include "support/scripted_prompter.h"
#include "wish/wish_list.h"

#include <QDirIterator>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QtTest>

#include <optional>

#include <sys/stat.h>

using namespace iw;
using namespace iw::test;
using Kind = ScriptedPrompter::Kind;

namespace
{

// The texts below are compared word for word with what the prompter records, so any change of
// wording in the program must be made here too. The doubled single quotes belong to the texts as
// the program shows them.
const QString FirstMessage = QStringLiteral("You will be starting your first Library.");
const QString NamePrompt =
    QStringLiteral("Enter the name of your Collection Library File.  This will be the file that "
                   "holds all the information about your comicbook collection");
const QString RenamePrompt =
    QStringLiteral("Enter New Name That You Want To Change To.           DO NOT put the ''.iwl'' "
                   "extention on it.  The program will do that for you.");
// OpenQtFilter is the Qt form expected on the open, new and rename dialogs after their
// pipe-separated filters are converted (see qtFileFilter_data). DeleteQtFilter has no all-files
// entry, so only library files are offered for deletion.
const QString OpenQtFilter = QStringLiteral("Inkwarden Library (*.iwl);;All Files (*)");
const QString DeleteQtFilter = QStringLiteral("Inkwarden Library (*.iwl)");
// The refusal expected when all five slots, Lib1 to Lib5, hold a path and another library is asked
// for.
const QString FiveMost = QStringLiteral(
    "Five libraries is the most the program keeps. Delete a library before you make a new one.");

// The caption expected while library `name` is open. `name` is the bare file name with its
// extension, e.g. captionFor("a.iwl"), because tests compare it with the last captionChanged
// value.
QString captionFor(const QString& name)
{
    return QStringLiteral("Inkwarden Library  ''") + name + QStringLiteral("''  In Use.");
}

// The message expected once a library has been made. When the library lands outside the program
// folder, tests append the folder it went to.
QString createdMessage(const QString& name)
{
    return QStringLiteral("The Library Collection ''") + name +
           QStringLiteral("'' has been created for you.");
}

// One set of library operations over its own folders, settings and prompter.
struct Shell {
    // The members are declared in the order they must be built. The folders come first, because
    // settings names a file inside them. Then comes the prompter the session talks through, then
    // the session, and last the LibraryFiles that needs both session and settings. Reordering them
    // would hand constructors members that are not built yet.
    ShellFolders folders;
    QSettings settings{folders.settingsFile(), QSettings::IniFormat};
    ScriptedPrompter prompter;
    // The session gets the program folder, where the template and the first library live.
    Session session{prompter, folders.program()};
    LibraryFiles files{session, settings};
    // captions and captionTimes grow together, one entry per captionChanged signal, so index i of
    // both describes the same change.
    QStringList captions;
    QList<int> captionTimes; // how many messages had been shown at each caption
    // Counts libraryMenuChanged signals. Tests compare it with 0 or 1 to tell whether an operation
    // rebuilt the File menu.
    int menuRefreshes = 0;

    Shell()
    {
        // Both connections use `files` as their context object, so they are dropped with `files`
        // before the members they reach through `this`.
        QObject::connect(&files, &LibraryFiles::captionChanged, &files,
                         [this](const QString& caption) {
                             captions << caption;
                             // Storing the message count at the moment of each caption lets
                             // captionAt tell which caption was shown while a given message was
                             // up.
                             captionTimes << prompter.messages.size();
                         });
        QObject::connect(&files, &LibraryFiles::libraryMenuChanged, &files,
                         [this] { ++menuRefreshes; });
    }

    // Records `paths` in Lib1, Lib2 ... and opens slot `lastLib` (from 1) as
    // the start of the program would.
    void recorded(const QStringList& paths, int lastLib)
    {
        // For paths {a, b, c} and lastLib 1 this writes Lib1=a, Lib2=b, Lib3=c, LibAmount=3 and
        // LastLib=Lib1. It then opens a straight through the session, so no caption or menu signal
        // comes from LibraryFiles.
        QMap<QString, QString> values;
        for (int n = 0; n < paths.size(); ++n)
            values.insert(QStringLiteral("Lib%1").arg(n + 1), paths.at(n));
        values.insert(QStringLiteral("LibAmount"), QString::number(paths.size()));
        // A lastLib of 0 writes an empty LastLib and opens nothing. Tests that let
        // OpenStartLibrary choose, or that set LastLib afterwards, use this.
        values.insert(QStringLiteral("LastLib"),
                      lastLib > 0 ? QStringLiteral("Lib%1").arg(lastLib) : QString());
        writeSettings(settings, values);
        if (lastLib > 0)
            QVERIFY(session.library.open(paths.at(lastLib - 1)));
    }

    // Reads a setting through LibraryFiles itself, so tests see the values as the code under test
    // stores and reads them.
    QString setting(const char* key) const { return files.setting(QString::fromLatin1(key)); }
    // The window's caption while message `index` (from 0) was shown.
    QString captionAt(int index) const
    {
        // Walks the captions in signal order and keeps the last one whose recorded message count
        // is at most `index`. With captionTimes [0, 2], captionAt(1) gives the first caption and
        // captionAt(2) the second. Before any caption it returns an empty string.
        QString caption;
        for (int i = 0; i < captions.size() && captionTimes.at(i) <= index; ++i)
            caption = captions.at(i);
        return caption;
    }
    // The path of the library the session has open; tests compare it with the path they expect
    // after each operation.
    QString openPath() const { return session.library.path(); }
    // The title of every recorded prompt in order, dialogs included, for tests that check the
    // sequence of boxes rather than their texts.
    QStringList titles() const
    {
        QStringList all;
        for (const auto& m : prompter.messages)
            all << m.title;
        return all;
    }
};

// Scribbles over the pages of the library's Pub table after filling it: the
// file's header and its other tables stay whole.
bool damagePubTable(const QString& path)
{
    // The Pub rows are added first through runOn, so the table's root page holds content to spoil
    // before its page number is looked up.
    QStringList fill;
    for (int i = 0; i < 300; ++i)
        fill << QStringLiteral("INSERT INTO Pub (Pub, keycount) VALUES ('Publisher %1 of many "
                               "with a long name', 0)")
                    .arg(i);
    // If filling fails nothing is damaged, and the caller's QVERIFY stops the test.
    if (!runOn(path, fill))
        return false;
    int root = 0;
    int pageSize = 0;
    {
        // A connection named "probe" keeps this lookup apart from any other connection. The inner
        // block ends db and the query before removeDatabase, which must find no live handle to the
        // connection.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), "probe");
        db.setDatabaseName(path);
        if (db.open()) {
            QSqlQuery q(db);
            if (q.exec("SELECT rootpage FROM sqlite_master WHERE name = 'Pub'") && q.next())
                root = q.value(0).toInt();
            if (q.exec("PRAGMA page_size") && q.next())
                pageSize = q.value(0).toInt();
        }
        db.close();
    }
    QSqlDatabase::removeDatabase("probe");
    QFile file(path);
    // Page 1 holds the file header and the schema, so a root below 2 is refused: spoiling it would
    // change what the look at the header sees. A page size of 0 means the probe failed.
    if (root < 2 || pageSize == 0 || !file.open(QIODevice::ReadWrite))
        return false;
    // Pages are numbered from 1, so page n starts at (n - 1) * pageSize. The first 8 bytes of the
    // page are kept and the rest is filled with one fixed byte. With root 3 and a page size of
    // 4096 the write starts at byte 8200 and covers 4088 bytes.
    file.seek(qint64(root - 1) * pageSize + 8);
    // Succeeds only if every byte of the fill was written.
    return file.write(QByteArray(pageSize - 8, char(0x5a))) == pageSize - 8;
}

// Counts Pub rows, optionally narrowed by a clause such as "WHERE keycount = 1" that is appended
// after "FROM Pub ". A result of -1 tells a failed query apart from an empty table.
int pubRows(const LibraryDatabase& library, const QString& where = {})
{
    QSqlQuery query(library.database());
    // Both a failed exec and a result with no row give -1.
    if (!query.exec(QStringLiteral("SELECT count(*) FROM Pub ") + where) || !query.next())
        return -1;
    return query.value(0).toInt();
}

// A library with the series Batman (2 issues) and Other (`otherIssues`), both
// from DC, and then `foreign` run on it: what someone may have put into a
// library before giving it away.
bool makeGivenLibrary(const QString& path, int otherIssues, const QStringList& foreign = {})
{
    // Starts from a copy of the template, then fills it inside one Transaction. The inner scope
    // closes the LibraryDatabase before runOn reaches the same file with the foreign statements.
    ShellFolders::makeLibrary(path);
    {
        LibraryDatabase library;
        if (!library.open(path))
            return false;
        try {
            Transaction filling(library);
            SharedState state;
            const QSqlDatabase db = library.database();
            // The single publisher row is the first Pub row, and every issue below refers to it as
            // PubID 1. Its keycount is the total number of issues, 2 + otherIssues, so with
            // otherIssues 40 it is 42.
            runSql(db, "INSERT INTO Pub (Pub, keycount) VALUES ('DC', ?)", {2 + otherIssues});
            for (const auto& [series, issues] : {std::pair{QStringLiteral("Batman"), 2},
                                                 std::pair{QStringLiteral("Other"), otherIssues}}) {
                QString name = series;
                // Each series gets a table in its with-issues state. Its rows then go into the
                // table that SeriesTableName names for that series and state.
                CreateSeriesTable(library, state, name, SeriesTableState::WithIssues);
                // Issues are numbered from 1 up to the series' count. Each row carries a comment
                // of 40 'c' characters.
                for (int i = 1; i <= issues; ++i)
                    runSql(db,
                           QStringLiteral("INSERT INTO %1 (SeriesNo, PubID, Issue, Print, CondID, "
                                          "Comments) VALUES ('1', 1, ?, '', 3, ?)")
                               .arg(quoteIdentifier(SeriesTableName(
                                   SeriesType::Regular, SeriesTableState::WithIssues, name))),
                           {i, QString(40, QChar('c'))});
            }
            // A DbError from any statement skips this commit and makes the helper report failure.
            // The uncommitted Transaction goes out of scope with the try block.
            filling.commit();
        } catch (const DbError&) {
            // Only DbError is caught here; the caller sees false and its QVERIFY fails.
            return false;
        }
    }
    // The foreign statements run only once the library is closed. With an empty list the result
    // depends on runOn alone.
    return runOn(path, foreign);
}

// The statement that made the schema object `name` of the library at `path`.
QString objectSql(const QString& path, const QString& name)
{
    // Returns the stored CREATE text, so a test can compare how an object is defined in a backup
    // with how it is defined in the library.
    return firstValue(path,
                      QStringLiteral("SELECT sql FROM sqlite_master WHERE name = '%1'").arg(name));
}

// `path` as a library copied back over a crashed one while the journal stayed:
// the bytes of the sound library `sound`, and beside them the journal that a
// crash in a save to `crashedSource` left.
bool copyBackOverACrash(const QString& crashedSource, const QString& sound, const QString& path)
{
    // writeCrashedLibrary leaves a crashed save of crashedSource at `path`, journal included. That
    // library file is then removed and replaced by a copy of `sound`, while the journal stays
    // beside it. The chain stops at the first step that fails.
    return writeCrashedLibrary(crashedSource, path, false) && QFile::remove(path) &&
           QFile::copy(sound, path);
}

// Overwrites with zeros one page of the series table `table`: its first page
// (nothing of it reads), or one of its leaves, whose rows are then lost (their
// number in `lost`).
bool zeroSeriesPage(const QString& path, const QString& table, bool root, int* lost)
{
    // The page size and the page number come back as text from firstValue and become numbers only
    // where they are used.
    const QString pageSize = firstValue(path, "PRAGMA page_size");
    QString page;
    // With `root` the table's first page is zeroed, so `lost` is the table's whole row count.
    // Otherwise one leaf is zeroed and `lost` is the number of cells on it.
    if (root) {
        page = firstValue(path, QStringLiteral("SELECT rootpage FROM sqlite_master WHERE name = "
                                               "'%1'")
                                    .arg(table));
        *lost =
            firstValue(path, QStringLiteral("SELECT count(*) FROM %1").arg(quoteIdentifier(table)))
                .toInt();
    } else {
        // dbstat lists the table's pages. Ordered by page number, OFFSET 2 picks the third leaf,
        // so the first leaves stay whole. The same clause serves both pageno and ncell, so both
        // values describe one page.
        const QString leaf = QStringLiteral("FROM dbstat WHERE name = '%1' AND pagetype = 'leaf' "
                                            "ORDER BY pageno LIMIT 1 OFFSET 2")
                                 .arg(table);
        // Page numbers come back as text; an empty result becomes 0 below and is refused.
        page = firstValue(path, "SELECT pageno " + leaf);
        *lost = firstValue(path, "SELECT ncell " + leaf).toInt();
    }
    QFile file(path);
    // Refuses page 1, which holds the file header and schema. It also refuses when nothing would
    // be lost, or when the file cannot be opened and positioned at the page.
    if (page.toInt() < 2 || *lost < 1 || !file.open(QIODevice::ReadWrite) ||
        !file.seek(qint64(page.toInt() - 1) * pageSize.toInt()))
        return false;
    // The whole page becomes zero bytes; a short write counts as failure.
    return file.write(QByteArray(pageSize.toInt(), '\0')) == pageSize.toInt();
}

} // namespace

class TestLibraryFiles : public QObject
{
    Q_OBJECT
private slots:
    // Test mode points QStandardPaths at test locations. AppDataLocation, where a library goes
    // when the program folder cannot be written, therefore stays apart from a user's real data.
    // The organization and application names pick the folder under it.
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        QCoreApplication::setOrganizationName(QStringLiteral("Burlstone"));
        QCoreApplication::setApplicationName(QStringLiteral("InkwardenLibraryFilesTest"));
    }

    // Rows cover forward slashes, backslashes and a mix of both; the part after the last separator
    // of either kind is the file name. A path ending in a separator, and an empty path, both give
    // an empty name.
    void fileNamePart_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("expected");
        QTest::newRow("unix path") << "/home/me/comics.iwl"
                                   << "comics.iwl";
        QTest::newRow("backslashes") << "C:\\Comics\\My Stuff.iwl"
                                     << "My Stuff.iwl";
        QTest::newRow("both separators, last wins") << "/a\\b/c\\d.iwl"
                                                    << "d.iwl";
        QTest::newRow("no separator") << "comics.iwl"
                                      << "comics.iwl";
        QTest::newRow("ends in separator") << "/home/me/"
                                           << "";
        QTest::newRow("empty") << ""
                               << "";
    }
    // A static call, so no Shell is needed.
    void fileNamePart()
    {
        QFETCH(QString, path);
        QFETCH(QString, expected);
        QCOMPARE(LibraryFiles::FileNamePart(path), expected);
    }

    // A list filter is pairs of description and patterns separated by '|', and the Qt form joins
    // its entries with ";;". A description whose bracket lists the patterns comes out in Qt
    // spelling, with "*.*" as "*" and a space before the bracket. A description without them gets
    // the patterns appended, ';' becoming a space. A bracket that is not the pattern list stays
    // and the patterns follow it. A trailing part with no partner is dropped.
    void qtFileFilter_data()
    {
        QTest::addColumn<QString>("listFilter");
        QTest::addColumn<QString>("expected");
        QTest::newRow("open") << "Inkwarden Library (*.iwl)|*.iwl|All Files (*.*)|*.*"
                              << "Inkwarden Library (*.iwl);;All Files (*)";
        QTest::newRow("new and rename") << "Inkwarden Library (*.iwl)|*.iwl| All Files(*.*)|*.*"
                                        << "Inkwarden Library (*.iwl);;All Files (*)";
        QTest::newRow("delete") << "Inkwarden Library (*.iwl)|*.iwl"
                                << "Inkwarden Library (*.iwl)";
        QTest::newRow("description without patterns") << "Price Update|*.cbo"
                                                      << "Price Update (*.cbo)";
        QTest::newRow("several patterns") << "Pictures|*.png;*.jpg"
                                          << "Pictures (*.png *.jpg)";
        QTest::newRow("brackets that are not the patterns") << "Text (plain)|*.txt"
                                                            << "Text (plain) (*.txt)";
        QTest::newRow("odd part left off") << "Inkwarden Library (*.iwl)|*.iwl|Dangling"
                                           << "Inkwarden Library (*.iwl)";
    }
    void qtFileFilter()
    {
        QFETCH(QString, listFilter);
        QFETCH(QString, expected);
        QCOMPARE(iw::qtFileFilter(listFilter), expected);
    }

    // SlotForLibrary with an empty path looks for the first free slot: with Lib1=a, Lib2 empty and
    // Lib3=c it gives Lib2. A recorded path gives its own slot, and a path no slot holds gives an
    // empty string.
    void slotForLibrary()
    {
        Shell shell;
        const QString a = shell.folders.inElsewhere("a.iwl");
        const QString c = shell.folders.inElsewhere("c.iwl");
        writeSettings(shell.settings, {{"Lib1", a}, {"Lib2", ""}, {"Lib3", c}});
        QCOMPARE(shell.files.SlotForLibrary(QString()), QStringLiteral("Lib2"));
        QCOMPARE(shell.files.SlotForLibrary(c), QStringLiteral("Lib3"));
        QCOMPARE(shell.files.SlotForLibrary(shell.folders.inElsewhere("b.iwl")), QString());

        // After this write every slot from Lib1 to Lib5 is expected to hold a path. No free slot
        // is left, so the result is empty.
        writeSettings(shell.settings, {{"Lib2", "x"}, {"Lib4", "y"}, {"Lib5", "z"}});
        QCOMPARE(shell.files.SlotForLibrary(QString()), QString());
    }

    // Each row gives the names typed in turn, the file expected and every prompt text in order.
    // Empty or blank answers repeat the name prompt, and after three empty answers the library is
    // named default.iwl. A name with a slash draws a refusal before the prompt comes again.
    void firstRun_data()
    {
        QTest::addColumn<QStringList>("answers");
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QStringList>("texts");
        QTest::newRow("named") << QStringList{"mycomics"} << "mycomics.iwl"
                               << QStringList{FirstMessage, NamePrompt,
                                              createdMessage("mycomics.iwl")};
        QTest::newRow("three empty answers")
            << QStringList{"", "", ""} << "default.iwl"
            << QStringList{FirstMessage, NamePrompt, NamePrompt, NamePrompt,
                           createdMessage("default.iwl")};
        QTest::newRow("blank, then a name with spaces")
            << QStringList{"   ", "Spider Stuff"} << "Spider Stuff.iwl"
            << QStringList{FirstMessage, NamePrompt, NamePrompt,
                           createdMessage("Spider Stuff.iwl")};
        QTest::newRow("a name holding a slash is asked again")
            << QStringList{"a/b", "ok"} << "ok.iwl"
            << QStringList{FirstMessage, NamePrompt,
                           "''a/b'' cannot be the name of a library: a name may not hold ''/'' or "
                           "''\\''.",
                           NamePrompt, createdMessage("ok.iwl")};
    }
    // The test writes no settings of its own before OpenStartLibrary, and the typed answers are
    // queued first, so each name prompt takes the next one.
    void firstRun()
    {
        QFETCH(QStringList, answers);
        QFETCH(QString, fileName);
        QFETCH(QStringList, texts);
        Shell shell;
        shell.prompter.texts.append(answers);

        shell.files.OpenStartLibrary();

        const QString path = shell.folders.inProgram(fileName);
        QCOMPARE(shell.prompter.allTexts(), texts);
        QVERIFY(shell.prompter.unexpected.isEmpty());
        QCOMPARE(shell.prompter.messages.first().title, QStringLiteral("Inkwarden"));
        QCOMPARE(shell.prompter.messages.first().icon, MessageIcon::Information);
        QCOMPARE(shell.prompter.messages.at(1).title,
                 QStringLiteral("Name Collection Library Box"));
        QCOMPARE(shell.prompter.messages.last().title, QStringLiteral("Inkwarden"));
        QVERIFY(QFileInfo::exists(path));
        QCOMPARE(shell.openPath(), path);
        // The whole settings map is compared, so any extra key written on first start fails here.
        // The four unused slots are stored as empty strings, and FilePath holds the program
        // folder.
        QCOMPARE(settingsSnapshot(shell.settings),
                 (QMap<QString, QString>{{"LibAmount", "1"},
                                         {"LastLib", "Lib1"},
                                         {"Lib1", path},
                                         {"Lib2", ""},
                                         {"Lib3", ""},
                                         {"Lib4", ""},
                                         {"Lib5", ""},
                                         {"FilePath", shell.folders.program()}}));
        QCOMPARE(shell.captions.last(), captionFor(fileName));
        // Any rebuild of the menu counts here; the exact number is left open.
        QVERIFY(shell.menuRefreshes > 0);
        // The new library is writable even though it is a copy.
        QVERIFY(QFileInfo(path).isWritable());
    }

    // A library already at the name typed is opened, not replaced. Its Kept row must still be
    // there, and pubRows counts it as 1.
    void firstRunKeepsAnExistingLibrary()
    {
        Shell shell;
        const QString path =
            ShellFolders::makeLibrary(shell.folders.inProgram(QStringLiteral("mycomics.iwl")));
        QVERIFY(runOn(path, {"INSERT INTO Pub (Pub, keycount) VALUES ('Kept', 1)"}));
        shell.prompter.texts << QStringLiteral("mycomics");

        shell.files.OpenStartLibrary();

        QCOMPARE(shell.prompter.allTexts(),
                 (QStringList{FirstMessage, NamePrompt, "Library Already On File."}));
        QCOMPARE(shell.openPath(), path);
        QCOMPARE(pubRows(shell.session.library), 1);
        QCOMPARE(shell.setting("Lib1"), path);
        QCOMPARE(shell.setting("LastLib"), QStringLiteral("Lib1"));
    }

    void firstRunWithoutTemplate()
    {
        Shell shell;
        // Removing the template is what makes the name typed unusable; the test fails at once if
        // it is not there to remove.
        QVERIFY(QFile::remove(shell.folders.inProgram(QStringLiteral("st007.ace"))));
        shell.prompter.texts << QStringLiteral("mycomics");
        // Two empty choices cancel the Open and the New dialogs offered after the warning. That
        // leaves five messages: first message, name prompt, warning, Open and New.
        shell.prompter.files << QString() << QString();

        shell.files.OpenStartLibrary();

        QCOMPARE(shell.prompter.messages.size(), 5);
        QCOMPARE(shell.prompter.messages.at(2).text,
                 QStringLiteral("The template library ''st007.ace'' is missing from the program's "
                                "folder, so no library can be made.\n\n") +
                     shell.folders.program());
        QCOMPARE(shell.prompter.messages.at(2).icon, MessageIcon::Warning);
        // Then the user may pick a library, or make one elsewhere.
        QCOMPARE(shell.prompter.messages.at(3).title, QStringLiteral("Open Library File"));
        QCOMPARE(shell.prompter.messages.at(4).title, QStringLiteral("New Library File"));
        QVERIFY(!shell.session.library.isOpen());
        QVERIFY(!QFileInfo::exists(shell.folders.inProgram(QStringLiteral("mycomics.iwl"))));
        // Nothing is recorded, since no library was made or opened.
        QCOMPARE(shell.setting("LibAmount"), QString());
        QCOMPARE(shell.setting("Lib1"), QString());
        QCOMPARE(shell.captions.last(), QStringLiteral("Inkwarden Library System"));
    }

    void firstRunWithReadOnlyProgramFolder()
    {
        Shell shell;
        const QString dataFolder =
            QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
        // The app data folder is cleared first, so the library found there afterwards can only
        // come from this run.
        QDir(dataFolder).removeRecursively();
        Immutable readOnly(shell.folders.program());
        // Where readOnly cannot take effect, the test is skipped rather than run against a
        // writable folder.
        if (!readOnly.ok())
            QSKIP("chattr is not available here");
        shell.prompter.texts << QStringLiteral("mine");

        shell.files.OpenStartLibrary();

        const QString path = QDir(dataFolder).filePath(QStringLiteral("mine.iwl"));
        QCOMPARE(shell.openPath(), path);
        QCOMPARE(shell.setting("Lib1"), path);
        // FilePath still records the program folder, even though the library went elsewhere.
        QCOMPARE(shell.setting("FilePath"), shell.folders.program());
        QVERIFY(!QFileInfo::exists(shell.folders.inProgram(QStringLiteral("mine.iwl"))));
        // The user is told where the library went.
        QCOMPARE(shell.prompter.allTexts().last(),
                 createdMessage("mine.iwl") +
                     "\n\nThe program's folder cannot be written to, so the library is kept in "
                     "the folder\n" +
                     QDir::toNativeSeparators(dataFolder));
        // The library is closed before its folder is removed, so nothing of this test is left in
        // the app data location.
        shell.session.library.close();
        QDir(dataFolder).removeRecursively();
    }

    // Whichever of the five slots holds it, the last library opens at start
    // and nothing is asked.
    void startReopensLastLibrary_data()
    {
        QTest::addColumn<int>("slot");
        for (int slot = 1; slot <= 5; ++slot)
            QTest::addRow("Lib%d", slot) << slot;
    }
    void startReopensLastLibrary()
    {
        QFETCH(int, slot);
        Shell shell;
        QStringList paths;
        for (const char* name : {"a.iwl", "b.iwl", "c.iwl", "d.iwl", "e.iwl"}) {
            const QString file = QString::fromLatin1(name);
            // Even indexes go to the program folder and odd ones to the other folder. a, c and e
            // are in the program folder, b and d elsewhere, so slot 4 opens d.iwl from the other
            // folder.
            paths << ShellFolders::makeLibrary(paths.size() % 2 == 0
                                                   ? shell.folders.inProgram(file)
                                                   : shell.folders.inElsewhere(file));
        }
        shell.recorded(paths, 0);
        // recorded wrote an empty LastLib, and this sets the slot under test. The snapshot taken
        // after it must still match after start, because reopening the last library writes
        // nothing.
        writeSettings(shell.settings, {{"LastLib", QStringLiteral("Lib%1").arg(slot)}});
        const auto before = settingsSnapshot(shell.settings);

        shell.files.OpenStartLibrary();

        // No message at all, not even a dialog.
        QVERIFY(shell.prompter.messages.isEmpty());
        QCOMPARE(shell.openPath(), paths.at(slot - 1));
        QCOMPARE(shell.captions.last(), captionFor(QFileInfo(paths.at(slot - 1)).fileName()));
        // Exactly one menu refresh is expected, even though the settings do not change.
        QCOMPARE(shell.menuRefreshes, 1);
        QCOMPARE(settingsSnapshot(shell.settings), before);
    }

    // Each row names LastLib, the kind of file written at bad.iwl and the start of the problem
    // text; an empty problem means nothing is said before the Open dialog. In the "library" rows
    // Lib1 holds a sound library while LastLib names a slot without a path, so the complaint is
    // about the slot and carries no path.
    void startWithBadLastLibrary_data()
    {
        QTest::addColumn<QString>("lastLib");
        QTest::addColumn<QString>("fileKind");
        QTest::addColumn<QString>("problem");
        QTest::newRow("LastLib empty") << ""
                                       << "library"
                                       << "";
        QTest::newRow("LastLib names an empty slot")
            << "Lib3"
            << "library"
            << "No library is recorded under ''Lib3'', the library to open at start. Choose the "
               "library to open.";
        QTest::newRow("LastLib is no slot key")
            << "Lib9"
            << "library"
            << "No library is recorded under ''Lib9'', the library to open at start. Choose the "
               "library to open.";
        QTest::newRow("file gone") << "Lib1"
                                   << "gone"
                                   << "The library file ''bad.iwl'' was not found.";
        QTest::newRow("text file") << "Lib1"
                                   << "text"
                                   << "The file ''bad.iwl'' is not an Inkwarden library.";
        QTest::newRow("empty file")
            << "Lib1"
            << "empty"
            << "The file ''bad.iwl'' is empty: it is not an Inkwarden library.";
        QTest::newRow("another program's database")
            << "Lib1"
            << "foreign"
            << "The file ''bad.iwl'' is a database of another program, not an Inkwarden library.";
        QTest::newRow("truncated library")
            << "Lib1"
            << "truncated"
            << "The library ''bad.iwl'' is damaged: the file is shorter than its contents.";
        QTest::newRow("a folder") << "Lib1"
                                  << "folder"
                                  << "''bad.iwl'' is a folder, not a library file.";
        // A damaged library whose header is whole opens: see damageFoundBehindClosesTheLibrary.
    }
    void startWithBadLastLibrary()
    {
        QFETCH(QString, lastLib);
        QFETCH(QString, fileKind);
        QFETCH(QString, problem);
        Shell shell;
        const QString bad = shell.folders.inElsewhere("bad.iwl");
        // Each branch makes one kind of bad file. "gone" makes nothing, so the recorded path does
        // not exist.
        if (fileKind == "text") {
            QFile file(bad);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("These are my comics, not a library.\n");
        } else if (fileKind == "empty") {
            QFile file(bad);
            QVERIFY(file.open(QIODevice::WriteOnly));
        } else if (fileKind == "foreign") {
            QVERIFY(runOn(bad, {"CREATE TABLE Recipes (Name TEXT)"}));
        } else if (fileKind == "truncated") {
            // Keeping half of the template leaves the header readable, but the file is shorter
            // than the pages it claims.
            QFile::copy(templatePath(), bad);
            QFile file(bad);
            QVERIFY(file.open(QIODevice::ReadWrite));
            QVERIFY(file.resize(file.size() / 2));
        } else if (fileKind == "library") {
            ShellFolders::makeLibrary(bad);
        } else if (fileKind == "folder") {
            QVERIFY(QDir().mkpath(bad));
        }
        // The bytes are taken before start and compared after it, so any write to the bad file
        // fails the test, even one that keeps its size.
        const QByteArray badBytes = fileBytes(bad);
        const QString good = ShellFolders::makeLibrary(shell.folders.inElsewhere("good.iwl"));
        // Only Lib1 is recorded, so the good library chosen later has to take Lib2.
        writeSettings(shell.settings, {{"LibAmount", "1"}, {"Lib1", bad}, {"LastLib", lastLib}});
        shell.prompter.files << good;

        shell.files.OpenStartLibrary();

        QStringList expected;
        if (!problem.isEmpty()) {
            // A complaint about a file ends with a blank line and its path; a complaint about a
            // slot stands alone.
            const bool aboutFile = lastLib == "Lib1";
            expected << (aboutFile ? problem + "\n\n" + bad : problem);
        }
        // The dialog is recorded with an empty text, which is why allTexts holds an empty string
        // for it.
        expected << QString(); // the Open Library dialog
        QCOMPARE(shell.prompter.allTexts(), expected);
        QCOMPARE(shell.prompter.messages.last().title, QStringLiteral("Open Library File"));
        // The Open dialog at start offers libraries and all files, in the converted Qt filter
        // form.
        QCOMPARE(shell.prompter.messages.last().filter, OpenQtFilter);
        QVERIFY(shell.prompter.unexpected.isEmpty());
        // The chosen library is open, recorded and opened again at the next start.
        QCOMPARE(shell.openPath(), good);
        // Lib1 still holds the bad path, so the chosen library takes the first free slot, Lib2,
        // and LibAmount becomes 2.
        QCOMPARE(shell.setting("Lib2"), good);
        QCOMPARE(shell.setting("LastLib"), QStringLiteral("Lib2"));
        QCOMPARE(shell.setting("LibAmount"), QStringLiteral("2"));
        QCOMPARE(shell.captions.last(), captionFor("good.iwl"));
        // The bad file is left exactly as it was.
        QCOMPARE(QFileInfo::exists(bad), fileKind != "gone");
        QCOMPARE(fileBytes(bad), badBytes);
    }

    // Settings someone or something else wrote: the start tells what is wrong
    // and offers Open Library; no file is made or changed on their word.
    void startWithGarbageSettings_data()
    {
        QTest::addColumn<QStringList>("values"); // key, value, key, value ...
        QTest::addColumn<QString>("problem");    // the start of the first message
        // Most rows only need the message to begin with the not-found text, because the path that
        // follows varies from row to row.
        const QString notFound = "The library file ''";
        QTest::newRow("LibAmount not a number, Lib1 a relative name")
            << QStringList{"LibAmount", "many", "Lib1", "comics", "LastLib", "Lib1"} << notFound;
        QTest::newRow("negative LibAmount")
            << QStringList{"LibAmount", "-3", "Lib1", "nowhere/x.iwl", "LastLib", "Lib1"}
            << notFound;
        QTest::newRow("control characters in the path")
            << QStringList{"LibAmount", "1",   "Lib1", QString::fromLatin1("\x01\x02\x7f\t"),
                           "LastLib",   "Lib1"}
            << notFound;
        QTest::newRow("a path of 5,000 characters")
            << QStringList{"LibAmount", "1", "Lib1", "/" + QString(5000, 'x'), "LastLib", "Lib1"}
            << notFound;
        // The slot name with its quote and comment marks is expected back inside the message
        // unchanged.
        QTest::newRow("LastLib holding SQL")
            << QStringList{"LibAmount", "1", "Lib1", "elsewhere", "LastLib", "Lib1' OR 1=1 --"}
            << "No library is recorded under ''Lib1' OR 1=1 --''";
        QTest::newRow("Lib1 the settings file itself")
            << QStringList{"LibAmount", "1", "Lib1", "settings", "LastLib", "Lib1"}
            << "The file ''settings.ini'' is not an Inkwarden library.";
        QTest::newRow("Lib1 the template")
            << QStringList{"LibAmount", "1", "Lib1", "template", "LastLib", "Lib1"}
            << "''st007.ace'' is the template";
        QTest::newRow("Lib1 the folder of the libraries")
            << QStringList{"LibAmount", "1", "Lib1", "elsewhere", "LastLib", "Lib1"}
            << "''elsewhere'' is a folder, not a library file.";
    }
    void startWithGarbageSettings()
    {
        QFETCH(QStringList, values);
        QFETCH(QString, problem);
        Shell shell;
        const QString good = ShellFolders::makeLibrary(shell.folders.inElsewhere("good.iwl"));
        QMap<QString, QString> settings;
        // values holds keys and values in turn. Stepping by two while i + 1 < size drops an odd
        // trailing key.
        for (qsizetype i = 0; i + 1 < values.size(); i += 2) {
            QString value = values.at(i + 1);
            // Three values become real paths before they are written: the settings file, the
            // template in the program folder and the folder of the other libraries. The rows can
            // then name files that exist only once the test runs.
            if (value == "settings")
                value = shell.folders.settingsFile();
            else if (value == "template")
                value = shell.folders.inProgram("st007.ace");
            else if (value == "elsewhere")
                value = shell.folders.elsewhere();
            settings.insert(values.at(i), value);
        }
        writeSettings(shell.settings, settings);
        // Lists every entry of both folders with its size. The open library's lock and the backups
        // folder made by choosing good.iwl are skipped. The list is sorted, so two listings
        // compare whatever order the directory gives.
        auto listing = [&] {
            QStringList all;
            for (const QString& folder : {shell.folders.program(), shell.folders.elsewhere()}) {
                QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
                while (it.hasNext()) {
                    const QString path = it.next();
                    if (path.endsWith(".lock"))
                        continue; // the open library's, while it is open
                    if (QFileInfo(path).fileName() == "backups")
                        continue; // the day's backup of the library chosen
                    all << path + ":" + QString::number(QFileInfo(path).size());
                }
            }
            all.sort();
            return all;
        };
        const QStringList before = listing();
        const QByteArray templateBytes = fileBytes(shell.folders.inProgram("st007.ace"));
        shell.prompter.files << good;

        shell.files.OpenStartLibrary();

        QVERIFY(shell.prompter.unexpected.isEmpty());
        // At least the problem and the Open dialog; more messages may follow, and only the first
        // two are checked.
        QVERIFY(shell.prompter.messages.size() >= 2);
        QVERIFY2(shell.prompter.messages.first().text.startsWith(problem),
                 qPrintable(shell.prompter.messages.first().text));
        QCOMPARE(shell.prompter.messages.at(1).title, QStringLiteral("Open Library File"));
        QCOMPARE(shell.openPath(), good);
        // Equal listings mean no file was made and none changed size. The template's bytes are
        // compared as well, because a write to it could keep its size.
        QCOMPARE(listing(), before); // nothing made, nothing grown
        QCOMPARE(fileBytes(shell.folders.inProgram("st007.ace")), templateBytes);
    }

    // A settings file that cannot be read is no first start: it is kept
    // aside under a dated name, never written over, and the user chooses the
    // library to open.
    void startWithUnreadableSettings_data()
    {
        QTest::addColumn<QString>("given"); // a library named at start: "", "good", "text"
        QTest::addColumn<bool>("keptEarlierToday");
        QTest::newRow("start") << "" << false;
        QTest::newRow("start, one kept aside earlier today") << "" << true;
        QTest::newRow("start with a library named") << "good" << false;
        QTest::newRow("start with a file named that is no library") << "text" << false;
    }
    // The settings file is filled with 4096 bytes from a generator seeded with 22, so the noise is
    // the same on every run.
    void startWithUnreadableSettings()
    {
        QFETCH(QString, given);
        QFETCH(bool, keptEarlierToday);
        ShellFolders folders;
        const QString good = ShellFolders::makeLibrary(folders.inElsewhere("good.iwl"));
        const QString text = folders.inElsewhere("notes.iwl");
        {
            QFile notes(text);
            QVERIFY(notes.open(QIODevice::WriteOnly));
            notes.write("Batman,5\n");
        }
        const QString file = folders.settingsFile();
        QByteArray noise;
        QRandomGenerator random(22);
        for (int i = 0; i < 4096; ++i)
            noise.append(char(random.bounded(256)));
        {
            QFile settings(file);
            QVERIFY(settings.open(QIODevice::WriteOnly));
            settings.write(noise);
        }
        // The kept name carries today's date in ISO form. When settings-unreadable-<date>.ini
        // already exists the next name gets -2, and the earlier file must keep its bytes.
        const QString date = QDate::currentDate().toString(Qt::ISODate);
        const QString folder = QFileInfo(file).absolutePath();
        const QString earlier = folder + "/settings-unreadable-" + date + ".ini";
        if (keptEarlierToday) {
            QFile kept(earlier);
            QVERIFY(kept.open(QIODevice::WriteOnly));
            kept.write("kept earlier");
        }
        const QString kept =
            keptEarlierToday ? folder + "/settings-unreadable-" + date + "-2.ini" : earlier;
        QSettings settings{file, QSettings::IniFormat};
        ScriptedPrompter prompter;
        Session session{prompter, folders.program()};
        LibraryFiles files{session, settings};

        // Three ways in: a plain start, a start naming good.iwl, which needs no dialog, and a
        // start naming a text file, which is refused before the Open dialog.
        if (given.isEmpty()) {
            prompter.files << good;
            files.OpenStartLibrary();
        } else {
            if (given == "text")
                prompter.files << good;
            files.OpenGivenLibrary(given == "good" ? good : text);
        }

        QVERIFY(prompter.unexpected.isEmpty());
        // The first message is always about the unreadable settings. It names the kept file by
        // name and, after the blank line, by full path.
        QStringList expected{
            "The program's settings could not be read, so it does not know your libraries. The "
            "unreadable file is kept as ''" +
            QFileInfo(kept).fileName() + "''. Choose the library to open.\n\n" + kept};
        if (given == "text")
            expected << "The file ''notes.iwl'' is not an Inkwarden library.\n\n" + text;
        // Every case but the good library ends at the Open dialog, answered with good.iwl.
        if (given != "good")
            expected << QString(); // the Open Library dialog
        QCOMPARE(prompter.allTexts(), expected);
        if (given != "good")
            QCOMPARE(prompter.messages.last().title, QStringLiteral("Open Library File"));
        // The kept copy holds exactly the noise written, and reading it still gives FormatError,
        // so it was moved aside untouched.
        QCOMPARE(fileBytes(kept), noise);
        QSettings unreadable(kept, QSettings::IniFormat);
        unreadable.allKeys();
        QCOMPARE(unreadable.status(), QSettings::FormatError);
        if (keptEarlierToday)
            QCOMPARE(fileBytes(earlier), QByteArray("kept earlier"));
        // No first library was made; the one chosen is open and recorded, and
        // the settings hold nothing else.
        QCOMPARE(QDir(folders.program()).entryList(QDir::Files), QStringList{"st007.ace"});
        // The only file in the program folder is the template, and good.iwl is what is open.
        QCOMPARE(session.library.path(), good);
        QSettings stored(file, QSettings::IniFormat);
        QCOMPARE(stored.status(), QSettings::NoError);
        // The keys are sorted, so the check does not depend on QSettings order. There are exactly
        // three of them, in the group the program writes under, and they record good.iwl as Lib1.
        QStringList keys = stored.allKeys();
        keys.sort();
        QCOMPARE(keys, (QStringList{"Inkwarden/LastLib", "Inkwarden/Lib1", "Inkwarden/LibAmount"}));
        QCOMPARE(stored.value("Inkwarden/Lib1").toString(), good);
        QCOMPARE(stored.value("Inkwarden/LastLib").toString(), QStringLiteral("Lib1"));
        QCOMPARE(stored.value("Inkwarden/LibAmount").toString(), QStringLiteral("1"));
    }

    void openRecordsLibrary_data()
    {
        QTest::addColumn<bool>("alreadyRecorded");
        QTest::newRow("a library no slot holds") << false;
        QTest::newRow("a recorded library") << true;
    }
    // With {a, c} recorded, b is new: it takes the free Lib3 and the menu is rebuilt. With {a, b,
    // c}, b keeps Lib2 and the menu is left alone. LibAmount is 3 either way.
    void openRecordsLibrary()
    {
        QFETCH(bool, alreadyRecorded);
        Shell shell;
        const QString a = ShellFolders::makeLibrary(shell.folders.inProgram("a.iwl"));
        const QString b = ShellFolders::makeLibrary(shell.folders.inElsewhere("b.iwl"));
        const QString c = ShellFolders::makeLibrary(shell.folders.inElsewhere("c.iwl"));
        shell.recorded(alreadyRecorded ? QStringList{a, b, c} : QStringList{a, c}, 1);
        shell.prompter.files << b;

        shell.files.OpenLibrary();

        QCOMPARE(shell.prompter.messages.size(), 1);
        // The chooser is the only prompt; nothing is said after a plain successful open.
        QCOMPARE(shell.prompter.messages.first().kind, Kind::ChooseFile);
        QCOMPARE(shell.openPath(), b);
        QCOMPARE(shell.captions.last(), captionFor("b.iwl"));
        QCOMPARE(shell.setting(alreadyRecorded ? "Lib2" : "Lib3"), b);
        QCOMPARE(shell.setting("LastLib"), QString(alreadyRecorded ? "Lib2" : "Lib3"));
        QCOMPARE(shell.setting("LibAmount"), QStringLiteral("3"));
        // The File menu shows a newly recorded library at once.
        QCOMPARE(shell.menuRefreshes, alreadyRecorded ? 0 : 1);
    }

    // Damage the file's header does not show is found by the check behind
    // the window: the library opens, and once the check is done it is closed,
    // the user is told where the damage is and offered a copy of what still
    // reads. The damaged file is never written to, nor copied among its backups.
    void damageFoundBehindClosesTheLibrary_data()
    {
        QTest::addColumn<QString>("when");
        QTest::newRow("the library to open at start") << "start";
        QTest::newRow("a library chosen to open") << "open";
    }
    void damageFoundBehindClosesTheLibrary()
    {
        QFETCH(QString, when);
        Shell shell;
        const QString good = ShellFolders::makeLibrary(shell.folders.inElsewhere("good.iwl"));
        const QString bad = shell.folders.inElsewhere("bad.iwl");
        // damagePubTable spoils only the Pub table, so the header still reads and the file opens.
        QVERIFY(damagePubTable(ShellFolders::makeLibrary(bad)));
        const QByteArray bytes = fileBytes(bad);
        // At start bad.iwl is LastLib in Lib2. From the dialog only good is recorded and bad is
        // chosen.
        if (when == "start") {
            writeSettings(shell.settings,
                          {{"LibAmount", "2"}, {"Lib1", good}, {"Lib2", bad}, {"LastLib", "Lib2"}});
            shell.files.OpenStartLibrary();
        } else {
            shell.recorded({good}, 1);
            shell.prompter.files << bad;
            shell.files.OpenLibrary();
        }
        QCOMPARE(shell.openPath(), bad);
        const qsizetype shown = shell.prompter.messages.size();

        // A No to the copy question is queued before the check is settled, so no copy is made
        // afterwards.
        shell.prompter.answer(false, false);
        // Lets the check behind the window finish and act, which is when the question is asked.
        shell.files.settleSoundness();

        QCOMPARE(shell.prompter.messages.size(), shown + 1);
        const auto& question = shell.prompter.messages.last();
        QCOMPARE(question.text,
                 "The library ''bad.iwl'' is damaged: the damage is in the Pub table. It has "
                 "been closed, so that nothing is written to it; open a backup of it instead."
                 "\n\nCopy what can still be read of it into a new library? The damaged file "
                 "itself is only read.\n\n" +
                     bad);
        QCOMPARE(question.icon, MessageIcon::Question);
        QVERIFY(shell.prompter.unexpected.isEmpty());
        // The library is closed and the caption goes back to the no-library text.
        QVERIFY(!shell.session.library.isOpen());
        QCOMPARE(shell.captions.last(), LibraryFiles::NoLibraryCaption);
        // The damaged file keeps its bytes and gets no journal and no backup.
        QCOMPARE(fileBytes(bad), bytes);
        QVERIFY(!QFileInfo::exists(bad + "-journal"));
        QVERIFY(backups::listOf(bad).isEmpty());
        // Acted on once: nothing more is asked.
        shell.files.settleSoundness();
        QCOMPARE(shell.prompter.messages.size(), shown + 1);
    }

    // A write asked for at once, before the check behind the window is done,
    // waits for it: a damaged library takes none, nor is it backed up.
    void writeWaitsForTheCheck()
    {
        Shell shell;
        const QString bad = shell.folders.inElsewhere("bad.iwl");
        QVERIFY(damagePubTable(ShellFolders::makeLibrary(bad)));
        const QByteArray bytes = fileBytes(bad);
        writeSettings(shell.settings, {{"LibAmount", "1"}, {"Lib1", bad}, {"LastLib", "Lib1"}});
        shell.files.OpenStartLibrary();
        QCOMPARE(shell.openPath(), bad);
        // The write is tried straight after opening, while the check may still be running.
        try {
            // A table the damage leaves whole: only the check stops the write.
            Transaction write(shell.session.library);
            runSql(shell.session.library.database(),
                   QStringLiteral("INSERT INTO Location (Location, keycount) VALUES (?, 0)"),
                   {QStringLiteral("Attic")});
            write.commit();
            QFAIL("a write to the damaged library was let through");
        } catch (const DbError& refused) {
            // The refusal names the damaged table and the file, in the same words as the question
            // asked later.
            QCOMPARE(refused.description(),
                     "The library ''bad.iwl'' is damaged: the damage is in the Pub table. "
                     "Nothing is written to it; open a backup of it instead.");
        }
        QCOMPARE(fileBytes(bad), bytes);
        QVERIFY(!QFileInfo::exists(bad + "-journal"));
        // After the refusal a No to the copy question is queued, and settleBehindWork lets the
        // work behind the window finish. The library ends closed and without a backup.
        shell.prompter.answer(false, false);
        shell.files.settleBehindWork();
        QVERIFY(!shell.session.library.isOpen());
        QVERIFY(backups::listOf(bad).isEmpty());
        QCOMPARE(fileBytes(bad), bytes);
    }

    // The day's backup is made behind the window and holds the library as it
    // was opened: a write asked for at once waits for it. The next opening
    // that day takes none.
    void dayBackupHoldsTheLibraryAsOpened()
    {
        Shell shell;
        const QString path = ShellFolders::makeLibrary(shell.folders.inElsewhere("day.iwl"));
        writeSettings(shell.settings, {{"LibAmount", "1"}, {"Lib1", path}, {"LastLib", "Lib1"}});
        QList<bool> notes;
        // notes records each dayBackupUnderway value: true when the backup starts along with the
        // opening, false when it ends.
        connect(&shell.files, &LibraryFiles::dayBackupUnderway, &shell.files,
                [&](bool underway) { notes << underway; });
        shell.files.OpenStartLibrary();
        QCOMPARE(shell.openPath(), path);
        // Only the start is reported by the time OpenStartLibrary returns.
        QCOMPARE(notes, QList<bool>{true});
        {
            // This write is asked for at once. The backup taken afterwards must still show the
            // library without the Attic row.
            Transaction write(shell.session.library);
            runSql(shell.session.library.database(),
                   QStringLiteral("INSERT INTO Location (Location, keycount) VALUES (?, 0)"),
                   {QStringLiteral("Attic")});
            write.commit();
        }
        shell.files.settleBehindWork();
        QCOMPARE(notes, (QList<bool>{true, false}));
        const QList<BackupFile> taken = backups::listOf(path);
        QCOMPARE(taken.size(), 1);
        const QString attics = "SELECT count(*) FROM Location WHERE Location = 'Attic'";
        // The backup has 0 Attic rows and the library 1, so the backup holds the library as it was
        // before the write.
        QCOMPARE(firstValue(taken.first().path, attics), "0");
        QCOMPARE(firstValue(path, attics), "1");
        QVERIFY(shell.prompter.messages.isEmpty());

        // Reopening on the same day: notes stays at two entries and the backup list at one, so no
        // second backup is started.
        shell.files.CloseLibrary();
        shell.files.OpenStartLibrary();
        shell.files.settleBehindWork();
        QCOMPARE(notes.size(), 2);
        QCOMPARE(backups::listOf(path).size(), 1);
    }

    // One damaged page in one series of many: the question names that series
    // alone, as the copy of what still reads then finds it, and not every
    // table whose pages the engine's check reports along with it.
    void damageQuestionNamesOnlyWhatFailsToRead_data()
    {
        QTest::addColumn<bool>("root");
        QTest::addColumn<QString>("unread");
        QTest::newRow("the series' first page: nothing of it reads")
            << true << "the series ''Series 5'' (issues)";
        QTest::newRow("a page in the middle of the series: some issues read")
            << false << "some issues of the series ''Series 5'' (issues)";
    }
    void damageQuestionNamesOnlyWhatFailsToRead()
    {
        QFETCH(bool, root);
        QFETCH(QString, unread);
        Shell shell;
        const QString a = ShellFolders::makeLibrary(shell.folders.inProgram("a.iwl"));
        const QString bad = ShellFolders::makeLibrary(shell.folders.inElsewhere("bad.iwl"));
        {
            LibraryDatabase library;
            QVERIFY(library.open(bad));
            Transaction filling(library);
            SharedState state;
            // Nine series of 300 issues each, made in one transaction. The recursive query numbers
            // the issues 1 to 300, and printf builds each row's comment from its number.
            for (int n = 1; n <= 9; ++n) {
                QString name = QStringLiteral("Series %1").arg(n);
                CreateSeriesTable(library, state, name, SeriesTableState::WithIssues);
                runSql(library.database(),
                       QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 "
                                      "FROM n WHERE i < 300) INSERT INTO %1 (SeriesNo, Issue, "
                                      "Print, CondID, Comments) SELECT '1', i, '', 3, "
                                      "printf('%%040d', i) FROM n")
                           .arg(quoteIdentifier(SeriesTableName(
                               SeriesType::Regular, SeriesTableState::WithIssues, name))));
            }
            filling.commit();
        }
        int lost = 0;
        // The literal is the stored table of Series 5, whose page is zeroed. `lost` receives the
        // number of issues on that page.
        QVERIFY(zeroSeriesPage(bad, "10Series 5", root, &lost));
        shell.recorded({a}, 1);
        shell.prompter.files << bad;
        // The chooser is message 0; the damage question comes once the check is settled.
        shell.files.OpenLibrary();
        QCOMPARE(shell.openPath(), bad);
        const QString copy = shell.folders.inElsewhere("copy.iwl");
        // Yes is queued for the copy question, and copy.iwl for the save dialog that follows it.
        shell.prompter.answer(true, false);
        shell.prompter.files << copy;

        shell.files.settleSoundness();

        QVERIFY(shell.prompter.unexpected.isEmpty());
        // Four messages: the Open dialog, the damage question, the save dialog for the copy, and
        // the report of what was copied.
        QCOMPARE(shell.prompter.messages.size(), 4);
        QCOMPARE(shell.prompter.messages.at(1).text,
                 "The library ''bad.iwl'' is damaged: the damage is in the series ''Series 5'' "
                 "(issues). It has been closed, so that nothing is written to it; open a backup "
                 "of it instead.\n\nCopy what can still be read of it into a new library? The "
                 "damaged file itself is only read.\n\n" +
                     bad);
        // With the root page zeroed, Series 5 is lost whole: lost is 300, so 8 series and 2700
        // issues are copied. With a leaf zeroed, all 9 series come over, less the issues on that
        // one page.
        QCOMPARE(shell.prompter.messages.at(3).text,
                 QStringLiteral("Copied %1 series with %2 issues into the library ''copy.iwl''; "
                                "could not read: %3.")
                     .arg(root ? 8 : 9)
                     .arg(9 * 300 - lost)
                     .arg(unread));
        // The copy is left open in place of the damaged library.
        QCOMPARE(shell.openPath(), copy);
    }

    // A library given by someone else may hold triggers or views that run
    // statements of their own whenever the program writes. They are named on
    // opening, before anything is written: the user has them removed, after a
    // backup, or looks at the library read-only, where every change is
    // refused. Either way nothing they would do is done.
    void foreignObjectsAreNamedOnOpening_data()
    {
        QTest::addColumn<QStringList>("foreign");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("found");
        QTest::addColumn<QString>("write"); // what the user adds next: an issue or a wish
        QTest::addColumn<bool>("remove");
        // Three ways a given library could act on writes. A trigger on the first series' table
        // deletes Other's rows. The template's wish trigger is replaced by one doing the same. A
        // view under the first series' table name reads Other. Each is run once removed and once
        // looked at read-only; `found` is how the question names it.
        const QStringList trigger = {"CREATE TRIGGER wipe AFTER INSERT ON \"10Batman\" BEGIN "
                                     "DELETE FROM \"10Other\"; END"};
        const QStringList changed = {"DROP TRIGGER \"QWish:insert\"",
                                     "CREATE TRIGGER \"QWish:insert\" INSTEAD OF INSERT ON "
                                     "QWish BEGIN DELETE FROM \"10Other\"; END"};
        const QStringList view = {"DROP TABLE \"10Batman\"",
                                  "CREATE VIEW \"10Batman\" AS SELECT * FROM \"10Other\""};
        for (const bool remove : {true, false}) {
            const char* choice = remove ? ", removed" : ", looked at read-only";
            QTest::addRow("a trigger that deletes another series%s", choice)
                << trigger << "wipe"
                << "the trigger ''wipe'' on the series ''Batman'' (issues)"
                << "issue" << remove;
            QTest::addRow("the template's wish trigger changed%s", choice)
                << changed << "QWish:insert"
                << "the changed trigger ''QWish:insert''"
                << "wish" << remove;
            QTest::addRow("a view in place of a series%s", choice)
                << view << "10Batman"
                << "the view ''10Batman'' in place of the series ''Batman'' (issues)"
                << "issue" << remove;
        }
    }
    void foreignObjectsAreNamedOnOpening()
    {
        QFETCH(QStringList, foreign);
        QFETCH(QString, name);
        QFETCH(QString, found);
        QFETCH(QString, write);
        QFETCH(bool, remove);
        Shell shell;
        const QString a = ShellFolders::makeLibrary(shell.folders.inProgram("a.iwl"));
        const QString given = shell.folders.inElsewhere("given.iwl");
        // Other gets 3 issues, the count checked to be still whole after the write is attempted.
        QVERIFY(makeGivenLibrary(given, 3, foreign));
        const QByteArray bytes = fileBytes(given);
        shell.recorded({a}, 1);
        shell.prompter.files << given;
        // The answer is queued before OpenLibrary, because the question is asked during the
        // opening.
        shell.prompter.answer(remove, false);

        shell.files.OpenLibrary();

        LibraryDatabase& library = shell.session.library;
        QVERIFY(shell.prompter.unexpected.isEmpty());
        QCOMPARE(shell.openPath(), given);
        // Two messages: the Open dialog and the question, asked before anything is written.
        QCOMPARE(shell.prompter.messages.size(), 2);
        const auto& question = shell.prompter.messages.at(1);
        QCOMPARE(question.text,
                 "The library ''given.iwl'' holds what Inkwarden does not make, which could "
                 "change or delete issues whenever the program writes to it: " +
                     found +
                     ".\n\nRemove it? A backup of the library is made first. No opens the "
                     "library read-only: it can be looked at, but nothing can be added to it or "
                     "changed.\n\n" +
                     given);
        QCOMPARE(question.icon, MessageIcon::Question);
        QCOMPARE(shell.captions.last(), captionFor("given.iwl"));
        const QList<BackupFile> taken = backups::listOf(given);
        // On removal a backup is made, and it holds the object exactly as given. The library's
        // definition under that name then differs from it.
        if (remove) {
            QVERIFY(!library.isReadOnly());
            QCOMPARE(taken.size(), 1);
            // The backup is the library as it was given; the library holds
            // the template's own again.
            QCOMPARE(objectSql(taken.first().path, name), foreign.last());
            QVERIFY(objectSql(given, name) != foreign.last());
        } else {
            // Looking read-only makes no backup, because nothing is removed.
            QVERIFY(library.isReadOnly());
            QVERIFY(taken.isEmpty());
            QCOMPARE(library.readOnlyText(),
                     "The library ''given.iwl'' is open read-only because it holds what "
                     "Inkwarden does not make (" +
                         found +
                         "): it can be looked at, but nothing can be added to it or changed. "
                         "Open it again to remove that.");
        }
        // Cleared so the later checks see only what the write attempt and what follows produce.
        shell.prompter.messages.clear();

        // The write goes through AddIssue or AddWish, the paths a user's add takes, so an object
        // left in place would fire.
        bool stored = false;
        if (write == "issue") {
            AddIssueRequest batman;
            batman.series = "Batman";
            batman.publisher = "DC";
            batman.issue = "50";
            stored = AddIssue(shell.session, batman).stored();
        } else {
            WishEntry wish;
            wish.series = "Hulk";
            wish.issue = "1";
            wish.typeIndex = 0;
            stored = AddWish(shell.session, wish).outcome == AddWishOutcome::Added;
        }

        // The write is stored only when the object was removed. Other's 3 issues remain either
        // way.
        QCOMPARE(stored, remove);
        QCOMPARE(firstValue(given, "SELECT count(*) FROM \"10Other\""), QStringLiteral("3"));
        if (remove) {
            QCOMPARE(shell.prompter.allTexts(), QStringList());
            QCOMPARE(firstValue(given, write == "issue"
                                           ? "SELECT count(*) FROM \"10Batman\" WHERE Issue = 50"
                                           : "SELECT count(*) FROM Wish WHERE Series = 'Hulk'"),
                     QStringLiteral("1"));
            // Removed for good: opened again, nothing is asked.
            shell.prompter.files << a << given;
            shell.files.OpenLibrary();
            shell.files.OpenLibrary();
            QCOMPARE(shell.prompter.messages.size(), 2);
            QVERIFY(!library.isReadOnly());
        } else {
            // In read-only mode the refused add showed the read-only text once. A change through
            // the grid's setData is refused with the same text, making two.
            QCOMPARE(shell.prompter.allTexts(), QStringList{library.readOnlyText()});
            // A cell of the edit grid is refused the same way.
            EditRowSet grid(library, shell.prompter);
            QVERIFY(grid.load("10Other"));
            QVERIFY(!grid.setData(grid.index(0, EditRowSet::columnOf("Title")), "Changed"));
            QCOMPARE(shell.prompter.allTexts(),
                     (QStringList{library.readOnlyText(), library.readOnlyText()}));
            // After the grid is cleared, the file must still match the bytes taken before opening.
            grid.clear();
            QCOMPARE(fileBytes(given), bytes);
            // The engine itself refuses a change that did not ask first.
            QVERIFY_THROWS_EXCEPTION(DbError,
                                     runSql(library.database(), "DELETE FROM \"10Other\""));
            QVERIFY_THROWS_EXCEPTION(DbError, Transaction{library});
            QCOMPARE(fileBytes(given), bytes);
        }
    }

    // A sound library copied back over a crashed one, whose journal stayed
    // beside it: SQLite would play that journal into the sound file on the
    // first read and scramble it. The library and its journal are copied
    // aside first; as the playback damages the library, both are put back
    // exactly as they were, the user is told, and a copy of what the library
    // holds without the journal is offered.
    void journalOfAnotherFileIsNotPlayedIntoALibrary_data()
    {
        QTest::addColumn<QString>("when");
        QTest::addColumn<bool>("copy");
        QTest::newRow("chosen to open, no copy wanted") << "open" << false;
        QTest::newRow("chosen to open, a copy made") << "open" << true;
        QTest::newRow("the library to open at start, a copy made") << "start" << true;
    }
    void journalOfAnotherFileIsNotPlayedIntoALibrary()
    {
        QFETCH(QString, when);
        QFETCH(bool, copy);
        Shell shell;
        const QString a = ShellFolders::makeLibrary(shell.folders.inProgram("a.iwl"));
        const QString crashedSource =
            ShellFolders::makeLibrary(shell.folders.inElsewhere("source.iwl"));
        // crashedSource is filled first, so its crashed save has changes to leave in the journal.
        QVERIFY(runOn(crashedSource, {"WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 "
                                      "FROM n WHERE i < 3000) INSERT INTO Pub (Pub, keycount) "
                                      "SELECT printf('Publisher number %05d of the test', i), 1 "
                                      "FROM n"}));
        const QString sound = shell.folders.inElsewhere("sound.iwl");
        // sound holds 2 series with 2 + 40 = 42 issues, the numbers the copy report expects.
        QVERIFY(makeGivenLibrary(sound, 40));
        const QString given = shell.folders.inElsewhere("given.iwl");
        // given now holds sound's bytes with crashedSource's journal beside it.
        QVERIFY(copyBackOverACrash(crashedSource, sound, given));
        const QByteArray libraryBytes = fileBytes(given);
        const QByteArray journalBytes = fileBytes(given + "-journal");
        {
            // Played back, that journal would damage the library.
            QTemporaryDir scratch;
            const QString played = scratch.filePath("played.iwl");
            QVERIFY(QFile::copy(given, played));
            QVERIFY(QFile::copy(given + "-journal", played + "-journal"));
            QVERIFY(firstValue(played, "PRAGMA integrity_check") != "ok");
        }
        // At start given is LastLib in Lib2. From the dialog only a is recorded and given is
        // chosen.
        if (when == "start") {
            writeSettings(shell.settings,
                          {{"LibAmount", "2"}, {"Lib1", a}, {"Lib2", given}, {"LastLib", "Lib2"}});
        } else {
            shell.recorded({a}, 1);
            shell.prompter.files << given;
        }
        const QString saved = shell.folders.inElsewhere("saved.iwl");
        // `copy` answers the question; when it is yes, saved.iwl is queued for the save dialog.
        shell.prompter.answer(copy, false);
        if (copy)
            shell.prompter.files << saved;

        if (when == "start")
            shell.files.OpenStartLibrary();
        else
            shell.files.OpenLibrary();

        QVERIFY(shell.prompter.unexpected.isEmpty());
        // Both files are put back byte for byte, so the playback left nothing in them.
        QCOMPARE(fileBytes(given), libraryBytes);
        QCOMPARE(fileBytes(given + "-journal"), journalBytes);
        const QDir folder(shell.folders.inElsewhere("backups"));
        // Two copies are kept aside in the backups folder, the library and its journal. In the
        // listing's name order the journal, ending in .journal, comes second, and both match the
        // originals.
        const QStringList kept = folder.entryList({"given-*-unfinished.*"}, QDir::Files);
        QCOMPARE(kept.size(), 2);
        QVERIFY(kept.at(1).endsWith(".journal"));
        QCOMPARE(fileBytes(folder.filePath(kept.at(0))), libraryBytes);
        QCOMPARE(fileBytes(folder.filePath(kept.at(1))), journalBytes);
        QVERIFY(backups::listOf(given).isEmpty());

        // From the dialog the Open dialog is message 0 and the question message 1; at start the
        // question comes first. With a copy two more follow: the save dialog and the report.
        const qsizetype asked = when == "start" ? 0 : 1;
        QCOMPARE(shell.prompter.messages.size(), asked + (copy ? 3 : 1));
        const auto& question = shell.prompter.messages.at(asked);
        QCOMPARE(question.text,
                 "The library ''given.iwl'' was left with unfinished changes in "
                 "''given.iwl-journal'', and playing them back damaged it. Both files have been "
                 "put back as they were and the library was not opened, so that nothing is "
                 "written to it; copies of them are kept in the folder\n" +
                     folder.path() +
                     "\n\nCopy what can still be read of the library, without those changes, "
                     "into a new library? The library itself is only read.\n\n" +
                     given);
        QCOMPARE(question.icon, MessageIcon::Question);
        if (copy) {
            QCOMPARE(shell.prompter.messages.last().text,
                     QStringLiteral("Copied 2 series with 42 issues into the library "
                                    "''saved.iwl''; every table read whole."));
            QCOMPARE(shell.openPath(), saved);
            QCOMPARE(shell.captions.last(), captionFor("saved.iwl"));
            // The saved copy takes the next free slot: Lib3 at start, after a and given, and Lib2
            // from the dialog, after a.
            QCOMPARE(shell.setting("LastLib"), QString(when == "start" ? "Lib3" : "Lib2"));
        } else {
            // Without a copy, a, the library open before, stays open.
            QCOMPARE(shell.openPath(), a);
        }
    }

    void openRefusesWhatIsNoLibrary_data()
    {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QString>("message");
        QTest::newRow("text file") << "notes.iwl"
                                   << "The file ''notes.iwl'' is not an Inkwarden library.";
        QTest::newRow("missing file") << "nothing.iwl"
                                      << "The library file ''nothing.iwl'' was not found.";
        QTest::newRow("the template")
            << "st007.ace"
            << "''st007.ace'' is the template that every new library is copied from; it cannot be "
               "used as a library.";
        // Files that pass the look at their header and fail only when opened.
        QTest::newRow("stamped, without its tables")
            << "half.iwl"
            << "The library ''half.iwl'' is incomplete: it has no Location table.";
        QTest::newRow("locked by another program")
            << "locked.iwl"
            << "The library ''locked.iwl'' is in use by another program. Try again when that "
               "program is done with it.";
        QTest::newRow("cut in the middle of a page")
            << "cut.iwl"
            << "The library ''cut.iwl'' is damaged: the file is shorter than its contents.";
        QTest::newRow("a folder") << "folder.iwl"
                                  << "''folder.iwl'' is a folder, not a library file.";
    }
    void openRefusesWhatIsNoLibrary()
    {
        QFETCH(QString, fileName);
        QFETCH(QString, message);
        Shell shell;
        const QString a = ShellFolders::makeLibrary(shell.folders.inProgram("a.iwl"));
        shell.recorded({a}, 1);
        // Only the template is looked for in the program folder; every other file is chosen from
        // the other folder.
        const QString chosen = fileName == "st007.ace" ? shell.folders.inProgram(fileName)
                                                       : shell.folders.inElsewhere(fileName);
        if (fileName == "notes.iwl") {
            QFile notes(chosen);
            QVERIFY(notes.open(QIODevice::WriteOnly));
            notes.write("Amazing Fantasy #15\n");
        } else if (fileName == "half.iwl") {
            // half.iwl carries the library's application id and just a Pub table, so it passes the
            // look at its header but has no Location table.
            QVERIFY(runOn(
                chosen,
                {QStringLiteral("PRAGMA application_id = %1").arg(LibraryDatabase::ApplicationId),
                 "CREATE TABLE Pub (Pub TEXT)"}));
        } else if (fileName == "locked.iwl") {
            ShellFolders::makeLibrary(chosen);
        } else if (fileName == "cut.iwl") {
            // Cutting 1000 bytes off leaves the header but makes the file shorter than the pages
            // it claims.
            QFile cut(ShellFolders::makeLibrary(chosen));
            QVERIFY(cut.open(QIODevice::ReadWrite));
            QVERIFY(cut.resize(cut.size() - 1000));
        } else if (fileName == "folder.iwl") {
            QVERIFY(QDir().mkpath(chosen));
        }
        // The folder listing and the bytes taken before opening let the test check that no
        // journal, lock or other file was made.
        const QStringList filesBefore =
            QDir(shell.folders.elsewhere()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
        const QByteArray bytes = fileBytes(chosen);
        const auto before = settingsSnapshot(shell.settings);
        shell.prompter.files << chosen;

        {
            // holder keeps an exclusive transaction on locked.iwl for the length of OpenLibrary.
            // The block ends the query and the connection before removeDatabase. For every other
            // row holder is never opened.
            QSqlDatabase holder = QSqlDatabase::addDatabase("QSQLITE", "holder");
            holder.setDatabaseName(chosen);
            std::optional<QSqlQuery> lock;
            if (fileName == "locked.iwl") {
                QVERIFY(holder.open());
                lock.emplace(holder);
                QVERIFY(lock->exec("BEGIN EXCLUSIVE"));
            }
            // OpenLibrary runs inside the block, so the lock is still held while it tries the
            // file.
            shell.files.OpenLibrary();
        }
        QSqlDatabase::removeDatabase("holder");

        QCOMPARE(shell.prompter.messages.size(), 2);
        // The template refusal carries no path; every other message ends with a blank line and the
        // chosen path.
        const QString expected = fileName == "st007.ace" ? message : message + "\n\n" + chosen;
        QCOMPARE(shell.prompter.messages.last().text, expected);
        QCOMPARE(shell.prompter.messages.last().title, QStringLiteral("Inkwarden"));
        // The library open before stays open and usable.
        QCOMPARE(shell.openPath(), a);
        QVERIFY(shell.session.library.isOpen());
        QCOMPARE(pubRows(shell.session.library), 0);
        // Captions may be empty, because recorded opened a without signals. If any caption came,
        // it must still name a.
        QVERIFY(shell.captions.isEmpty() || shell.captions.last() == captionFor("a.iwl"));
        QCOMPARE(settingsSnapshot(shell.settings), before);
        QCOMPARE(fileBytes(chosen), bytes);
        // Nothing made beside it: no journal, no lock.
        QCOMPARE(QDir(shell.folders.elsewhere()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
                 filesBefore);
    }

    void openWithAllSlotsTaken()
    {
        Shell shell;
        QStringList paths;
        for (int n = 1; n <= 5; ++n)
            paths << ShellFolders::makeLibrary(
                shell.folders.inElsewhere(QStringLiteral("l%1.iwl").arg(n)));
        // All five slots hold l1 to l5, with Lib2 open. The sixth library opens, but the settings
        // must stay exactly as they were.
        shell.recorded(paths, 2);
        const QString sixth = ShellFolders::makeLibrary(shell.folders.inElsewhere("sixth.iwl"));
        const auto before = settingsSnapshot(shell.settings);
        shell.prompter.files << sixth;

        shell.files.OpenLibrary();

        QCOMPARE(shell.openPath(), sixth);
        QCOMPARE(shell.captions.last(), captionFor("sixth.iwl"));
        QCOMPARE(settingsSnapshot(shell.settings), before);
        QCOMPARE(shell.prompter.messages.last().text,
                 QStringLiteral("The library ''sixth.iwl'' is open, but five libraries is the most "
                                "the program keeps: it is not in the File menu and will not open "
                                "at the next start."));
    }

    void openCancelledOffersNew()
    {
        Shell shell;
        const QString a = ShellFolders::makeLibrary(shell.folders.inProgram("a.iwl"));
        shell.recorded({a}, 1);
        const QString fresh = shell.folders.inElsewhere("fresh.iwl");
        // An empty choice cancels the Open dialog, and fresh.iwl answers the New dialog offered
        // next; it is recorded in Lib2.
        shell.prompter.files << QString() << fresh;

        shell.files.OpenLibrary();

        QCOMPARE(shell.titles(), (QStringList{"Open Library File", "New Library File"}));
        QCOMPARE(shell.openPath(), fresh);
        QCOMPARE(shell.setting("Lib2"), fresh);
    }

    void newLibrary_data()
    {
        QTest::addColumn<int>("recordedBefore");
        QTest::newRow("one recorded") << 1;
        QTest::newRow("four recorded: the fifth still fits") << 4;
    }
    void newLibrary()
    {
        QFETCH(int, recordedBefore);
        Shell shell;
        QStringList paths{ShellFolders::makeLibrary(shell.folders.inProgram("a.iwl"))};
        for (int n = 2; n <= recordedBefore; ++n)
            paths << ShellFolders::makeLibrary(
                shell.folders.inElsewhere(QStringLiteral("l%1.iwl").arg(n)));
        shell.recorded(paths, 1);
        const QString fresh = shell.folders.inElsewhere("fresh.iwl");
        shell.prompter.files << fresh;
        // With 1 recorded the new library takes Lib2; with 4 it takes Lib5, the last slot.
        const QString slot = QStringLiteral("Lib%1").arg(recordedBefore + 1);

        shell.files.NewLibrary();

        QCOMPARE(shell.prompter.messages.size(), 1);
        QCOMPARE(shell.prompter.messages.first().title, QStringLiteral("New Library File"));
        // The New dialog uses the same filter as Open, and the file made is a byte-for-byte copy
        // of the template.
        QCOMPARE(shell.prompter.messages.first().filter, OpenQtFilter);
        // A save dialog, among the libraries: beside the open one.
        QCOMPARE(shell.prompter.messages.first().kind, Kind::ChooseSaveFile);
        QCOMPARE(shell.prompter.messages.first().folder, shell.folders.program());
        QCOMPARE(fileBytes(fresh), fileBytes(templatePath()));
        QCOMPARE(shell.openPath(), fresh);
        QCOMPARE(shell.captions.last(), captionFor("fresh.iwl"));
        QCOMPARE(shell.files.setting(slot), fresh);
        QCOMPARE(shell.setting("LastLib"), slot);
        QCOMPARE(shell.setting("LibAmount"), QString::number(recordedBefore + 1));
        // The File menu shows the new library at once.
        QCOMPARE(shell.menuRefreshes, 1);
        // The earlier entries stay in their slots, in order.
        QCOMPARE(shell.files.recordedLibraries().mid(0, recordedBefore), paths);
    }

    void newLibraryRefusals_data()
    {
        QTest::addColumn<QString>("situation");
        QTest::addColumn<QString>("message");
        QTest::newRow("file exists") << "exists"
                                     << "Library Already On File.";
        QTest::newRow("all five slots taken") << "full" << FiveMost;
        QTest::newRow("template missing")
            << "no template"
            << "The template library ''st007.ace'' is missing from the program's folder, so no "
               "library can be made.";
        QTest::newRow("journal of an earlier file left")
            << "journal"
            << "The folder still holds ''fresh.iwl-journal'', unfinished changes of an earlier "
               "library of that name. Choose another name.";
        QTest::newRow("a backslash in the name")
            << "backslash"
            << "''AC\\DC.iwl'' cannot be the name of a library: a name may not hold ''/'' or "
               "''\\''.";
    }
    void newLibraryRefusals()
    {
        QFETCH(QString, situation);
        QFETCH(QString, message);
        Shell shell;
        const QString a = ShellFolders::makeLibrary(shell.folders.inProgram("a.iwl"));
        QStringList paths{a};
        // Only the "full" row records four more libraries, filling all five slots.
        if (situation == "full") {
            for (int n = 2; n <= 5; ++n)
                paths << ShellFolders::makeLibrary(
                    shell.folders.inElsewhere(QStringLiteral("l%1.iwl").arg(n)));
        }
        shell.recorded(paths, 1);
        // The backslash row asks for a file named AC\DC.iwl, which the name check refuses.
        const QString fresh = shell.folders.inElsewhere(
            situation == "backslash" ? QStringLiteral("AC\\DC.iwl") : QStringLiteral("fresh.iwl"));
        if (situation == "exists") {
            QFile file(fresh);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("someone else's file");
        } else if (situation == "no template") {
            QVERIFY(QFile::remove(shell.folders.inProgram("st007.ace")));
        } else if (situation == "journal") {
            QFile journal(fresh + "-journal");
            QVERIFY(journal.open(QIODevice::WriteOnly));
            journal.write("left over");
        }
        // The bytes at fresh must be unchanged afterwards; only the "exists" row has a file there.
        const QByteArray freshBytes = fileBytes(fresh);
        const auto before = settingsSnapshot(shell.settings);
        shell.prompter.files << fresh;

        shell.files.NewLibrary();

        QVERIFY(shell.prompter.messages.last().text.startsWith(message));
        QCOMPARE(shell.prompter.messages.last().title, QStringLiteral("Inkwarden"));
        // No file dialog when no slot is free.
        QCOMPARE(shell.prompter.messages.size(), situation == "full" ? 1 : 2);
        QCOMPARE(shell.openPath(), a);
        QCOMPARE(settingsSnapshot(shell.settings), before);
        QCOMPARE(fileBytes(fresh), freshBytes);
        // Only the "exists" row leaves a file at fresh; in every other row nothing was made there.
        QCOMPARE(QFileInfo::exists(fresh), situation == "exists");
    }

    void renameOpenLibrary()
    {
        Shell shell;
        const QString a = ShellFolders::makeLibrary(shell.folders.inProgram("a.iwl"));
        const QString b = ShellFolders::makeLibrary(shell.folders.inElsewhere("b.iwl"));
        shell.recorded({a, b}, 1);
        QVERIFY(runOn(a, {"INSERT INTO Pub (Pub, keycount) VALUES ('Kept', 1)"}));
        shell.prompter.files << a;
        // Spaces around the answer are trimmed: "  better  " gives better.iwl in the program
        // folder.
        shell.prompter.texts << QStringLiteral("  better  ");

        shell.files.RenameLibrary();

        const QString renamed = shell.folders.inProgram("better.iwl");
        QCOMPARE(shell.prompter.messages.size(), 2);
        QCOMPARE(shell.prompter.messages.at(0).title,
                 QStringLiteral("File That You Want to Rename"));
        QCOMPARE(shell.prompter.messages.at(0).filter, OpenQtFilter);
        QCOMPARE(shell.prompter.messages.at(1).text, RenamePrompt);
        QCOMPARE(shell.prompter.messages.at(1).title, QStringLiteral("Inkwarden"));
        // The old file and any journal of it are gone, and the Pub row added before survives the
        // move.
        QVERIFY(!QFileInfo::exists(a));
        QVERIFY(!QFileInfo::exists(a + "-journal"));
        QCOMPARE(shell.openPath(), renamed);
        QCOMPARE(pubRows(shell.session.library), 1);
        QCOMPARE(shell.setting("Lib1"), renamed);
        QCOMPARE(shell.setting("Lib2"), b);
        QCOMPARE(shell.setting("LastLib"), QStringLiteral("Lib1"));
        QCOMPARE(shell.setting("LibAmount"), QStringLiteral("2"));
        QCOMPARE(shell.captions.last(), captionFor("better.iwl"));
        QCOMPARE(shell.menuRefreshes, 1);
    }

    // b lives in the other folder. Renaming moves it into the program folder as moved.iwl, and its
    // slot Lib2 follows it while a stays where it is.
    void renameOtherLibraryMovesIntoProgramFolder()
    {
        Shell shell;
        const QString a = ShellFolders::makeLibrary(shell.folders.inProgram("a.iwl"));
        const QString b = ShellFolders::makeLibrary(shell.folders.inElsewhere("b.iwl"));
        shell.recorded({a, b}, 1);
        shell.prompter.files << b;
        shell.prompter.texts << QStringLiteral("moved");

        shell.files.RenameLibrary();

        const QString moved = shell.folders.inProgram("moved.iwl");
        QVERIFY(!QFileInfo::exists(b));
        QVERIFY(QFileInfo::exists(a));
        QCOMPARE(shell.openPath(), moved);
        QCOMPARE(shell.setting("Lib2"), moved);
        QCOMPARE(shell.setting("LastLib"), QStringLiteral("Lib2"));
        QCOMPARE(shell.captions.last(), captionFor("moved.iwl"));
    }

    // A library not yet recorded is recorded after renaming, in the first free slot, Lib2.
    void renameUnrecordedLibraryRecordsIt()
    {
        Shell shell;
        const QString a = ShellFolders::makeLibrary(shell.folders.inProgram("a.iwl"));
        const QString loose = ShellFolders::makeLibrary(shell.folders.inElsewhere("loose.iwl"));
        shell.recorded({a}, 1);
        shell.prompter.files << loose;
        shell.prompter.texts << QStringLiteral("kept");

        shell.files.RenameLibrary();

        const QString kept = shell.folders.inProgram("kept.iwl");
        QCOMPARE(shell.openPath(), kept);
        QCOMPARE(shell.setting("Lib1"), a);
        QCOMPARE(shell.setting("Lib2"), kept);
        QCOMPARE(shell.setting("LastLib"), QStringLiteral("Lib2"));
        QCOMPARE(shell.setting("LibAmount"), QStringLiteral("2"));
    }

    // A library left with a journal of unfinished changes (a crash) must keep
    // it: without it the file is damaged.
    void renameTakesTheJournalAlong()
    {
        Shell shell;
        const QString a = ShellFolders::makeLibrary(shell.folders.inProgram("a.iwl"));
        const QString source = ShellFolders::makeLibrary(shell.folders.inElsewhere("source.iwl"));
        QVERIFY(runOn(source, {"WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n "
                               "WHERE i < 3000) INSERT INTO Pub (Pub, keycount) SELECT "
                               "printf('Publisher number %05d of the test', i), 1 FROM n"}));
        const QString crashed = shell.folders.inElsewhere("crashed.iwl");
        const QString bare = shell.folders.inElsewhere("bare.iwl");
        {
            // Changes spill into the file before the commit; the copies taken
            // then are what a crash leaves behind.
            QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "crash");
            db.setDatabaseName(source);
            QVERIFY(db.open());
            QSqlQuery query(db);
            // A cache of 5 pages forces the uncommitted UPDATE to write pages into the file, with
            // their old contents in the journal, before the copies are taken.
            QVERIFY(query.exec("PRAGMA cache_size = 5"));
            QVERIFY(query.exec("BEGIN"));
            QVERIFY(query.exec("UPDATE Pub SET keycount = 2"));
            QVERIFY(QFile::copy(source, crashed));
            QVERIFY(QFile::copy(source + "-journal", crashed + "-journal"));
            QVERIFY(QFile::copy(source, bare));
            // The rollback leaves source itself whole; only the copies hold the crash state.
            QVERIFY(query.exec("ROLLBACK"));
        }
        QSqlDatabase::removeDatabase("crash");
        // Without its journal the file is indeed damaged.
        QVERIFY(firstValue(bare, "PRAGMA integrity_check") != "ok");
        shell.recorded({a, crashed}, 1);
        shell.prompter.files << crashed;
        shell.prompter.texts << QStringLiteral("recovered");

        shell.files.RenameLibrary();

        const QString recovered = shell.folders.inProgram("recovered.iwl");
        QVERIFY(!QFileInfo::exists(crashed));
        QVERIFY(!QFileInfo::exists(crashed + "-journal"));
        QCOMPARE(shell.openPath(), recovered);
        // All 3000 rows still have keycount 1, because the UPDATE was rolled back from the journal
        // that moved with the library. The file then checks as ok.
        QCOMPARE(pubRows(shell.session.library, "WHERE keycount = 1"), 3000);
        QSqlQuery check(shell.session.library.database());
        QVERIFY(check.exec("PRAGMA integrity_check") && check.next());
        QCOMPARE(check.value(0).toString(), QStringLiteral("ok"));
    }

    void renameRefusals_data()
    {
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("message");
        // An empty `chosen` cancels the file dialog. An empty message means the test only checks
        // that the last prompt is no Inform.
        QTest::newRow("dialog cancelled") << ""
                                          << "x"
                                          << "";
        QTest::newRow("empty answer") << "b"
                                      << "   "
                                      << "";
        QTest::newRow("name taken")
            << "b"
            << "taken"
            << "A file named ''taken.iwl'' is already in the folder; the library "
               "keeps its name.";
        QTest::newRow("journal under the new name")
            << "b"
            << "stale"
            << "A file named ''stale.iwl-journal'' is already in the folder; the library keeps its "
               "name.";
        QTest::newRow("name with a slash")
            << "b"
            << "x/y"
            << "''x/y'' cannot be the name of a library: a name may not hold ''/'' "
               "or ''\\''.";
        QTest::newRow("not a library") << "notes"
                                       << "x"
                                       << "The file ''notes.iwl'' is not an Inkwarden library.";
        QTest::newRow("the template")
            << "template"
            << "x"
            << "''st007.ace'' is the template that every new library is copied from; it cannot be "
               "used as a library.";
    }
    void renameRefusals()
    {
        QFETCH(QString, chosen);
        QFETCH(QString, answer);
        QFETCH(QString, message);
        Shell shell;
        const QString a = ShellFolders::makeLibrary(shell.folders.inProgram("a.iwl"));
        const QString b = ShellFolders::makeLibrary(shell.folders.inElsewhere("b.iwl"));
        // taken.iwl and stale.iwl-journal sit in the program folder, so the names typed in two
        // rows collide with them.
        ShellFolders::makeLibrary(shell.folders.inProgram("taken.iwl"));
        QFile stale(shell.folders.inProgram("stale.iwl-journal"));
        QVERIFY(stale.open(QIODevice::WriteOnly));
        stale.close();
        const QString notes = shell.folders.inElsewhere("notes.iwl");
        QFile notesFile(notes);
        QVERIFY(notesFile.open(QIODevice::WriteOnly));
        notesFile.write("not a library");
        notesFile.close();
        shell.recorded({a, b}, 1);
        // Each `chosen` key maps to the file queued for the dialog. An empty key finds no entry
        // and gives an empty path, which cancels.
        const QMap<QString, QString> paths{
            {"b", b}, {"notes", notes}, {"template", shell.folders.inProgram("st007.ace")}};
        shell.prompter.files << paths.value(chosen);
        shell.prompter.texts << answer;
        const auto before = settingsSnapshot(shell.settings);
        const QStringList filesBefore = QDir(shell.folders.program()).entryList(QDir::Files) +
                                        QDir(shell.folders.elsewhere()).entryList(QDir::Files);

        shell.files.RenameLibrary();

        if (message.isEmpty()) {
            QVERIFY(shell.prompter.messages.last().kind != Kind::Inform);
        } else {
            QCOMPARE(shell.prompter.messages.last().kind, Kind::Inform);
            QVERIFY2(shell.prompter.messages.last().text.startsWith(message),
                     qPrintable(shell.prompter.messages.last().text));
        }
        QCOMPARE(shell.openPath(), a);
        QCOMPARE(settingsSnapshot(shell.settings), before);
        QCOMPARE(QDir(shell.folders.program()).entryList(QDir::Files) +
                     QDir(shell.folders.elsewhere()).entryList(QDir::Files),
                 filesBefore);
        // No refusal rebuilds the menu.
        QCOMPARE(shell.menuRefreshes, 0);
    }

    // A settings store that cannot be written must not pass for a saved one:
    // the user would find the change gone at the next start.
    void settingsThatCannotBeSavedAreReported_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::newRow("new") << "new";
        QTest::newRow("open") << "open";
        QTest::newRow("rename") << "rename";
        QTest::newRow("delete") << "delete";
    }
    void settingsThatCannotBeSavedAreReported()
    {
        QFETCH(QString, operation);
        Shell shell;
        const QString a = ShellFolders::makeLibrary(shell.folders.inProgram("a.iwl"));
        const QString b = ShellFolders::makeLibrary(shell.folders.inElsewhere("b.iwl"));
        const QString loose = ShellFolders::makeLibrary(shell.folders.inElsewhere("loose.iwl"));
        shell.recorded({a, b}, 1);
        // With locked in effect each operation must show exactly one Inform, the save failure. For
        // delete, its question is an Ask and does not count.
        Immutable locked(shell.folders.settingsFile());
        if (!locked.ok())
            QSKIP("chattr is not available here");
        if (operation == "new") {
            shell.prompter.files << shell.folders.inElsewhere("fresh.iwl");
            shell.files.NewLibrary();
        } else if (operation == "open") {
            shell.prompter.files << loose;
            shell.files.OpenLibrary();
        } else if (operation == "rename") {
            shell.prompter.files << b;
            shell.prompter.texts << QStringLiteral("better");
            shell.files.RenameLibrary();
        } else {
            shell.prompter.files << b;
            shell.prompter.answer(true, false);
            shell.files.DeleteLibrary();
        }

        QStringList informs;
        for (const auto& m : shell.prompter.messages) {
            if (m.kind == Kind::Inform)
                informs << m.text;
        }
        // The failure message ends with the path of the settings file that could not be written.
        QCOMPARE(informs,
                 QStringList{QStringLiteral("The settings could not be saved: the program will "
                                            "not remember this change at its next start.\n\n") +
                             shell.folders.settingsFile()});
        QCOMPARE(shell.prompter.messages.last().title, QStringLiteral("Inkwarden"));
    }

    void renameThatCannotMoveKeepsLibraryOpen()
    {
        Shell shell;
        const QString b = ShellFolders::makeLibrary(shell.folders.inElsewhere("b.iwl"));
        shell.recorded({b}, 1);
        // With the other folder locked, b cannot leave it.
        Immutable locked(shell.folders.elsewhere());
        if (!locked.ok())
            QSKIP("chattr is not available here");
        const auto before = settingsSnapshot(shell.settings);
        shell.prompter.files << b;
        shell.prompter.texts << QStringLiteral("better");

        shell.files.RenameLibrary();

        // The error names both the old name and the new one; b stays open and the settings are
        // unchanged.
        QVERIFY(shell.prompter.messages.last().text.startsWith(
            "The library ''b.iwl'' could not be given the name ''better.iwl'': "));
        QVERIFY(QFileInfo::exists(b));
        QVERIFY(!QFileInfo::exists(shell.folders.inProgram("better.iwl")));
        QCOMPARE(shell.openPath(), b);
        QVERIFY(shell.session.library.isOpen());
        QCOMPARE(settingsSnapshot(shell.settings), before);
    }

    // Three cases. Deleting a library that is not open leaves Lib1 open. Deleting the open Lib2
    // opens the first remaining, a. Deleting the open Lib1 opens the next, b.
    void deleteLibrary_data()
    {
        QTest::addColumn<int>("openSlot");
        QTest::addColumn<int>("deletedSlot");
        QTest::addColumn<QString>("expectedOpen");
        QTest::addColumn<QString>("expectedLastLib");
        QTest::newRow("a library that is not open") << 1 << 2 << "a.iwl"
                                                    << "Lib1";
        QTest::newRow("the open library: the first remaining opens") << 2 << 2 << "a.iwl"
                                                                     << "Lib1";
        QTest::newRow("the open first library: the next remaining opens") << 1 << 1 << "b.iwl"
                                                                          << "Lib2";
    }
    void deleteLibrary()
    {
        QFETCH(int, openSlot);
        QFETCH(int, deletedSlot);
        QFETCH(QString, expectedOpen);
        QFETCH(QString, expectedLastLib);
        Shell shell;
        const QStringList paths{ShellFolders::makeLibrary(shell.folders.inProgram("a.iwl")),
                                ShellFolders::makeLibrary(shell.folders.inElsewhere("b.iwl")),
                                ShellFolders::makeLibrary(shell.folders.inElsewhere("c.iwl"))};
        shell.recorded(paths, openSlot);
        const QString deleted = paths.at(deletedSlot - 1);
        shell.prompter.files << deleted;
        shell.prompter.answer(true, false);

        shell.files.DeleteLibrary();

        QCOMPARE(shell.prompter.messages.size(), 2);
        QCOMPARE(shell.prompter.messages.at(0).title, QStringLiteral("Delete Library File"));
        QCOMPARE(shell.prompter.messages.at(0).filter, DeleteQtFilter);
        const auto& question = shell.prompter.messages.at(1);
        QCOMPARE(question.text,
                 QStringLiteral("Are you sure you want to Delete Library ''") + deleted + "'' ?");
        QCOMPARE(question.title, QStringLiteral("Inkwarden Delete Box"));
        QCOMPARE(question.icon, MessageIcon::Question);
        // The delete question defaults to No.
        QVERIFY(!question.defaultYes);
        QVERIFY(!QFileInfo::exists(deleted));
        QCOMPARE(LibraryFiles::FileNamePart(shell.openPath()), expectedOpen);
        QCOMPARE(shell.captions.last(), captionFor(expectedOpen));
        QCOMPARE(shell.setting("LastLib"), expectedLastLib);
        QCOMPARE(shell.setting("LibAmount"), QStringLiteral("2"));
        // The deleted slot is emptied in place, not closed up, so the other libraries keep their
        // slot numbers.
        QCOMPARE(shell.files.recordedLibraries().at(deletedSlot - 1), QString());
        QCOMPARE(shell.menuRefreshes, 1);
    }

    void deleteLastLibraryOffersNew_data()
    {
        QTest::addColumn<QString>("newName");
        QTest::newRow("a new library made") << "fresh.iwl";
        QTest::newRow("new library cancelled") << "";
    }
    // Once the only library is deleted, New is offered. With an empty choice nothing is open and
    // every slot is empty; otherwise fresh takes Lib1.
    void deleteLastLibraryOffersNew()
    {
        QFETCH(QString, newName);
        Shell shell;
        const QString a = ShellFolders::makeLibrary(shell.folders.inProgram("a.iwl"));
        shell.recorded({a}, 1);
        const QString fresh = newName.isEmpty() ? QString() : shell.folders.inElsewhere(newName);
        shell.prompter.files << a << fresh;
        shell.prompter.answer(true, false);

        shell.files.DeleteLibrary();

        QCOMPARE(shell.titles(),
                 (QStringList{"Delete Library File", "Inkwarden Delete Box", "New Library File"}));
        // While the New dialog is up, the caption no longer names the deleted library.
        QCOMPARE(shell.captionAt(2), QStringLiteral("Inkwarden Library System"));
        QVERIFY(!QFileInfo::exists(a));
        if (newName.isEmpty()) {
            QVERIFY(!shell.session.library.isOpen());
            QCOMPARE(shell.captions.last(), QStringLiteral("Inkwarden Library System"));
            QCOMPARE(shell.setting("LibAmount"), QStringLiteral("0"));
            QCOMPARE(shell.setting("LastLib"), QString());
            QCOMPARE(shell.setting("Lib1"), QString());
        } else {
            QCOMPARE(shell.openPath(), fresh);
            QCOMPARE(shell.captions.last(), captionFor(newName));
            QCOMPARE(shell.setting("LibAmount"), QStringLiteral("1"));
            QCOMPARE(shell.setting("LastLib"), QStringLiteral("Lib1"));
            QCOMPARE(shell.setting("Lib1"), fresh);
        }
    }

    void deleteWithNoLibraries()
    {
        Shell shell;
        // With LibAmount 0 there is nothing to delete. The user is told, and the New dialog
        // follows, cancelled here.
        writeSettings(shell.settings, {{"LibAmount", "0"}});
        shell.prompter.files << QString();

        shell.files.DeleteLibrary();

        QCOMPARE(shell.prompter.allTexts(),
                 (QStringList{"There are no Libraries, You must create one.", QString()}));
        QCOMPARE(shell.titles(), (QStringList{"Inkwarden", "New Library File"}));
        QCOMPARE(shell.prompter.messages.first().icon, MessageIcon::Information);
    }

    void deleteThatChangesNothing_data()
    {
        QTest::addColumn<QString>("situation");
        QTest::addColumn<QString>("message");
        QTest::newRow("answered No") << "no"
                                     << "";
        QTest::newRow("dialog cancelled") << "cancel"
                                          << "";
        QTest::newRow("file not deletable") << "locked"
                                            << "The library ''b.iwl'' could not be deleted: ";
        QTest::newRow("a file that is no library")
            << "notes"
            << "The file ''notes.iwl'' is not an Inkwarden library. Only libraries are "
               "deleted here.";
        QTest::newRow("the template")
            << "template"
            << "''st007.ace'' is the template that every new library is copied from; it cannot be "
               "used as a library.";
    }
    void deleteThatChangesNothing()
    {
        QFETCH(QString, situation);
        QFETCH(QString, message);
        Shell shell;
        const QString a = ShellFolders::makeLibrary(shell.folders.inProgram("a.iwl"));
        const QString b = ShellFolders::makeLibrary(shell.folders.inElsewhere("b.iwl"));
        const QString notes = shell.folders.inElsewhere("notes.iwl");
        QFile notesFile(notes);
        QVERIFY(notesFile.open(QIODevice::WriteOnly));
        notesFile.write("not a library");
        notesFile.close();
        // b is open as Lib2, so every row checks that the open library survives.
        shell.recorded({a, b}, 2);
        const auto before = settingsSnapshot(shell.settings);
        const QMap<QString, QString> chosen{{"no", b},
                                            {"cancel", ""},
                                            {"locked", b},
                                            {"notes", notes},
                                            {"template", shell.folders.inProgram("st007.ace")}};
        shell.prompter.files << chosen.value(situation);
        // Every situation but "no" answers Yes, so in the "no" row only the answer stops the
        // deletion.
        shell.prompter.answer((situation != "no"), false);
        // The lock is made only for its own row, through unique_ptr, after the prompter is set up.
        // Where it cannot take effect, that row is skipped.
        std::unique_ptr<Immutable> locked;
        if (situation == "locked") {
            locked = std::make_unique<Immutable>(shell.folders.elsewhere());
            if (!locked->ok())
                QSKIP("chattr is not available here");
        }

        shell.files.DeleteLibrary();

        if (message.isEmpty()) {
            QVERIFY(shell.prompter.messages.last().kind != Kind::Inform);
        } else {
            QCOMPARE(shell.prompter.messages.last().kind, Kind::Inform);
            QVERIFY2(shell.prompter.messages.last().text.startsWith(message),
                     qPrintable(shell.prompter.messages.last().text));
        }
        QVERIFY(QFileInfo::exists(b));
        QVERIFY(QFileInfo::exists(notes));
        QCOMPARE(shell.openPath(), b);
        QVERIFY(shell.session.library.isOpen());
        QCOMPARE(settingsSnapshot(shell.settings), before);
        QCOMPARE(shell.menuRefreshes, 0);
    }

    // A recorded entry can always be taken off the list, but only a library
    // file is ever deleted: whatever else now lies at that path stays.
    void deleteRecordedEntryWhoseFileIsNoLibrary_data()
    {
        QTest::addColumn<QString>("fileKind");
        QTest::addColumn<QString>("message");
        QTest::newRow("file gone") << "gone"
                                   << "The library file ''bad.iwl'' was not found. It is no "
                                      "longer listed.";
        QTest::newRow("text file")
            << "text"
            << "The file ''bad.iwl'' is not an Inkwarden library. It is left as it is and no "
               "longer listed.";
        QTest::newRow("another program's database")
            << "foreign"
            << "The file ''bad.iwl'' is a database of another program, not an Inkwarden library. "
               "It is left as it is and no longer listed.";
        QTest::newRow("truncated library")
            << "truncated"
            << "The library ''bad.iwl'' is damaged: the file is shorter than its contents. It is "
               "left as it is and no longer listed.";
    }
    // The entry is taken off the list without a question, since no file is deleted. The message
    // ends with the path, Lib2 is emptied and the menu is rebuilt once.
    void deleteRecordedEntryWhoseFileIsNoLibrary()
    {
        QFETCH(QString, fileKind);
        QFETCH(QString, message);
        Shell shell;
        const QString a = ShellFolders::makeLibrary(shell.folders.inProgram("a.iwl"));
        const QString bad = shell.folders.inElsewhere("bad.iwl");
        if (fileKind == "text") {
            QFile file(bad);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("These are my comics, not a library.\n");
        } else if (fileKind == "foreign") {
            QVERIFY(runOn(bad, {"CREATE TABLE Recipes (Name TEXT)"}));
        } else if (fileKind == "truncated") {
            QFile::copy(templatePath(), bad);
            QFile file(bad);
            QVERIFY(file.open(QIODevice::ReadWrite));
            QVERIFY(file.resize(file.size() / 2));
        }
        const QByteArray badBytes = fileBytes(bad);
        shell.recorded({a, bad}, 1);
        shell.prompter.files << bad;

        shell.files.DeleteLibrary();

        QCOMPARE(QFileInfo::exists(bad), fileKind != "gone");
        QCOMPARE(fileBytes(bad), badBytes);
        // Nothing is to be deleted, so nothing is asked: the user is told.
        QCOMPARE(shell.prompter.messages.size(), 2);
        QCOMPARE(shell.prompter.messages.last().kind, Kind::Inform);
        QCOMPARE(shell.prompter.messages.last().text, message + "\n\n" + bad);
        QCOMPARE(shell.setting("Lib2"), QString());
        QCOMPARE(shell.setting("LibAmount"), QStringLiteral("1"));
        QCOMPARE(shell.setting("LastLib"), QStringLiteral("Lib1"));
        QCOMPARE(shell.openPath(), a);
        QCOMPARE(shell.menuRefreshes, 1);
    }

    void recentLibrary_data()
    {
        QTest::addColumn<int>("chosenSlot");
        QTest::addColumn<QString>("expectedOpen");
        QTest::addColumn<QString>("message");
        QTest::newRow("the open library: nothing happens") << 1 << "a.iwl"
                                                           << "";
        QTest::newRow("another library") << 2 << "b.iwl"
                                         << "";
        QTest::newRow("a library whose file has gone")
            << 3 << "a.iwl"
            << "The library file ''gone.iwl'' was not found.";
    }
    void recentLibrary()
    {
        QFETCH(int, chosenSlot);
        QFETCH(QString, expectedOpen);
        QFETCH(QString, message);
        Shell shell;
        // a and b are made, but gone.iwl is only recorded and never made. a is open from Lib1.
        const QStringList paths{ShellFolders::makeLibrary(shell.folders.inProgram("a.iwl")),
                                ShellFolders::makeLibrary(shell.folders.inElsewhere("b.iwl")),
                                shell.folders.inElsewhere("gone.iwl")};
        shell.recorded(paths, 1);
        const auto before = settingsSnapshot(shell.settings);
        int changes = 0;
        connect(&shell.files, &LibraryFiles::libraryChanged, this, [&] { ++changes; });

        // The entry is passed exactly as recorded.
        shell.files.OpenRecentLibrary(shell.files.recordedLibraries().at(chosenSlot - 1));

        QCOMPARE(LibraryFiles::FileNamePart(shell.openPath()), expectedOpen);
        QCOMPARE(settingsSnapshot(shell.settings), before);
        // Choosing the open library changes nothing: no libraryChanged signal and no caption.
        if (chosenSlot == 1) {
            QCOMPARE(changes, 0);
            QVERIFY(shell.captions.isEmpty());
        }
        if (chosenSlot == 2)
            QCOMPARE(shell.captions.last(), captionFor("b.iwl"));
        if (message.isEmpty())
            QVERIFY(shell.prompter.messages.isEmpty());
        else
            QCOMPARE(shell.prompter.allTexts(), QStringList{message + "\n\n" + paths.at(2)});
    }

    // After a crash during a save the library opens with everything saved
    // before it, at start as from the dialog. The file and its journal as the
    // crash left them are kept among its backups.
    void startOpensLibraryLeftByACrash()
    {
        Shell shell;
        const QString source = ShellFolders::makeLibrary(shell.folders.inElsewhere("source.iwl"));
        QVERIFY(runOn(source, {"WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n "
                               "WHERE i < 500) INSERT INTO Pub (Pub, keycount) SELECT "
                               "printf('Publisher %03d', i), 1 FROM n"}));
        const QString crashed = shell.folders.inElsewhere("r.iwl");
        // r.iwl and its journal are written as a crash during a save of source leaves them.
        QVERIFY(writeCrashedLibrary(source, crashed, true));
        const QByteArray crashedBytes = fileBytes(crashed);
        const QByteArray journalBytes = fileBytes(crashed + "-journal");
        // recorded with 0 writes an empty LastLib. LastLib is then set to Lib1, so the start opens
        // r.iwl itself.
        shell.recorded({crashed}, 0);
        writeSettings(shell.settings, {{"LastLib", "Lib1"}});

        shell.files.OpenStartLibrary();

        QCOMPARE(shell.prompter.allTexts(), QStringList());
        QCOMPARE(shell.openPath(), crashed);
        // All 500 rows have keycount 1: everything saved before the crash, and none of the
        // unfinished change.
        QCOMPARE(pubRows(shell.session.library, "WHERE keycount = 1"), 500);
        QCOMPARE(pubRows(shell.session.library), 500);
        QVERIFY(!QFileInfo::exists(crashed + "-journal"));
        QCOMPARE(shell.captions.last(), captionFor("r.iwl"));
        const QDir folder(shell.folders.inElsewhere("backups"));
        const QStringList kept = folder.entryList({"r-*-unfinished.*"}, QDir::Files);
        // The file and journal as the crash left them are kept under backups as two unfinished
        // copies, matching the bytes taken before start.
        QCOMPARE(kept.size(), 2);
        QCOMPARE(fileBytes(folder.filePath(kept.at(0))), crashedBytes);
        QCOMPARE(fileBytes(folder.filePath(kept.at(1))), journalBytes);
    }

    // A device or a pipe recorded as the last library is refused at once,
    // as what it is, and the user chooses another.
    void startWithDeviceOrPipeAsLastLibrary_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("/dev/zero") << "/dev/zero";
        QTest::newRow("a pipe") << "fifo";
    }
    void startWithDeviceOrPipeAsLastLibrary()
    {
        QFETCH(QString, kind);
        Shell shell;
        // The device row uses the path as given. Only the pipe is made, with mkfifo, in the other
        // folder.
        QString bad = kind;
        if (kind == "fifo") {
            bad = shell.folders.inElsewhere("pipe.iwl");
            QCOMPARE(::mkfifo(QFile::encodeName(bad).constData(), 0600), 0);
        }
        const QString good = ShellFolders::makeLibrary(shell.folders.inElsewhere("good.iwl"));
        writeSettings(shell.settings, {{"LibAmount", "1"}, {"Lib1", bad}, {"LastLib", "Lib1"}});
        shell.prompter.files << good;

        shell.files.OpenStartLibrary();

        // The refusal names the file by its last part, zero for /dev/zero, then the path; the Open
        // dialog follows.
        QCOMPARE(shell.prompter.allTexts(),
                 (QStringList{"''" + QFileInfo(bad).fileName() +
                                  "'' is a device or a pipe, not a library file.\n\n" + bad,
                              QString()}));
        QCOMPARE(shell.openPath(), good);
    }

    // A library that cannot be written to is said so once when it opens, and
    // stays open to look at.
    void readOnlyLibraryIsToldOnOpening()
    {
        Shell shell;
        const QString a = ShellFolders::makeLibrary(shell.folders.inProgram("a.iwl"));
        const QString kept = ShellFolders::makeLibrary(shell.folders.inElsewhere("kept.iwl"));
        shell.recorded({a}, 1);
        Immutable locked(kept);
        if (!locked.ok())
            QSKIP("chattr is not available here");
        shell.prompter.files << kept;

        shell.files.OpenLibrary();

        // The Open dialog shows first with no text, then one message with the read-only text for
        // kept and its path.
        QCOMPARE(shell.prompter.allTexts(),
                 (QStringList{QString(), LibraryDatabase::readOnlyText(kept) + "\n\n" + kept}));
        QCOMPARE(shell.prompter.messages.last().title, QStringLiteral("Inkwarden"));
        QCOMPARE(shell.openPath(), kept);
        // The library stays open and is recorded in the free Lib2 even though it cannot be
        // written.
        QVERIFY(shell.session.library.isReadOnly());
        QCOMPARE(shell.setting("Lib2"), kept);
        QCOMPARE(shell.captions.last(), captionFor("kept.iwl"));
        // The library is closed explicitly before the test's objects go out of scope.
        shell.session.library.close();
    }

    // A journal that SQLite would not play back (its header never written)
    // holds no unfinished change; it goes with its library.
    void deleteLibraryBesideAnIgnoredJournal()
    {
        Shell shell;
        const QString a = ShellFolders::makeLibrary(shell.folders.inProgram("a.iwl"));
        const QString b = ShellFolders::makeLibrary(shell.folders.inElsewhere("b.iwl"));
        QFile journal(b + "-journal");
        QVERIFY(journal.open(QIODevice::WriteOnly));
        // 512 zero bytes make a journal file with no header. Deleting b must remove it too.
        journal.write(QByteArray(512, '\0'));
        journal.close();
        shell.recorded({a, b}, 1);
        shell.prompter.files << b;
        shell.prompter.answer(true, false);

        shell.files.DeleteLibrary();

        QCOMPARE(shell.prompter.messages.size(), 2);
        // The last message is the delete question itself, with no warning about the journal.
        QCOMPARE(shell.prompter.messages.last().kind, Kind::Ask);
        QVERIFY(!QFileInfo::exists(b));
        QVERIFY(!QFileInfo::exists(b + "-journal"));
        QCOMPARE(shell.setting("Lib2"), QString());
        QCOMPARE(shell.openPath(), a);
    }

    // A library left by a crash is deleted like any other, after SQLite has
    // settled its journal.
    void deleteLibraryLeftByACrash()
    {
        Shell shell;
        const QString a = ShellFolders::makeLibrary(shell.folders.inProgram("a.iwl"));
        const QString source = ShellFolders::makeLibrary(shell.folders.inElsewhere("source.iwl"));
        const QString crashed = shell.folders.inElsewhere("r.iwl");
        // crashed carries a journal of an unfinished save; after the deletion neither file
        // remains.
        QVERIFY(writeCrashedLibrary(source, crashed, true));
        shell.recorded({a, crashed}, 1);
        shell.prompter.files << crashed;
        shell.prompter.answer(true, false);

        shell.files.DeleteLibrary();

        QCOMPARE(shell.prompter.messages.size(), 2);
        QVERIFY(!QFileInfo::exists(crashed));
        QVERIFY(!QFileInfo::exists(crashed + "-journal"));
        QCOMPARE(shell.setting("Lib2"), QString());
        QCOMPARE(shell.openPath(), a);
    }

    // One failed save is reported; the saves after it are judged by themselves.
    void settingsFailureIsJudgedSaveBySave()
    {
        Shell shell;
        const QString a = ShellFolders::makeLibrary(shell.folders.inProgram("a.iwl"));
        const QString loose = ShellFolders::makeLibrary(shell.folders.inElsewhere("loose.iwl"));
        shell.recorded({a}, 1);
        {
            // The lock lives only in this block, so the settings file can be written again before
            // NewLibrary.
            Immutable locked(shell.folders.settingsFile());
            if (!locked.ok())
                QSKIP("chattr is not available here");
            shell.prompter.files << loose;
            shell.files.OpenLibrary();
            QCOMPARE(shell.prompter.messages.last().kind, Kind::Inform);
            QVERIFY(
                shell.prompter.messages.last().text.startsWith("The settings could not be saved"));
        }
        shell.prompter.messages.clear();
        const QString fresh = shell.folders.inElsewhere("fresh.iwl");
        shell.prompter.files << fresh;

        shell.files.NewLibrary();

        // The second save succeeds, so only the save dialog shows and no failure is reported.
        QCOMPARE(shell.prompter.messages.size(), 1);
        QCOMPARE(shell.prompter.messages.first().kind, Kind::ChooseSaveFile);
        // Both changes reached the file.
        const QByteArray stored = fileBytes(shell.folders.settingsFile());
        QVERIFY(stored.contains(loose.toUtf8()));
        QVERIFY(stored.contains(fresh.toUtf8()));
    }

    // The same file reached through a symlinked folder is the same library:
    // it keeps its one slot.
    void sameLibraryThroughASymlinkedFolder_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::newRow("open") << "open";
        QTest::newRow("recent entry of the open library") << "recent";
        QTest::newRow("rename") << "rename";
        QTest::newRow("delete") << "delete";
    }
    void sameLibraryThroughASymlinkedFolder()
    {
        QFETCH(QString, operation);
        Shell shell;
        const QString a = ShellFolders::makeLibrary(shell.folders.inProgram("a.iwl"));
        const QString b = ShellFolders::makeLibrary(shell.folders.inElsewhere("b.iwl"));
        // link sits beside the other folder and points at it, so viaLink and b are two spellings
        // of one file.
        const QString link = QFileInfo(shell.folders.elsewhere()).absolutePath() + "/link";
        QVERIFY(QFile::link(shell.folders.elsewhere(), link));
        const QString viaLink = link + "/b.iwl";
        // For "recent", b is opened by its real path while Lib2 is rewritten to the link spelling.
        shell.recorded({a, b}, operation == "recent" ? 2 : 1);
        if (operation == "recent") {
            // Recorded one way, open the other.
            writeSettings(shell.settings, {{"Lib2", viaLink}});
        }
        int changes = 0;
        connect(&shell.files, &LibraryFiles::libraryChanged, this, [&] { ++changes; });

        if (operation == "open") {
            shell.prompter.files << viaLink;
            shell.files.OpenLibrary();
            QCOMPARE(shell.openPath(), viaLink);
            QCOMPARE(shell.setting("LastLib"), QStringLiteral("Lib2"));
            // Opening through the link finds b's slot: the list is unchanged and the menu is not
            // rebuilt.
            QCOMPARE(shell.files.recordedLibraries(), (QStringList{a, b, "", "", ""}));
            QCOMPARE(shell.menuRefreshes, 0);
        } else if (operation == "recent") {
            shell.files.OpenRecentLibrary(viaLink);
            QCOMPARE(changes, 0);
            // The recent entry names the open library, so it stays open by its real path and no
            // change is signalled.
            QCOMPARE(shell.openPath(), b);
        } else if (operation == "rename") {
            shell.prompter.files << viaLink;
            shell.prompter.texts << QStringLiteral("better");
            shell.files.RenameLibrary();
            const QString renamed = shell.folders.inProgram("better.iwl");
            QCOMPARE(shell.openPath(), renamed);
            QCOMPARE(shell.files.recordedLibraries(), (QStringList{a, renamed, "", "", ""}));
            QCOMPARE(shell.setting("LastLib"), QStringLiteral("Lib2"));
        } else {
            shell.prompter.files << viaLink;
            shell.prompter.answer(true, false);
            shell.files.DeleteLibrary();
            QVERIFY(!QFileInfo::exists(b));
            QCOMPARE(shell.files.recordedLibraries(), (QStringList{a, "", "", "", ""}));
            QCOMPARE(shell.openPath(), a);
        }
        // Only delete frees a slot, leaving LibAmount 1; the other operations keep 2.
        QCOMPARE(shell.setting("LibAmount"), QString::number(operation == "delete" ? 1 : 2));
    }

    // Five libraries recorded and the last one bad: cancelling the Open
    // dialog at start still leaves a way to a library.
    void fiveRecordedWithABadOneLetsTheUserOut_data()
    {
        QTest::addColumn<bool>("takeOff");
        QTest::newRow("bad entry taken off, new library made") << true;
        QTest::newRow("declined") << false;
    }
    // l3 is overwritten with text and LastLib points at it, all five slots are full, and the Open
    // dialog at start is cancelled. The question then offers to take entry 3 off the list.
    void fiveRecordedWithABadOneLetsTheUserOut()
    {
        QFETCH(bool, takeOff);
        Shell shell;
        QStringList paths;
        for (int n = 1; n <= 5; ++n)
            paths << ShellFolders::makeLibrary(
                shell.folders.inElsewhere(QStringLiteral("l%1.iwl").arg(n)));
        const QString bad = paths.at(2);
        {
            QFile file(bad);
            QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write("not a library any more");
        }
        shell.recorded(paths, 0);
        writeSettings(shell.settings, {{"LastLib", "Lib3"}});
        const auto before = settingsSnapshot(shell.settings);
        const QString fresh = shell.folders.inElsewhere("fresh.iwl");
        shell.prompter.files << QString(); // the Open dialog at start is cancelled
        // takeOff answers the question. When it is yes, fresh is queued for the New dialog that
        // follows and takes Lib3, keeping LibAmount at 5.
        shell.prompter.answer(takeOff, true);
        if (takeOff)
            shell.prompter.files << fresh;

        shell.files.OpenStartLibrary();

        const QString problem = "The file ''l3.iwl'' is not an Inkwarden library.";
        QCOMPARE(shell.prompter.messages.at(0).text, problem + "\n\n" + bad);
        QCOMPARE(shell.prompter.messages.at(1).title, QStringLiteral("Open Library File"));
        const auto& question = shell.prompter.messages.at(2);
        QCOMPARE(question.kind, Kind::Ask);
        // The question repeats the problem and the path, then offers to take the entry off, and
        // says the file itself is kept.
        QCOMPARE(question.text, "Five libraries is the most the program keeps. Entry 3 of the "
                                "File menu cannot be opened:\n\n" +
                                    problem + "\n\n" + bad +
                                    "\n\nTake it off the list to make room for a new library? "
                                    "The file itself is kept.");
        QCOMPARE(question.title, QStringLiteral("Inkwarden"));
        QCOMPARE(question.icon, MessageIcon::Question);
        // The bad file stays in both cases; only its entry may go.
        QVERIFY(QFileInfo::exists(bad));
        if (takeOff) {
            QCOMPARE(shell.prompter.messages.size(), 4);
            QCOMPARE(shell.prompter.messages.at(3).title, QStringLiteral("New Library File"));
            QCOMPARE(shell.openPath(), fresh);
            QCOMPARE(shell.setting("Lib3"), fresh);
            QCOMPARE(shell.setting("LastLib"), QStringLiteral("Lib3"));
            QCOMPARE(shell.setting("LibAmount"), QStringLiteral("5"));
            QCOMPARE(shell.captions.last(), captionFor("fresh.iwl"));
        } else {
            QCOMPARE(shell.prompter.messages.size(), 3);
            QVERIFY(!shell.session.library.isOpen());
            // Declining leaves every setting exactly as it was and no library open.
            QCOMPARE(settingsSnapshot(shell.settings), before);
        }
    }
};

// QTEST_GUILESS_MAIN runs the tests under a QCoreApplication, with no widgets.
QTEST_GUILESS_MAIN(TestLibraryFiles)
#include "tst_library_files.moc"
