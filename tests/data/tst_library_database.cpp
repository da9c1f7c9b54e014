/*
 * Tests for opening, checking and writing an Inkwarden library file. Each test builds a library
 * through LibraryFixture, or writes a file by hand next to it, and then drives LibraryDatabase and
 * the series-table helpers from outside. The tests cover refused files, files damaged after the
 * header, crash recovery, locking between programs and between copies of the program, read-only
 * locations, checks on issue rows, and renames and rollbacks of tables. Many tests also compare
 * the file's bytes and the folder listing before and after, to show that a refused open writes
 * nothing. The anonymous-namespace helpers give the fill, the read-back and the byte snapshots
 * that these comparisons need.
 */
#include "crashed_library.h"
#include "data/db_error.h"
#include "data/issue_row.h"
#include "data/library_database.h"
#include "data/series_tables.h"
#include "data/shared_state.h"
#include "data/sql_names.h"
#include "immutable.h"
#include "library_fixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace iw;
using iw::test::Immutable;
using iw::test::LibraryFixture;

namespace
{

// Reads a whole file for before-and-after comparisons. A file that cannot be opened gives an empty
// array, so a missing file and an empty file compare equal.
QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A library with a series of issues and their publishers, closed again.
void fillLibrary(LibraryFixture& f)
{
    // A fresh SharedState for this call only; nothing carries it past fillLibrary.
    SharedState state;
    QString name = "Batman";
    // The inserts below go to "10Batman", the table the test expects CreateSeriesTable to make for
    // the name Batman.
    CreateSeriesTable(f.library, state, name, SeriesTableState::WithIssues);
    // 40 publishers and 40 issues, issue i pointing at PubID i. That gives contents() a long,
    // ordered text to compare after a crash, and enough data to span more than one page.
    for (int i = 1; i <= 40; ++i) {
        // Every publisher gets keycount 1. opensAfterACrashMidSave relies on this when it looks
        // for publishers with keycount 2 in the half-saved file.
        runSql(f.library.database(), "INSERT INTO Pub (Pub, keycount) VALUES (?, 1)",
               {QStringLiteral("Publisher %1").arg(i)});
        runSql(f.library.database(),
               "INSERT INTO \"10Batman\" (SeriesNo, Issue, Print, PubID, CondID, Title) VALUES "
               "('1', ?, '', ?, 3, ?)",
               {i, i, QStringLiteral("Issue number %1").arg(i)});
    }
    // Closed, so callers can copy, crash or lock the file with no connection of the fixture left
    // on it.
    f.library.close();
}

// Everything the library holds of the filled series and its publishers.
QString contents(const LibraryDatabase& library)
{
    // One row with two columns: issues as "Issue:Title:PubID" joined by commas, and publishers as
    // "Pub:keycount". For example, the first issue reads "1:Issue number 1:1".
    QSqlQuery query = runSql(library.database(),
                             "SELECT (SELECT group_concat(Issue || ':' || Title || ':' || PubID, "
                             "',') FROM \"10Batman\"), (SELECT group_concat(Pub || ':' || "
                             "keycount, ',') FROM Pub)");
    // The halves are joined with "|". An empty string comes back only when the query gives no row.
    return query.next() ? query.value(0).toString() + "|" + query.value(1).toString() : QString();
}

QString firstValue(const LibraryDatabase& library, const QString& sql)
{
    // A failing statement goes through runSql unchanged, so whatever runSql does on error reaches
    // the test.
    QSqlQuery query = runSql(library.database(), sql);
    return query.next() ? query.value(0).toString() : QString();
}

} // namespace

// Each slot builds its own library or temporary files, so the tests share no state. Rows ending in
// _data feed the slot of the same name through QFETCH.
class TestLibraryDatabase : public QObject
{
    Q_OBJECT
private slots:
    // A new library made from the template must already hold the lookup and info tables, one
    // **Info row, rollback-journal mode and a CMClear table shaped like a series table.
    void templateHoldsTheWholeLayout()
    {
        // ok() and error tell whether the fixture managed to create and open its library.
        LibraryFixture f;
        QVERIFY2(f.ok(), qPrintable(f.error));
        const QStringList tables = f.library.tables();
        for (const char* name : {"Pub", "Location", "Catagory", "Charactor", "Artist", "Writer",
                                 "Inker", "Guest", "**Info", "CMClear", "NewPrice", "AutoNoMatch"})
            QVERIFY2(tables.contains(QString::fromLatin1(name)), name);
        // No series tables in a new library, and nothing else starts with a type digit.
        QCOMPARE(ListAllSeries(f.library, SeriesEntryForm::Plain), QStringList());

        // The fixture's own connection is queried directly, under SQL, rather than through the
        // library's API.
        const QSqlDatabase db = f.library.database();
        QSqlQuery info = runSql(db, "SELECT count(*), max(LastUpdated) FROM \"**Info\"");
        QVERIFY(info.next());
        // **Info holds exactly one row, and its LastUpdated is still empty in a new library.
        QCOMPARE(info.value(0).toInt(), 1);
        QCOMPARE(info.value(1).toString(), QString());

        QSqlQuery mode = runSql(db, "PRAGMA journal_mode");
        QVERIFY(mode.next());
        // The journal mode must be "delete". Crash recovery and the busy-commit test below depend
        // on a rollback journal beside the file, not a write-ahead log.
        QCOMPARE(mode.value(0).toString().toLower(), QStringLiteral("delete"));

        // CMClear has exactly the columns of a series table, in order.
        QSqlQuery columns = runSql(db, "SELECT name FROM pragma_table_info('CMClear')");
        // Column names are collected in table order, so a reordered CMClear fails even when the
        // names are the same.
        QStringList names;
        while (columns.next())
            names << columns.value(0).toString();
        QCOMPARE(names, seriesColumns());
    }

    // The expected column order of each lookup table. Guest has no name column and lists its key
    // first, so the name-at-zero rule of the slot's name does not hold for it.
    void lookupTablesKeepNameAtZeroAndKeyAtOne_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QStringList>("columns");
        QTest::newRow("Pub") << "Pub" << QStringList{"Pub", "PubID", "keycount"};
        QTest::newRow("Location") << "Location" << QStringList{"Location", "LocID", "keycount"};
        QTest::newRow("Catagory") << "Catagory"
                                  << QStringList{"Catagory", "CatagoryID", "keycount"};
        QTest::newRow("Charactor")
            << "Charactor" << QStringList{"Char", "CharID", "keycount", "HeroVillain"};
        QTest::newRow("Artist") << "Artist" << QStringList{"Artist", "ArtistID", "keycount"};
        QTest::newRow("Writer") << "Writer" << QStringList{"Writer", "WriterID", "keycount"};
        QTest::newRow("Inker") << "Inker" << QStringList{"Inker", "InkID", "keycount"};
        QTest::newRow("Guest") << "Guest" << QStringList{"GuestID", "Char1", "Char2",
                                                         "Char3",   "Char4", "Char5"};
    }
    // QSqlRecord::fieldName(i) follows the table's declared column order, so names lists the
    // columns exactly as the engine stores them.
    void lookupTablesKeepNameAtZeroAndKeyAtOne()
    {
        QFETCH(QString, table);
        QFETCH(QStringList, columns);
        LibraryFixture f;
        QVERIFY(f.ok());
        const QSqlRecord record = f.library.database().record(table);
        QStringList names;
        for (int i = 0; i < record.count(); ++i)
            names << record.fieldName(i);
        QCOMPARE(names, columns);
    }

    // The Q-views take inserts for names and deletes for wishes, so the list pages can write
    // through them.
    void viewsAcceptAdditionsAndWishDeletions()
    {
        LibraryFixture f;
        QVERIFY(f.ok());
        const QSqlDatabase db = f.library.database();
        // KeyCount is inserted as NULL. The read-back of 0 shows the view turns a missing count
        // into zero.
        runSql(db, "INSERT INTO QCharactor (Char, KeyCount, HeroVillain) VALUES (?, NULL, 1)",
               {"T'Challa"});
        QSqlQuery row = runSql(db, "SELECT Char, CharID, KeyCount, HeroVillain FROM QCharactor");
        QVERIFY(row.next());
        QCOMPARE(row.value(0).toString(), QStringLiteral("T'Challa"));
        QCOMPARE(row.value(2).toInt(), 0); // a name added on the list page starts unused
        QCOMPARE(row.value(3).toInt(), 1);
        // Each view's name less its leading Q is both the table and the name column it writes to.
        // For example, "QPub" inserts into column "Pub", and the count is taken from table "Pub".
        for (const char* view :
             {"QPub", "QArtist", "QInker", "QWriter", "QLocation", "QCatagory"}) {
            const QString name = QString::fromLatin1(view);
            runSql(db,
                   QStringLiteral("INSERT INTO %1 (%2) VALUES (?)")
                       .arg(quoteIdentifier(name), quoteIdentifier(name.mid(1))),
                   {"Dr. Strange"});
            QSqlQuery count = runSql(
                db, QStringLiteral("SELECT count(*) FROM %1").arg(quoteIdentifier(name.mid(1))));
            QVERIFY(count.next());
            // One row per table, so the insert through each view landed in its own table and
            // nowhere else.
            QCOMPARE(count.value(0).toInt(), 1);
        }

        // Two wishes that differ only in Type. The delete by Type = 2 must leave exactly the Type
        // 1 row.
        runSql(db, "INSERT INTO QWish (Type, Series, SeriesNo, Issue, Print, Title, Comments) "
                   "VALUES (1, 'Batman', '1', '5', 'A', 'x', '')");
        runSql(db, "INSERT INTO QWish (Type, Series, SeriesNo, Issue, Print, Title, Comments) "
                   "VALUES (2, 'Batman', '1', '5', 'A', 'x', '')");
        runSql(db, "DELETE FROM QWish WHERE Type = 2");
        QSqlQuery wish = runSql(db, "SELECT Type, Series, SeriesNo, Issue, Print, Title, Comments "
                                    "FROM QWish");
        QVERIFY(wish.next());
        QCOMPARE(wish.value(0).toInt(), 1);
        QVERIFY(!wish.next());
    }

    // Three files that must be refused before any library read. The empty one gets its own
    // message. A bare text file and the 15-byte "SQLite format 3" (the SQLite magic string without
    // its final NUL) both count as not a library.
    void refusesFilesThatAreNotLibraries_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("message");
        QTest::newRow("empty") << QByteArray() << "is empty";
        QTest::newRow("text") << QByteArray("Batman 1\nBatman 2\n")
                              << "is not an Inkwarden library";
        QTest::newRow("short header")
            << QByteArray("SQLite format 3") << "is not an Inkwarden library";
    }
    // Writes the bytes to bad.iwl, tries to open it, and checks the message, the closed state and
    // the unchanged file.
    void refusesFilesThatAreNotLibraries()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, message);
        QTemporaryDir dir;
        const QString path = dir.filePath("bad.iwl");
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
        file.close();
        LibraryDatabase library;
        QString error;
        QVERIFY(!library.open(path, &error));
        QVERIFY2(error.contains(message), qPrintable(error));
        // The message names the file between doubled single quotes, a form every message in these
        // tests uses.
        QVERIFY(error.contains("''bad.iwl''"));
        QVERIFY(!library.isOpen());
        QFile check(path);
        QVERIFY(check.open(QIODevice::ReadOnly));
        QCOMPARE(check.readAll(), content); // left exactly as it was
    }

    // A valid SQLite file with a Pub table but without the library's application id is taken for
    // another program's database.
    void refusesAnotherProgramsDatabase()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("other.db");
        {
            QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "other");
            db.setDatabaseName(path);
            QVERIFY(db.open());
            runSql(db, "CREATE TABLE Pub (Pub TEXT)");
            db.close();
        }
        QSqlDatabase::removeDatabase("other");
        LibraryDatabase library;
        QString error;
        QVERIFY(!library.open(path, &error));
        QVERIFY2(error.contains("another program"), qPrintable(error));
    }

    // A library with one series table, cut to half its size after closing. Opening must fail and
    // call it damaged.
    void refusesTruncatedLibrary()
    {
        LibraryFixture f;
        QVERIFY(f.ok());
        QString name = "Spider-Man";
        SharedState state;
        CreateSeriesTable(f.library, state, name, SeriesTableState::WithIssues);
        f.library.close();
        QFile file(f.path());
        QVERIFY(file.open(QIODevice::ReadWrite));
        // Halving the size cuts pages off the end, so the header promises more pages than the file
        // holds.
        QVERIFY(file.resize(file.size() / 2));
        file.close();
        LibraryDatabase library;
        QString error;
        QVERIFY(!library.open(f.path(), &error));
        QVERIFY2(error.contains("damaged"), qPrintable(error));
    }

    // Damage the file's header does not show: opening refuses what it cannot
    // read; the soundness check finds the rest and says where it is, every
    // write is refused from then on, and the file is left exactly as it was.
    void refusesDamagedLibrary_data()
    {
        // damage picks one of the cases handled by the branch chain in the slot. An unknown text
        // does no damage.
        QTest::addColumn<QString>("damage");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("foundByCheck"); // opens, and the check behind it finds it
        // Damage that stops reading at open gets this prefix, followed by the engine's own reason.
        const QString unreadable = "The library ''test.iwl'' is damaged and cannot be read: ";
        const QString batman = "The library ''test.iwl'' is damaged: the damage is in the series "
                               "''Batman'' (issues).";
        const QString shorter =
            "The library ''test.iwl'' is damaged: the file is shorter than its contents.";
        QTest::newRow("random bytes over the first page after its header")
            << "first page" << unreadable << false;
        QTest::newRow("random bytes over everything after the header")
            << "all" << unreadable << false;
        QTest::newRow("random bytes over one series' page") << "series page" << batman << true;
        QTest::newRow("one byte short") << "cut -1" << shorter << false;
        QTest::newRow("cut in the middle of a page") << "cut -1500" << shorter << false;
        QTest::newRow("cut on a page boundary") << "cut pages" << shorter << false;
        QTest::newRow("cut to its first page") << "cut first" << shorter << false;
        // The header made to agree with the cut: only the engine's check sees it.
        QTest::newRow("cut, the header agreeing") << "cut header" << batman << true;
    }
    // Builds a library whose Batman table fills several pages, damages the closed file in one of
    // eight ways, and checks what open, the soundness check and later writes make of it.
    void refusesDamagedLibrary()
    {
        QFETCH(QString, damage);
        QFETCH(QString, message);
        QFETCH(bool, foundByCheck);
        LibraryFixture f;
        QVERIFY(f.ok());
        SharedState state;
        QString name = "Batman";
        CreateSeriesTable(f.library, state, name, SeriesTableState::WithIssues);
        // Enough issues to fill several pages of their own, last in the file.
        for (int i = 1; i <= 400; ++i)
            runSql(f.library.database(),
                   "INSERT INTO \"10Batman\" (SeriesNo, Issue, Print, CondID, Title, Comments) "
                   "VALUES ('1', ?, '', 3, ?, ?)",
                   {i, QStringLiteral("Issue number %1").arg(i), QString(60, QChar('c'))});
        // Page size, the table's root page and its page count are read before closing; the damage
        // is placed with them. dbstat is SQLite's virtual table of pages per table.
        const int pageSize = firstValue(f.library, "PRAGMA page_size").toInt();
        const int root =
            firstValue(f.library, "SELECT rootpage FROM sqlite_master WHERE name = '10Batman'")
                .toInt();
        const int tablePages =
            firstValue(f.library, "SELECT count(*) FROM dbstat WHERE name = '10Batman'").toInt();
        f.library.close();

        QFile file(f.path());
        QVERIFY(file.open(QIODevice::ReadWrite));
        const qint64 size = file.size();
        // A sound SQLite file is a whole number of pages. The cut cases below count on this.
        QCOMPARE(size % pageSize, 0);
        // The fixed seed makes the same bytes every run, so a failure can be replayed.
        QRandomGenerator random(15);
        auto scribble = [&](qint64 from, qint64 length) {
            QByteArray bytes(length, Qt::Uninitialized);
            for (char& b : bytes)
                b = char(random.bounded(256));
            file.seek(from);
            file.write(bytes);
        };
        if (damage == "first page") {
            // Offset 100 skips the 100-byte SQLite header, so the magic text and page size still
            // read and only what follows is spoiled.
            scribble(100, pageSize - 100);
        } else if (damage == "all") {
            scribble(100, size - 100);
        } else if (damage == "series page") {
            // Page numbers start at 1, so page n begins at (n - 1) * pageSize. For example, with
            // 4096-byte pages and root 5, writing starts at 16392, leaving the first 8 bytes of
            // that page as they were.
            scribble(qint64(root - 1) * pageSize + 8, pageSize - 8);
        } else if (damage.startsWith("cut ")) {
            const QString cut = damage.mid(4);
            // "cut -1" and "cut -1500" add a negative number to the size. With 4096-byte pages and
            // a 40960-byte file, -1500 leaves 39460 bytes, in the middle of a page. "pages" drops
            // two whole pages, "first" keeps only page 1, and "header" drops half the table's
            // pages, at least one.
            const qint64 to = cut == "pages"   ? size - 2 * pageSize
                              : cut == "first" ? pageSize
                              : cut == "header"
                                  ? size - qint64(std::max(1, tablePages / 2)) * pageSize
                                  : size + cut.toInt();
            QVERIFY(file.resize(to));
            if (cut == "header") {
                // Page count at 28, kept valid by the change counter at 92 equalling the one at 24.
                uchar count[4];
                // The new page count is the cut length divided by the page size. For example,
                // 32768 bytes at 4096 per page writes 8, big-endian, as the SQLite header stores
                // it.
                qToBigEndian<quint32>(quint32(to / pageSize), count);
                file.seek(28);
                file.write(reinterpret_cast<const char*>(count), 4);
            }
        }
        file.close();
        // At least 4 table pages, so the header cut removes at least 2 and the table is still
        // there to be found damaged.
        QVERIFY(tablePages >= 4);
        // Snapshots of the damaged bytes and the folder's files. Neither open below may change
        // them: the file must not be mended, and no journal or lock may be left behind.
        const QByteArray bytes = fileBytes(f.path());
        const QStringList filesBefore = QDir(f.folder()).entryList(QDir::Files);

        LibraryDatabase library;
        QString error;
        // Damage found by the check lets open succeed and is reported after. Any other damage
        // makes open itself fail.
        QCOMPARE(library.open(f.path(), &error), foundByCheck);
        if (foundByCheck) {
            // damageFound() is expected to carry the check's message right after this open.
            QCOMPARE(library.damageFound(), message);
            try {
                // Beginning a Transaction on a library with damage found must throw. Reaching the
                // QFAIL means the write was let through.
                Transaction write(library);
                QFAIL("a write to the damaged library was let through");
            } catch (const DbError& refused) {
                QCOMPARE(refused.description(),
                         message + " Nothing is written to it; open a backup of it instead.");
            }
            library.close();
            // Checked at once, the library is not opened at all.
            QVERIFY(!library.open(f.path(), &error, LibraryDatabase::SoundnessCheck::Now));
            QCOMPARE(error, message + " It was not opened, so that nothing is written to it; "
                                      "open a backup of it instead.");
        }
        // Both paths leave error starting with the case's message. For foundByCheck it is the one
        // from the Now open.
        QVERIFY2(error.startsWith(message), qPrintable(error));
        QVERIFY(!library.isOpen());
        QCOMPARE(fileBytes(f.path()), bytes);
        QCOMPARE(QDir(f.folder()).entryList(QDir::Files), filesBefore);
    }

    // The check runs behind on its own connection: a sound library takes
    // writes once it is done, and closing in the middle of it leaves no
    // connection behind.
    void soundnessCheckRunsBehind()
    {
        // On a sound library the check runs behind the open. This test waits for it, writes, then
        // closes and opens twenty times to catch a connection left behind by a close that lands
        // mid-check.
        LibraryFixture f;
        QVERIFY2(f.ok(), qPrintable(f.error));
        QCOMPARE(f.library.damageFound(), QString());
        // After damageFound() returns with nothing found, the behind check is expected to be
        // finished.
        QVERIFY(f.library.soundness().isFinished());
        {
            // The write is committed, so this Transaction must be allowed once the check found
            // nothing.
            Transaction write(f.library);
            runSql(f.library.database(), "INSERT INTO Pub (Pub, keycount) VALUES ('DC', 0)");
            write.commit();
        }
        // The named Qt connections before the rounds. Any connection a close fails to remove shows
        // up as an extra name at the end.
        const QStringList before = QSqlDatabase::connectionNames();
        for (int round = 0; round < 20; ++round) {
            f.library.close();
            // Close must leave no check running.
            QVERIFY(f.library.soundness().isFinished());
            QVERIFY(f.library.open(f.path()));
        }
        // The value is not used. The call asks the last open's check for its result before the
        // connection names are compared.
        f.library.damageFound();
        QCOMPARE(QSqlDatabase::connectionNames(), before);
    }

    // Writes to a library no longer where it was opened would be lost (or
    // leave a journal that does not go with it): they are refused.
    void libraryDeletedOrMovedWhileOpenTakesNoWrites_data()
    {
        QTest::addColumn<QString>("change");
        QTest::newRow("deleted") << "deleted";
        QTest::newRow("renamed") << "renamed";
        QTest::newRow("replaced by another library") << "replaced";
    }
    // Deletes, renames, or renames and replaces the open library's file, then shows that a
    // Transaction is refused with nothing written at either path and no journal made.
    void libraryDeletedOrMovedWhileOpenTakesNoWrites()
    {
        QFETCH(QString, change);
        LibraryFixture f;
        QVERIFY(f.ok());
        // The renamed and replaced cases move the file to moved.iwl in the same folder.
        const QString moved = f.folder() + "/moved.iwl";
        if (change == "deleted") {
            QVERIFY(QFile::remove(f.path()));
        } else if (change == "renamed") {
            QVERIFY(QFile::rename(f.path(), moved));
        } else {
            QVERIFY(QFile::rename(f.path(), moved));
            // The replaced case puts a fresh template copy at the old path, so a file is there but
            // it is not the one that was opened.
            QVERIFY(QFile::copy(iw::test::templatePath(), f.path()));
        }
        // For the deleted case both snapshots read as empty, since fileBytes gives an empty array
        // for a missing file.
        const QByteArray movedBytes = fileBytes(moved);
        const QByteArray pathBytes = fileBytes(f.path());
        try {
            // The Transaction constructor must see the change and throw. Reaching QFAIL means a
            // write could have begun.
            Transaction transaction(f.library);
            QFAIL("a transaction began on a library that is gone");
        } catch (const DbError& e) {
            QCOMPARE(e.description(),
                     QStringLiteral("The library ''test.iwl'' was deleted, moved or replaced while "
                                    "it was open: nothing more is written to it. Open the library "
                                    "again."));
        }
        QCOMPARE(fileBytes(moved), movedBytes);
        QCOMPARE(fileBytes(f.path()), pathBytes);
        // No journal at the old path, so the refusal came before the engine started a write.
        QVERIFY(!QFile::exists(f.path() + "-journal"));
        // Only the replaced case has a file at the old path. The other two cases must not have
        // made one.
        QCOMPARE(QFile::exists(f.path()), change == "replaced");
        // Still readable where it is now.
        QCOMPARE(firstValue(f.library, "SELECT count(*) FROM Pub"), QStringLiteral("0"));
    }

    // A crash in the middle of a save leaves a journal that SQLite plays back
    // on the first read; the library is whole again after that.
    void opensAfterACrashMidSave_data()
    {
        QTest::addColumn<QString>("crash");
        QTest::newRow("process killed mid-save") << "killed";
        QTest::newRow("changed pages already in the file") << "pages";
        QTest::newRow("header written, file shorter than it says") << "header";
    }
    // Makes a crashed copy of a filled library, shows that the bare file is half-saved, then shows
    // that open plays the journal back into the same contents.
    void opensAfterACrashMidSave()
    {
        QFETCH(QString, crash);
        // Only the header case writes the header before the crash, which leaves the bare file
        // shorter than its page count says.
        const bool headerWritten = crash == "header";
        LibraryFixture f;
        QVERIFY(f.ok());
        fillLibrary(f);
        QString before;
        {
            // The contents of the sound library, taken before any crash, to compare with after
            // recovery.
            LibraryDatabase healthy;
            QVERIFY(healthy.open(f.path()));
            before = contents(healthy);
        }
        QTemporaryDir dir;
        const QString crashed = dir.filePath("r.iwl");
        // killMidSave kills a real process mid-save. writeCrashedLibrary writes the crashed state
        // directly, with or without the header.
        if (crash == "killed")
            QVERIFY(test::killMidSave(f.path(), crashed));
        else
            QVERIFY(test::writeCrashedLibrary(f.path(), crashed, headerWritten));
        // The journal left by the crash must count as unfinished changes.
        QVERIFY(LibraryDatabase::hasUnfinishedChanges(crashed));
        {
            // Without its journal the file holds half a save.
            const QString bare = dir.filePath("half-saved.iwl");
            // Copied without its journal, so the engine cannot roll anything back and shows the
            // half-saved pages.
            QVERIFY(QFile::copy(crashed, bare));
            QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "bare");
            db.setDatabaseName(bare);
            QVERIFY(db.open());
            QSqlQuery query(db);
            // Any of the three outcomes shows the bare file is not the sound library: the query
            // fails, it gives no row, or it finds publishers with keycount 2, a value fillLibrary
            // never writes.
            QVERIFY(!query.exec("SELECT count(*) FROM Pub WHERE keycount = 2") || !query.next() ||
                    query.value(0).toInt() > 0);
            query.finish();
            db.close();
        }
        QSqlDatabase::removeDatabase("bare");
        if (headerWritten) {
            // Without its journal the file is indeed short.
            const QString bare = dir.filePath("bare.iwl");
            QVERIFY(QFile::copy(crashed, bare));
            // checkLibraryFile on the bare copy gives the same "shorter than its contents" message
            // that open gives for a cut file.
            QCOMPARE(LibraryDatabase::checkLibraryFile(bare),
                     QStringLiteral("The library ''bare.iwl'' is damaged: the file is shorter "
                                    "than its contents."));
        }

        LibraryDatabase library;
        QString error;
        // Opening the crashed file with its journal must succeed, writable, with the journal
        // played back and gone.
        QVERIFY2(library.open(crashed, &error), qPrintable(error));
        QVERIFY(!library.isReadOnly());
        QVERIFY(!QFileInfo::exists(crashed + "-journal"));
        QCOMPARE(contents(library), before);
        // No CrashFiller table after recovery, so nothing the crashed save added was kept.
        QVERIFY(!library.hasTable("CrashFiller"));
        QCOMPARE(firstValue(library, "PRAGMA integrity_check"), QStringLiteral("ok"));
        // After recovery the file also passes the library's own file check.
        QCOMPARE(LibraryDatabase::checkLibraryFile(crashed), QString());
    }

    // A file cut short with no journal to mend it stays refused.
    void refusesTruncatedLibraryBesideAnIgnoredJournal()
    {
        // Halves a filled library and puts a 512-byte all-zero journal beside it. Open must report
        // the cut rather than try to recover.
        LibraryFixture f;
        QVERIFY(f.ok());
        fillLibrary(f);
        QFile file(f.path());
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.resize(file.size() / 2));
        file.close();
        // A journal whose header was never written is no unfinished change.
        QFile journal(f.path() + "-journal");
        QVERIFY(journal.open(QIODevice::WriteOnly));
        journal.write(QByteArray(512, '\0'));
        journal.close();
        // hasUnfinishedChanges must agree that the zeroed journal is none, so open takes the
        // cut-file path.
        QVERIFY(!LibraryDatabase::hasUnfinishedChanges(f.path()));
        LibraryDatabase library;
        QString error;
        QVERIFY(!library.open(f.path(), &error));
        // The exact message, so the journal is not blamed and the damage is named.
        QCOMPARE(error, QStringLiteral("The library ''test.iwl'' is damaged: the file is shorter "
                                       "than its contents."));
    }

    void lockedLibraryIsInUseNotDamaged()
    {
        // Another connection holds an exclusive lock. Open must call the library in use, not
        // damaged, and succeed once the lock is let go.
        LibraryFixture f;
        QVERIFY(f.ok());
        f.library.close();
        {
            QSqlDatabase holder = QSqlDatabase::addDatabase("QSQLITE", "holder");
            holder.setDatabaseName(f.path());
            QVERIFY(holder.open());
            QSqlQuery lock(holder);
            // BEGIN EXCLUSIVE takes the lock at once in rollback-journal mode, so every other
            // connection is refused.
            QVERIFY(lock.exec("BEGIN EXCLUSIVE"));

            LibraryDatabase library;
            QString error;
            QVERIFY(!library.open(f.path(), &error));
            QCOMPARE(error, QStringLiteral("The library ''test.iwl'' is in use by another "
                                           "program. Try again when that program is done with "
                                           "it."));
            QVERIFY(!library.isOpen());
            QVERIFY(lock.exec("ROLLBACK"));
            // Tried again once the other program lets go, it opens.
            QVERIFY(library.open(f.path(), &error));
        }
        // Outside the block, where holder and lock no longer exist, so Qt has no live handle on
        // the connection it removes.
        QSqlDatabase::removeDatabase("holder");
    }

    // A second copy of the program is kept out while the first has the
    // library open; once the first is gone, even killed, the library opens.
    // A copy killed as it made its lock leaves it empty: once it is clearly
    // no lock being written this moment, the library opens again.
    void lockLeftEmptyByAKilledCopy_data()
    {
        QTest::addColumn<int>("ageSeconds");
        QTest::addColumn<bool>("opens");
        QTest::newRow("left a minute ago") << 60 << true;
        QTest::newRow("being written now") << 0 << false;
    }
    // Leaves an empty lock file beside the closed library with a set age. An old empty lock is
    // taken over and removed on close; one made this very second keeps the library out.
    void lockLeftEmptyByAKilledCopy()
    {
        QFETCH(int, ageSeconds);
        QFETCH(bool, opens);
        LibraryFixture f;
        QVERIFY(f.ok());
        f.library.close();
        // The lock path is derived from the absolute file path, the same form open is expected to
        // use.
        const QString lockPath =
            LibraryDatabase::lockFilePath(QFileInfo(f.path()).absoluteFilePath());
        {
            QFile lock(lockPath);
            QVERIFY(lock.open(QIODevice::WriteOnly));
            // Setting the modification time needs the file open. The block closes it before open
            // runs.
            QVERIFY(lock.setFileTime(QDateTime::currentDateTime().addSecs(-ageSeconds),
                                     QFileDevice::FileModificationTime));
        }
        LibraryDatabase library;
        QString error;
        QCOMPARE(library.open(f.path(), &error), opens);
        if (!opens)
            QVERIFY2(error.contains("is open in another copy"), qPrintable(error));
        library.close();
        // When opened, close removes the lock. When refused, the lock stays where it was.
        QCOMPARE(QFile::exists(lockPath), !opens);
    }

    // Forks a child that opens the library and blocks. The parent must be refused with the
    // other-copy message while the child lives, and opens after the child is killed.
    void secondCopyOfTheProgramIsKeptOut()
    {
        LibraryFixture f;
        QVERIFY(f.ok());
        f.library.close();
        // ready carries the child's open result to the parent. release is never written, so the
        // child stays blocked on it until SIGKILL.
        int ready[2];
        int release[2];
        QVERIFY(pipe(ready) == 0 && pipe(release) == 0);
        const pid_t first = fork();
        QVERIFY(first >= 0);
        // Child side. It writes 'y' or 'n' and waits. _exit skips the test framework's cleanup and
        // destructors, which belong to the parent.
        if (first == 0) {
            LibraryDatabase library;
            const char ok = library.open(f.path()) ? 'y' : 'n';
            (void)!write(ready[1], &ok, 1);
            char wait;
            (void)!read(release[0], &wait, 1); // until killed
            _exit(0);
        }
        char opened = 0;
        // Blocks until the child has tried to open, so the second open below cannot race it.
        QCOMPARE(read(ready[0], &opened, 1), ssize_t(1));
        QCOMPARE(opened, 'y');
        const QByteArray bytes = fileBytes(f.path());

        LibraryDatabase second;
        QString error;
        QVERIFY(!second.open(f.path(), &error));
        QCOMPARE(error, QStringLiteral("The library ''test.iwl'' is open in another copy of the "
                                       "program. Close it there first, or open another library "
                                       "here."));
        QVERIFY(!second.isOpen());
        // The refused open leaves the file's bytes as they were.
        QCOMPARE(fileBytes(f.path()), bytes);

        kill(first, SIGKILL);
        int status = 0;
        // Reaping the child makes sure it is gone before the lock it left is judged.
        QCOMPARE(waitpid(first, &status, 0), first);
        QVERIFY2(second.open(f.path(), &error), qPrintable(error));
        // An open library has its lock file, and close removes it.
        QVERIFY(QFile::exists(LibraryDatabase::lockFilePath(f.path())));
        second.close();
        QVERIFY(!QFile::exists(LibraryDatabase::lockFilePath(f.path())));
        for (int fd : {ready[0], ready[1], release[0], release[1]})
            ::close(fd);
    }

    void readOnlyLibraryOpensForLooking_data()
    {
        QTest::addColumn<bool>("wholeFolder");
        QTest::newRow("read-only file") << false;
        QTest::newRow("read-only folder") << true;
    }
    // Makes the file or its folder immutable with Immutable, then checks that the library opens
    // read-only, reads, refuses writes and leaves no trace.
    void readOnlyLibraryOpensForLooking()
    {
        QFETCH(bool, wholeFolder);
        LibraryFixture f;
        QVERIFY(f.ok());
        fillLibrary(f);
        const QByteArray bytes = [&] {
            QFile file(f.path());
            return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        }();
        // Immutable locks the path for the rest of the scope. When that cannot be done the test is
        // skipped, not failed.
        Immutable locked(wholeFolder ? f.folder() : f.path());
        if (!locked.ok())
            QSKIP("chattr is not available here");
        {
            LibraryDatabase library;
            QString error;
            QVERIFY2(library.open(f.path(), &error), qPrintable(error));
            QVERIFY(library.isReadOnly());
            // The first issue reads as fillLibrary wrote it, so reading works while writing
            // cannot.
            QVERIFY(contents(library).startsWith("1:Issue number 1:1,"));
            // The insert must throw DbError from runSql; the read-only state reaches the SQL
            // level.
            QVERIFY_THROWS_EXCEPTION(
                DbError, runSql(library.database(), "INSERT INTO Pub (Pub) VALUES ('X')"));
            library.close();
            // isReadOnly belongs to the open library; once closed it reads false.
            QVERIFY(!library.isReadOnly());
        }
        // readOnlyText is static and builds the message from the path alone.
        QCOMPARE(LibraryDatabase::readOnlyText(f.path()),
                 QStringLiteral("The library ''test.iwl'' is read-only (the file or its folder "
                                "cannot be written to): it can be looked at, but nothing can be "
                                "added to it or changed."));
        QFile after(f.path());
        QVERIFY(after.open(QIODevice::ReadOnly));
        QCOMPARE(after.readAll(), bytes);
        // Reading a read-only library made no journal.
        QVERIFY(!QFileInfo::exists(f.path() + "-journal"));
    }

    // A crashed library whose folder is immutable cannot have its journal played back. Open must
    // refuse with instructions and change neither file.
    void crashedLibraryInReadOnlyFolderNeedsRecovering()
    {
        LibraryFixture f;
        QVERIFY(f.ok());
        fillLibrary(f);
        QTemporaryDir dir;
        const QString crashed = dir.filePath("r.iwl");
        // true asks writeCrashedLibrary for the header-written crash, the same as
        // opensAfterACrashMidSave's header case.
        QVERIFY(test::writeCrashedLibrary(f.path(), crashed, true));
        auto bytesOf = [](const QString& path) {
            QFile file(path);
            return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        };
        const QByteArray libraryBytes = bytesOf(crashed);
        const QByteArray journalBytes = bytesOf(crashed + "-journal");
        Immutable locked(dir.path());
        if (!locked.ok())
            QSKIP("chattr is not available here");

        LibraryDatabase library;
        QString error;
        QVERIFY(!library.open(crashed, &error));
        // The message names both files and says why recovery cannot happen here.
        QCOMPARE(error, QStringLiteral("The library ''r.iwl'' was left with unfinished changes in "
                                       "''r.iwl-journal'' and needs recovering, which cannot be "
                                       "done while the library or its folder is read-only. Copy "
                                       "both files to a folder you can write to and open the "
                                       "library there."));
        QCOMPARE(bytesOf(crashed), libraryBytes);
        QCOMPARE(bytesOf(crashed + "-journal"), journalBytes);
    }

    // Reading a pipe or a device would wait or never end; neither is a folder.
    void refusesDevicesAndPipes_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("message");
        // /dev/zero and /dev/null are reported by file name only, "zero" and "null".
        QTest::newRow("/dev/zero") << "/dev/zero"
                                   << "''zero'' is a device or a pipe, not a library file.";
        QTest::newRow("/dev/null") << "/dev/null"
                                   << "''null'' is a device or a pipe, not a library file.";
        QTest::newRow("a pipe") << "fifo"
                                << "''pipe.iwl'' is a device or a pipe, not a library file.";
        QTest::newRow("a folder") << "folder"
                                  << "''folder.iwl'' is a folder, not a library file.";
    }
    // path holds the device path itself, or a FIFO or folder made in the temporary folder.
    // checkLibraryFile and open must both give the same message.
    void refusesDevicesAndPipes()
    {
        QFETCH(QString, kind);
        QFETCH(QString, message);
        QTemporaryDir dir;
        QString path = kind;
        if (kind == "fifo") {
            path = dir.filePath("pipe.iwl");
            // mkfifo makes a named pipe that only its owner may read or write. Reading it with no
            // writer would block, which the check must avoid.
            QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        } else if (kind == "folder") {
            path = dir.filePath("folder.iwl");
            QVERIFY(QDir().mkdir(path));
        }
        QCOMPARE(LibraryDatabase::checkLibraryFile(path), message);
        LibraryDatabase library;
        QString error;
        QVERIFY(!library.open(path, &error));
        QCOMPARE(error, message);
    }

    // A file stamped with the library's application id but holding only a Pub table is called
    // incomplete, not another program's file.
    void refusesStampedFileWithoutItsTables()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("half.iwl");
        {
            QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "half");
            db.setDatabaseName(path);
            QVERIFY(db.open());
            runSql(
                db,
                QStringLiteral("PRAGMA application_id = %1").arg(LibraryDatabase::ApplicationId));
            runSql(db, "CREATE TABLE Pub (Pub TEXT)");
            db.close();
        }
        QSqlDatabase::removeDatabase("half");
        LibraryDatabase library;
        QString error;
        QVERIFY(!library.open(path, &error));
        QVERIFY2(error.contains("incomplete"), qPrintable(error));
    }

    // Opening a path that does not exist must fail with "was not found" and must not create the
    // file.
    void openingNeverCreatesAFile()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("missing.iwl");
        LibraryDatabase library;
        QString error;
        QVERIFY(!library.open(path, &error));
        QVERIFY(error.contains("was not found"));
        QVERIFY(!QFile::exists(path));
    }

    // Widths and ranges of the issue row are checked before the row is
    // written, with a message naming the field; types stay the engine's.
    void seriesRowsAreCheckedBeforeWriting_data()
    {
        // One column per case, with the value set as a QVariant, so both text and numbers reach
        // the check.
        QTest::addColumn<QString>("column");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<bool>("accepted");
        // An empty message means issueRowProblem finds nothing, and the row, if refused, is
        // refused by the engine's typing.
        QTest::addColumn<QString>("message"); // empty: refused by the engine
        // %1 is the field's shown name, %2 the value, %3 the width. For example, "Series No.",
        // "123" and 2.
        const QString tooLong = "The %1 ''%2'' is too long: it can hold at most %3 characters.";
        QTest::newRow("SeriesNo of 2") << "SeriesNo" << QVariant("12") << true << "";
        QTest::newRow("SeriesNo of 3")
            << "SeriesNo" << QVariant("123") << false << tooLong.arg("Series No.", "123").arg(2);
        // Issue takes the 16-bit range, -32768 to 32767, and the same range applies when the value
        // comes as text.
        QTest::newRow("Issue 32767") << "Issue" << QVariant(32767) << true << "";
        QTest::newRow("Issue -32768") << "Issue" << QVariant(-32768) << true << "";
        QTest::newRow("Issue 40000")
            << "Issue" << QVariant(40000) << false
            << "The Issue# ''40000'' is out of range: it must lie between -32768 and 32767.";
        QTest::newRow("Issue 40000 as text")
            << "Issue" << QVariant("40000") << false
            << "The Issue# ''40000'' is out of range: it must lie between -32768 and 32767.";
        QTest::newRow("Issue as text") << "Issue" << QVariant("12") << true << "";
        // "12b" and "1.5" pass the pre-check with no message but are refused by the engine as not
        // whole numbers.
        QTest::newRow("Issue not a number") << "Issue" << QVariant("12b") << false << "";
        QTest::newRow("Issue 1.5") << "Issue" << QVariant("1.5") << false << "";
        QTest::newRow("Title of 50") << "Title" << QVariant(QString(50, 'x')) << true << "";
        QTest::newRow("Title of 51") << "Title" << QVariant(QString(51, 'x')) << false
                                     << tooLong.arg("Title", QString(51, 'x')).arg(50);
        // 50 emoji are 100 UTF-16 units but 50 characters. Width counts characters, so the title
        // fits.
        QTest::newRow("Title of 50 beyond the BMP")
            << "Title" << QVariant(QString::fromUtf8("\U0001F9B8").repeated(50)) << true << "";
        QTest::newRow("money of 9") << "Value" << QVariant("$9,999.99") << true << "";
        QTest::newRow("money of 13") << "NMValue" << QVariant("$9,999,999.99") << true << "";
        // Each money column takes 13 characters, such as "$9,999,999.99". "$10,000,000.00" is 14
        // and is refused under the field's own shown name.
        for (const char* money : {"Value", "NMValue", "SalePrice", "AutographValue", "Cost"}) {
            const QString name = QString::fromLatin1(money);
            const QString field = QString::fromLatin1(issueColumn(name)->field.data());
            QTest::addRow("%s of 14", money) << name << QVariant("$10,000,000.00") << false
                                             << tooLong.arg(field, "$10,000,000.00").arg(13);
        }
        QTest::newRow("CondID byte") << "CondID" << QVariant(256) << false
                                     << "The Condition ''256'' is out of range: it must lie "
                                        "between 0 and 255.";
        QTest::newRow("Copies of 5") << "Copies" << QVariant("10000") << false
                                     << tooLong.arg("Total Copies", "10000").arg(4);
        QTest::newRow("empty text") << "Print" << QVariant("") << true << "";
        // 2147483648 is one past the 32-bit maximum, so key columns such as PubID take the signed
        // 32-bit range.
        QTest::newRow("key beyond 32 bits")
            << "PubID" << QVariant(Q_INT64_C(2147483648)) << false
            << "The Publisher ''2147483648'' is out of range: it must lie between -2147483648 "
               "and 2147483647.";
    }
    // Checks issueRowProblem directly, then inserts and updates the same row. Each must be
    // accepted or refused as the data says, with the refusal coming from the check whenever a
    // message is expected.
    void seriesRowsAreCheckedBeforeWriting()
    {
        QFETCH(QString, column);
        QFETCH(QVariant, value);
        QFETCH(bool, accepted);
        QFETCH(QString, message);
        LibraryFixture f;
        QVERIFY(f.ok());
        SharedState state;
        QString name = "Batman";
        CreateSeriesTable(f.library, state, name, SeriesTableState::WithIssues);
        // A stored row for the update to change.
        const qint64 stored = insertIssue(f.library, "10Batman", IssueRow().set(u"Copies", "1"));

        IssueRow row;
        row.set(column, value);
        const auto problem = issueRowProblem(row);
        // A message is expected exactly when issueRowProblem returns a problem, and then the
        // column it names must match.
        QCOMPARE(problem.has_value(), !message.isEmpty());
        if (problem) {
            QCOMPARE(problem->message, message);
            QCOMPARE(problem->column, column);
        }
        // The insert runs before the update, so an accepted row adds one row and then rewrites the
        // stored one.
        for (const bool update : {false, true}) {
            bool ok = true;
            try {
                if (update)
                    updateIssue(f.library, "10Batman", stored, row);
                else
                    insertIssue(f.library, "10Batman", row);
            } catch (const IssueRowRefused& e) {
                ok = false;
                // A refusal by the check is a row-level error that carries the same message and
                // column.
                QVERIFY(e.isRowLevel());
                QCOMPARE(e.description(), message);
                QCOMPARE(e.column(), column);
            } catch (const DbError& e) {
                ok = false;
                QVERIFY(e.isRowLevel());
                // A DbError that is not an IssueRowRefused comes from the engine, which is allowed
                // only for cases with no message.
                QVERIFY2(message.isEmpty(), "refused by the check, not left to the engine");
            }
            QCOMPARE(ok, accepted);
        }
        QSqlQuery count = runSql(f.library.database(), "SELECT count(*) FROM \"10Batman\"");
        QVERIFY(count.next());
        // 2 when accepted: the stored row plus the one insert, since the update adds none. 1 when
        // both writes were refused.
        QCOMPARE(count.value(0).toInt(), accepted ? 2 : 1);
    }

    // New series tables carry typed columns only: checks in thousands of
    // tables made every open slow.
    void seriesTablesCarryNoChecks()
    {
        // Checks that the new series table and CMClear are STRICT with no CHECK clauses, and that
        // issueColumnWidth gives the widths the row check uses.
        LibraryFixture f;
        QVERIFY(f.ok());
        SharedState state;
        QString name = "Batman";
        CreateSeriesTable(f.library, state, name, SeriesTableState::WithIssues);
        QSqlQuery sql =
            runSql(f.library.database(),
                   "SELECT name, sql FROM sqlite_master WHERE name IN ('10Batman', 'CMClear')");
        int tables = 0;
        while (sql.next()) {
            ++tables;
            const QString text = sql.value(1).toString();
            QVERIFY2(!text.contains("CHECK", Qt::CaseInsensitive), qPrintable(text));
            QVERIFY2(text.contains("STRICT"), qPrintable(text));
        }
        // Both names must be found, so a missing table cannot pass the loop by giving no rows.
        QCOMPARE(tables, 2);
        QCOMPARE(issueColumnWidth(u"Value"), 13);
        // The lookup ignores case ("title" gives 50). Issue, an integer column, and an unknown
        // name both give 0.
        QCOMPARE(issueColumnWidth(u"title"), 50);
        QCOMPARE(issueColumnWidth(u"Issue"), 0);
        QCOMPARE(issueColumnWidth(u"Nothing"), 0);
    }

    // A series table of a library made before money took 13 characters keeps
    // its own narrower checks; the row check knows them, so a value it would
    // refuse is refused by name before anything is written.
    void olderSeriesTablesKeepTheirWidths()
    {
        // Makes a series table by hand with the CHECKs of an older library. The library reads its
        // narrower widths on open, keeps them through a rename and its rollback, and refuses
        // values past them by name.
        LibraryFixture f;
        QVERIFY(f.ok());
        runSql(f.library.database(),
               "CREATE TABLE \"10Hulk\" (\"SeriesNo\" TEXT COLLATE NOCASE CHECK (\"SeriesNo\" IS "
               "NULL OR length(\"SeriesNo\") <= 2), \"Value\" TEXT CHECK (\"Value\" IS NULL OR "
               "length(\"Value\") <= 9), \"Cost\" TEXT CHECK (\"Cost\" IS NULL OR "
               "length(\"Cost\") <= 9), \"Copies\" TEXT) STRICT");
        // Such a table comes with the library: the program reads it on opening.
        f.library.close();
        // The widths are read when the library is opened, so the table must exist before this
        // open.
        QVERIFY(f.library.open(f.path()));
        // The lookup ignores case ("10hulk"). SeriesNo's limit of 2 is the current width, so only
        // Value and Cost at 9 are narrower. Copies has no check.
        const NarrowerWidths narrower = narrowerWidths(f.library, "10hulk");
        QCOMPARE(narrower, (NarrowerWidths{{"Value", 9}, {"Cost", 9}}));
        QCOMPARE(narrowerWidths(f.library, "CMClear"), NarrowerWidths());
        // The widths go with the table when it is renamed, and back with a rollback.
        {
            // Not committed, so the rename is undone when the block ends.
            Transaction renaming(f.library);
            f.library.renameTable("10Hulk", "11Hulk");
            QCOMPARE(narrowerWidths(f.library, "11HULK"), narrower);
            QCOMPARE(narrowerWidths(f.library, "10Hulk"), NarrowerWidths());
        }
        // After the rollback the widths are back under the old name and gone from the new one.
        QCOMPARE(narrowerWidths(f.library, "10Hulk"), narrower);
        QCOMPARE(narrowerWidths(f.library, "11Hulk"), NarrowerWidths());

        // "$9,999.99" is exactly 9 characters and fits the older table.
        insertIssue(f.library, "10Hulk", IssueRow().set(u"Value", "$9,999.99"), narrower);
        try {
            // "$18,750.00" is 10 characters, one past the older table's 9. It must be refused
            // before it is written.
            insertIssue(f.library, "10Hulk", IssueRow().set(u"Cost", "$18,750.00"), narrower);
            QFAIL("a money text too wide for the older table was written");
        } catch (const IssueRowRefused& e) {
            QCOMPARE(e.description(),
                     QStringLiteral("The Price Paid ''$18,750.00'' is too long: it "
                                    "can hold at most 9 characters."));
        }
        QSqlQuery count = runSql(f.library.database(), "SELECT count(*) FROM \"10Hulk\"");
        QVERIFY(count.next());
        // Only the fitting row was written.
        QCOMPARE(count.value(0).toInt(), 1);
    }

    // Table names with quotes, brackets, apostrophes, SQL text, stars and curly quotes. Each must
    // be quoted, never run as SQL.
    void oddNamesStayNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("quote") << "10The \"Thing\"";
        QTest::newRow("bracket") << "10X-Men ] Blue";
        QTest::newRow("apostrophe") << "10T'Challa";
        QTest::newRow("sql") << "10x\"; DROP TABLE Pub; --";
        QTest::newRow("star") << "10Dr* Strange";
        QTest::newRow("non-ascii") << QString::fromUtf8("10Zatanna “Mistress of Magic”");
    }
    // Creates, renames and drops a table with an odd name, then shows by reopening that only that
    // table went away.
    void oddNamesStayNames()
    {
        QFETCH(QString, name);
        // quoteIdentifier wraps the name in double quotes and doubles any quote inside it.
        QCOMPARE(quoteIdentifier("a\"b"), QStringLiteral("\"a\"\"b\""));
        LibraryFixture f;
        QVERIFY(f.ok());
        f.library.createTable(name, seriesColumnsSql());
        QVERIFY(f.library.hasTable(name));
        // hasTable ignores case, as the engine's table names do.
        QVERIFY(f.library.hasTable(name.toUpper()));
        // The second character is replaced with "1". For example, "10X-Men ] Blue" becomes
        // "11X-Men ] Blue".
        const QString renamed = name.left(1) + "1" + name.mid(2);
        f.library.renameTable(name, renamed);
        QVERIFY(!f.library.hasTable(name));
        QVERIFY(f.library.hasTable(renamed));
        // The "sql" case would drop Pub if its name were run as SQL.
        QVERIFY(f.library.hasTable("Pub")); // nothing else was touched
        f.library.dropTable(renamed);
        QVERIFY(!f.library.hasTable(renamed));
        LibraryDatabase reopened;
        f.library.close();
        QVERIFY(reopened.open(f.path()));
        QVERIFY(!reopened.hasTable(renamed));
        QVERIFY(reopened.hasTable("Pub"));
    }

    // A rename, however it is done, leaves the schema as the engine's own
    // rename does: the same statements under the new name, the same indexes.
    void renameLeavesTheSchemaTheEngineWould_data()
    {
        // One table per case. The schema after renameTable must equal the one the engine's ALTER
        // TABLE ... RENAME leaves.
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("columnsSql");
        QTest::addColumn<bool>("withRow");
        QTest::addColumn<QString>("extraSql"); // made after the table, %1 its quoted name
        // madeAgain is true when renameTable rebuilds the table under a new root page, and false
        // when the engine's rename is kept.
        QTest::addColumn<bool>("madeAgain");   // the table gets a new root page
        const QString series = seriesColumnsSql();
        QTest::newRow("empty series") << "10Hulk" << series << false << QString() << true;
        QTest::newRow("empty, odd name")
            << QString::fromUtf8("10The \"Thing\" [“Ben”]") << series << false << QString() << true;
        QTest::newRow("empty, width checks of an older version")
            << "10Hulk" << series + ", CHECK (length(\"Title\") <= 50)" << false << QString()
            << true;
        QTest::newRow("empty, a unique column")
            << "10Hulk" << QStringLiteral("\"Code\" TEXT UNIQUE, \"Title\" TEXT") << false
            << QString() << true;
        // A row, a trigger of the table's own or a view naming the table each keep the table in
        // place: madeAgain is false.
        QTest::newRow("with an issue") << "10Hulk" << series << true << QString() << false;
        QTest::newRow("empty, with a trigger of its own")
            << "10Hulk" << series << false
            << "CREATE TRIGGER \"t\" AFTER INSERT ON %1 BEGIN SELECT 1; END" << false;
        QTest::newRow("empty, named by a view")
            << "10Hulk" << series << false << "CREATE VIEW \"v\" AS SELECT * FROM %1" << false;
    }

    // Records what the engine's rename leaves, rolls that back, renames with renameTable, and
    // compares. Then it rolls back a second rename, and renames while a statement is still
    // reading.
    void renameLeavesTheSchemaTheEngineWould()
    {
        QFETCH(QString, name);
        QFETCH(QString, columnsSql);
        QFETCH(bool, withRow);
        QFETCH(QString, extraSql);
        QFETCH(bool, madeAgain);
        LibraryFixture f;
        QVERIFY(f.ok());
        const QSqlDatabase db = f.library.database();
        // The table is made with one extra index over Title, so the compared schema includes an
        // index entry.
        f.library.createTable(name, columnsSql,
                              {{QStringLiteral("Auto"), {QStringLiteral("Title")}, false}});
        if (withRow)
            runSql(db, QStringLiteral("INSERT INTO %1 (\"Title\") VALUES ('Smash')")
                           .arg(quoteIdentifier(name)));
        if (!extraSql.isEmpty())
            runSql(db, extraSql.arg(quoteIdentifier(name)));
        const QString renamed = name.left(1) + "1" + name.mid(2);
        // Every sqlite_master entry tied to the table, sorted by type and name, each as
        // "type|name|tbl_name|sql", so two schemas compare as lists.
        const auto schemaOf = [&db](const QString& table) {
            QStringList entries;
            QSqlQuery entry = runSql(db,
                                     "SELECT type, name, tbl_name, sql FROM sqlite_master WHERE "
                                     "tbl_name = ? ORDER BY type, name",
                                     {table});
            while (entry.next()) {
                entries << QStringList{entry.value(0).toString(), entry.value(1).toString(),
                                       entry.value(2).toString(), entry.value(3).toString()}
                               .join(u'|');
            }
            return entries;
        };
        // The table's root page, or -1 when there is no such table. A changed root shows the table
        // was made again.
        const auto rootOf = [&db](const QString& table) {
            QSqlQuery root =
                runSql(db, "SELECT rootpage FROM sqlite_master WHERE type = 'table' AND name = ?",
                       {table});
            return root.next() ? root.value(0).toInt() : -1;
        };
        QStringList engine;
        {
            // Not committed: the engine's rename is recorded and then rolled back when the block
            // ends.
            Transaction asTheEngine(f.library);
            runSql(db, QStringLiteral("ALTER TABLE %1 RENAME TO %2")
                           .arg(quoteIdentifier(name), quoteIdentifier(renamed)));
            engine = schemaOf(renamed);
        }
        QVERIFY(!engine.isEmpty());
        // Nothing under the new name after the rollback, so renameTable starts from the original.
        QCOMPARE(schemaOf(renamed), QStringList());
        const int rootBefore = rootOf(name);
        {
            Transaction renaming(f.library);
            f.library.renameTable(name, renamed);
            renaming.commit();
        }
        QCOMPARE(schemaOf(renamed), engine);
        QCOMPARE(schemaOf(name), QStringList());
        // The root page changes exactly when the case expects a rebuild.
        QCOMPARE(rootOf(renamed) != rootBefore, madeAgain);
        QVERIFY(f.library.hasTable(renamed));
        QVERIFY(!f.library.hasTable(name));
        const QString countSql =
            QStringLiteral("SELECT count(*) FROM %1").arg(quoteIdentifier(renamed));
        {
            QSqlQuery count = runSql(db, countSql);
            QVERIFY(count.next());
            // A rebuild keeps the rows: 1 with the row, 0 without.
            QCOMPARE(count.value(0).toInt(), withRow ? 1 : 0);
        }
        // Undone with the transaction it was part of, the table is back as it was.
        {
            // Not committed, so the rename back is undone and the renamed table stays.
            Transaction undone(f.library);
            f.library.renameTable(renamed, name);
            QVERIFY(f.library.hasTable(name));
        }
        QVERIFY(f.library.hasTable(renamed));
        QVERIFY(!f.library.hasTable(name));
        QCOMPARE(schemaOf(renamed), engine);
        // A statement still reading the table keeps it from being dropped: the
        // engine's rename serves then.
        QSqlQuery reading = runSql(db, countSql);
        QVERIFY(reading.next());
        const int rootNow = rootOf(renamed);
        {
            Transaction renaming(f.library);
            f.library.renameTable(renamed, name);
            renaming.commit();
        }
        // The same root page, so the engine's rename was used, not a rebuild.
        QCOMPARE(rootOf(name), rootNow);
        QVERIFY(f.library.hasTable(name));
    }

    // tables() must come back sorted without regard to case, the same after a reopen. A name that
    // differs only in case is refused.
    void tablesAreListedInStableCaseBlindOrder()
    {
        LibraryFixture f;
        QVERIFY(f.ok());
        for (const char* name : {"10batman", "20Aquaman", "11Zorro", "10Avengers"})
            f.library.createTable(QString::fromLatin1(name), seriesColumnsSql());
        const QStringList before = f.library.tables();
        QStringList sorted = before;
        // Sorted with the case ignored, the same order tables() is expected to give.
        std::sort(sorted.begin(), sorted.end(), [](const QString& a, const QString& b) {
            return QString::compare(a, b, Qt::CaseInsensitive) < 0;
        });
        QCOMPARE(before, sorted);
        f.library.close();
        LibraryDatabase reopened;
        QVERIFY(reopened.open(f.path()));
        QCOMPARE(reopened.tables(), before);
        // The engine's names are case-blind: a second Batman is refused.
        QVERIFY_THROWS_EXCEPTION(DbError, reopened.createTable("10BATMAN", seriesColumnsSql()));
        QCOMPARE(reopened.tables(), before);
    }

    // Without commit, the end of a Transaction's scope undoes new tables and rows. With commit
    // they stay.
    void rollbackUndoesRowsAndTables()
    {
        LibraryFixture f;
        QVERIFY(f.ok());
        {
            Transaction t(f.library);
            SharedState state;
            QString name = "Mr. Monster";
            CreateSeriesTable(f.library, state, name, SeriesTableState::WithIssues);
            runSql(f.library.database(), "INSERT INTO Pub (Pub, keycount) VALUES ('Marvel', 1)");
            // The test expects the "." of "Mr. Monster" to appear as "*" in the table name.
            QVERIFY(f.library.hasTable("10Mr* Monster"));
        }
        // The table and the Marvel row went with the rollback, so Pub is empty again.
        QVERIFY(!f.library.hasTable("10Mr* Monster"));
        QSqlQuery count = runSql(f.library.database(), "SELECT count(*) FROM Pub");
        QVERIFY(count.next());
        QCOMPARE(count.value(0).toInt(), 0);
        {
            Transaction t(f.library);
            runSql(f.library.database(), "INSERT INTO Pub (Pub, keycount) VALUES ('Marvel', 1)");
            // Committed, so this row stays after the block.
            t.commit();
        }
        QSqlQuery after = runSql(f.library.database(), "SELECT count(*) FROM Pub");
        QVERIFY(after.next());
        QCOMPARE(after.value(0).toInt(), 1);
    }

    // A second connection holds a read lock while the library commits. The commit must fail as
    // busy, and its rows are rolled back.
    void commitRefusedByAReaderSaysBusyAndRollsBack()
    {
        LibraryFixture f;
        QVERIFY(f.ok());
        const QString reader = QStringLiteral("tst-reader");
        {
            // A second connection to the same file stands in for another program reading it.
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), reader);
            db.setDatabaseName(f.path());
            QVERIFY(db.open());
            {
                Transaction t(f.library);
                runSql(f.library.database(), "INSERT INTO Pub (Pub, keycount) VALUES ('DC', 1)");
                // Another program reads the library while the writes wait.
                runSql(db, "BEGIN");
                // Stepping the SELECT inside BEGIN takes the shared lock. In rollback-journal
                // mode, a commit cannot take its exclusive lock while that shared lock is held.
                runSql(db, "SELECT count(*) FROM Pub").next();
                try {
                    t.commit();
                    QFAIL("the commit went through a reader's lock");
                } catch (const DbError& e) {
                    // The error must say busy, so callers can tell a commit refused by a reader
                    // from damage.
                    QVERIFY2(e.isBusy(), e.what());
                }
            }
            // The reader lets go only after the Transaction's scope has ended, with the write
            // rolled back.
            runSql(db, "ROLLBACK");
            db.close();
        }
        QSqlDatabase::removeDatabase(reader);
        QSqlQuery count = runSql(f.library.database(), "SELECT count(*) FROM Pub");
        QVERIFY(count.next());
        // The refused commit left no row behind.
        QCOMPARE(count.value(0).toInt(), 0);
    }
};

// Runs the tests with no GUI application; the moc include below supplies this class's Qt object
// code.
QTEST_GUILESS_MAIN(TestLibraryDatabase)
#include "tst_library_database.moc"
