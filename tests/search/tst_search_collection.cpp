/*
 * Tests FindIssue, which searches the series tables of a library for an issue whose chosen field
 * contains a text, and the helpers that map field entries to columns. Collection seeds issues of
 * several series types whose fields hold the texts searched for. It describes a hit as type,
 * series, issue with print letter, and series number. Passing the last hit back to FindIssue gives
 * the next one, so a loop visits every match in the order the lists show them.
 */
#include "input/collection_fixture.h"
#include "search/search_collection.h"

#include <QtTest>

using namespace iw;
using iw::test::Library;

namespace
{

// Issues of several types and series, each with something to find.
struct Collection : Library {
    // The first argument of seedIssue is the series type: 1, 2 and 4 show as Issue, Annual and
    // Misc in describe. Batman is both a regular series and an annual.
    Collection()
    {
        seedIssue(1, "Batman",
                  {{"SeriesNo", "1"}, {"Issue", 1}, {"Comments", "Signed by the artist"}});
        seedIssue(1, "Batman", {{"SeriesNo", "1"}, {"Issue", 2}, {"Title", "Dark Night"}});
        seedIssue(2, "Batman", {{"SeriesNo", "1"}, {"Issue", 1}, {"Comments", "signed at a show"}});
        seedIssue(1, "aquaman", {{"SeriesNo", "1"}, {"Issue", 3}, {"Date", "0997"}});
        seedIssue(1, "Flash", {{"SeriesNo", "1"}, {"Issue", 4}, {"Comments", "5000 print run"}});
        seedIssue(4, "Zed", {{"SeriesNo", "1"}, {"Issue", 9}, {"Comments", "50% off"}});
        seedIssue(1, "Éclair", {{"SeriesNo", "1"}, {"Issue", 1}, {"Title", "ÉTÉ"}});
    }
    // An empty string stands for no hit.
    QString found(SearchField field, const QString& text)
    {
        const auto hit = FindIssue(session.library, field, text);
        return hit ? describe(*hit) : QString();
    }
    static QString describe(const SearchHit& hit)
    {
        // For example, Batman issue 1 with no print letter in series number 1 reads "Issue Batman
        // #1 (1)".
        return QStringLiteral("%1 %2 #%3%4 (%5)")
            .arg(SeriesTypeName(hit.type), hit.seriesName, hit.issue, hit.print, hit.seriesNo);
    }
};

} // namespace

class TestSearchCollection : public QObject
{
    Q_OBJECT
private slots:
    void eachFieldFindsItsIssue_data()
    {
        QTest::addColumn<int>("field");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("found");
        // Fields are stored as ints in the data rows and cast back to SearchField in the test.
        const int comments = int(SearchField::Comments);
        const int date = int(SearchField::IssueDate);
        const int title = int(SearchField::Title);
        // SIGNED matches "Signed by the artist" in the regular Batman before the annual's "signed
        // at a show".
        QTest::newRow("comments, case ignored") << comments << "SIGNED"
                                                << "Issue Batman #1 (1)";
        QTest::newRow("title, part of it") << title << "dark"
                                           << "Issue Batman #2 (1)";
        QTest::newRow("title, case of any alphabet") << title << "été"
                                                     << "Issue Éclair #1 (1)";
        // The date is stored as "0997". The entries 09/97, 0997, 997 and 9/97 all find it, while
        // 10/97 finds nothing.
        QTest::newRow("date as 09/97") << date << "09/97"
                                       << "Issue aquaman #3 (1)";
        QTest::newRow("date as 0997") << date << "0997"
                                      << "Issue aquaman #3 (1)";
        QTest::newRow("date as 997") << date << "997"
                                     << "Issue aquaman #3 (1)";
        QTest::newRow("date as 9/97") << date << "9/97"
                                      << "Issue aquaman #3 (1)";
        // 50% finds Zed's "50% off" as plain text. Further down, 5%0 and 5_00 would match "5000
        // print run" if % and _ worked as SQL wildcards.
        QTest::newRow("percent sign, literally") << comments << "50%"
                                                 << "Misc Zed #9 (1)";
        QTest::newRow("no match") << title << "Robin"
                                  << "";
        QTest::newRow("a date that is not there") << date << "10/97"
                                                  << "";
        // Wildcards of SQL patterns are plain characters.
        QTest::newRow("percent is no wildcard") << comments << "5%0"
                                                << "";
        QTest::newRow("underscore is no wildcard") << comments << "5_00"
                                                   << "";
        // A lone quote must not break the query, and it matches nothing.
        QTest::newRow("a quote") << comments << "'"
                                 << "";
    }
    void eachFieldFindsItsIssue()
    {
        QFETCH(int, field);
        QFETCH(QString, text);
        QFETCH(QString, found);
        Collection c;
        QCOMPARE(c.found(SearchField(field), text), found);
    }

    // Regular series before annuals, series by name as the lists show them,
    // issues by series number, issue number and print letter.
    void findNextGoesInTheOrderTheUserSees()
    {
        Library lib;
        const QVariantMap note{{"Comments", "key issue"}};
        // Every issue seeded through this lambda carries "key issue" in its comments, so all of
        // them but Yak #6 match KEY.
        auto issue = [&](int type, const QString& series, const QString& no, int number,
                         const QString& print) {
            QVariantMap fields = note;
            fields.insert("SeriesNo", no);
            fields.insert("Issue", number);
            fields.insert("Print", print);
            lib.seedIssue(type, series, fields);
        };
        issue(2, "Aardvark", "1", 1, "");
        issue(1, "zebra", "1", 10, "");
        issue(1, "zebra", "1", 2, "A");
        issue(1, "zebra", "1", 2, "");
        issue(1, "zebra", "2", 1, "");
        issue(1, "Yak", "1", 5, "");
        issue(4, "Moth", "1", 1, "");
        lib.seedIssue(1, "Yak", {{"SeriesNo", "1"}, {"Issue", 6}, {"Comments", "nothing"}});

        QStringList order;
        std::optional<SearchHit> hit;
        // Each call gets the previous hit and returns the next, until none is left.
        while ((hit = FindIssue(lib.session.library, SearchField::Comments, "KEY", hit)))
            order << Collection::describe(*hit);

        // Yak before zebra shows names compared without case. #2, #2A, #10 show issue numbers
        // compared as numbers, with the print letter after. Zebra's series 2 follows its series 1,
        // then come the annuals, then type 4.
        QCOMPARE(order,
                 (QStringList{"Issue Yak #5 (1)", "Issue zebra #2 (1)", "Issue zebra #2A (1)",
                              "Issue zebra #10 (1)", "Issue zebra #1 (2)", "Annual Aardvark #1 (1)",
                              "Misc Moth #1 (1)"}));
    }

    // The hit knows its series type and row: a name that is both a regular
    // series and an annual is told apart.
    void hitKnowsItsTableAndRow()
    {
        Collection c;
        // The first match is issue 1 in the regular Batman, whose comment starts with "Signed".
        const auto first = FindIssue(c.session.library, SearchField::Comments, "signed");
        QVERIFY(first);
        QCOMPARE(first->table, QStringLiteral("10Batman"));
        QCOMPARE(first->rowid,
                 c.value("SELECT rowid FROM \"10Batman\" WHERE Issue = 1").toLongLong());
        const auto next = FindIssue(c.session.library, SearchField::Comments, "signed", first);
        QVERIFY(next);
        QCOMPARE(next->type, SeriesType::Annual);
        QCOMPARE(next->table, QStringLiteral("20Batman"));
        QCOMPARE(next->seriesName, QStringLiteral("Batman"));
        // After the annual's hit, no match is left.
        QVERIFY(!FindIssue(c.session.library, SearchField::Comments, "signed", next));
    }

    void seriesNamesAreShownAsTheUserSeesThem()
    {
        Library lib;
        lib.seedIssue(1, "Dr. Fate", {{"SeriesNo", "1"}, {"Issue", 1}, {"Title", "Helmet"}});
        const auto hit = FindIssue(lib.session.library, SearchField::Title, "helmet");
        QVERIFY(hit);
        QCOMPARE(hit->seriesName, QStringLiteral("Dr. Fate"));
        // The dot in the name becomes '*' in the table name, while the hit gives the name as it
        // was entered.
        QCOMPARE(hit->table, QStringLiteral("10Dr* Fate"));
    }

    void fieldEntries()
    {
        // The entries come in this order, and an entry that names no field gives no value.
        QCOMPARE(searchFieldEntries(), (QStringList{"Comments", "Issue Date", "Title"}));
        QCOMPARE(searchColumn(*searchFieldOfEntry("Issue Date")), QStringLiteral("Date"));
        QCOMPARE(searchColumn(*searchFieldOfEntry("Title")), QStringLiteral("Title"));
        QCOMPARE(searchColumn(*searchFieldOfEntry("Comments")), QStringLiteral("Comments"));
        QVERIFY(!searchFieldOfEntry("Publisher"));
    }
};

QTEST_GUILESS_MAIN(TestSearchCollection)
#include "tst_search_collection.moc"
