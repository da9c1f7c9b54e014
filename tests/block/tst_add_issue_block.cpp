/*
 * Tests AddBlock, which adds a range of issue numbers to one series in a single call, along with
 * gradeOfName. Each test builds a fresh Library fixture whose scripted prompter records every
 * message and gives queued answers. Results are read from the returned BlockResult, from the
 * prompter's texts, titles and icons, and from SQL on tables such as "10Flash" and Pub. For
 * refused and failed blocks, a snapshot of every table is taken beforehand and compared afterwards
 * to show the library did not change.
 */
#include "block/add_issue_block.h"
#include "input/collection_fixture.h"

#include <QSqlRecord>
#include <QtTest>

// Registering BlockRequest lets a QTest data column carry whole requests.
Q_DECLARE_METATYPE(iw::BlockRequest)

using namespace iw;
using iw::test::Library;
using iw::test::ScriptedPrompter;

namespace
{

// The one message expected when a block fails part-way and is undone.
const QString FailureText =
    QStringLiteral("Unable to add the block of issues. Nothing was added to your collection.");

// Builds a valid request with condition Near Mint and every other field left at its default;
// callers change single fields from here.
BlockRequest block(const QString& series, const QString& publisher, const QString& from,
                   const QString& to)
{
    BlockRequest r;
    r.series = series;
    r.publisher = publisher;
    r.condition = QStringLiteral("Near Mint");
    r.from = from;
    r.to = to;
    return r;
}

// Expected duplicate question: %1 is the issue number and %2 the copy count already stored, kept
// exactly as spaced in the text.
QString question(int issue, const QString& copies)
{
    return QStringLiteral("Issue Number  %1  already has %2 copies in your collection. Would you "
                          "like to add this as an additional copy")
        .arg(issue)
        .arg(copies);
}

// Everything a block could change, to compare before and after.
QStringList snapshot(Library& lib)
{
    // The list starts with the table names, so an added or dropped table also shows as a
    // difference.
    QStringList all = lib.tablesInFile();
    for (const QString& table : lib.tablesInFile()) {
        // SQLite's internal tables are skipped; only the library's own tables are dumped.
        if (table.startsWith(QLatin1String("sqlite_")))
            continue;
        QSqlQuery rows = lib.query(QStringLiteral("SELECT * FROM %1").arg(quoteIdentifier(table)));
        while (rows.next()) {
            QStringList values;
            for (int i = 0; i < rows.record().count(); ++i)
                values << rows.value(i).toString();
            // Each row becomes "table:v1|v2|…", so any changed value in any column changes the
            // snapshot.
            all << table + QLatin1Char(':') + values.join(QLatin1Char('|'));
        }
    }
    return all;
}

} // namespace

class TestAddIssueBlock : public QObject
{
    Q_OBJECT
private slots:
    void blockOfANewSeries()
    {
        Library lib;
        // Another page left the annuals chosen: the block still adds a regular series.
        lib.session.state.CurrentSeriesType = SeriesType::Annual;
        lib.seedIssue(SeriesType::Annual, "Flash", {{"SeriesNo", "1"}, {"Issue", 1}});
        // The padded name must be trimmed: the result names the series "Flash".
        BlockRequest r = block("  Flash ", "DC", "1", "5");
        r.condition = QStringLiteral("Very Fine");
        r.price = QStringLiteral("$2.50");

        const BlockResult result = AddBlock(lib.session, r);

        QCOMPARE(result.outcome, BlockOutcome::Added);
        QCOMPARE(result.count, 5);
        QVERIFY(result.seriesCreated);
        QCOMPARE(result.seriesName, QStringLiteral("Flash"));
        QVERIFY(result.publisherCreated);
        QVERIFY(lib.prompter.messages.isEmpty());
        // The block writes to the regular table without switching the session away from annuals.
        QCOMPARE(lib.session.state.CurrentSeriesType, SeriesType::Annual);
        QSqlQuery rows = lib.query(
            "SELECT Issue, Copies, Print, CondID, Cost, SeriesNo, PubID, Autograph, Title "
            "FROM \"10Flash\" ORDER BY Issue");
        // Each of issues 1–5 is checked: one copy, an empty but non-null Print, CondID 2 for Very
        // Fine, the given price, the DC key, Autograph "0" and a null Title.
        const qlonglong dc = lib.value("SELECT PubID FROM Pub WHERE Pub = 'DC'").toLongLong();
        for (int issue = 1; issue <= 5; ++issue) {
            QVERIFY(rows.next());
            QCOMPARE(rows.value(0).toInt(), issue);
            QCOMPARE(rows.value(1).toString(), QStringLiteral("1"));
            QCOMPARE(rows.value(2).toString(), QString());
            QVERIFY(!rows.value(2).isNull());
            QCOMPARE(rows.value(3).toInt(), 2);
            QCOMPARE(rows.value(4).toString(), QStringLiteral("$2.50"));
            QCOMPARE(rows.value(5).toString(), QStringLiteral("1")); // empty series number
            QCOMPARE(rows.value(6).toLongLong(), dc);
            QCOMPARE(rows.value(7).toString(), QStringLiteral("0"));
            QVERIFY(rows.value(8).isNull());
        }
        QVERIFY(!rows.next());
        // Each added issue counts one use of DC.
        QCOMPARE(lib.useCount("Pub", "DC"), 5);
        // The annual Flash in "20Flash" is untouched, still with its one seeded row.
        QCOMPARE(lib.rows("20Flash"), 1);
    }

    // An empty series takes its first issues under the name of a series with issues.
    void blockFillsAnEmptySeries()
    {
        Library lib;
        QString name = QStringLiteral("Dr. Fate");
        CreateSeriesTable(lib.session.library, lib.session.state, name, SeriesTableState::Empty);
        const BlockResult result = AddBlock(lib.session, block("Dr. Fate", "DC", "1", "2"));
        QCOMPARE(result.outcome, BlockOutcome::Added);
        QVERIFY(!result.seriesCreated);
        // The empty table "11…" is gone and the issues sit in "10…"; the '.' of the name shows as
        // '*' in both table names.
        QVERIFY(!lib.tablesInFile().contains("11Dr* Fate"));
        QCOMPARE(lib.rows("10Dr* Fate"), 2);
    }

    void blockOverAnOwnedIssue_data()
    {
        QTest::addColumn<bool>("yes");
        QTest::addColumn<QString>("copiesAfter");
        QTest::addColumn<int>("count");
        // Only issue 5 overlaps the block 3–7: yes adds a copy to it (5 counted), no skips it (4
        // counted).
        QTest::newRow("Yes counts a copy") << true << "2" << 5;
        QTest::newRow("No leaves it") << false << "1" << 4;
    }
    void blockOverAnOwnedIssue()
    {
        QFETCH(bool, yes);
        QFETCH(QString, copiesAfter);
        QFETCH(int, count);
        Library lib;
        const qlonglong dc = lib.keyOf("Pub", "DC");
        lib.seedIssue(1, "Flash",
                      {{"SeriesNo", "1"},
                       {"Issue", 5},
                       {"PubID", dc},
                       {"Print", ""},
                       {"Copies", "1"},
                       {"CondID", 3}});
        // One answer is scripted because only issue 5 can raise the question.
        lib.prompter.answer(yes, true);

        const BlockResult result = AddBlock(lib.session, block("Flash", "DC", "3", "7"));

        QCOMPARE(result.outcome, BlockOutcome::Added);
        QCOMPARE(result.count, count);
        QCOMPARE(lib.prompter.messages.size(), 1);
        const auto& asked = lib.prompter.messages.first();
        QCOMPARE(asked.text, question(5, "1"));
        QCOMPARE(asked.title, QStringLiteral("Inkwarden Issue Control Engine"));
        QCOMPARE(asked.icon, MessageIcon::None);
        QCOMPARE(lib.value("SELECT Copies FROM \"10Flash\" WHERE Issue = 5").toString(),
                 copiesAfter);
        // The existing row keeps its own grade, 3, although the block asks for Near Mint.
        QCOMPARE(lib.value("SELECT CondID FROM \"10Flash\" WHERE Issue = 5").toInt(), 3);
        // Five rows for issues 3–7: issue 5 gains a copy rather than a second row.
        QCOMPARE(lib.rows("10Flash"), 5);
        QCOMPARE(lib.useCount("Pub", "DC"), 1 + count);
    }

    // The block's checks come before any change: a block refused leaves the
    // library exactly as it was, and says which field to mend.
    void refusedBlocksChangeNothing_data()
    {
        QTest::addColumn<BlockRequest>("request");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("field");
        const BlockRequest good = block("Flash", "DC", "1", "5");
        // Copies the valid request and applies one change, so each row differs from a good block
        // in a single field.
        auto with = [&good](auto change) {
            BlockRequest r = good;
            change(r);
            return r;
        };
        QTest::newRow("no publisher")
            << with([](BlockRequest& r) { r.publisher = "  "; })
            << "You need to fill in the Publisher." << int(BlockField::Publisher);
        QTest::newRow("no series")
            << with([](BlockRequest& r) { r.series = " "; })
            << "You need to fill in the The Series." << int(BlockField::Series);
        QTest::newRow("no condition")
            << with([](BlockRequest& r) { r.condition = ""; })
            << "You need to fill in the Condition of the Issues." << int(BlockField::Condition);
        // An abbreviation is no grade name; gradeNames below shows "VG" is not recognised.
        QTest::newRow("a condition that is no grade")
            << with([](BlockRequest& r) { r.condition = "VG"; })
            << "You need to fill in the Condition of the Issues." << int(BlockField::Condition);
        QTest::newRow("no first number")
            << with([](BlockRequest& r) { r.from = ""; })
            << "You need to fill in the First Issue Number." << int(BlockField::From);
        QTest::newRow("no last number")
            << with([](BlockRequest& r) { r.to = " "; })
            << "You need to fill in the Last Issue Number." << int(BlockField::To);
        // Issue numbers must be whole and fit in 16 signed bits, from -32768 to 32767.
        QTest::newRow("a first number that is no whole number")
            << with([](BlockRequest& r) { r.from = "1.5"; })
            << "The First Issue Number ''1.5'' must be a whole number between -32768 and 32767."
            << int(BlockField::From);
        QTest::newRow("a last number past 16 bits")
            << with([](BlockRequest& r) { r.to = "40000"; })
            << "The Last Issue Number ''40000'' must be a whole number between -32768 and 32767."
            << int(BlockField::To);
        // A reversed range is reported on the From field.
        QTest::newRow("first number above the last") << with([](BlockRequest& r) {
            r.from = "7";
            r.to = "3";
        }) << "The First Issue Number (7) is greater than the Last Issue Number (3)."
                                                     << int(BlockField::From);
        // From 1 to 1001 is 1001 issues, one past the limit of 1000, so it is reported on the To
        // field.
        QTest::newRow("more than 1,000 issues") << with([](BlockRequest& r) {
            r.from = "1";
            r.to = "1001";
        }) << "A block can add at most 1,000 issues at a time; 1 to 1001 are 1001 issues."
                                                << int(BlockField::To);
        // '*' is refused in series names; table names already use '*' where a name has '.', as in
        // "10Dr* Fate".
        QTest::newRow("a series name that cannot be a table")
            << with([](BlockRequest& r) { r.series = "Flash*Point"; })
            << "A series name cannot hold ''*''. Use another character, such as ''.'' or ''-''."
            << int(BlockField::Series);
        QTest::newRow("a series name too long")
            << with([](BlockRequest& r) { r.series = QString(51, 'x'); })
            << "A series name can be at most 50 characters long." << int(BlockField::Series);
        QTest::newRow("a series number too long")
            << with([](BlockRequest& r) { r.seriesNo = "123"; })
            << "The Series No. ''123'' is too long: it can hold at most 2 characters."
            << int(BlockField::SeriesNo);
        // "$12,345,678.00" is 14 characters, one more than the 13 the price can hold.
        QTest::newRow("a price too long")
            << with([](BlockRequest& r) { r.price = "$12,345,678.00"; })
            << "The Price Paid ''$12,345,678.00'' is too long: it can hold at most 13 characters."
            << int(BlockField::Price);
        QTest::newRow("a publisher too long")
            << with([](BlockRequest& r) { r.publisher = QString(51, 'p'); })
            << QStringLiteral("The Publisher ''%1'' is too long: it can hold at most 50 "
                              "characters.")
                   .arg(QString(51, 'p'))
            << int(BlockField::Publisher);
    }
    void refusedBlocksChangeNothing()
    {
        QFETCH(BlockRequest, request);
        QFETCH(QString, message);
        QFETCH(int, field);
        Library lib;
        // A second publisher and a seeded series give the snapshot non-empty Pub and series tables
        // to guard.
        lib.keyOf("Pub", "Marvel");
        lib.seedIssue(1, "Batman", {{"SeriesNo", "1"}, {"Issue", 1}});
        const QStringList before = snapshot(lib);

        const BlockResult result = AddBlock(lib.session, request);

        QCOMPARE(result.outcome, BlockOutcome::Refused);
        QCOMPARE(int(result.field), field);
        // Exactly one message is shown: the refusal, with no question before it.
        QCOMPARE(lib.prompter.allTexts(), QStringList{message});
        QCOMPARE(lib.prompter.messages.first().title, QStringLiteral("Inkwarden"));
        QCOMPARE(lib.prompter.messages.first().icon, MessageIcon::None);
        QCOMPARE(snapshot(lib), before);
    }

    // A grade is known by its name whatever the letter case.
    void conditionIsReadWhateverTheCase()
    {
        Library lib;
        // The session's current grade is set to 1 first, so CondID 3 can only come from the parsed
        // " very good".
        lib.session.state.CurrentCondID = 1;
        BlockRequest r = block("Flash", "DC", "1", "1");
        r.condition = QStringLiteral(" very good");
        QCOMPARE(AddBlock(lib.session, r).outcome, BlockOutcome::Added);
        QCOMPARE(lib.value("SELECT CondID FROM \"10Flash\"").toInt(), 3);
    }

    // "DC " is the publisher DC, not a second one.
    void publisherNamesAreTrimmed()
    {
        Library lib;
        lib.keyOf("Pub", "DC");
        const BlockResult result = AddBlock(lib.session, block("Flash", "DC ", "1", "2"));
        QCOMPARE(result.outcome, BlockOutcome::Added);
        QVERIFY(!result.publisherCreated);
        QCOMPARE(lib.rows("Pub"), 1);
        // The existing DC row's use count grows by the two issues, and no second Pub row appears.
        QCOMPARE(lib.useCount("Pub", "DC"), 3);
    }

    // Issues the library refuses are named in one message; the others are stored.
    void issuesNotAddedAreNamed()
    {
        Library lib;
        const qlonglong dc = lib.keyOf("Pub", "DC");
        auto owned = [&lib, dc](int issue, const QVariant& copies) {
            lib.seedIssue(1, "Flash",
                          {{"SeriesNo", "1"},
                           {"Issue", issue},
                           {"PubID", dc},
                           {"Print", ""},
                           {"Copies", copies}});
        };
        owned(3, QVariant(QMetaType(QMetaType::QString))); // no count: the one copy it stands for
        owned(5, "9999");                                  // one more does not fit
        owned(6, "lots");                                  // no number: left alone
        // Two yes answers cover the two questions, for issues 3 and 5; issue 6 is never asked
        // about.
        lib.prompter.answer(true, true);
        lib.prompter.answer(true, true);

        const BlockResult result = AddBlock(lib.session, block("Flash", "DC", "3", "7"));

        QCOMPARE(result.outcome, BlockOutcome::Added);
        QCOMPARE(result.notAdded, (QList<int>{5, 6}));
        // Three issues counted: the extra copy of issue 3 and the new issues 4 and 7.
        QCOMPARE(result.count, 3);
        QCOMPARE(lib.prompter.allTexts(),
                 (QStringList{question(3, "1"), question(5, "9999"),
                              "These issues were not added to your collection: 5, 6."}));
        QCOMPARE(lib.prompter.messages.last().title, QStringLiteral("Inkwarden"));
        QCOMPARE(lib.value("SELECT Copies FROM \"10Flash\" WHERE Issue = 3").toString(),
                 QStringLiteral("2"));
        QCOMPARE(lib.value("SELECT Copies FROM \"10Flash\" WHERE Issue = 5").toString(),
                 QStringLiteral("9999"));
        QCOMPARE(lib.value("SELECT Copies FROM \"10Flash\" WHERE Issue = 6").toString(),
                 QStringLiteral("lots"));
        QCOMPARE(lib.rows("10Flash"), 5);
        QCOMPARE(lib.useCount("Pub", "DC"), 1 + 3);
    }

    // A failure of the library part-way through undoes the whole block:
    // issues already written, the publisher, the series' move to the state
    // with issues.
    void failedBlockIsRolledBack()
    {
        Library lib;
        lib.keyOf("Pub", "DC");
        QString name = QStringLiteral("Flash");
        CreateSeriesTable(lib.session.library, lib.session.state, name, SeriesTableState::Empty);
        // Issue 3 makes the engine fail with an error that is no row's own.
        lib.query("CREATE TRIGGER boom BEFORE INSERT ON \"11Flash\" WHEN NEW.Issue = 3 "
                  "BEGIN SELECT abs(-9223372036854775807 - 1); END");
        const QStringList before = snapshot(lib);

        // Marvel does not exist yet, so the block creates it; the rollback must remove it as well.
        const BlockResult result = AddBlock(lib.session, block("Flash", "Marvel", "1", "5"));

        QCOMPARE(result.outcome, BlockOutcome::Failed);
        QCOMPARE(lib.prompter.allTexts(), QStringList{FailureText});
        QCOMPARE(lib.prompter.messages.first().title, QStringLiteral("Inkwarden Error Message."));
        QCOMPARE(snapshot(lib), before);
        // The series stays empty under its "11" table, with no "10" table left behind.
        QVERIFY(lib.session.library.hasTable("11Flash"));
        QVERIFY(!lib.session.library.hasTable("10Flash"));
    }

    void gradeNames_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("code");
        // Names match whole, ignoring letter case and surrounding blanks: "mint" is 0, "Near Mint"
        // 1 and "POOR" 6.
        QTest::newRow("as listed") << "Near Mint" << 1;
        QTest::newRow("lower case") << "mint" << 0;
        QTest::newRow("with blanks") << " POOR " << 6;
        // Abbreviations and partial names give no grade, shown here as -1.
        QTest::newRow("an abbreviation") << "VG" << -1;
        QTest::newRow("part of a name") << "Near" << -1;
    }
    void gradeNames()
    {
        QFETCH(QString, text);
        QFETCH(int, code);
        const auto grade = gradeOfName(text);
        QCOMPARE(grade ? int(*grade) : -1, code);
    }
};

// The block logic needs no widgets, so the test runs without a GUI application.
QTEST_GUILESS_MAIN(TestAddIssueBlock)
#include "tst_add_issue_block.moc"
