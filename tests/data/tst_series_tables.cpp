/*
 * Checks how series names become table names and back, how existing series tables are found and
 * listed, and which series names are accepted. Each table name is the type digit, then the state
 * digit, then the name with every "." turned into "*": type 3, state 0 and "Mr. Monster" give
 * "30Mr* Monster". FindSeriesTable rewrites the name it is given into that stored form and sets
 * SharedState's SeriesState. ListSeriesOfType reads CurrentSeriesType and BlockFormOpen from the
 * same SharedState. Tables are first made through makeSeries on a fresh LibraryFixture, so every
 * test that touches the library starts empty.
 */
#include "data/library_database.h"
#include "data/series_tables.h"
#include "data/shared_state.h"
#include "library_fixture.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSqlQuery>
#include <QtTest>

using namespace iw;
using iw::test::LibraryFixture;

class TestSeriesTables : public QObject
{
    Q_OBJECT

    // Creates a series table of `type` in `state` under the given name.
    static void makeSeries(LibraryFixture& f, int type, int state, QString name)
    {
        // The table's type digit comes from the state's CurrentSeriesType, so a fresh SharedState
        // is set before each creation.
        SharedState s;
        s.CurrentSeriesType = SeriesType(type);
        CreateSeriesTable(f.library, s, name, SeriesTableState(state));
    }

private slots:
    void names_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("state");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("table");
        // State 0 is the table made WithIssues and state 1 the one made Empty, as the lookups
        // below show.
        QTest::newRow("trade with issues") << 3 << 0 << "Mr. Monster"
                                           << "30Mr* Monster";
        QTest::newRow("trade without") << 3 << 1 << "Mr. Monster"
                                       << "31Mr* Monster";
        QTest::newRow("two periods") << 1 << 0 << "S.H.I.E.L.D."
                                     << "10S*H*I*E*L*D*";
        QTest::newRow("plain annual") << 2 << 1 << "Spider-Man"
                                      << "21Spider-Man";
        QTest::newRow("apostrophe") << 4 << 0 << "T'Challa"
                                    << "40T'Challa";
    }
    void names()
    {
        QFETCH(int, type);
        QFETCH(int, state);
        QFETCH(QString, name);
        QFETCH(QString, table);
        QCOMPARE(SeriesTableName(SeriesType(type), SeriesTableState(state), EncodeSeriesName(name)),
                 table);
        QCOMPARE(DecodeSeriesName(EncodeSeriesName(name)), name);
        // A name typed with "*" is shown with "." wherever it is listed.
        QCOMPARE(DecodeSeriesName("Dr* Strange"), QStringLiteral("Dr. Strange"));
        // Only the first character of the replacement string goes in, so "*x" puts a single "*" in
        // place of each ".".
        QCOMPARE(ReplaceChar("a.b.c", '.', "*x"), QStringLiteral("a*b*c"));
    }

    void findSeriesTableTellsTheThreeStates()
    {
        LibraryFixture f;
        QVERIFY(f.ok());
        makeSeries(f, 1, 0, "Dr. Strange");
        makeSeries(f, 2, 1, "Spider-Man");

        SharedState state;
        QString name = "Dr. Strange";
        // The series is named as typed, with its ".", and comes back in stored form with the state
        // of the table found.
        FindSeriesTable(f.library, state, name);
        QCOMPARE(state.SeriesState, SeriesTableState::WithIssues);
        QCOMPARE(name, QStringLiteral("Dr* Strange"));
        // The name is rebuilt from the fresh state's default type, which gives the type digit 1.
        QCOMPARE(SeriesTableName(state.CurrentSeriesType, state.SeriesState, name),
                 QStringLiteral("10Dr* Strange"));

        QString lower = "dr. strange"; // table names are case-blind
        FindSeriesTable(f.library, state, lower);
        QCOMPARE(state.SeriesState, SeriesTableState::WithIssues);

        QString annual = "Spider-Man";
        FindSeriesTable(f.library, state, annual); // an empty annual, probed as an issue series
        QCOMPARE(state.SeriesState, SeriesTableState::NoTable);
        // The same name is found once the type matches, and the annual table made with state 1
        // reads as Empty.
        state.CurrentSeriesType = SeriesType::Annual;
        FindSeriesTable(f.library, state, annual);
        QCOMPARE(state.SeriesState, SeriesTableState::Empty);
    }

    void listsFollowModesAndTypes()
    {
        LibraryFixture f;
        QVERIFY(f.ok());
        makeSeries(f, 1, 0, "Spider-Man");
        makeSeries(f, 2, 1, "Spider-Man");
        makeSeries(f, 1, 1, "Dr. Strange");
        makeSeries(f, 3, 0, "Mr. Monster");

        // The order is not alphabetical: it follows the type digit first and, within a type,
        // matches the order the tables were made. The Typed form puts the digit and two spaces
        // before each name.
        QCOMPARE(
            ListAllSeries(f.library, SeriesEntryForm::Typed),
            QStringList({"1  Spider-Man", "1  Dr. Strange", "2  Spider-Man", "3  Mr. Monster"}));
        QCOMPARE(ListAllSeries(f.library, SeriesEntryForm::Plain),
                 QStringList({"Spider-Man", "Dr. Strange", "Spider-Man", "Mr. Monster"}));

        SharedState state;
        // On the input and reports pages every issue series is listed, whatever its state.
        QCOMPARE(ListSeriesOfType(f.library, state, SeriesListMode::InputPage),
                 QStringList({"Spider-Man", "Dr. Strange"}));
        QCOMPARE(ListSeriesOfType(f.library, state, SeriesListMode::ReportsPage),
                 QStringList({"Spider-Man", "Dr. Strange"}));
        // The edit page lists only series that hold issues, here the Spider-Man table made with
        // state 0.
        QCOMPARE(ListSeriesOfType(f.library, state, SeriesListMode::EditPage),
                 QStringList({"Spider-Man"}));
        // With BlockFormOpen set, the edit page also lists the Empty Dr. Strange.
        state.BlockFormOpen = true;
        QCOMPARE(ListSeriesOfType(f.library, state, SeriesListMode::EditPage),
                 QStringList({"Spider-Man", "Dr. Strange"}));
        state.BlockFormOpen = false;
        state.CurrentSeriesType = SeriesType::Annual;
        QCOMPARE(ListSeriesOfType(f.library, state, SeriesListMode::EditPage), QStringList());
        QCOMPARE(ListSeriesOfType(f.library, state, SeriesListMode::InputPage),
                 QStringList({"Spider-Man"}));
    }

    // A series table's one unique index keeps both index rules: a second row
    // with the same series number, publisher, issue and printing is refused
    // whatever its grade and category, and a seek on ID's six columns or on
    // Auto's four goes through the index, not through every row.
    void seriesIndexKeepsTheRulesOfIdAndAuto_data()
    {
        QTest::addColumn<QString>("row");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("same four, other grade") << "'1', 7, 5, 'B', 3, NULL" << false;
        // CatID 9 against NULL still collides, because the category is not one of the four unique
        // columns.
        QTest::newRow("same four, other category") << "'1', 7, 5, 'B', 2, 9" << false;
        QTest::newRow("other printing") << "'1', 7, 5, 'C', 2, NULL" << true;
        QTest::newRow("other issue") << "'1', 7, 6, 'B', 2, NULL" << true;
        QTest::newRow("other series number") << "'2', 7, 5, 'B', 2, NULL" << true;
        QTest::newRow("no printing twice") << "'1', 7, 5, NULL, 2, NULL" << true;
    }
    void seriesIndexKeepsTheRulesOfIdAndAuto()
    {
        QFETCH(QString, row);
        QFETCH(bool, accepted);
        LibraryFixture f;
        QVERIFY(f.ok());
        makeSeries(f, 1, 0, "Daredevil");
        QSqlQuery q(f.library.database());
        const QString insert = QStringLiteral("INSERT INTO \"10Daredevil\" (SeriesNo, PubID, "
                                              "Issue, Print, CondID, CatID) VALUES (%1)");
        QVERIFY(q.exec(insert.arg("'1', 7, 5, 'B', 2, NULL")));
        QVERIFY(q.exec(insert.arg("'1', 7, 5, NULL, 2, NULL")));
        QCOMPARE(q.exec(insert.arg(row)), accepted);

        for (const char* seek :
             {"SeriesNo = '1' AND PubID = 7 AND Issue = 5 AND Print = 'B'",
              "SeriesNo = '1' AND PubID = 7 AND Issue = 5 AND Print = 'B' AND CondID = 2 AND "
              "CatID IS NULL"}) {
            // Column 3 of an EXPLAIN QUERY PLAN row is SQLite's detail text, such as "SEARCH ...
            // USING INDEX ...".
            QVERIFY(q.exec(QStringLiteral("EXPLAIN QUERY PLAN SELECT rowid FROM \"10Daredevil\" "
                                          "WHERE %1")
                               .arg(QLatin1String(seek))));
            QVERIFY(q.next());
            // A seek on all four columns of the index, not a scan.
            const QString plan = q.value(3).toString();
            QVERIFY2(plan.startsWith(QLatin1String("SEARCH")) &&
                         plan.contains(QLatin1String("INDEX")) &&
                         plan.contains(QLatin1String("Print=?")),
                     qPrintable(plan));
        }
    }

    void typeWords()
    {
        // The type word is read from the leading digit of a Typed list entry. An entry without
        // that digit, or an empty one, gives an empty string.
        QCOMPARE(SeriesTypeWord("3  Mr. Monster"), QStringLiteral("TRADE PAPERBACK"));
        QCOMPARE(SeriesTypeWord("1  Batman"), QStringLiteral("ISSUE"));
        QCOMPARE(SeriesTypeWord("2  Batman"), QStringLiteral("ANNUAL"));
        QCOMPARE(SeriesTypeWord("4  Batman"), QStringLiteral("MISC"));
        QCOMPARE(SeriesTypeWord("Batman"), QString());
        QCOMPARE(SeriesTypeWord(QString()), QString());
        QCOMPARE(SeriesTypeName(SeriesType::Trade), QStringLiteral("Trade"));
        // A number outside the known types gives no name.
        QCOMPARE(SeriesTypeName(SeriesType(5)), QString());
    }

    void seriesNameChecks_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("acceptable");
        QTest::newRow("plain") << "Batman" << true;
        QTest::newRow("fifty") << QString(50, 'x') << true;
        // The limit is 50 characters, so 51 is refused.
        QTest::newRow("fifty-one") << QString(51, 'x') << false;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("control character") << "Bat\nman" << false;
        // Quotes and SQL text are accepted.
        QTest::newRow("quotes and sql") << "x\"; DROP TABLE Pub; --" << true;
        // A "*" could not come back as typed, because decoding turns every "*" into ".".
        QTest::newRow("star") << "Star*Man" << false;
        QTest::newRow("dot") << "Star.Man" << true;
    }
    void seriesNameChecks()
    {
        QFETCH(QString, name);
        QFETCH(bool, acceptable);
        QCOMPARE(seriesNameProblem(name).isEmpty(), acceptable);
    }

    void realHeroNamesAllBecomeSeries()
    {
        QFile file(QStringLiteral(IW_TEST_FILES "/hero-names.json"));
        QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(file.fileName()));
        const QJsonArray names = QJsonDocument::fromJson(file.readAll()).array();
        QVERIFY(names.size() > 1000);
        LibraryFixture f;
        QVERIFY(f.ok());
        SharedState state;
        QStringList created;
        // The thousand-plus creations run in one transaction, which is committed before the
        // library is closed.
        Transaction transaction(f.library);
        for (const auto& value : names) {
            QString name = value.toString().trimmed();
            if (!seriesNameProblem(name).isEmpty())
                continue;
            // The probe is a copy because FindSeriesTable rewrites the name it is given.
            QString probe = name;
            FindSeriesTable(f.library, state, probe);
            if (state.SeriesState != SeriesTableState::NoTable)
                continue; // same name but for letter case
            CreateSeriesTable(f.library, state, name, SeriesTableState::WithIssues);
            // The expected list holds the shown form, the form ListSeriesOfType returns.
            created << DecodeSeriesName(name);
        }
        QVERIFY(created.size() > 1000);
        transaction.commit();
        // Closing and opening the file again shows that the tables were written, not only held in
        // the open connection.
        f.library.close();
        LibraryDatabase reopened;
        QVERIFY(reopened.open(f.path()));
        // Every table was made WithIssues, so the edit-page list should hold all of them.
        QStringList listed = ListSeriesOfType(reopened, state, SeriesListMode::EditPage);
        // Both lists are sorted so that only their contents are compared, not their order.
        std::sort(created.begin(), created.end());
        std::sort(listed.begin(), listed.end());
        QCOMPARE(listed, created);
    }
};

QTEST_GUILESS_MAIN(TestSeriesTables)
#include "tst_series_tables.moc"
