/*
 * Tests salvageLibrary, which reads a library file whose pages may be damaged and copies what
 * still reads into a second library made from the template. Each test builds a source library with
 * LibraryFixture and fills it through the program's own table code or raw SQL. It closes the
 * source, sometimes overwrites bytes of the file, then runs the salvage into an open copy. That
 * copy is closed and reopened to check its rows, covers and tables. The SalvageReport's counts,
 * unreadable list and text are compared with numbers worked out from what was seeded and what was
 * overwritten.
 */
#include "data/covers.h"
#include "data/db_error.h"
#include "data/library_database.h"
#include "data/series_tables.h"
#include "data/shared_state.h"
#include "data/sql_names.h"
#include "library_fixture.h"
#include "salvage/salvage_library.h"

#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QtTest>

#include <optional>

using namespace iw;
using iw::test::fileHash;
using iw::test::LibraryFixture;
using iw::test::templatePath;

namespace
{

// Returns the first column of the first row, or an invalid QVariant when the query yields no row;
// toInt turns that into 0.
QVariant firstValue(const LibraryDatabase& library, const QString& sql)
{
    QSqlQuery query = runSql(library.database(), sql);
    return query.next() ? query.value(0) : QVariant();
}

// Every row of a table, in rowid order, one line each.
QStringList rowsOf(const LibraryDatabase& library, const QString& table)
{
    // Source and copy produce lists in the same form, so a whole table can be compared with one
    // QCOMPARE.
    QStringList out;
    QSqlQuery rows =
        runSql(library.database(),
               QStringLiteral("SELECT * FROM %1 ORDER BY rowid").arg(quoteIdentifier(table)));
    while (rows.next()) {
        QStringList cells;
        // A null cell is written as NULL, so it differs from an empty string, and the cells of a
        // row are joined with '|' into one line.
        for (int i = 0; i < rows.record().count(); ++i)
            cells << (rows.isNull(i) ? QStringLiteral("NULL") : rows.value(i).toString());
        out << cells.join(QLatin1Char('|'));
    }
    return out;
}

// Creates the table through the program's own CreateSeriesTable, in its Empty state when issues is
// 0 and its WithIssues state otherwise. The name is passed by reference, so SeriesTableName uses
// it as CreateSeriesTable left it. Issues 1 to issues are then inserted, each titled "<series>
// number <i>" with 60 characters of comments, so 400 rows fill several pages.
void addSeries(LibraryDatabase& library, SeriesType type, const QString& series, int issues,
               int pubId)
{
    SharedState state;
    state.CurrentSeriesType = type;
    QString name = series;
    CreateSeriesTable(library, state, name,
                      issues > 0 ? SeriesTableState::WithIssues : SeriesTableState::Empty);
    const QString table = SeriesTableName(
        type, issues > 0 ? SeriesTableState::WithIssues : SeriesTableState::Empty, name);
    for (int i = 1; i <= issues; ++i)
        runSql(
            library.database(),
            QStringLiteral("INSERT INTO %1 (SeriesNo, PubID, Issue, Print, CondID, Title, "
                           "Comments) VALUES ('1', ?, ?, '', 3, ?, ?)")
                .arg(quoteIdentifier(table)),
            {pubId, i, QStringLiteral("%1 number %2").arg(series).arg(i), QString(60, QChar('c'))});
}

// Tables of the library besides Batman's, which the damage spares.
const QStringList Spared = {"Pub",    "Charactor",  "Guest",   "Wish",
                            "**Info", "10Avengers", "20Conan", "11Daredevil"};

} // namespace

// Each slot builds its own source library and its own template copy in temporary folders.
class TestSalvageLibrary : public QObject
{
    Q_OBJECT

private slots:
    // Test mode makes QStandardPaths use test locations, so no test touches the user's own
    // folders.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    // A library whose Batman pages are overwritten: every other table comes
    // across whole, Batman as far as it reads, and the damaged file is only read.
    void copiesWhatStillReads_data()
    {
        // Each row names which page of 10Batman is zeroed, and the one entry the report must list
        // as unreadable.
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("unreadable");
        QTest::newRow("the series' first page: nothing of it reads")
            << "root"
            << "the series ''Batman'' (issues)";
        QTest::newRow("one page in the middle of the series")
            << "leaf"
            << "some issues of the series ''Batman'' (issues)";
    }
    void copiesWhatStillReads()
    {
        QFETCH(QString, page);
        QFETCH(QString, unreadable);
        LibraryFixture f("damaged.iwl");
        QVERIFY2(f.ok(), qPrintable(f.error));
        QSqlDatabase db = f.library.database();
        // The Transaction lives in an optional so that reset can end it right after commit, before
        // the reads below run.
        std::optional<Transaction> filling(std::in_place, f.library);
        // Rows go into every spared table, so the copy can be compared with the source table by
        // table.
        for (const char* pub : {"Marvel", "DC", "Dark Horse"})
            runSql(db, "INSERT INTO Pub (Pub, keycount) VALUES (?, 1)", {pub});
        runSql(db, "INSERT INTO Charactor (Char, keycount, HeroVillain) VALUES ('Thor', 1, 1)");
        runSql(db, "INSERT INTO Charactor (Char, keycount, HeroVillain) VALUES ('Loki', 1, 0)");
        runSql(db, "INSERT INTO Guest (Char1, Char2) VALUES (1, 2)");
        runSql(db, "INSERT INTO Wish (Type, Series, Issue) VALUES (1, 'X-Men', '1')");
        runSql(db, "UPDATE \"**Info\" SET LastUpdated = '07/26'");
        // Three spared series: a regular one with 30 issues, an annual with 5, and a regular one
        // with none, which is made as 11Daredevil.
        addSeries(f.library, SeriesType::Regular, "Avengers", 30, 1);
        addSeries(f.library, SeriesType::Annual, "Conan", 5, 3);
        addSeries(f.library, SeriesType::Regular, "Daredevil", 0, 1);
        // Enough issues for several pages of their own.
        addSeries(f.library, SeriesType::Regular, "Batman", 400, 2);
        filling->commit();
        filling.reset();

        // Rows are read before the damage, while the file still reads whole.
        QMap<QString, QStringList> before;
        for (const QString& table : Spared)
            before.insert(table, rowsOf(f.library, table));
        const int pageSize = firstValue(f.library, "PRAGMA page_size").toInt();
        // lost starts at all 400 rows, which is what zeroing the root page costs.
        int target = 0;
        int lost = 400;
        if (page == "root") {
            // With 400 rows the root of 10Batman is an interior page above the leaves, so zeroing
            // it cuts off every row of the table.
            target =
                firstValue(f.library, "SELECT rootpage FROM sqlite_master WHERE name = '10Batman'")
                    .toInt();
        } else {
            // dbstat lists each page of the table with its type and cell count. The third leaf in
            // page order is taken, and its cell count is the number of rows that zeroing it loses.
            QSqlQuery leaf = runSql(db, "SELECT pageno, ncell FROM dbstat WHERE name = "
                                        "'10Batman' AND pagetype = 'leaf' ORDER BY pageno "
                                        "LIMIT 1 OFFSET 2");
            QVERIFY(leaf.next());
            target = leaf.value(0).toInt();
            lost = leaf.value(1).toInt();
            // The leaf must hold some rows but not all of them, so Batman still comes across as a
            // series with fewer issues.
            QVERIFY(lost > 0 && lost < 400);
        }
        // The test's own handle is dropped first, so that it holds no copy of the connection while
        // the library closes it.
        db = QSqlDatabase();
        f.library.close();
        {
            QFile file(f.path());
            QVERIFY(file.open(QIODevice::ReadWrite));
            // Pages are numbered from 1, so page N starts at byte (N - 1) * pageSize, and the
            // whole page is overwritten with zero bytes.
            QVERIFY(file.seek(qint64(target - 1) * pageSize));
            QCOMPARE(file.write(QByteArray(pageSize, '\0')), qint64(pageSize));
        }
        // The hash and the folder's file list are taken after the damage, to show later that the
        // salvage neither writes the source nor leaves files beside it.
        const QByteArray hash = fileHash(f.path());
        const QStringList filesBefore = QDir(f.folder()).entryList(QDir::Files);

        // The copy goes to its own temporary folder, so the source folder's file list stays
        // comparable.
        QTemporaryDir out;
        const QString newPath = out.filePath("copy.iwl");
        // The destination starts as a copy of the template and is made readable and writable by
        // its owner before it is opened.
        QVERIFY(QFile::copy(templatePath(), newPath));
        QFile::setPermissions(newPath, QFile::ReadOwner | QFile::WriteOwner);
        // The destination library is opened inside a block, so it is closed once the salvage
        // returns and is reopened below as a new reader would see it.
        SalvageReport report;
        {
            LibraryDatabase copy;
            QString error;
            QVERIFY2(copy.open(newPath, &error), qPrintable(error));
            report = salvageLibrary(f.path(), copy);
        }

        QVERIFY2(report.succeeded(), qPrintable(report.failure));
        QCOMPARE(report.unreadable, QStringList{unreadable});
        // In the root case the series are Avengers, Conan and Daredevil: 3 series with 30 + 5 = 35
        // issues. In the leaf case Batman counts too. For example, a leaf of 20 rows gives 30 + 5
        // + 380 = 415 issues.
        QCOMPARE(report.series, page == "root" ? 3 : 4);
        QCOMPARE(report.issues, qint64(30 + 5 + 400 - lost));
        QCOMPARE(report.text(newPath),
                 QStringLiteral("Copied %1 series with %2 issues into the library ''copy.iwl''; "
                                "could not read: %3.")
                     .arg(report.series)
                     .arg(report.issues)
                     .arg(unreadable));
        QCOMPARE(fileHash(f.path()), hash);
        QCOMPARE(QDir(f.folder()).entryList(QDir::Files), filesBefore);

        LibraryDatabase copy;
        QString error;
        QVERIFY2(copy.open(newPath, &error), qPrintable(error));
        // An empty damageFound means the copy's own check finds nothing wrong with the new file.
        QCOMPARE(copy.damageFound(), QString());
        for (const QString& table : Spared)
            QCOMPARE(rowsOf(copy, table), before.value(table));
        // 10Batman exists only when some of its rows read.
        QCOMPARE(copy.hasTable("10Batman"), page != "root");
        // Batman is never recreated as an empty series table instead.
        QVERIFY(!copy.hasTable("11Batman"));
        if (page != "root") {
            const QStringList batman = rowsOf(copy, "10Batman");
            QCOMPARE(batman.size(), 400 - lost);
            // Rows beyond the damaged page came across too.
            QVERIFY(batman.last().contains("Batman number 400"));
        }
        // Series tables made by the program: its columns and its index.
        QSqlQuery columns =
            runSql(copy.database(), "SELECT name FROM pragma_table_info('10Avengers')");
        // The column list must equal the program's seriesColumns, in that order, and the table
        // must have exactly one index.
        QStringList names;
        while (columns.next())
            names << columns.value(0).toString();
        QCOMPARE(names, seriesColumns());
        QCOMPARE(firstValue(copy, "SELECT count(*) FROM sqlite_master WHERE type = 'index' AND "
                                  "tbl_name = '10Avengers'")
                     .toInt(),
                 1);
    }

    // A row that reads but that the new series table refuses (a second row
    // for one issue, in a table an earlier version made without the index
    // that keeps one row per issue) is named with its series, and only the
    // rows written are counted.
    void namesTheSeriesOfRowsTheNewLibraryRefuses()
    {
        LibraryFixture f("damaged.iwl");
        QVERIFY2(f.ok(), qPrintable(f.error));
        addSeries(f.library, SeriesType::Regular, "Avengers", 3, 1);
        // 10Hulk is made by hand with the series columns but no index, so the second row for issue
        // 2 below can be inserted.
        runSql(f.library.database(),
               QStringLiteral("CREATE TABLE \"10Hulk\" (%1) STRICT").arg(seriesColumnsSql()));
        for (const int issue : {1, 2, 2, 3})
            runSql(f.library.database(),
                   "INSERT INTO \"10Hulk\" (SeriesNo, PubID, Issue, Print, CondID) VALUES "
                   "('1', 1, ?, '', 3)",
                   {issue});
        f.library.close();

        QTemporaryDir out;
        const QString newPath = out.filePath("copy.iwl");
        QVERIFY(QFile::copy(templatePath(), newPath));
        QFile::setPermissions(newPath, QFile::ReadOwner | QFile::WriteOwner);
        SalvageReport report;
        {
            LibraryDatabase copy;
            QVERIFY(copy.open(newPath));
            report = salvageLibrary(f.path(), copy);
        }

        QVERIFY2(report.succeeded(), qPrintable(report.failure));
        // Avengers' 3 rows and three of Hulk's four rows are written: 6 issues in 2 series. Hulk
        // is still named as partly unreadable because one of its rows was refused.
        QCOMPARE(report.text(newPath),
                 QStringLiteral("Copied 2 series with 6 issues into the library ''copy.iwl''; "
                                "could not read: some issues of the series ''Hulk'' (issues)."));
        LibraryDatabase copy;
        QVERIFY(copy.open(newPath));
        // Only one of the two rows for issue 2 is kept.
        QCOMPARE(rowsOf(copy, "10Hulk").size(), 3);
        QCOMPARE(rowsOf(copy, "10Avengers").size(), 3);
    }

    // Covers come across with their issues and wishes: each still belongs to
    // the row it belonged to, though rows before it were deleted, and a
    // series named empty that holds issues takes the name of one with issues.
    void coversComeAcrossWithTheirRows()
    {
        LibraryFixture f("damaged.iwl");
        QVERIFY2(f.ok(), qPrintable(f.error));
        addSeries(f.library, SeriesType::Regular, "Avengers", 4, 1);
        addSeries(f.library, SeriesType::Regular, "Hulk", 2, 1);
        // The table is renamed to its empty-state name while it still holds 2 issues, and the copy
        // must store it as 10Hulk.
        f.library.renameTable("10Hulk", "11Hulk");
        // After this, Avengers' remaining rows keep rowids 3 and 4. These need not be their rowids
        // in the copy, so a cover must follow its row rather than its number.
        runSql(f.library.database(), "DELETE FROM \"10Avengers\" WHERE Issue IN (1, 2)");
        runSql(f.library.database(),
               "INSERT INTO Wish (Type, Series, Issue) VALUES (1, 'Thor', '3')");
        // Stores a cover keyed by the holder table's name and by the rowid of the row that where
        // selects.
        const auto give = [&f](const QString& holder, const QString& where, const char* bytes) {
            runSql(f.library.database(),
                   QStringLiteral("INSERT INTO Cover (Holder, RowKey, Picture) SELECT ?, rowid, ? "
                                  "FROM %1 WHERE %2")
                       .arg(quoteIdentifier(holder), where),
                   {holder, QByteArray(bytes)});
        };
        give("10Avengers", "Issue = 4", "avengers four");
        give("11Hulk", "Issue = 2", "hulk two");
        give("Wish", "Issue = '3'", "thor three");
        // A cover of a row no longer there is left behind.
        runSql(f.library.database(),
               "INSERT INTO Cover (Holder, RowKey, Picture) VALUES ('10Avengers', 1, x'00')");
        f.library.close();

        QTemporaryDir out;
        const QString newPath = out.filePath("copy.iwl");
        QVERIFY(QFile::copy(templatePath(), newPath));
        QFile::setPermissions(newPath, QFile::ReadOwner | QFile::WriteOwner);
        SalvageReport report;
        {
            LibraryDatabase copy;
            QVERIFY(copy.open(newPath));
            report = salvageLibrary(f.path(), copy);
        }
        QVERIFY2(report.succeeded(), qPrintable(report.failure));
        LibraryDatabase copy;
        QVERIFY(copy.open(newPath));
        // Gives the cover of the row that where selects: "no row" when no such row exists, and
        // "none" when the row has no cover.
        const auto coverOfIssue = [&copy](const QString& table, const QString& where) {
            QSqlQuery row = runSql(
                copy.database(),
                QStringLiteral("SELECT rowid FROM %1 WHERE %2").arg(quoteIdentifier(table), where));
            return row.next() ? readCover(copy, table, row.value(0).toLongLong()).value_or("none")
                              : QByteArray("no row");
        };
        QCOMPARE(coverOfIssue("10Avengers", "Issue = 4"), QByteArray("avengers four"));
        // Issue 3 had no cover, so none may be attached to it once the rowids shift.
        QCOMPARE(coverOfIssue("10Avengers", "Issue = 3"), QByteArray("none"));
        QCOMPARE(coverOfIssue("10Hulk", "Issue = 2"), QByteArray("hulk two"));
        QCOMPARE(coverOfIssue("Wish", "Issue = '3'"), QByteArray("thor three"));
        // Three covers in all, because the cover of deleted row 1 is not copied.
        QCOMPARE(firstValue(copy, "SELECT count(*) FROM Cover").toInt(), 3);
    }

    // The list of tables itself unreadable: nothing is copied, the new
    // library stays as the template made it.
    void refusesWhenNothingReads()
    {
        LibraryFixture f("damaged.iwl");
        QVERIFY(f.ok());
        f.library.close();
        {
            QFile file(f.path());
            QVERIFY(file.open(QIODevice::ReadWrite));
            // Bytes from offset 100 onward are overwritten. This is past SQLite's 100-byte file
            // header and inside page 1, which holds the schema table.
            QVERIFY(file.seek(100));
            QCOMPARE(file.write(QByteArray(924, 'x')), qint64(924));
        }
        QTemporaryDir out;
        const QString newPath = out.filePath("copy.iwl");
        QVERIFY(QFile::copy(templatePath(), newPath));
        QFile::setPermissions(newPath, QFile::ReadOwner | QFile::WriteOwner);
        LibraryDatabase copy;
        QVERIFY(copy.open(newPath));
        // The table list is taken before the salvage to show that a failed salvage adds no table.
        const QStringList tables = copy.tables();
        const SalvageReport report = salvageLibrary(f.path(), copy);
        QVERIFY(!report.succeeded());
        QCOMPARE(report.series, 0);
        QCOMPARE(copy.tables(), tables);
        // The template's single **Info row, whose one cell reads as an empty string, is left as it
        // was.
        QCOMPARE(rowsOf(copy, "**Info"), QStringList{""});
    }
};

// QTEST_GUILESS_MAIN runs the slots with a QCoreApplication, as no widget is needed.
QTEST_GUILESS_MAIN(TestSalvageLibrary)
#include "tst_salvage_library.moc"
