/*
 * Tests importing a collection from CSV. It checks that each issue field's column is guessed from
 * its header, that every row gets a verdict, that a preview leaves the library and session state
 * as found, and that a run taken in steps matches one run. Importing must give the same library as
 * typing the same issues in on the input page. Exports must round-trip through import with formula
 * guards and trimmed cells, and bad cells must be refused naming their field. The helpers read the
 * shared fixture, run importCollection with the guessed mapping, and turn a report into text lines
 * that compare in one QCOMPARE.
 */
#include "block/add_issue_block.h"
#include "data/series_tables.h"
#include "importexport/collection_columns.h"
#include "importexport/csv_text.h"
#include "importexport/export_collection.h"
#include "importexport/import_collection.h"
#include "input/add_issue.h"
#include "input/collection_fixture.h"
#include "library_dump.h"

#include <QtTest>

using namespace iw;
using iw::test::Library;
using iw::test::libraryDump;

// Lets IssueField be a column type in the QTest data tables.
Q_DECLARE_METATYPE(iw::IssueField)

namespace
{

// Reads the shared messy fixture. If it cannot be read, qFatal stops the whole test run.
CsvTable messyCollection()
{
    QString error;
    const auto table = readCsvFile(QStringLiteral(IW_TEST_FILES "/messy_collection.csv"), &error);
    if (!table)
        qFatal("fixture: %s", qPrintable(error));
    return *table;
}

// Passing keep as false makes a preview. The mapping is the one guessed from the table's own
// headers.
ImportReport import(Library& lib, const CsvTable& table, bool keep = true,
                    const ImportOptions& options = {})
{
    return importCollection(lib.session.library, lib.session.state, table,
                            guessMapping(table.headers), options, keep);
}

// The verdicts as "line outcome reason" lines.
QStringList verdicts(const ImportReport& report)
{
    QStringList lines;
    for (const RowVerdict& row : report.rows) {
        // Any outcome other than Added or CopiesAdded prints as refused.
        const char* outcome = row.outcome == RowOutcome::Added         ? "added"
                              : row.outcome == RowOutcome::CopiesAdded ? "copy"
                                                                       : "refused";
        // trimmed drops the trailing space left by an empty reason, so an added row reads like "2
        // Hulk 1 added".
        lines << QStringLiteral("%1 %2 %3 %4 %5")
                     .arg(row.line)
                     .arg(row.series, row.issue, QLatin1String(outcome), row.reason)
                     .trimmed();
    }
    return lines;
}

// One issue typed in on the input page and added with its button.
AddIssueResult typeIn(Library& lib, SeriesType type, quint8 grade, const AddIssueRequest& request)
{
    // The series type and grade are not part of the request. They are set on the session state
    // before AddIssue, and they stay set after it.
    lib.session.state.CurrentSeriesType = type;
    lib.session.state.CurrentCondID = grade;
    return AddIssue(lib.session, request);
}

} // namespace

class TestImportCollection : public QObject
{
    Q_OBJECT
private slots:
    void headersNameTheirFields_data()
    {
        QTest::addColumn<QString>("header");
        QTest::addColumn<IssueField>("field");
        // The export's own headers.
        for (int f = 0; f < IssueFieldCount; ++f)
            QTest::addRow("export %d", f) << fieldHeader(IssueField(f)) << IssueField(f);
        // Captions of the input page and the edit grid, other letter case, spaces.
        QTest::newRow("grid Current Value") << "current value" << IssueField::Value;
        QTest::newRow("grid Asking Price") << "Asking Price" << IssueField::SalePrice;
        QTest::newRow("grid autograph copies") << "# Of Autograph Copies" << IssueField::Autographs;
        QTest::newRow("grid Copies For Sale") << "Copies For Sale" << IssueField::Sale;
        QTest::newRow("grid Issue") << "ISSUE" << IssueField::Issue;
        QTest::newRow("grid Date") << "date" << IssueField::Date;
        QTest::newRow("page Print letter") << "Print Letter" << IssueField::Print;
        QTest::newRow("Grade") << "  grade " << IssueField::Condition;
        QTest::newRow("Category spelt right") << "Category" << IssueField::Category;
        QTest::newRow("column name") << "NMValue" << IssueField::NearMint;
        QTest::newRow("Artist") << "artist" << IssueField::Penciller;
    }
    void headersNameTheirFields()
    {
        QFETCH(QString, header);
        QFETCH(IssueField, field);
        // The header is the second column, so its field must get column 1. The Unknown column must
        // feed no field, and every other field must stay at -1.
        const ColumnMapping mapping = guessMapping({QStringLiteral("Unknown"), header});
        QCOMPARE(mapping.column(field), 1);
        for (int f = 0; f < IssueFieldCount; ++f) {
            if (IssueField(f) != field)
                QCOMPARE(mapping.column(IssueField(f)), -1);
        }
    }

    // A column serves one field, the first column naming a field wins.
    void aColumnServesOneField()
    {
        // Notes serves Comments; only Value and Comments are checked.
        const ColumnMapping mapping = guessMapping(
            {QStringLiteral("Value"), QStringLiteral("Condition Value"), QStringLiteral("Notes")});
        QCOMPARE(mapping.column(IssueField::Value), 0);
        QCOMPARE(mapping.column(IssueField::Comments), 2);
    }

    // Each row refused names why; blank rows are passed over; a row met
    // twice counts a second copy; names in other letter case are the same.
    void previewTellsEveryRow()
    {
        Library lib;
        // The dump, the tables in the file and the tables the library lists are taken first, so
        // the preview can be shown to leave all three as they were.
        const QStringList before = libraryDump(lib.session.library);
        const QStringList tables = lib.tablesInFile();
        const QStringList listed = lib.session.library.tables();

        const ImportReport preview = import(lib, messyCollection(), false);

        const QStringList expected = {
            "2 Amazing Spider-Man 5 added",
            "3 amazing spider-man 6 added",
            "5 Amazing Spider-Man 5 copy",
            "7 Batman 7 refused Condition ''Fair'' is not a grade (Mint, Near Mint, Very Fine, "
            "Very Good, Good, Fine, Poor).",
            "8 Watchmen Watchmen, Deluxe added",
            "10 Batman 8a refused Issue# ''8a'' is not a whole number.",
            "11 Batman 9 refused Need to fill in Publishers Name.",
            "12 Batman 1 added",
            "13 Amazing Spider-Man 5 refused The series holds this issue already in another "
            "condition.",
            "14 Batman 10 refused Price Paid ''cheap'' is not an amount.",
        };
        QCOMPARE(verdicts(preview), expected);
        // 4 added + 1 copy + 5 refused make up the ten verdicts.
        QCOMPARE(preview.added, 4);
        QCOMPARE(preview.copiesAdded, 1);
        QCOMPARE(preview.refused, 5);
        // The preview changed nothing, tables and the shared values included.
        QCOMPARE(libraryDump(lib.session.library), before);
        QCOMPARE(lib.tablesInFile(), tables);
        QCOMPARE(lib.session.library.tables(), listed);
        // The run must not leave its series type or grade in the session state the input page
        // shares.
        QCOMPARE(lib.session.state.CurrentSeriesType, SeriesType::Regular);
        QCOMPARE(lib.session.state.CurrentCondID, quint8(0));

        // The same table imported for real gives the same verdicts as its preview.
        const ImportReport done = import(lib, messyCollection(), true);
        QCOMPARE(verdicts(done), expected);
        QVERIFY(lib.tablesInFile().contains(QStringLiteral("10Amazing Spider-Man")));
        QVERIFY(!lib.tablesInFile().contains(QStringLiteral("10Batman")));
        // The import raised no message and no prompt the prompter did not expect, although typing
        // in a copy asks a question.
        QVERIFY(lib.prompter.messages.isEmpty());
        QVERIFY(lib.prompter.unexpected.isEmpty());
    }

    // A run taken a few rows at a time, as the form's preview takes it, tells
    // every row as one run does and, rolled back, changes nothing; each row
    // names its series type as read.
    void steppedRunEqualsOneRun_data()
    {
        QTest::addColumn<int>("rowsPerStep");
        QTest::newRow("1") << 1;
        QTest::newRow("3") << 3;
        QTest::newRow("all") << 1000;
    }
    void steppedRunEqualsOneRun()
    {
        QFETCH(int, rowsPerStep);
        Library lib;
        const QStringList before = libraryDump(lib.session.library);
        const QStringList listed = lib.session.library.tables();
        const CsvTable table = messyCollection();
        // One whole run as a preview gives the report the stepped run must match.
        const ImportReport whole = import(lib, table, false);

        // With default options the fixture gives ten rows; the lines without a verdict are not
        // among them.
        ImportRun run(lib.session.library, lib.session.state,
                      readImportRows(table, guessMapping(table.headers), {}));
        QCOMPARE(run.rowCount(), qsizetype(10));
        int steps = 0;
        // step returns true once the last row is taken. Until then, each step takes exactly
        // rowsPerStep more rows.
        while (!run.step(rowsPerStep)) {
            ++steps;
            QCOMPARE(run.rowsTaken(), qsizetype(steps * rowsPerStep));
        }
        // The number of steps that return false is ceil(10/n) - 1. At 3 rows a step that is 4
        // steps, the last returning true, so 3 are counted; 1000 gives 0.
        QCOMPARE(steps, (10 + rowsPerStep - 1) / rowsPerStep - 1);
        QCOMPARE(verdicts(run.report()), verdicts(whole));
        QCOMPARE(run.report().added, whole.added);
        QCOMPARE(run.report().copiesAdded, whole.copiesAdded);
        QCOMPARE(run.report().refused, whole.refused);
        QStringList types;
        for (const RowVerdict& row : run.report().rows)
            types << row.type;
        QCOMPARE(types, (QStringList{"Issue", "Issue", "Issue", "Issue", "Trade", "Issue", "Issue",
                                     "Annual", "Issue", "Issue"}));
        // rollback undoes everything the stepped run wrote, so the dump and the table list match
        // the start.
        run.rollback();
        QCOMPARE(libraryDump(lib.session.library), before);
        QCOMPARE(lib.session.library.tables(), listed);
    }

    // The import goes through the rules of the input page's add: the library
    // after it is the library after the same issues typed in and added.
    void importEqualsTypingIn()
    {
        Library imported(QStringLiteral("imported.iwl"));
        import(imported, messyCollection());

        Library typed(QStringLiteral("typed.iwl"));
        // The requests follow the issues the import adds, in its order and with each cell's letter
        // case, so names kept as first written come out alike.
        AddIssueRequest spider;
        spider.series = QStringLiteral("Amazing Spider-Man");
        spider.seriesNo = QStringLiteral("1");
        spider.issue = QStringLiteral("5");
        spider.publisher = QStringLiteral("Marvel");
        spider.price = QStringLiteral("$1.50");
        spider.nearMint = QStringLiteral("$20.00");
        spider.conditionValue = QStringLiteral("$20.00");
        spider.comments = QStringLiteral("Signed, with COA");
        spider.writer = QStringLiteral("Stan Lee");
        spider.location = QStringLiteral("Box 1");
        spider.guestsChanged = true;
        spider.guests[0] = {QStringLiteral("Doctor Doom"), false};
        QVERIFY(typeIn(typed, SeriesType::Regular, 1, spider).stored());

        AddIssueRequest six;
        six.series = QStringLiteral("amazing spider-man");
        six.seriesNo = QStringLiteral("1");
        six.issue = QStringLiteral("6");
        six.publisher = QStringLiteral("marvel");
        six.copies = QStringLiteral("2");
        six.price = QStringLiteral("$1.25");
        six.nearMint = QStringLiteral("$12.00");
        six.conditionValue = QStringLiteral("$8.40");
        six.comments = QStringLiteral("He said \"wow\"");
        six.writer = QStringLiteral("stan lee");
        six.location = QStringLiteral("box 1");
        QVERIFY(typeIn(typed, SeriesType::Regular, 2, six).stored());

        // The repeat of issue 5 at the same grade counts a copy. Answers are queued for the
        // prompter first, because adding an owned issue asks.
        AddIssueRequest again = spider;
        again.publisher = QStringLiteral("MARVEL");
        typed.prompter.answer(true, true);
        QCOMPARE(typeIn(typed, SeriesType::Regular, 1, again).outcome, AddOutcome::CopiesAdded);

        AddIssueRequest watchmen;
        watchmen.series = QStringLiteral("Watchmen");
        watchmen.seriesNo = QStringLiteral("1");
        watchmen.publisher = QStringLiteral("DC");
        watchmen.price = QStringLiteral("$20.00");
        watchmen.nearMint = QStringLiteral("$1,234.50");
        watchmen.conditionValue = QStringLiteral("$1,851.75");
        watchmen.comments = QStringLiteral("first printing\r\nslipcase");
        watchmen.writer = QStringLiteral("Alan Moore");
        watchmen.title = QStringLiteral("Watchmen, Deluxe");
        // A trade has no issue number and needs a title; it is added at grade 0.
        QVERIFY(typeIn(typed, SeriesType::Trade, 0, watchmen).stored());

        AddIssueRequest annual;
        annual.series = QStringLiteral("Batman");
        annual.seriesNo = QStringLiteral("1");
        annual.issue = QStringLiteral("1");
        annual.publisher = QStringLiteral("dc");
        annual.copies = QStringLiteral("1");
        QVERIFY(typeIn(typed, SeriesType::Annual, 6, annual).stored());

        const QStringList dump = libraryDump(typed.session.library);
        QCOMPARE(libraryDump(imported.session.library), dump);
        // The dump sees what it is meant to: the copy counted, the names kept
        // as first written and counted per use.
        QVERIFY(dump.contains(QStringLiteral("Pub: Marvel x3 ")));
        // Only issue 5 names Doctor Doom, so x2 shows that its copy counts a use too. Leaning 0
        // comes from the false in guests[0].
        QVERIFY(dump.contains(QStringLiteral("Charactor: Doctor Doom x2 0")));
        // Two rows hold Copies=2: issue 6, typed with 2, and issue 5 after its copy.
        QVERIFY(dump.filter(QStringLiteral("Copies=2")).size() == 2);
    }

    // The rows of an import share their statements: each row still lands in
    // its own series table, a series made by an earlier row takes the rows
    // after it, a row the library refuses in the middle leaves the next rows
    // of that series as they would be alone, and a name made by the refused
    // row (a character with its leaning too) is made again by the next row
    // that names it. The library after it is the library after the same
    // issues typed in.
    void rowsSharingStatementsStayApart()
    {
        // One row of the test: the cells written to the file, and the verdict expected for it.
        struct Row {
            const char* series;
            SeriesType type;
            const char* issue;
            const char* publisher;
            const char* grade;
            const char* writer;
            const char* guest;
            const char* leaning;
            const char* verdict;
        };
        const QList<Row> rows = {
            {"Flash", SeriesType::Regular, "1", "DC", "Mint", "Kanigher", "Kid Flash", "Hero",
             "added"},
            {"Flash", SeriesType::Annual, "1", "DC", "Mint", "Kanigher", "", "", "added"},
            {"Flash", SeriesType::Regular, "1", "DC", "Good", "Broome", "Iris West", "Hero",
             "refused The series holds this issue already in another condition."},
            {"Flash", SeriesType::Regular, "2", "DC", "Good", "Broome", "Iris West", "Villain",
             "added"},
            {"flash", SeriesType::Regular, "1", "dc", "Mint", "", "", "", "copy"},
            {"Flash", SeriesType::Annual, "1", "DC", "Mint", "kanigher", "Kid Flash", "Villain",
             "copy"},
            {"Flash", SeriesType::Trade, "", "DC", "Fine", "Broome", "iris west", "Hero", "added"},
        };
        // Every row gets Series No. 1. The Title column is filled only for the trade, which needs
        // one.
        QString text = QStringLiteral("Series,Type,Series No.,Issue#,Title,Publisher,Condition,"
                                      "Writer,Guest 1,Guest 1 Leaning\r\n");
        QStringList expected;
        for (int r = 0; r < rows.size(); ++r) {
            const Row& row = rows.at(r);
            const QString title =
                row.type == SeriesType::Trade ? QStringLiteral("Omnibus") : QString();
            text += QStringLiteral("%1,%2,1,%3,%4,%5,%6,%7,%8,%9\r\n")
                        .arg(QLatin1String(row.series), SeriesTypeName(row.type),
                             QLatin1String(row.issue), title, QLatin1String(row.publisher),
                             QLatin1String(row.grade), QLatin1String(row.writer),
                             QLatin1String(row.guest), QLatin1String(row.leaning));
            // A trade has no issue, so its expected verdict names the title in the issue's place.
            // Lines start at 2 after the header.
            expected << QStringLiteral("%1 %2 %3 %4")
                            .arg(r + 2)
                            .arg(QLatin1String(row.series),
                                 row.issue[0] ? QString::fromLatin1(row.issue) : title,
                                 QLatin1String(row.verdict));
        }

        Library imported(QStringLiteral("imported.iwl"));
        const ImportReport report = import(imported, parseCsv(text));
        QCOMPARE(verdicts(report), expected);
        QCOMPARE(report.added, 4);
        QCOMPARE(report.copiesAdded, 2);
        QCOMPARE(report.refused, 1);

        Library typed(QStringLiteral("typed.iwl"));
        // The same rows are typed in order. A copy queues the prompter's answers first, and the
        // refused row must come back not stored, as it was refused on import.
        for (const Row& row : rows) {
            AddIssueRequest request;
            request.series = QLatin1String(row.series);
            request.seriesNo = QStringLiteral("1");
            request.issue = QLatin1String(row.issue);
            request.publisher = QLatin1String(row.publisher);
            request.writer = QLatin1String(row.writer);
            if (row.guest[0]) {
                request.guestsChanged = true;
                request.guests[0] = {QLatin1String(row.guest),
                                     QLatin1String(row.leaning) == QLatin1String("Hero")};
            }
            if (row.type == SeriesType::Trade)
                request.title = QStringLiteral("Omnibus");
            if (QLatin1String(row.verdict) == QLatin1String("copy"))
                typed.prompter.answer(true, true);
            // The grade names in the file are turned into the grade number the input page takes.
            const auto grade = gradeOfName(QLatin1String(row.grade));
            QVERIFY(grade);
            const AddIssueResult result = typeIn(typed, row.type, *grade, request);
            QCOMPARE(result.stored(), !QLatin1String(row.verdict).startsWith(u"refused"));
        }
        QVERIFY(typed.prompter.unexpected.isEmpty());
        const QStringList dump = libraryDump(imported.session.library);
        QCOMPARE(dump, libraryDump(typed.session.library));
        // The refused row's new names went with it: the next row made them
        // again, the character with that row's leaning.
        QVERIFY(dump.contains(QStringLiteral("Writer: Broome x2 ")));
        QVERIFY(dump.contains(QStringLiteral("Charactor: Iris West x2 0")));
        QVERIFY(dump.contains(QStringLiteral("Charactor: Kid Flash x2 1")));
        const QStringList tables = imported.tablesInFile();
        // The regular, annual and trade rows each land in their own table.
        for (const char* table : {"10Flash", "20Flash", "30Flash"})
            QVERIFY2(tables.contains(QLatin1String(table)), table);
        QVERIFY(imported.prompter.messages.isEmpty());
    }

    // A run may take a larger page cache while it lasts; after a preview or
    // an import the connection has the size it had before.
    void runLeavesThePageCacheAsFound()
    {
        Library lib;
        const QSqlDatabase db = lib.session.library.database();
        auto cacheSize = [&] {
            QSqlQuery size = runSql(db, QStringLiteral("PRAGMA cache_size"));
            return size.next() ? size.value(0).toLongLong() : 0;
        };
        // In SQLite a negative cache_size counts kibibytes and a positive one counts pages. Both
        // forms must come back unchanged after a preview and after an import.
        runSql(db, QStringLiteral("PRAGMA cache_size = -3000"));
        import(lib, messyCollection(), false);
        QCOMPARE(cacheSize(), -3000);
        import(lib, messyCollection(), true);
        QCOMPARE(cacheSize(), -3000);
        runSql(db, QStringLiteral("PRAGMA cache_size = 900"));
        import(lib, messyCollection(), false);
        QCOMPARE(cacheSize(), 900);
    }

    // An export read back into an empty library gives the same library and
    // the same file again: every field, every series type, guests by name.
    void exportRoundTrips()
    {
        Library first(QStringLiteral("first.iwl"));
        import(first, messyCollection());
        AddIssueRequest misc;
        misc.series = QStringLiteral("Con Specials");
        misc.seriesNo = QStringLiteral("2");
        misc.issue = QStringLiteral("3");
        misc.print = QStringLiteral("B");
        misc.title = QStringLiteral("Ashcan; preview");
        misc.category = QStringLiteral("Promo");
        misc.publisher = QStringLiteral("Image");
        misc.date = QStringLiteral("09/97");
        misc.copies = QStringLiteral("3");
        misc.price = QStringLiteral("$2.00");
        misc.nearMint = QStringLiteral("$10.00");
        misc.conditionValue = QStringLiteral("$7.00");
        misc.sale = QStringLiteral("1");
        misc.salePrice = QStringLiteral("$9.00");
        misc.autographs = QStringLiteral("1");
        misc.autographValue = QStringLiteral("$25.00");
        misc.location = QStringLiteral("Shelf");
        misc.penciller = QStringLiteral("Jim Lee");
        misc.inker = QStringLiteral("Scott Williams");
        misc.writer = QStringLiteral("Alan Moore");
        misc.comments = QStringLiteral("  spaced  ");
        misc.guestsChanged = true;
        misc.guests[1] = {QStringLiteral("Spawn"), true};
        misc.guests[3] = {QStringLiteral("Doctor Doom"), false};
        QVERIFY(typeIn(first, SeriesType::Misc, 2, misc).stored());

        // collectionCsv counts the rows it writes: the four issues the fixture added, with the
        // copy in one of them, plus the Misc one.
        int count = 0;
        const QString text = collectionCsv(first.session.library, &count);
        QCOMPARE(count, 5);
        const CsvTable table = parseCsv(text);
        // Its headers are the import's field names.
        for (int f = 0; f < IssueFieldCount; ++f)
            QCOMPARE(guessMapping(table.headers).column(IssueField(f)), f);

        Library second(QStringLiteral("second.iwl"));
        const ImportReport report = import(second, table);
        QCOMPARE(report.refused, 0);
        QCOMPARE(report.added, 5);
        // Only the issue rows and the names they point to are compared, with issuesOnly set.
        QCOMPARE(libraryDump(second.session.library, true),
                 libraryDump(first.session.library, true));
        // Exporting the second library gives the very same text.
        QCOMPARE(collectionCsv(second.session.library), text);
        // The Misc row shows the grade and the leanings written as names, empty guest places as
        // empty cells, and the comment quoted for its edge spaces. The semicolon in the title
        // needs no quotes with a comma delimiter.
        QVERIFY(text.contains(QStringLiteral(
            "Con Specials,Misc,2,3,B,Ashcan; preview,Image,Promo,09/97,3,Very Fine,$2.00,$10.00,"
            "$7.00,1,$9.00,1,$25.00,Shelf,Alan Moore,Jim Lee,Scott Williams,,,Spawn,Hero,,,"
            "Doctor Doom,Villain,,,\"  spaced  \"\r\n")));
    }

    // Spaces left around a spreadsheet's cells are not part of the issue:
    // " a " and " 2 " are stored as "a" and "2", and an issue owned already,
    // written with spaces, counts another copy rather than adding a row.
    // Titles and comments keep their text as it is.
    void cellsAreTrimmed()
    {
        Library lib;
        // The second row repeats the first with spaces, so its copies are added: 1 + 2 = 3. The
        // stored row keeps the first row's title, Clean, and its empty comment.
        const CsvTable table = parseCsv(QStringLiteral(
            "Series,Series No.,Issue#,Print,Publisher,Condition,Copies,Title,Comments\n"
            "Hulk,2,5,a,Marvel,Mint,1,Clean,\n"
            // No-break spaces, as a cell copied from a web page has them.
            " Hulk , 2 ,\u00a05\u00a0, a , Marvel , Mint , 2 ,\" Spaced \",\" again \"\n"
            "Hulk, 3 , 6 , b ,Marvel,Mint, 4 ,\" Six \",\" note \"\n"));
        const ImportReport report = import(lib, table);
        QCOMPARE(verdicts(report),
                 (QStringList{"2 Hulk 5 added", "3 Hulk 5 copy", "4 Hulk 6 added"}));
        QSqlQuery rows = lib.query(QStringLiteral(
            "SELECT \"SeriesNo\", \"Issue\", typeof(\"Issue\"), \"Print\", \"Copies\", \"Title\", "
            "\"Comments\" FROM \"10Hulk\" ORDER BY rowid"));
        QStringList stored;
        while (rows.next()) {
            QStringList fields;
            for (int i = 0; i < 7; ++i)
                fields << rows.value(i).toString();
            stored << QLatin1Char('[') + fields.join(QStringLiteral("][")) + QLatin1Char(']');
        }
        // typeof integer shows the trimmed issue is stored as a number, not as text.
        QCOMPARE(stored, (QStringList{"[2][5][integer][a][3][Clean][]",
                                      "[3][6][integer][b][4][ Six ][ note ]"}));
    }

    // Texts a spreadsheet would run as formulas go out with a "'" before them
    // and come back in without it: the export read back is the same library
    // and the same file again. A negative issue number stays a number, and a
    // title that starts with "'" keeps it.
    void exportGuardsFormulasAndRoundTrips()
    {
        Library first(QStringLiteral("first.iwl"));
        AddIssueRequest formula;
        formula.series = QStringLiteral("Hulk");
        // An issue of -1 is the one cell allowed to start with a formula character, because it is
        // a number.
        formula.issue = QStringLiteral("-1");
        formula.publisher = QStringLiteral("@Marvel");
        formula.title = QStringLiteral("=HYPERLINK(\"http://x.example/\",\"Hulk\")");
        formula.writer = QStringLiteral("+Stan");
        formula.location = QStringLiteral("-Box 1");
        formula.comments = QStringLiteral("\tindented");
        formula.guestsChanged = true;
        formula.guests[0] = {QStringLiteral("=Doom"), false};
        QVERIFY(typeIn(first, SeriesType::Regular, 1, formula).stored());
        AddIssueRequest quoted;
        quoted.series = QStringLiteral("Hulk");
        quoted.issue = QStringLiteral("2");
        quoted.publisher = QStringLiteral("Marvel");
        quoted.title = QStringLiteral("'Mazing Man");
        quoted.comments = QStringLiteral("'@SUM(1)");
        QVERIFY(typeIn(first, SeriesType::Regular, 1, quoted).stored());

        const QString text = collectionCsv(first.session.library);
        const CsvTable table = parseCsv(text);
        QCOMPARE(table.rows.size(), 2);
        const QStringList& one = table.rows.at(0).cells;
        auto cell = [](const QStringList& cells, IssueField field) { return cells.at(int(field)); };
        QCOMPARE(cell(one, IssueField::Title),
                 QStringLiteral("'=HYPERLINK(\"http://x.example/\",\"Hulk\")"));
        QCOMPARE(cell(one, IssueField::Publisher), QStringLiteral("'@Marvel"));
        QCOMPARE(cell(one, IssueField::Writer), QStringLiteral("'+Stan"));
        QCOMPARE(cell(one, IssueField::Location), QStringLiteral("'-Box 1"));
        QCOMPARE(cell(one, IssueField::Comments), QStringLiteral("'\tindented"));
        QCOMPARE(cell(one, IssueField::Guest1), QStringLiteral("'=Doom"));
        QCOMPARE(cell(one, IssueField::Issue), QStringLiteral("-1"));
        const QStringList& two = table.rows.at(1).cells;
        QCOMPARE(cell(two, IssueField::Title), QStringLiteral("'Mazing Man"));
        QCOMPARE(cell(two, IssueField::Comments), QStringLiteral("''@SUM(1)"));
        // No cell of the file starts a formula but a number.
        for (const CsvRecord& row : table.rows) {
            for (const QString& c : row.cells)
                QVERIFY2(c.isEmpty() || !QStringLiteral("=+-@\t\r").contains(c.front()) ||
                             c == QLatin1String("-1"),
                         qPrintable(c));
        }

        Library second(QStringLiteral("second.iwl"));
        const ImportReport report = import(second, table);
        QVERIFY2(report.refused == 0, qPrintable(verdicts(report).join('\n')));
        QCOMPARE(report.added, 2);
        QCOMPARE(libraryDump(second.session.library, true),
                 libraryDump(first.session.library, true));
        QCOMPARE(collectionCsv(second.session.library), text);
        // Ordered by Issue, the -1 row comes first. Its title and comment are stored without the
        // guard the file gave them.
        QCOMPARE(
            second
                .value(QStringLiteral("SELECT \"Title\" || '|' || \"Comments\" FROM \"10Hulk\" "
                                      "ORDER BY \"Issue\""))
                .toString(),
            QStringLiteral("=HYPERLINK(\"http://x.example/\",\"Hulk\")|\tindented"));
    }

    // A spreadsheet's file with the "'" before a formula character: the
    // import takes it off; any other "'" is part of the text.
    void importTakesTheFormulaGuardOff()
    {
        Library lib;
        // Row 2's ''=2 and '\t=3 each lose one apostrophe. 'Mazing and O'Neil keep theirs, since
        // no formula character follows.
        const CsvTable table =
            parseCsv(QStringLiteral("Series,Issue,Publisher,Condition,Title,Writer,Comments\n"
                                    "Hulk,1,'@Marvel,Mint,'=1+1,'-Stan,'Mazing\n"
                                    "Hulk,2,Marvel,Mint,''=2,O'Neil,'\t=3\n"));
        QCOMPARE(verdicts(import(lib, table)), (QStringList{"2 Hulk 1 added", "3 Hulk 2 added"}));
        QSqlQuery rows = lib.query(QStringLiteral(
            "SELECT \"Title\", \"Comments\", (SELECT \"Pub\" FROM \"Pub\" WHERE \"PubID\" = "
            "i.\"PubID\"), (SELECT \"Writer\" FROM \"Writer\" WHERE \"WriterID\" = i.\"WriterID\") "
            "FROM \"10Hulk\" AS i ORDER BY \"Issue\""));
        QStringList stored;
        while (rows.next())
            stored << QStringList{rows.value(0).toString(), rows.value(1).toString(),
                                  rows.value(2).toString(), rows.value(3).toString()}
                          .join(QLatin1Char('|'));
        QCOMPARE(stored, (QStringList{"=1+1|'Mazing|@Marvel|-Stan", "'=2|\t=3|Marvel|O'Neil"}));
    }

    void rowsWithoutAGradeTakeTheChosenOne()
    {
        Library lib;
        const CsvTable table = parseCsv(QStringLiteral("Series,Issue,Publisher,Grade,NM Value\n"
                                                       "Hulk,1,Marvel,,$10\n"));
        // An empty grade refuses the row unless gradeWhenEmpty gives one.
        QCOMPARE(verdicts(import(lib, table, false)),
                 QStringList{"2 Hulk 1 refused The Condition is empty."});
        ImportOptions options;
        options.gradeWhenEmpty = 3;
        QCOMPARE(verdicts(import(lib, table, true, options)), QStringList{"2 Hulk 1 added"});
        // The row is stored with the chosen grade 3, and its Value is $5.00 although the NM Value
        // cell held $10.
        QCOMPARE(lib.value(QStringLiteral("SELECT \"CondID\" || ' ' || \"Value\" FROM \"10Hulk\""))
                     .toString(),
                 QStringLiteral("3 $5.00"));
    }

    void badCellsAreRefusedWithTheirField_data()
    {
        QTest::addColumn<QString>("row");
        QTest::addColumn<QString>("reason");
        // Each row has one bad cell and valid others, so the refusal must name that cell's field.
        QTest::newRow("type") << "Hulk,Comic,1,Marvel,Mint,,,"
                              << "Series Type ''Comic'' is not Issue, Annual, Trade or Misc.";
        QTest::newRow("copies") << "Hulk,,1,Marvel,Mint,two,,"
                                << "Total Copies ''two'' is not a whole number.";
        QTest::newRow("negative copies") << "Hulk,,1,Marvel,Mint,-1,,"
                                         << "Total Copies ''-1'' is not a whole number.";
        QTest::newRow("date") << "Hulk,,1,Marvel,Mint,,1997-09-01,"
                              << "Issue Date ''1997-09-01'' is not a month and year such as 09/97.";
        QTest::newRow("trade without title") << "Hulk,Trade,1,Marvel,Mint,,,"
                                             << "You need to specify the Title of the book.";
        // The type written as 4 is read as Misc, which then needs a category.
        QTest::newRow("misc without category") << "Hulk,4,1,Marvel,Mint,,,"
                                               << "You need to specify what Catagory its in.";
        // The last two rows are refused for reasons not fixed here; only that a reason is given is
        // checked.
        QTest::newRow("series that cannot be a table") << "Hulk*,,1,Marvel,Mint,,," << QString();
        QTest::newRow("title too long") << "Hulk,,1,Marvel,Mint,,," + QString(51, 'x') << QString();
    }
    void badCellsAreRefusedWithTheirField()
    {
        QFETCH(QString, row);
        QFETCH(QString, reason);
        Library lib;
        const CsvTable table = parseCsv(
            QStringLiteral("Series,Series Type,Issue#,Publisher,Condition,Copies,Date,Title\n") +
            row);
        const ImportReport report = import(lib, table);
        QCOMPARE(report.rows.size(), 1);
        QCOMPARE(report.rows.first().outcome, RowOutcome::Refused);
        if (!reason.isEmpty())
            QCOMPARE(report.rows.first().reason, reason);
        else
            QVERIFY(!report.rows.first().reason.isEmpty());
        // A refused row leaves neither a publisher nor a series table behind.
        QCOMPARE(lib.rows(QStringLiteral("Pub")), 0);
        QVERIFY(!lib.tablesInFile().contains(QStringLiteral("10Hulk")));
    }
};

QTEST_GUILESS_MAIN(TestImportCollection)
#include "tst_import_collection.moc"
