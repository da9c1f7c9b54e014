/*
 * Runs RunPriceUpdate on libraries seeded through the Library fixture, against update files built
 * by UpdateFileMaker in temporary folders, then reads back each series table's NMValue and Value,
 * the NewPrice and AutoNoMatch result tables, LastUpdated in **Info, the counters of
 * PriceUpdateResult and the messages the ScriptedPrompter took. Cases cover how issues and
 * publishers match, how values are worked out, refusals, cancelling through the progress callback,
 * disk and lock failures, and files built to run code; a run that does not complete must leave the
 * library's bytes unchanged, and the file is compared byte for byte to show it was only read.
 */
#include "input/collection_fixture.h"
#include "priceupdate/price_update.h"
#include "shell/shell_fixture.h"
#include "update_file_maker.h"

#include <QDir>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using namespace iw;
using iw::test::Immutable;
using iw::test::Library;
using iw::test::ScriptedPrompter;
using iw::test::UpdateFileMaker;
using iw::test::UpdateRow;

namespace
{

// The text every completed run shows; runs with refused issues add a paragraph to it.
const QString Complete = QStringLiteral("AutoUpdate is complete.");
// Ends the message of a cancelled or failed run, and of the refusal for a library without its
// **Info row.
const QString Unchanged =
    QStringLiteral("Nothing was changed: the collection is as it was before the update.");

// Builds the columns of one issue row for seedIssue; a null print becomes an empty text, so a
// caller that passes none stores '' rather than NULL.
QVariantMap issueFields(int issue, qint64 pubId, const QString& value, const QString& nearMint,
                        int condId, const QString& print = QString())
{
    return {{"SeriesNo", "1"},  {"Issue", issue},       {"Print", print.isNull() ? "" : print},
            {"PubID", pubId},   {"Value", value},       {"NMValue", nearMint},
            {"CondID", condId}, {"Title", "some title"}};
}

QString text(const QVariant& v)
{
    // NULL shows as '-' so a row tells a missing value from an empty one, as in 'Spawn|1|-|-|-|-'.
    return v.isNull() ? QStringLiteral("-") : v.toString();
}

// Rows of a result table, one text per row, in the order written.
QStringList resultRows(Library& lib, const QString& table)
{
    // The two result tables have different columns: NewPrice holds the old and new price,
    // AutoNoMatch the Type that marks why an issue went unmatched.
    const QString columns = table == QLatin1String("NewPrice")
                                ? "Series, Pub, Issue, Print, SeriesNo, OldPrice, NewPrice"
                                : "Series, Type, Pub, Issue, Print, SeriesNo";
    // rowid grows with each insert, so the list shows the rows in the order the run wrote them.
    QSqlQuery q = lib.query(
        QStringLiteral("SELECT %1 FROM %2 ORDER BY rowid").arg(columns, quoteIdentifier(table)));
    QStringList rows;
    while (q.next()) {
        QStringList fields;
        for (int i = 0; i < q.record().count(); ++i)
            fields << text(q.value(i));
        // Fields join with '|', e.g. 'Batman|DC|5||1|$10.00|15' for Batman issue 5 with an empty
        // Print.
        rows << fields.join(QLatin1Char('|'));
    }
    return rows;
}

// NMValue and Value of an issue of a series table.
QString values(Library& lib, const QString& table, int issue)
{
    // Gives 'NMValue|Value' of the first row with that issue, or 'none' when the table has no such
    // row.
    QSqlQuery q = lib.query(
        QStringLiteral("SELECT NMValue, Value FROM %1 WHERE Issue = ?").arg(quoteIdentifier(table)),
        {issue});
    return q.next() ? text(q.value(0)) + QLatin1Char('|') + text(q.value(1)) : QString("none");
}

QString lastUpdated(Library& lib)
{
    return text(lib.value(QStringLiteral("SELECT LastUpdated FROM \"**Info\"")));
}

QByteArray bytesOf(const QString& path)
{
    // An empty path reads as no bytes, for the refusal with no path.
    return path.isEmpty() ? QByteArray() : iw::test::fileBytes(path);
}

// Results of an earlier run, which every run must replace.
void seedEarlierResults(Library& lib)
{
    // Each result table gets one row and LastUpdated a month, so a run that completes is seen to
    // replace them and one that stops is seen to keep them.
    lib.query("INSERT INTO NewPrice (Series, Pub, Issue, Print, SeriesNo, OldPrice, NewPrice) "
              "VALUES ('Old', 'DC', 1, '', '1', '$1', '$2')");
    lib.query("INSERT INTO AutoNoMatch (Series, Type) VALUES ('Gone', 1)");
    lib.query("UPDATE \"**Info\" SET LastUpdated = '08/99'");
}

} // namespace

class TestPriceUpdate : public QObject
{
    Q_OBJECT
private slots:
    void appliesNewValuesAndRecordsWhatItFound()
    {
        Library lib;
        const qint64 dc = lib.keyOf("Pub", "DC");
        const qint64 marvel = lib.keyOf("Pub", "Marvel");
        // With the file's amounts below, CondID 3 gives half ($30.00 makes 15), CondID 1 the
        // amount itself ($4.50 makes 4.5) and CondID 0 one and a half times ($100.00 makes 150).
        lib.seedIssue(1, "Batman", issueFields(5, dc, "$10.00", "$20.00", 3));
        lib.seedIssue(1, "Batman", issueFields(6, dc, "$5.00", "$5.00", 1));
        lib.seedIssue(1, "Dr. Strange", issueFields(1, marvel, "$90.00", "$60.00", 0));
        seedEarlierResults(lib);

        QTemporaryDir dir;
        const QString path = dir.filePath("Oct99.cbo");
        {
            // The file's keys are its own: the library's key of DC is Image's here,
            // and names match whatever their letter case.
            UpdateFileMaker file(path);
            // dc is the library's key of DC, but in the file it names Image, so the first Batman 5
            // row carries another publisher and must be passed over for the row keyed 70, which is
            // 'dc'.
            file.info("10/99").pub("Image", dc).pub("dc", 70).pub("MARVEL", 71);
            file.series("Batman", {{5, "1", "", dc, "$1.00"},
                                   {5, "1", "", 70, "$30.00"},
                                   {6, "1", "", 70, "$4.50"},
                                   {7, "1", "", 70, "$3.00"}});
            // Dr. Strange's table is built without an index, so its issue is found by reading the
            // table through.
            file.series("Dr. Strange", {{1, "1", "", 71, "$100.00"}}, false);
        }
        const QByteArray fileBefore = bytesOf(path);

        const PriceUpdateResult r = RunPriceUpdate(lib.session.library, lib.prompter, path);
        QCOMPARE(r.outcome, PriceUpdateOutcome::Completed);
        QCOMPARE(r.edition, QStringLiteral("10/99"));
        // Two series are walked, Batman and Dr. Strange; Batman 7 is in the file but not in the
        // library and appears in none of the counters.
        QCOMPARE(r.seriesWalked, 2);
        QCOMPARE(r.issuesFound, 3);
        QCOMPARE(r.issuesNotFound, 0);
        QCOMPARE(r.seriesMissing, 0);
        QCOMPARE(r.issuesNotUpdated, 0);
        QCOMPARE(lib.prompter.messages.size(), 1);
        QCOMPARE(lib.prompter.messages.at(0).text, Complete);
        QCOMPARE(lib.prompter.messages.at(0).title, QStringLiteral("Inkwarden"));
        QCOMPARE(lib.prompter.messages.at(0).icon, MessageIcon::None);

        // NMValue takes the file's text as it stands and Value the amount worked out from it; the
        // dot of Dr. Strange appears as * in its table name, while the result rows name the series
        // with its dot.
        QCOMPARE(values(lib, "10Batman", 5), QStringLiteral("$30.00|15"));
        QCOMPARE(values(lib, "10Batman", 6), QStringLiteral("$4.50|4.5"));
        QCOMPARE(values(lib, "10Dr* Strange", 1), QStringLiteral("$100.00|150"));
        // OldPrice is the Value before the run and NewPrice the worked-out Value; the earlier
        // run's 'Old' row is gone.
        QCOMPARE(resultRows(lib, "NewPrice"),
                 QStringList({"Batman|DC|5||1|$10.00|15", "Batman|DC|6||1|$5.00|4.5",
                              "Dr. Strange|Marvel|1||1|$90.00|150"}));
        // The earlier 'Gone' row is cleared though this run had nothing to add.
        QCOMPARE(resultRows(lib, "AutoNoMatch"), QStringList());
        QCOMPARE(lastUpdated(lib), QStringLiteral("10/99"));
        // Read, never written.
        QCOMPARE(bytesOf(path), fileBefore);
    }

    void libraryWithoutRegularSeriesThatHoldIssues()
    {
        Library lib;
        const qint64 dc = lib.keyOf("Pub", "DC");
        // Series of types 2, 3 and 4 sit in tables 20Batman, 30Dark Knight and 40Posters, as the
        // checks below read them.
        lib.seedIssue(2, "Batman", issueFields(5, dc, "$10.00", "$20.00", 1));
        lib.seedIssue(3, "Dark Knight", issueFields(1, dc, "$10.00", "$20.00", 1));
        lib.seedIssue(4, "Posters", issueFields(1, dc, "$10.00", "$20.00", 1));
        lib.session.state.CurrentSeriesType = SeriesType::Regular;
        QString empty = QStringLiteral("Superman");
        // An empty regular series table, named 11Superman as checked below.
        CreateSeriesTable(lib.session.library, lib.session.state, empty, SeriesTableState::Empty);
        seedEarlierResults(lib);

        QTemporaryDir dir;
        const QString path = dir.filePath("Oct99.cbo");
        {
            // Every one of them has a table in the file that would match.
            UpdateFileMaker file(path);
            file.info("10/99").pub("DC", 70);
            for (const char* name : {"Batman", "Dark Knight", "Posters", "Superman"})
                file.series(name, {{5, "1", "", 70, "$99.00"}, {1, "1", "", 70, "$99.00"}});
        }

        const PriceUpdateResult r = RunPriceUpdate(lib.session.library, lib.prompter, path);
        QCOMPARE(r.outcome, PriceUpdateOutcome::Completed);
        // No table is walked: the other types are passed over, and so is the empty regular table,
        // though the file has a table for each of the four names.
        QCOMPARE(r.seriesWalked, 0);
        QCOMPARE(lib.prompter.allTexts(), QStringList{Complete});
        QCOMPARE(resultRows(lib, "NewPrice"), QStringList());
        QCOMPARE(resultRows(lib, "AutoNoMatch"), QStringList());
        // A run that walks nothing still records the edition and clears the earlier results.
        QCOMPARE(lastUpdated(lib), QStringLiteral("10/99"));
        QCOMPARE(values(lib, "20Batman", 5), QStringLiteral("$20.00|$10.00"));
        QCOMPARE(values(lib, "30Dark Knight", 1), QStringLiteral("$20.00|$10.00"));
        QCOMPARE(values(lib, "40Posters", 1), QStringLiteral("$20.00|$10.00"));
        QCOMPARE(lib.rows("11Superman"), 0);
    }

    void sameFileTwiceKeepsOnlyTheSecondRun()
    {
        Library lib;
        const qint64 dc = lib.keyOf("Pub", "DC");
        lib.seedIssue(1, "Batman", issueFields(5, dc, "$10.00", "$20.00", 3));
        lib.seedIssue(1, "Batman", issueFields(6, dc, "$5.00", "$5.00", 1));
        // Spawn has no table in the file and Batman 6 no row in it; the second run's AutoNoMatch
        // names both.
        lib.seedIssue(1, "Spawn", issueFields(1, dc, "$5.00", "$5.00", 1));
        QTemporaryDir dir;
        const QString path = dir.filePath("Oct99.cbo");
        {
            UpdateFileMaker file(path);
            file.info("10/99").pub("DC", 70);
            file.series("Batman", {{5, "1", "", 70, "$30.00"}});
        }

        QCOMPARE(RunPriceUpdate(lib.session.library, lib.prompter, path).outcome,
                 PriceUpdateOutcome::Completed);
        QCOMPARE(resultRows(lib, "NewPrice"), QStringList{"Batman|DC|5||1|$10.00|15"});
        const PriceUpdateResult second = RunPriceUpdate(lib.session.library, lib.prompter, path);
        QCOMPARE(second.outcome, PriceUpdateOutcome::Completed);
        // The second run's old price is the 15 the first run wrote and its new value again 15, so
        // an unchanged value still gets a NewPrice row; the first run's row is gone.
        QCOMPARE(resultRows(lib, "NewPrice"), QStringList{"Batman|DC|5||1|15|15"});
        // Type 2 marks an issue the file lacks and Type 1 a series without a table, whose other
        // fields are NULL.
        QCOMPARE(resultRows(lib, "AutoNoMatch"),
                 QStringList({"Batman|2|DC|6||1", "Spawn|1|-|-|-|-"}));
        QCOMPARE(values(lib, "10Batman", 5), QStringLiteral("$30.00|15"));
        QCOMPARE(lib.prompter.allTexts(), QStringList({Complete, Complete}));
    }

    void valuesWorkedOutFromTheUpdateFile_data()
    {
        QTest::addColumn<QString>("storedValue");
        QTest::addColumn<int>("condId");
        QTest::addColumn<QString>("updateValue");
        QTest::addColumn<QString>("newValue");
        QTest::addColumn<QString>("oldPrice");
        // With an empty stored Value, CondID 1 gives 8 from $8.00, and the old price recorded is
        // that same 8.
        QTest::newRow("empty Value: the new value is also the old") << "" << 1 << "$8.00"
                                                                    << "8"
                                                                    << "8";
        // CondID 0 gives one and a half times the file's amount: $10.00 makes 15.
        QTest::newRow("Mint") << "$4.00" << 0 << "$10.00"
                              << "15"
                              << "$4.00";
        // Condition codes 7 and 200 give an empty Value, while NMValue still takes the file's
        // text.
        QTest::newRow("condition code 7") << "$4.00" << 7 << "$8.00"
                                          << ""
                                          << "$4.00";
        QTest::newRow("condition code 200") << "$4.00" << 200 << "$8.00"
                                            << ""
                                            << "$4.00";
        // '$' alone reads as no amount and leaves Value empty while NMValue becomes '$'.
        QTest::newRow("Value of $ alone") << "$4.00" << 1 << "$"
                                          << ""
                                          << "$4.00";
        // $9,999,999.99 at CondID 0 gives 14999999.985: the commas are dropped and all three
        // decimals kept.
        QTest::newRow("largest money at Mint") << "$4.00" << 0 << "$9,999,999.99"
                                               << "14999999.985"
                                               << "$4.00";
    }
    void valuesWorkedOutFromTheUpdateFile()
    {
        QFETCH(QString, storedValue);
        QFETCH(int, condId);
        QFETCH(QString, updateValue);
        QFETCH(QString, newValue);
        QFETCH(QString, oldPrice);
        Library lib;
        const qint64 dc = lib.keyOf("Pub", "DC");
        lib.seedIssue(1, "Batman", issueFields(5, dc, storedValue, "$3.00", condId));
        QTemporaryDir dir;
        const QString path = dir.filePath("Oct99.cbo");
        {
            UpdateFileMaker file(path);
            file.info("10/99").pub("DC", 70);
            file.series("Batman", {{5, "1", "", 70, updateValue}});
        }

        const PriceUpdateResult r = RunPriceUpdate(lib.session.library, lib.prompter, path);
        QCOMPARE(r.outcome, PriceUpdateOutcome::Completed);
        // In every row NMValue takes the file's text unchanged.
        QCOMPARE(values(lib, "10Batman", 5), updateValue + '|' + newValue);
        QCOMPARE(resultRows(lib, "NewPrice"),
                 QStringList{QStringLiteral("Batman|DC|5||1|%1|%2").arg(oldPrice, newValue)});
        QCOMPARE(lib.prompter.allTexts(), QStringList{Complete});
    }

    void newPriceTheIssueCannotTake_data()
    {
        QTest::addColumn<QVariantList>("updateValues"); // for issues 5 and 7
        QTest::addColumn<QString>("message");
        QTest::addColumn<QStringList>("noMatch"); // Series|Type|Pub|Issue|Print|SeriesNo
        // One refused issue adds a paragraph in the singular; two use the plural form below.
        const QString one = Complete + QStringLiteral("\n\n1 issue could not be updated: its new "
                                                      "value in the update file is not an "
                                                      "amount or is too long. The NoMatch "
                                                      "Report names it.");
        const QString two = Complete + QStringLiteral("\n\n2 issues could not be updated: their "
                                                      "new values in the update file are not "
                                                      "amounts or are too long. The NoMatch "
                                                      "Report names them.");
        // Type 3 marks a value that is not an amount, and NULL counts as one; Type 4 marks a value
        // too long for the money column. Issue 5 has print letter B, which shows in its
        // AutoNoMatch row.
        QTest::newRow("not an amount")
            << QVariantList{"abc", "$2.00"} << one << QStringList{"Batman|3|DC|5|B|1"};
        QTest::newRow("no value") << QVariantList{QVariant(), "$2.00"} << one
                                  << QStringList{"Batman|3|DC|5|B|1"};
        QTest::newRow("longer than a money text")
            << QVariantList{"$99,999,999.99", "$2.00"} << one << QStringList{"Batman|4|DC|5|B|1"};
        // '12 dollars' is not an amount and '$123456789012345' is too long, so issues 5 and 7 are
        // both refused.
        QTest::newRow("two of them") << QVariantList{"12 dollars", "$123456789012345"} << two
                                     << QStringList{"Batman|3|DC|5|B|1", "Batman|4|DC|7||1"};
    }
    void newPriceTheIssueCannotTake()
    {
        QFETCH(QVariantList, updateValues);
        QFETCH(QString, message);
        QFETCH(QStringList, noMatch);
        Library lib;
        const qint64 dc = lib.keyOf("Pub", "DC");
        // Issue 6 is given $1.00 in every case, to show that the other issues are still updated in
        // a run that refuses some.
        lib.seedIssue(1, "Batman", issueFields(5, dc, "$10.00", "$20.00", 1, "B"));
        lib.seedIssue(1, "Batman", issueFields(6, dc, "$10.00", "$20.00", 1));
        lib.seedIssue(1, "Batman", issueFields(7, dc, "$10.00", "$20.00", 1));
        QTemporaryDir dir;
        const QString path = dir.filePath("Oct99.cbo");
        {
            UpdateFileMaker file(path);
            file.info("10/99").pub("DC", 70);
            file.series("Batman", {{5, "1", "B", 70, updateValues.at(0)},
                                   {6, "1", "", 70, "$1.00"},
                                   {7, "1", "", 70, updateValues.at(1)}});
        }

        const PriceUpdateResult r = RunPriceUpdate(lib.session.library, lib.prompter, path);
        QCOMPARE(r.outcome, PriceUpdateOutcome::Completed);
        QCOMPARE(lib.prompter.allTexts(), QStringList{message});
        // The two-issue message tells the cases apart: only then is issue 7 refused.
        const bool seventhRefused = message.contains("2 issues");
        QCOMPARE(r.issuesNotUpdated, seventhRefused ? 2 : 1);
        // A refused issue keeps its values and is named, with why, among the
        // issues the update found no use for; the others are updated in the
        // same run.
        QCOMPARE(values(lib, "10Batman", 5), QStringLiteral("$20.00|$10.00"));
        // $1.00 at CondID 1 gives Value 1.
        QCOMPARE(values(lib, "10Batman", 6), QStringLiteral("$1.00|1"));
        QStringList changed{"Batman|DC|6||1|$10.00|1"};
        // A taken issue 7 gets 2 from $2.00 and its own NewPrice row after issue 6.
        if (seventhRefused)
            QCOMPARE(values(lib, "10Batman", 7), QStringLiteral("$20.00|$10.00"));
        else
            changed << "Batman|DC|7||1|$10.00|2";
        QCOMPARE(resultRows(lib, "NewPrice"), changed);
        QCOMPARE(resultRows(lib, "AutoNoMatch"), noMatch);
        // Refused issues count in issuesNotUpdated, not in issuesNotFound.
        QCOMPARE(r.issuesNotFound, 0);
        QCOMPARE(lastUpdated(lib), QStringLiteral("10/99"));
    }

    // Each series table is checked against its own widths, however the
    // tables before it were made: a table of an earlier version takes money
    // of 9 characters, one of today 13.
    void eachSeriesKeepsItsOwnWidths_data()
    {
        QTest::addColumn<QString>("older"); // the series whose table is the earlier version's
        QTest::newRow("older table walked first") << "Aquaman";
        QTest::newRow("older table walked last") << "Zatanna";
    }
    void eachSeriesKeepsItsOwnWidths()
    {
        QFETCH(QString, older);
        Library lib;
        // The older table is made by hand, STRICT, with CHECK constraints of 9 characters on Value
        // and NMValue; the other series' table is made by seedIssue.
        lib.query(QStringLiteral(
                      "CREATE TABLE %1 (\"SeriesNo\" TEXT, \"Issue\" INTEGER, \"Print\" TEXT, "
                      "\"Value\" TEXT CHECK (\"Value\" IS NULL OR length(\"Value\") <= 9), "
                      "\"NMValue\" TEXT CHECK (\"NMValue\" IS NULL OR length(\"NMValue\") <= 9), "
                      "\"Title\" TEXT, \"CatID\" INTEGER, \"LocID\" INTEGER, \"PubID\" INTEGER, "
                      "\"ArtistID\" INTEGER, \"InkID\" INTEGER, \"WriterID\" INTEGER, \"CondID\" "
                      "INTEGER, \"GuestID\" INTEGER, \"Sale\" INTEGER, \"SalePrice\" TEXT, "
                      "\"Autograph\" TEXT, \"AutographValue\" TEXT, \"Cost\" TEXT, \"Date\" TEXT, "
                      "\"Copies\" TEXT, \"Comments\" TEXT) STRICT")
                      .arg(quoteIdentifier(QStringLiteral("10") + older)));
        // The library's list of tables is read again so the hand-made table is known before issues
        // are seeded into it.
        lib.session.library.refreshTables();
        const qint64 dc = lib.keyOf("Pub", "DC");
        QTemporaryDir dir;
        const QString path = dir.filePath("Oct99.cbo");
        UpdateFileMaker file(path);
        file.info("10/99").pub("DC", 70);
        // Aquaman sorts before Zatanna, so the two data rows put the older table first or last in
        // the walk.
        for (const QString series : {"Aquaman", "Zatanna"}) {
            // Issue 2's near-mint value and issue 3's condition value (at
            // Mint) are 10 and 11 characters; the refused rows lie between
            // rows that are taken.
            for (int issue = 1; issue <= 4; ++issue)
                lib.seedIssue(1, series,
                              issueFields(issue, dc, "$1.00", "$1.00", issue == 3 ? 0 : 1));
            // '$12,345.67' is 10 characters for NMValue; '999999.99' at CondID 0 gives
            // 1499999.985, 11 characters for Value. Both fit 13 and exceed 9.
            file.series(series, {{1, "1", "", 70, "$2.00"},
                                 {2, "1", "", 70, "$12,345.67"},
                                 {3, "1", "", 70, "999999.99"},
                                 {4, "1", "", 70, "$3.00"}});
        }
        // close finishes the file before the run, as this maker is not ended by a closing brace.
        file.close();

        const PriceUpdateResult r = RunPriceUpdate(lib.session.library, lib.prompter, path);
        QCOMPARE(r.outcome, PriceUpdateOutcome::Completed);
        // Only the older table refuses, two issues; the six others count as found.
        QCOMPARE(r.issuesNotUpdated, 2);
        QCOMPARE(r.issuesFound, 6);
        QStringList changed;
        for (const QString series : {"Aquaman", "Zatanna"}) {
            const QString table = QStringLiteral("10") + series;
            QCOMPARE(values(lib, table, 1), QStringLiteral("$2.00|2"));
            QCOMPARE(values(lib, table, 4), QStringLiteral("$3.00|3"));
            if (series == older) {
                // Refused rows keep both old values and appear in AutoNoMatch with Type 4.
                QCOMPARE(values(lib, table, 2), QStringLiteral("$1.00|$1.00"));
                QCOMPARE(values(lib, table, 3), QStringLiteral("$1.00|$1.00"));
                changed << series + "|DC|1||1|$1.00|2" << series + "|DC|4||1|$1.00|3";
            } else {
                QCOMPARE(values(lib, table, 2), QStringLiteral("$12,345.67|12345.67"));
                QCOMPARE(values(lib, table, 3), QStringLiteral("999999.99|1499999.985"));
                changed << series + "|DC|1||1|$1.00|2" << series + "|DC|2||1|$1.00|12345.67"
                        << series + "|DC|3||1|$1.00|1499999.985" << series + "|DC|4||1|$1.00|3";
            }
        }
        QCOMPARE(resultRows(lib, "NewPrice"), changed);
        QCOMPARE(resultRows(lib, "AutoNoMatch"),
                 QStringList({older + "|4|DC|2||1", older + "|4|DC|3||1"}));
    }

    void textsMatchAsTheLibrarySeeksThem_data()
    {
        QTest::addColumn<QVariant>("storedPrint");
        QTest::addColumn<QVariant>("filePrint");
        QTest::addColumn<QVariant>("storedSeriesNo");
        QTest::addColumn<QVariant>("fileSeriesNo");
        // NULL and empty texts count as the same in Print and SeriesNo, both ways round.
        QTest::newRow("no print letter stored, empty in the file")
            << QVariant() << QVariant("") << QVariant("1") << QVariant("1");
        QTest::newRow("empty print letter, none in the file")
            << QVariant("") << QVariant() << QVariant("1") << QVariant("1");
        // Print and SeriesNo match whatever their letter case.
        QTest::newRow("letter case ignored")
            << QVariant("b") << QVariant("B") << QVariant("v") << QVariant("V");
        QTest::newRow("no series number stored, empty in the file")
            << QVariant("A") << QVariant("A") << QVariant() << QVariant("");
    }
    void textsMatchAsTheLibrarySeeksThem()
    {
        QFETCH(QVariant, storedPrint);
        QFETCH(QVariant, filePrint);
        QFETCH(QVariant, storedSeriesNo);
        QFETCH(QVariant, fileSeriesNo);
        Library lib;
        const qint64 dc = lib.keyOf("Pub", "DC");
        QVariantMap fields = issueFields(5, dc, "$10.00", "$20.00", 1);
        fields["Print"] = storedPrint;
        fields["SeriesNo"] = storedSeriesNo;
        lib.seedIssue(1, "Batman", fields);
        QTemporaryDir dir;
        const QString path = dir.filePath("Oct99.cbo");
        {
            UpdateFileMaker file(path);
            file.info("10/99").pub("DC", 70);
            // The table is made empty and its row inserted by SQL, binding the QVariants, so Print
            // and SeriesNo can be NULL as well as text.
            file.series("Batman", {});
            file.sql("INSERT INTO Batman VALUES (5, ?, ?, 70, '$30.00')",
                     {fileSeriesNo, filePrint});
        }

        const PriceUpdateResult r = RunPriceUpdate(lib.session.library, lib.prompter, path);
        QCOMPARE(r.outcome, PriceUpdateOutcome::Completed);
        QCOMPARE(r.issuesFound, 1);
        // Each case finds issue 5 and gives Value 30 from $30.00 at CondID 1.
        QCOMPARE(values(lib, "10Batman", 5), QStringLiteral("$30.00|30"));
    }

    void seriesWithoutAUsableUpdateTable_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("no table") << "missing";
        QTest::newRow("table without Value") << "columns";
        // A view with the right columns still counts as no table.
        QTest::newRow("a view under the series name") << "view";
        QTest::newRow("table that cannot be read") << "unreadable";
    }
    void seriesWithoutAUsableUpdateTable()
    {
        QFETCH(QString, kind);
        Library lib;
        const qint64 dc = lib.keyOf("Pub", "DC");
        lib.seedIssue(1, "Batman", issueFields(5, dc, "$10.00", "$20.00", 1));
        lib.seedIssue(1, "Spawn", issueFields(3, dc, "$10.00", "$20.00", 1));
        QTemporaryDir dir;
        const QString path = dir.filePath("Oct99.cbo");
        {
            UpdateFileMaker file(path);
            file.info("10/99").pub("DC", 70);
            file.series("Batman", {{5, "1", "", 70, "$30.00"}});
            // This table names its amount column Price, so it lacks Value.
            if (kind == "columns")
                file.sql("CREATE TABLE Spawn (Issue INTEGER, SeriesNo TEXT, Print TEXT, "
                         "PubID INTEGER, Price TEXT)")
                    .sql("INSERT INTO Spawn VALUES (3, '1', '', 70, '$99.00')");
            if (kind == "view")
                file.sql("CREATE VIEW Spawn AS SELECT 3 AS Issue, '1' AS SeriesNo, '' AS "
                         "Print, 70 AS PubID, '$99.00' AS Value");
            if (kind == "unreadable") {
                // The table's pages are an index's: the file opens, the table
                // does not read.
                file.series("Spawn", {{3, "1", "", 70, "$99.00"}});
                // writable_schema lets Spawn's schema row point at the index's root page, so
                // reading Spawn meets index pages.
                file.sql("CREATE INDEX PubNames ON Pub (Pub)")
                    .sql("PRAGMA writable_schema = ON")
                    .sql("UPDATE sqlite_master SET rootpage = (SELECT rootpage FROM "
                         "sqlite_master WHERE name = 'PubNames') WHERE name = 'Spawn'");
            }
        }

        const PriceUpdateResult r = RunPriceUpdate(lib.session.library, lib.prompter, path);
        QCOMPARE(r.outcome, PriceUpdateOutcome::Completed);
        // Each kind counts Spawn as a missing series, with a Type 1 row, and leaves its issue's
        // values; Batman is updated as usual.
        QCOMPARE(r.seriesMissing, 1);
        QCOMPARE(resultRows(lib, "AutoNoMatch"), QStringList{"Spawn|1|-|-|-|-"});
        QCOMPARE(resultRows(lib, "NewPrice"), QStringList{"Batman|DC|5||1|$10.00|30"});
        QCOMPARE(values(lib, "10Spawn", 3), QStringLiteral("$20.00|$10.00"));
        QCOMPARE(lib.prompter.allTexts(), QStringList{Complete});
    }

    // A table that reads at its start and fails further on: the series is
    // missing as a whole, and the issue found before the failure is not
    // updated either.
    void updateTableFailingPartWayLeavesItsSeriesAlone()
    {
        Library lib;
        const qint64 dc = lib.keyOf("Pub", "DC");
        lib.seedIssue(1, "Batman", issueFields(5, dc, "$10.00", "$20.00", 1));
        lib.seedIssue(1, "Spawn", issueFields(1, dc, "$10.00", "$20.00", 1));
        // Issue 1 sits among the table's first rows and issue 300 among its last, where the
        // damaged page lies.
        lib.seedIssue(1, "Spawn", issueFields(300, dc, "$10.00", "$20.00", 1));
        QTemporaryDir dir;
        const QString path = dir.filePath("Oct99.cbo");
        {
            UpdateFileMaker file(path);
            file.info("10/99").pub("DC", 70);
            file.series("Batman", {{5, "1", "", 70, "$30.00"}});
            QList<UpdateRow> rows;
            // 200-character print letters make each row large, so 300 rows spread the table over
            // many pages.
            for (int issue = 1; issue <= 300; ++issue)
                rows.append({issue, "1", QString(200, u'x'), 70, "$99.00"});
            // No index: each search reads the table from its first page on.
            file.series("Spawn", rows, false);
        }
        // The last page of the file is the table's last leaf.
        {
            QFile bytes(path);
            QVERIFY(bytes.open(QIODevice::ReadWrite));
            // The last 4096 bytes, one page at SQLite's default page size, are filled with 0xff so
            // that reading that page fails.
            QVERIFY(bytes.size() > 10 * 4096);
            QVERIFY(bytes.seek(bytes.size() - 4096));
            bytes.write(QByteArray(4096, '\xff'));
        }

        const PriceUpdateResult r = RunPriceUpdate(lib.session.library, lib.prompter, path);
        QCOMPARE(r.outcome, PriceUpdateOutcome::Completed);
        // The read error counts Spawn as missing, as for a series without a table: one Type 1 row
        // and neither issue changed.
        QCOMPARE(r.seriesMissing, 1);
        QCOMPARE(resultRows(lib, "AutoNoMatch"), QStringList{"Spawn|1|-|-|-|-"});
        QCOMPARE(resultRows(lib, "NewPrice"), QStringList{"Batman|DC|5||1|$10.00|30"});
        QCOMPARE(values(lib, "10Spawn", 1), QStringLiteral("$20.00|$10.00"));
        QCOMPARE(values(lib, "10Spawn", 300), QStringLiteral("$20.00|$10.00"));
    }

    void missingIssuesAndPublishersFindNothing()
    {
        Library lib;
        const qint64 dc = lib.keyOf("Pub", "DC");
        const qint64 image = lib.keyOf("Pub", "Image");
        lib.seedIssue(1, "Batman", issueFields(5, dc, "$10.00", "$20.00", 1));
        // Not in the file.
        lib.seedIssue(1, "Batman", issueFields(6, dc, "$10.00", "$20.00", 1, "B"));
        // The file lacks Image: issue 7 of DC must not be taken for it, as it
        // would be if the previous row's publisher were used.
        lib.seedIssue(1, "Batman", issueFields(7, image, "$10.00", "$20.00", 1));
        // A key without a name in the library.
        lib.seedIssue(1, "Batman", issueFields(8, 999, "$10.00", "$20.00", 1));
        QTemporaryDir dir;
        const QString path = dir.filePath("Oct99.cbo");
        {
            UpdateFileMaker file(path);
            // An empty publisher name gets key 71, and key 999 is used in the rows without being
            // in the file's Pub table.
            file.info("10/99").pub("DC", 70).pub("", 71);
            file.series("Batman", {{5, "1", "", 70, "$30.00"},
                                   {6, "1", "", 70, "$30.00"},
                                   {7, "1", "", 70, "$30.00"},
                                   {8, "1", "", 71, "$30.00"},
                                   {8, "1", "", 999, "$30.00"}});
        }

        // Only issue 5 is found: 6 has print B and the file's 6 has none, 7 is Image which the
        // file lacks, and 8's key has no name in the library, which matches neither the empty name
        // of 71 nor the unnamed 999.
        const PriceUpdateResult r = RunPriceUpdate(lib.session.library, lib.prompter, path);
        QCOMPARE(r.outcome, PriceUpdateOutcome::Completed);
        QCOMPARE(r.issuesFound, 1);
        QCOMPARE(r.issuesNotFound, 3);
        QCOMPARE(resultRows(lib, "NewPrice"), QStringList{"Batman|DC|5||1|$10.00|30"});
        // Type 2 rows carry the library's publisher name, empty for the key without one.
        QCOMPARE(resultRows(lib, "AutoNoMatch"),
                 QStringList({"Batman|2|DC|6|B|1", "Batman|2|Image|7||1", "Batman|2||8||1"}));
        for (int issue : {6, 7, 8})
            QCOMPARE(values(lib, "10Batman", issue), QStringLiteral("$20.00|$10.00"));
        QCOMPARE(lib.prompter.allTexts(), QStringList{Complete});
    }

    void gaugeEndsAtTheNumberOfTablesLessOne()
    {
        Library lib;
        const qint64 dc = lib.keyOf("Pub", "DC");
        lib.seedIssue(1, "Batman", issueFields(5, dc, "$10.00", "$20.00", 1));
        // Two series tables join the library's other tables; the gauge covers every table, not
        // series alone.
        lib.seedIssue(2, "Batman", issueFields(5, dc, "$10.00", "$20.00", 1));
        QTemporaryDir dir;
        const QString path = dir.filePath("Oct99.cbo");
        {
            UpdateFileMaker file(path);
            file.info("10/99").pub("DC", 70);
        }
        // The count of all the library's tables, series and others.
        const int tables = int(lib.session.library.tables().size());
        QList<int> seen;
        // The callback gets each table's index and the table count; a -1 goes into seen whenever
        // the maximum is not that count, so the comparison below fails.
        const PriceUpdateResult r =
            RunPriceUpdate(lib.session.library, lib.prompter, path, [&](int value, int maximum) {
                if (maximum != tables)
                    seen << -1;
                seen << value;
                // Returning true lets the run go on.
                return true;
            });
        QCOMPARE(r.outcome, PriceUpdateOutcome::Completed);
        // r.tables is the same count the callback was given as its maximum.
        QCOMPARE(r.tables, tables);
        QList<int> expected;
        for (int i = 0; i < tables; ++i)
            expected << i;
        QCOMPARE(seen, expected);
        QCOMPARE(seen.last(), tables - 1);
    }

    void codeInTheUpdateFileNeverRuns()
    {
        Library lib;
        const qint64 dc = lib.keyOf("Pub", "DC");
        lib.seedIssue(1, "Batman", issueFields(5, dc, "$10.00", "$20.00", 1));
        lib.seedIssue(1, "Spawn", issueFields(3, dc, "$10.00", "$20.00", 1));
        QTemporaryDir dir;
        const QString path = dir.filePath("Oct99.cbo");
        {
            UpdateFileMaker file(path);
            file.info("10/99").pub("DC", 70);
            file.series("Batman", {{5, "1", "", 70, "$30.00"}});
            // Log is where the triggers would leave a trace if any ran.
            file.sql("CREATE TABLE Log (what TEXT)");
            // Tables named like the library's, with triggers that would write.
            file.sql("CREATE TABLE NewPrice (Series TEXT)");
            file.sql("CREATE TABLE AutoNoMatch (Series TEXT)");
            // Three triggers per table, each named 'table event', that would log and empty Pub if
            // a matching write ran on the file.
            for (const char* table : {"Batman", "Pub", "**Info", "NewPrice", "AutoNoMatch"}) {
                for (const char* event : {"INSERT", "UPDATE", "DELETE"})
                    file.sql(QStringLiteral("CREATE TRIGGER %1 AFTER %2 ON %3 BEGIN INSERT INTO "
                                            "Log VALUES ('%2'); DELETE FROM Pub; END")
                                 .arg(quoteIdentifier(QStringLiteral("%1 %2").arg(table, event)),
                                      event, quoteIdentifier(table)));
            }
            // A view under a series' name, and one that would write through a
            // trigger of its own.
            file.sql("CREATE VIEW Spawn AS SELECT 3 AS Issue, '1' AS SeriesNo, '' AS Print, "
                     "70 AS PubID, '$99.00' AS Value");
            // An INSTEAD OF trigger makes the view writable, so an insert into Spawn through the
            // file would run it.
            file.sql("CREATE TRIGGER SpawnWrites INSTEAD OF INSERT ON Spawn BEGIN "
                     "INSERT INTO Log VALUES ('view'); END");
        }
        const QByteArray fileBefore = bytesOf(path);

        const PriceUpdateResult r = RunPriceUpdate(lib.session.library, lib.prompter, path);
        QCOMPARE(r.outcome, PriceUpdateOutcome::Completed);
        QCOMPARE(resultRows(lib, "NewPrice"), QStringList{"Batman|DC|5||1|$10.00|30"});
        // The view is not taken as Spawn's table, so Spawn is a missing series.
        QCOMPARE(resultRows(lib, "AutoNoMatch"), QStringList{"Spawn|1|-|-|-|-"});
        QCOMPARE(values(lib, "10Spawn", 3), QStringLiteral("$20.00|$10.00"));
        // Identical bytes show that no trigger wrote to the file.
        QCOMPARE(bytesOf(path), fileBefore);
        // The library holds nothing of the file's.
        QCOMPARE(lib.value("SELECT count(*) FROM sqlite_master WHERE name IN ('Log', 'Spawn', "
                           "'SpawnWrites') OR type = 'trigger' AND name LIKE '% %'")
                     .toInt(),
                 0);
    }

    // Update files made to do harm: code in views, a
    // view that never ends, columns other than expected, a journal beside
    // the file that a writer left. Only the file's tables are read, as data;
    // the file is never written to.
    void hostileUpdateFiles_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("refusal"); // empty: the run completes
        QTest::addColumn<QStringList>("priced");
        const QStringList batman{"Batman|DC|5||1|$10.00|30"};
        // A recursive query with no end condition, yielding issue numbers without limit.
        const QString recursive = "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM "
                                  "n) SELECT i AS Issue, '1' AS SeriesNo, '' AS Print, 70 AS "
                                  "PubID, '$1.00' AS Value FROM n";
        // A view calling load_extension: Spawn stays unpriced, and only Batman is priced.
        QTest::newRow("series view calling a function")
            << "CREATE VIEW Spawn AS SELECT 3 AS Issue, '1' AS SeriesNo, '' AS Print, 70 AS "
               "PubID, load_extension('/nonexistent/evil') AS Value"
            << "" << batman;
        QTest::newRow("series view that never ends")
            << "CREATE VIEW Spawn AS " + recursive << "" << batman;
        // A view named Pub counts as no Pub table, so the file is refused before anything changes.
        QTest::newRow("Pub a view that never ends")
            << "CREATE VIEW Pub AS WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM "
               "n) SELECT 'DC' AS Pub, i AS PubID FROM n"
            << "The file ''Oct99.cbo'' is not an update file: it has no Pub table."
            << QStringList{};
        QTest::newRow("**Info a view calling a function")
            << "CREATE VIEW \"**Info\" AS SELECT load_extension('/nonexistent/evil') AS Edition"
            << "The file ''Oct99.cbo'' is not an update file: it has no **Info table."
            << QStringList{};
        // Extra columns and another order still price Spawn 3 by name: $99.00 at CondID 1 gives
        // 99.
        QTest::newRow("columns in another order, with more of them")
            << "CREATE TABLE Spawn (Extra BLOB, Value TEXT, PubID INTEGER, Print TEXT, "
               "SeriesNo TEXT, Issue INTEGER, More TEXT)"
            << "" << QStringList{"Batman|DC|5||1|$10.00|30", "Spawn|DC|3||1|$10.00|99"};
        // The issue 'three' matches no issue number, so Spawn 3 goes unpriced.
        QTest::newRow("Issue a text column of words")
            << "CREATE TABLE Spawn (Issue TEXT, SeriesNo TEXT, Print TEXT, PubID INTEGER, "
               "Value TEXT)"
            << "" << batman;
        // A journal left by an unfinished write makes the whole file refused.
        QTest::newRow("hot journal beside the file")
            << "journal"
            << "The update file ''Oct99.cbo'' has unfinished changes (''Oct99.cbo-journal'' "
               "lies beside it), so it is not used: get a fresh copy of it."
            << QStringList{};
    }
    void hostileUpdateFiles()
    {
        QFETCH(QString, kind);
        QFETCH(QString, refusal);
        QFETCH(QStringList, priced);
        Library lib;
        const qint64 dc = lib.keyOf("Pub", "DC");
        lib.seedIssue(1, "Batman", issueFields(5, dc, "$10.00", "$20.00", 1));
        lib.seedIssue(1, "Spawn", issueFields(3, dc, "$10.00", "$20.00", 1));
        seedEarlierResults(lib);
        QTemporaryDir dir;
        const QString path = dir.filePath("Oct99.cbo");
        {
            UpdateFileMaker file(path);
            file.series("Batman", {{5, "1", "", 70, "$30.00"}});
            // The Pub and **Info kinds make their own view under that name, so the maker's table
            // is left out.
            if (!kind.contains("Pub AS"))
                file.pub("DC", 70);
            if (!kind.contains("**Info"))
                file.info("10/99");
            if (kind == "journal") {
                file.sql("CREATE TABLE Filler (x TEXT)");
            } else {
                file.sql(kind);
                // Only the two Spawn table kinds get a row; the views yield their own rows.
                if (kind.startsWith("CREATE TABLE Spawn (Extra"))
                    file.sql("INSERT INTO Spawn (Extra, Value, PubID, Print, SeriesNo, Issue, "
                             "More) VALUES (x'00', '$99.00', 70, '', '1', 3, 'x')");
                else if (kind.startsWith("CREATE TABLE Spawn (Issue TEXT"))
                    file.sql("INSERT INTO Spawn VALUES ('three', '1', '', 70, '$99.00')");
            }
        }
        if (kind == "journal") {
            // A writer died in the middle of a large change: part of it is in
            // the file, and the journal that would undo it lies beside it.
            const QString connection = "update-writer";
            {
                QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", connection);
                db.setDatabaseName(path);
                QVERIFY(db.open());
                QSqlQuery q(db);
                // A cache of 5 pages makes SQLite write changed pages into the file before the
                // transaction ends, so the copies below catch a half-written file with its hot
                // journal.
                QVERIFY(q.exec("PRAGMA cache_size = 5"));
                QVERIFY(q.exec("BEGIN"));
                QVERIFY(q.exec("UPDATE Batman SET Value = '$1.00'"));
                QVERIFY(q.exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n "
                               "WHERE i < 2000) INSERT INTO Filler SELECT printf('%0400d', i) "
                               "FROM n"));
                // The file and its journal are copied while the transaction is open; after the
                // rollback the copies replace them, as if the writer had died.
                QVERIFY(QFile::copy(path, path + ".crashed"));
                QVERIFY(QFile::copy(path + "-journal", path + ".crashed-journal"));
                QVERIFY(q.exec("ROLLBACK"));
            }
            QSqlDatabase::removeDatabase(connection);
            QVERIFY(QFile::remove(path));
            QVERIFY(QFile::rename(path + ".crashed", path));
            QVERIFY(QFile::rename(path + ".crashed-journal", path + "-journal"));
        }
        // Bytes of the library, the file and its journal before the run, to compare with after it.
        const QByteArray before = bytesOf(lib.files.path());
        const QByteArray fileBefore = bytesOf(path);
        const QByteArray journalBefore = bytesOf(path + "-journal");

        const PriceUpdateResult r = RunPriceUpdate(lib.session.library, lib.prompter, path);

        QCOMPARE(bytesOf(path), fileBefore);
        // Opening the file must not roll back the hot journal, which would change both.
        QCOMPARE(bytesOf(path + "-journal"), journalBefore);
        // Priced by its columns' names, wherever they stand.
        if (priced.size() > 1)
            QVERIFY(values(lib, "10Spawn", 3).startsWith(QStringLiteral("$99.00|")));
        else
            QCOMPARE(values(lib, "10Spawn", 3), QStringLiteral("$20.00|$10.00"));
        // A refusal leaves a single message, the library's bytes and Batman 5 as they were.
        if (!refusal.isEmpty()) {
            QCOMPARE(r.outcome, PriceUpdateOutcome::Refused);
            QCOMPARE(lib.prompter.allTexts(), QStringList{refusal});
            QCOMPARE(bytesOf(lib.files.path()), before);
            QCOMPARE(values(lib, "10Batman", 5), QStringLiteral("$20.00|$10.00"));
            return;
        }
        QCOMPARE(r.outcome, PriceUpdateOutcome::Completed);
        QCOMPARE(lib.prompter.allTexts(), QStringList{Complete});
        QCOMPARE(resultRows(lib, "NewPrice"), priced);
        // Where only Batman is priced, Spawn leaves one AutoNoMatch row.
        if (priced.size() == 1)
            QCOMPARE(resultRows(lib, "AutoNoMatch").size(), 1);
        // Nothing named Spawn or n from the file's views ends up in the library.
        QCOMPARE(
            lib.value("SELECT count(*) FROM sqlite_master WHERE name IN ('Spawn', 'n')").toInt(),
            0);
    }

    void refusalsLeaveTheLibraryAsItWas_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("message"); // %1: the update file's path
        QTest::addColumn<int>("outcome");
        const int refused = int(PriceUpdateOutcome::Refused);
        // No path gives the NoPath outcome rather than Refused.
        QTest::newRow("no path") << "empty path"
                                 << "Update file was not entered."
                                 << int(PriceUpdateOutcome::NoPath);
        // The missing file's message names its whole path in native separators; the others name
        // the file alone, in doubled single quotes.
        QTest::newRow("file that does not exist")
            << "missing"
            << "The update file ''%1'' was not found." << refused;
        QTest::newRow("folder") << "folder"
                                << "''Oct99.cbo'' is a folder, not an update file." << refused;
        QTest::newRow("text file") << "text"
                                   << "The file ''Oct99.cbo'' cannot be read as an update file: "
                                      "file is not a database"
                                   << refused;
        QTest::newRow("empty file")
            << "empty"
            << "The file ''Oct99.cbo'' is not an update file: it has no **Info table." << refused;
        QTest::newRow("no **Info")
            << "no info"
            << "The file ''Oct99.cbo'' is not an update file: it has no **Info table." << refused;
        // A view under **Info reads as no **Info table.
        QTest::newRow("**Info is a view")
            << "info view"
            << "The file ''Oct99.cbo'' is not an update file: it has no **Info table." << refused;
        // **Info needs an Edition column and a row in it; lacking either, the file names no
        // edition.
        QTest::newRow("**Info without Edition")
            << "no edition column"
            << "The update file ''Oct99.cbo'' names no edition: its **Info table has no Edition "
               "column."
            << refused;
        QTest::newRow("**Info without a row")
            << "empty info"
            << "The update file ''Oct99.cbo'' names no edition: its **Info table is empty."
            << refused;
        QTest::newRow("no Pub") << "no pub"
                                << "The file ''Oct99.cbo'' is not an update file: it has no Pub "
                                   "table."
                                << refused;
        // A Pub table must have columns named Pub and PubID.
        QTest::newRow("Pub with other columns")
            << "pub columns"
            << "The update file ''Oct99.cbo'' cannot be used: its Pub table has no Pub and PubID "
               "columns."
            << refused;
        // The library is named by its own file name, test.iwl; through a link it is named by the
        // link's name and is still recognised.
        QTest::newRow("the open library itself")
            << "open library"
            << "''test.iwl'' is the library that is open, not an update file." << refused;
        QTest::newRow("the open library through a link")
            << "link to open library"
            << "''Oct99.cbo'' is the library that is open, not an update file." << refused;
        // A library with no **Info row is refused before its tables change, as the message says
        // LastUpdated could not be recorded.
        QTest::newRow("library without its information row")
            << "library info"
            << "The library has no information row (**Info), so the edition of the update "
               "cannot be recorded. " +
                   Unchanged
            << refused;
    }
    void refusalsLeaveTheLibraryAsItWas()
    {
        QFETCH(QString, kind);
        QFETCH(QString, message);
        QFETCH(int, outcome);
        Library lib;
        const qint64 dc = lib.keyOf("Pub", "DC");
        lib.seedIssue(1, "Batman", issueFields(5, dc, "$10.00", "$20.00", 1));
        seedEarlierResults(lib);
        QTemporaryDir dir;
        QString path = dir.filePath("Oct99.cbo");
        if (kind == "empty path") {
            path.clear();
        } else if (kind.contains("open library")) {
            // It reads as an update file too: an edition of its own, and its Pub.
            lib.query("ALTER TABLE \"**Info\" ADD COLUMN Edition TEXT");
            lib.query("UPDATE \"**Info\" SET Edition = '10/99'");
            if (kind == "open library")
                path = lib.files.path();
            else
                QVERIFY(QFile::link(lib.files.path(), path));
        } else if (kind == "folder") {
            QDir(dir.path()).mkdir("Oct99.cbo");
        } else if (kind == "text") {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            // Text that is not a database file gives SQLite's own error, 'file is not a database',
            // in the message.
            f.write(QByteArray("Issue,Value\n5,$30.00\n").repeated(100));
        } else if (kind == "empty") {
            QFile f(path);
            // A file of zero bytes opens in SQLite as an empty database, which has no **Info
            // table.
            QVERIFY(f.open(QIODevice::WriteOnly));
        } else if (kind != "missing") {
            UpdateFileMaker file(path);
            file.series("Batman", {{5, "1", "", 70, "$30.00"}});
            if (kind != "pub columns" && kind != "no pub")
                file.pub("DC", 70);
            if (kind == "pub columns")
                file.sql("CREATE TABLE Pub (Name TEXT, ID INTEGER)");
            if (kind == "info view")
                file.sql("CREATE VIEW \"**Info\" AS SELECT '10/99' AS Edition");
            else if (kind == "no edition column")
                file.sql("CREATE TABLE \"**Info\" (Month TEXT)")
                    .sql("INSERT INTO \"**Info\" VALUES ('10/99')");
            else if (kind == "empty info")
                file.sql("CREATE TABLE \"**Info\" (Edition TEXT)");
            else if (kind != "no info")
                file.info("10/99");
        }
        // Only the library's **Info row is removed; the update file is complete.
        if (kind == "library info")
            lib.query("DELETE FROM \"**Info\"");
        const QByteArray before = bytesOf(lib.files.path());
        const QByteArray fileBefore = bytesOf(path);

        const PriceUpdateResult r = RunPriceUpdate(lib.session.library, lib.prompter, path);
        QCOMPARE(int(r.outcome), outcome);
        QCOMPARE(lib.prompter.messages.size(), 1);
        QCOMPARE(lib.prompter.messages.at(0).text,
                 message.contains("%1") ? message.arg(QDir::toNativeSeparators(path)) : message);
        QCOMPARE(lib.prompter.messages.at(0).title, QStringLiteral("Inkwarden"));
        QCOMPARE(r.message, lib.prompter.messages.at(0).text);
        // A refused run leaves the library's file byte for byte as it was, earlier results
        // included.
        QCOMPARE(bytesOf(lib.files.path()), before);
        QCOMPARE(bytesOf(path), fileBefore);
        if (kind == "missing")
            QVERIFY(!QFile::exists(path)); // never created
        QCOMPARE(values(lib, "10Batman", 5), QStringLiteral("$20.00|$10.00"));
    }

    void cancelledRunLeavesTheLibraryAsItWas()
    {
        Library lib;
        const qint64 dc = lib.keyOf("Pub", "DC");
        lib.seedIssue(1, "Batman", issueFields(5, dc, "$10.00", "$20.00", 1));
        lib.seedIssue(1, "Spawn", issueFields(5, dc, "$10.00", "$20.00", 1));
        seedEarlierResults(lib);
        QTemporaryDir dir;
        const QString path = dir.filePath("Oct99.cbo");
        {
            UpdateFileMaker file(path);
            file.info("10/99").pub("DC", 70);
            file.series("Batman", {{5, "1", "", 70, "$30.00"}});
        }
        const QByteArray before = bytesOf(lib.files.path());
        // Cancelled once the first series has been changed.
        const int batman = int(lib.session.library.tables().indexOf("10Batman"));
        QVERIFY(batman >= 0);
        int calls = 0;
        const PriceUpdateResult r =
            RunPriceUpdate(lib.session.library, lib.prompter, path, [&](int value, int) {
                ++calls;
                // true for each table before Batman and false at Batman, so the callback runs
                // batman + 1 times.
                return value < batman;
            });
        QCOMPARE(r.outcome, PriceUpdateOutcome::Cancelled);
        QCOMPARE(calls, batman + 1);
        QCOMPARE(lib.prompter.allTexts(),
                 QStringList{QStringLiteral("The AutoUpdate was cancelled. ") + Unchanged});
        QCOMPARE(bytesOf(lib.files.path()), before);
        QCOMPARE(values(lib, "10Batman", 5), QStringLiteral("$20.00|$10.00"));
        // The earlier month 08/99 and the 'Gone' row remain, so all of the run's changes are
        // undone together.
        QCOMPARE(lastUpdated(lib), QStringLiteral("08/99"));
        QCOMPARE(resultRows(lib, "AutoNoMatch"), QStringList{"Gone|1|-|-|-|-"});

        // The library is fit for the next run.
        QCOMPARE(RunPriceUpdate(lib.session.library, lib.prompter, path).outcome,
                 PriceUpdateOutcome::Completed);
        // The next run completes on the same file, giving 30 from $30.00 at CondID 1.
        QCOMPARE(values(lib, "10Batman", 5), QStringLiteral("$30.00|30"));
    }

    void failureOfTheDiskOrALockLeavesTheLibraryAsItWas_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("messageStart");
        QTest::newRow("library file made unwritable during the run") << "immutable"
                                                                     << "The AutoUpdate stopped: ";
        QTest::newRow("another program reads the library during the run")
            << "lock"
            << "The library is in use by another program, so the AutoUpdate could not be "
               "applied. ";
    }
    void failureOfTheDiskOrALockLeavesTheLibraryAsItWas()
    {
        QFETCH(QString, kind);
        QFETCH(QString, messageStart);
        Library lib;
        const qint64 dc = lib.keyOf("Pub", "DC");
        lib.seedIssue(1, "Batman", issueFields(5, dc, "$10.00", "$20.00", 1));
        seedEarlierResults(lib);
        QTemporaryDir dir;
        const QString path = dir.filePath("Oct99.cbo");
        {
            UpdateFileMaker file(path);
            file.info("10/99").pub("DC", 70);
            file.series("Batman", {{5, "1", "", 70, "$30.00"}});
        }
        const QByteArray before = bytesOf(lib.files.path());

        std::unique_ptr<Immutable> immutable;
        const QString holder = QStringLiteral("price-update-lock-holder");
        const PriceUpdateResult r =
            RunPriceUpdate(lib.session.library, lib.prompter, path, [&](int value, int) {
                // The failure is set up only at the first table, before the run writes anything.
                if (value != 0)
                    return true;
                if (kind == "immutable") {
                    // Immutable makes the library file unwritable using chattr; when it cannot,
                    // the test is skipped after the run.
                    immutable = std::make_unique<Immutable>(lib.files.path());
                    if (!immutable->ok())
                        qWarning("chattr is not available here");
                } else {
                    // A second connection holds a read transaction: BEGIN alone takes no lock, and
                    // the SELECT takes the shared lock that keeps the run from writing the
                    // library.
                    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), holder);
                    db.setDatabaseName(lib.files.path());
                    db.open();
                    QSqlQuery q(db);
                    q.exec("BEGIN");
                    q.exec("SELECT count(*) FROM Pub");
                    q.next();
                }
                return true;
            });
        if (kind == "immutable" && !(immutable && immutable->ok()))
            QSKIP("chattr is not available here");
        const QString shown =
            lib.prompter.messages.isEmpty() ? QString() : lib.prompter.messages.last().text;
        // The flag and the lock are released before the checks, so a failing check does not leave
        // the file unwritable or locked.
        immutable.reset();
        if (QSqlDatabase::contains(holder)) {
            // database(holder, false) reuses the connection without opening it again.
            QSqlDatabase::database(holder, false).rollback();
            QSqlDatabase::database(holder, false).close();
            QSqlDatabase::removeDatabase(holder);
        }

        QCOMPARE(r.outcome, PriceUpdateOutcome::Failed);
        QCOMPARE(lib.prompter.messages.size(), 1);
        QVERIFY2(shown.startsWith(messageStart) && shown.endsWith(Unchanged), qPrintable(shown));
        QCOMPARE(lib.prompter.messages.last().title, QStringLiteral("Inkwarden Update Box"));
        QCOMPARE(bytesOf(lib.files.path()), before);

        // Opened afresh, the library holds what it held before the run.
        lib.session.library.close();
        QVERIFY(lib.session.library.open(lib.files.path()));
        QCOMPARE(values(lib, "10Batman", 5), QStringLiteral("$20.00|$10.00"));
        QCOMPARE(lastUpdated(lib), QStringLiteral("08/99"));
        // The earlier run's NewPrice row is still there, so the results the run cleared were
        // restored too.
        QCOMPARE(resultRows(lib, "NewPrice"), QStringList{"Old|DC|1||1|$1|$2"});
    }

    void lookupInBothModes_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QVariant>("expected");
        const int name = int(PriceLookupMode::Name);
        const int autoMode = int(PriceLookupMode::Auto);
        // In Name mode a key is looked up in the library's Pub table, where DC and Marvel got keys
        // 1 and 2; a key given as text finds its name too, and a missing key or NULL gives an
        // empty text.
        QTest::newRow("name of a key") << name << QVariant(2) << QVariant("Marvel");
        QTest::newRow("name of a key given as text") << name << QVariant("1") << QVariant("DC");
        QTest::newRow("name of a missing key") << name << QVariant(9) << QVariant("");
        QTest::newRow("name of no key") << name << QVariant() << QVariant("");
        // In Auto mode a name is looked up, case ignored, in the update file's Pub table and gives
        // its key, or NULL when the name is not there.
        QTest::newRow("key of a name, case ignored")
            << autoMode << QVariant("marvel") << QVariant(qint64(71));
        QTest::newRow("key of a missing name") << autoMode << QVariant("Image") << QVariant();
        QTest::newRow("key of no name") << autoMode << QVariant("") << QVariant();
        // Keys that are not whole numbers, or beyond 32 bits, give NULL; a key stored as the text
        // '12' gives 12.
        QTest::newRow("key that is not a number") << autoMode << QVariant("Eclipse") << QVariant();
        QTest::newRow("key beyond 32 bits") << autoMode << QVariant("Big") << QVariant();
        QTest::newRow("key stored as text") << autoMode << QVariant("Dell") << QVariant(qint64(12));
    }
    void lookupInBothModes()
    {
        QFETCH(int, mode);
        QFETCH(QVariant, value);
        QFETCH(QVariant, expected);
        Library lib;
        lib.keyOf("Pub", "DC");
        lib.keyOf("Pub", "Marvel");
        QTemporaryDir dir;
        const QString path = dir.filePath("Oct99.cbo");
        UpdateFileMaker file(path);
        // PubID has no declared type, so SQLite stores each key as given: text stays text and 2 to
        // the 33rd stays an integer.
        file.sql("CREATE TABLE Pub (Pub TEXT, PubID)");
        file.pub("MARVEL", 71).pub("Eclipse", "x7").pub("Big", qint64(1) << 33).pub("Dell", "12");
        // Name mode reads the library's database, Auto mode the file's.
        const QSqlDatabase db = PriceLookupMode(mode) == PriceLookupMode::Name
                                    ? lib.session.library.database()
                                    : file.database();
        const QVariant found = PriceUpdateLookup(db, value, "Pub", PriceLookupMode(mode));
        QCOMPARE(found.isNull(), expected.isNull());
        if (!expected.isNull())
            QCOMPARE(found.toString(), expected.toString());
    }

    void browseOffersUpdateFiles()
    {
        ScriptedPrompter prompter;
        prompter.files << "/somewhere/Nov99.cbo";
        // ChooseUpdateFile returns the path the prompter's dialog gave.
        QCOMPARE(ChooseUpdateFile(prompter, "/somewhere/Oct99.cbo"),
                 QStringLiteral("/somewhere/Nov99.cbo"));
        QCOMPARE(prompter.messages.size(), 1);
        QCOMPARE(prompter.messages.at(0).title, QStringLiteral("AutoUpdate File box"));
        // The dialog offers only .cbo files.
        QCOMPARE(prompter.messages.at(0).filter, QStringLiteral("Combo Update File (*.cbo)"));
        prompter.files << "";
        // An empty answer gives an empty path.
        QCOMPARE(ChooseUpdateFile(prompter, "/somewhere/Oct99.cbo"), QString());
    }
};

QTEST_GUILESS_MAIN(TestPriceUpdate)
#include "tst_price_update.moc"
