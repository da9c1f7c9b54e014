/*
 * Checks the report engine end to end: reading and writing money amounts in cents, parsing layout
 * files and rejecting bad ones, producing reports over the fixture collection, and writing them as
 * CSV and HTML. Each test that reads a collection builds its own test::ReportLibrary, seeds or
 * inserts what it needs, and then produces a report. Layouts come either from files in the layout
 * folder through make, or from text built in the test and passed to parseReportLayout.
 * produceReport returns an empty optional when its progress callback cancels. rowsText flattens
 * lines so a test can look for a whole line in one string.
 */
#include "data/db_error.h"
#include "data/grades.h"
#include "data/series_tables.h"
#include "data/sliced_tables.h"
#include "data/sql_names.h"
#include "input/add_issue.h"
#include "reports/report_amounts.h"
#include "reports/report_catalogue.h"
#include "reports/report_engine.h"
#include "reports/report_layout.h"
#include "reports/report_output.h"

#include "report_fixture.h"

#include <QDir>
#include <QtTest>

#include <functional>
#include <limits>

using namespace iw;

// Each private slot is one test case; a slot ending in _data supplies rows to the slot of the same
// stem, which reads them through QFETCH.
class TestReportEngine : public QObject
{
    Q_OBJECT

private:
    // Loads layoutFile from the layout folder and produces it over the fixture library with the
    // given choice, the library's report name and a fixed date, so dated output is the same on
    // every run. choice defaults to empty for layouts that take no chosen name.
    static ReportDocument make(test::ReportLibrary& lib, const QString& layoutFile,
                               const QString& choice = {})
    {
        const ReportLayout layout =
            loadReportLayout(QDir(test::reportLayoutFolder()).filePath(layoutFile));
        const auto doc =
            produceReport(lib.session.library, layout,
                          {choice, reportLibraryName(lib.session.library), QDate(2026, 12, 13)});
        // No progress callback is passed, so an empty result is not expected here; qFatal stops
        // the whole run rather than dereferencing an empty optional.
        if (!doc)
            qFatal("cancelled");
        return *doc;
    }
    // Writes each line as its text followed by its cells, all joined by '|', one output line per
    // report line. A total line with empty leading cells reads like "Total for Dr. Strange: 5
    // issues||||||5|$50.00|$0.40".
    static QString rowsText(const ReportDocument& doc)
    {
        QStringList lines;
        for (const auto& line : doc.lines)
            lines << line.text + QLatin1Char('|') + line.cells.join(QLatin1Char('|'));
        return lines.join(QLatin1Char('\n'));
    }

private slots:
    // Each row pairs a text with the cents it should read as, or sets amount false where
    // parseCents must return nothing; cents is then not compared.
    void cents_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<qint64>("cents");
        QTest::addColumn<bool>("amount");
        QTest::newRow("dollars") << "$12.50" << qint64(1250) << true;
        QTest::newRow("as ConditionValue writes") << "8.75" << qint64(875) << true;
        QTest::newRow("whole") << "15" << qint64(1500) << true;
        QTest::newRow("grouped, one decimal") << "$1,234.5" << qint64(123450) << true;
        // The third decimal rounds half up: "0.305" reads as 30.5 cents and becomes 31, while
        // "8.784" drops to 878.
        QTest::newRow("third decimal rounds up") << "0.305" << qint64(31) << true;
        QTest::newRow("third decimal rounds down") << "8.784" << qint64(878) << true;
        QTest::newRow("cents only") << "$.07" << qint64(7) << true;
        QTest::newRow("negative") << "-$3" << qint64(-300) << true;
        QTest::newRow("sign after $") << "$-3.10" << qint64(-310) << true;
        QTest::newRow("blanks") << "  $ 4.00 " << qint64(400) << true;
        QTest::newRow("empty") << "" << qint64(0) << false;
        QTest::newRow("bare $") << "$" << qint64(0) << false;
        QTest::newRow("letters") << "abc" << qint64(0) << false;
        // Groups after a comma must have exactly three digits, so "1,23" is refused while
        // "$00,000,001.10" is accepted with its leading zeros.
        QTest::newRow("bad grouping") << "1,23" << qint64(0) << false;
        QTest::newRow("two signs") << "-$-3" << qint64(0) << false;
        QTest::newRow("too large to sum") << "12345678901234" << qint64(0) << false;
        QTest::newRow("leading zeros") << "$00,000,001.10" << qint64(110) << true;
        // Only the plain blank and ASCII digits count: a no-break space or a full-width digit
        // makes the whole text no amount.
        QTest::newRow("no-break space") << QStringLiteral("$\u00a04.00") << qint64(0) << false;
        QTest::newRow("full-width digit") << QStringLiteral("\uff14") << qint64(0) << false;
    }
    void cents()
    {
        QFETCH(QString, text);
        QFETCH(qint64, cents);
        QFETCH(bool, amount);
        const auto parsed = parseCents(text);
        // Whether a value is present must match amount first; the value is dereferenced only when
        // one is expected.
        QCOMPARE(parsed.has_value(), amount);
        if (amount)
            QCOMPARE(*parsed, cents);
    }

    // Amounts are read by hand for speed; every short text over the letters
    // of the grammar reads the same as through the pattern it replaced.
    void centsAgreeWithThePattern()
    {
        // The alphabet holds blanks, both signs, the dollar sign, both separators, three digits
        // and the letter "x", eleven characters in all.
        const QString letters = QStringLiteral(" \t$-+,.019x");
        QString text;
        qint64 compared = 0;
        // each recurses with left characters still to add and compares the current text at every
        // depth, so all strings of length 0 to 5 over the alphabet are checked: 1 + 11 + 121 +
        // 1331 + 14641 + 161051 = 177156 texts.
        const std::function<void(int)> each = [&](int left) {
            const auto byHand = parseCents(text);
            const auto byPattern = detail::parseCentsByPattern(text);
            // The optionals compare equal only when both are empty or both hold the same cents.
            if (byHand != byPattern)
                QFAIL(qPrintable(
                    QStringLiteral("\"%1\": %2 by hand, %3 by the pattern")
                        .arg(text)
                        .arg(byHand ? QString::number(*byHand) : QStringLiteral("none"))
                        .arg(byPattern ? QString::number(*byPattern) : QStringLiteral("none"))));
            ++compared;
            if (left == 0)
                return;
            // Appending and then chopping restores text for the next character, so the shared
            // buffer always holds just the current prefix.
            for (const QChar c : letters) {
                text.append(c);
                each(left - 1);
                text.chop(1);
            }
        };
        each(5);
        // Longer grouped texts beyond the five-character search: groups of the wrong size, leading
        // or doubled commas, and large totals.
        for (const char* grouped : {"1,234,567.891", "12,345,678,901,234", "1234,567", "1,2345",
                                    "123,45", ",123", "1,,234", "9,999,999,999,999.995"})
            QCOMPARE(parseCents(QString::fromLatin1(grouped)),
                     detail::parseCentsByPattern(QString::fromLatin1(grouped)));
        // Makes sure the search really ran over the whole space rather than passing with few
        // comparisons.
        QVERIFY(compared > 100000);
    }

    // The amounts written out by hand read as those of the number and its
    // groups of three put together the plain way, sign and all.
    void formatsCentsAsThePlainWay()
    {
        const auto plain = [](qint64 cents) {
            // Negating the qint64 minimum would overflow, so one is added before negating and
            // added back in unsigned arithmetic; for the minimum this gives 2^63 without an
            // out-of-range signed value.
            const quint64 magnitude = cents < 0 ? quint64(-(cents + 1)) + 1 : quint64(cents);
            QString whole = QString::number(magnitude / 100);
            for (qsizetype at = whole.size() - 3; at > 0; at -= 3)
                whole.insert(at, QLatin1Char(','));
            return (cents < 0 ? QStringLiteral("-$") : QStringLiteral("$")) + whole +
                   QStringLiteral(".%1").arg(magnitude % 100, 2, 10, QLatin1Char('0'));
        };
        // The two extremes test the overflow-free magnitude and the longest grouping.
        QList<qint64> amounts{std::numeric_limits<qint64>::min(),
                              std::numeric_limits<qint64>::max()};
        // ten runs over the powers of ten up to 10^18; stopping at max / 10 keeps ten * 10 from
        // overflowing. The values just below, at and above each power, and a 7...5 value, with
        // their negatives, hit each place where a new comma appears.
        for (qint64 ten = 1; ten <= std::numeric_limits<qint64>::max() / 10; ten *= 10) {
            for (const qint64 near : {ten - 1, ten, ten + 1, 7 * ten + 5})
                amounts << near << -near;
        }
        // Small amounts in steps of 7 cover every cents remainder and the first comma places.
        for (qint64 cents = 0; cents < 300000; cents += 7)
            amounts << cents << -cents;
        for (const qint64 cents : amounts)
            QCOMPARE(formatCents(cents), plain(cents));
    }

    void formatsCents()
    {
        QCOMPARE(formatCents(0), QStringLiteral("$0.00"));
        QCOMPARE(formatCents(123456789), QStringLiteral("$1,234,567.89"));
        QCOMPARE(formatCents(-30), QStringLiteral("-$0.30"));
        // A four-character date such as "0997" is shown as "09/97"; a two-character one is
        // returned as it is.
        QCOMPARE(formatIssueDate(QStringLiteral("0997")), QStringLiteral("09/97"));
        QCOMPARE(formatIssueDate(QStringLiteral("97")), QStringLiteral("97"));
    }

    // numbers may come unsorted and repeated; the expected text lists the values absent between
    // the smallest and the largest, runs as "a-b", joined by ", ". {8, 1, 2, 3, 5} spans 1 to 8,
    // leaving 4 alone and 6-7 as a run.
    void missing_data()
    {
        QTest::addColumn<QList<qint64>>("numbers");
        QTest::addColumn<QString>("missing");
        QTest::newRow("one and a run") << QList<qint64>{8, 1, 2, 3, 5} << "4, 6-7";
        QTest::newRow("none") << QList<qint64>{1, 2, 3} << "";
        QTest::newRow("twice the same") << QList<qint64>{2, 2, 4} << "3";
        // A single number or none has no span, so nothing is missing.
        QTest::newRow("single") << QList<qint64>{7} << "";
        QTest::newRow("empty") << QList<qint64>{} << "";
    }
    void missing()
    {
        QFETCH(QList<qint64>, numbers);
        QFETCH(QString, missing);
        QCOMPARE(missingNumbers(numbers), missing);
    }

    void refusesBadLayouts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("why");
        const QString ok = "title T\nsource query\nsql SELECT 1 AS A\ncolumn A A\n";
        QTest::newRow("unknown word") << ok + "colum B B\n"
                                      << "line 5: ''colum''";
        QTest::newRow("bad source") << "title T\nsource table x\nsql S\ncolumn A A\n"
                                    << "line 2: the source";
        QTest::newRow("bad type") << "title T\nsource series 5\nsql S {table}\ncolumn A A\n"
                                  << "line 2: a series type";
        QTest::newRow("unclosed quote") << ok + "column \"Near Mint NMValue\n"
                                        << "not closed";
        QTest::newRow("total of text") << ok + "column B B total\n"
                                       << "only money and counts";
        // A series source needs {table} in its SQL, unlike a query source.
        QTest::newRow("series without table")
            << "title T\nsource series 1\nsql SELECT 1\ncolumn A A\n"
            << "{table}";
        QTest::newRow("no title") << "source query\nsql SELECT 1\ncolumn A A\n"
                                  << "no title";
        QTest::newRow("bad width") << ok + "column B B width=0\n"
                                   << "width";
        // minus= is refused on a column not shown as money, and also on one that has times=.
        QTest::newRow("text less text") << ok + "column B B minus=A\n"
                                        << "only money, not multiplied, is subtracted";
        QTest::newRow("multiplied and less") << ok + "column B B show=money times=A minus=A\n"
                                             << "only money, not multiplied, is subtracted";
    }
    // Each row must throw ReportLayoutError whose text contains both the expected reason and the
    // file name given to the parser.
    void refusesBadLayouts()
    {
        QFETCH(QString, text);
        QFETCH(QString, why);
        try {
            parseReportLayout(text, QStringLiteral("bad.rpt"));
            // Reached only when parsing did not throw.
            QFAIL("accepted");
        } catch (const ReportLayoutError& e) {
            QVERIFY2(e.text().contains(why), qPrintable(e.text()));
            QVERIFY(e.text().contains(QStringLiteral("bad.rpt")));
        }
    }

    void parsesQuotedCaptionsAndContinuedSql()
    {
        // Covers a comment line, sql continued on an indented line, a quoted caption with a blank
        // in it, key=value options, and two sort keys of which the second is numeric.
        const ReportLayout l = parseReportLayout(
            QStringLiteral("# comment\ntitle   Series: {choice}\nsource series 1 chosen\n"
                           "sql SELECT Value\n    FROM {table}\n"
                           "column \"Near Mint\" NMValue width=9 align=right show=money total\n"
                           "group series caption=Series gaps=Issue runs=SeriesNo\n"
                           "sort series, Issue:number\ncount issue issues\n"));
        // The continued line is joined with a newline and its leading blanks are dropped.
        QCOMPARE(l.sql, QStringLiteral("SELECT Value\nFROM {table}"));
        QCOMPARE(l.columns.size(), 1);
        QCOMPARE(l.columns[0].caption, QStringLiteral("Near Mint"));
        QCOMPARE(l.columns[0].align, ReportAlign::Right);
        QCOMPARE(l.columns[0].show, ReportShow::Money);
        QVERIFY(l.columns[0].total);
        // "source series 1 chosen" gives the Regular series type and marks the report as taking a
        // chosen series.
        QCOMPARE(l.seriesType, std::optional<SeriesType>(SeriesType::Regular));
        QVERIFY(l.chosenSeries);
        QCOMPARE(l.sort.size(), 2);
        QVERIFY(l.sort[1].numeric);
        QCOMPARE(l.gapsField, QStringLiteral("Issue"));
    }

    // Any layout file that fails to parse throws out of loadReportLayout and fails the test.
    void everyLayoutReads()
    {
        for (const QString& file : reportLayoutFiles())
            loadReportLayout(QDir(test::reportLayoutFolder()).filePath(file));
        // The table of kinds must have exactly ReportKindCount entries.
        QCOMPARE(reportKinds().size(), ReportKindCount);
    }

    // Every kind and every entry of its list gives a report with rows from
    // the collection; only the series without issues has nothing to report.
    void everyEntryHasRows()
    {
        test::ReportLibrary lib;
        int reports = 0;
        // Walks every kind and every entry its list offers, producing the report each entry maps
        // to through reportForEntry.
        for (int kind = 0; kind < ReportKindCount; ++kind) {
            const QStringList entries = reportEntries(lib.session.library, lib.session.state, kind);
            QVERIFY2(!entries.isEmpty(), qPrintable(reportKinds().at(kind).button));
            for (const QString& entry : entries) {
                const auto order = reportForEntry(kind, entry);
                QVERIFY(order);
                const ReportDocument doc = make(lib, order->layoutFile, order->choice);
                const QString what = reportKinds().at(kind).button + QStringLiteral(": ") + entry;
                // In the fixture, "Empty Run" is the only entry whose report has no rows; any
                // other empty report, or a non-empty one for it, fails with the kind and entry
                // named in the message.
                QVERIFY2(doc.isEmpty() == (entry == QLatin1String("Empty Run")), qPrintable(what));
                QVERIFY2(!doc.title.isEmpty(), qPrintable(what));
                QVERIFY2(reportCsv(doc).startsWith(reportCsv(doc).section(QLatin1Char('\n'), 0, 0)),
                         qPrintable(what));
                ++reports;
            }
        }
        // Guards against the lists shrinking so far that few reports are checked.
        QVERIFY(reports > 30);
    }

    void entriesOfTheKinds()
    {
        test::ReportLibrary lib;
        // Starts on Regular so that the change made by listing kind 5 shows.
        lib.session.state.CurrentSeriesType = SeriesType::Regular;
        QStringList series = reportEntries(lib.session.library, lib.session.state, 5);
        // Listing the entries of kind 5 moves the session's current series type to Annual as a
        // side effect.
        QCOMPARE(lib.session.state.CurrentSeriesType, SeriesType::Annual);
        QCOMPARE(series, (QStringList{"Ra's Annual", "*Print all Annuals*"}));
        series = reportEntries(lib.session.library, lib.session.state, 1);
        QVERIFY(series.contains("Dr. Strange"));
        QVERIFY(series.contains("Empty Run"));
        QVERIFY(series.contains("The \"Quoted\" Ones"));
        const QStringList chars = reportEntries(lib.session.library, lib.session.state, 4);
        QCOMPARE(chars.mid(3), (QStringList{"Ra's al Ghul", "Batman"}));
        // An empty entry, a kind past the last and an entry not in the list all give no report
        // order.
        QVERIFY(!reportForEntry(0, QString()));
        QVERIFY(!reportForEntry(14, QStringLiteral("x")));
        QVERIFY(!reportForEntry(0, QStringLiteral("not an entry")));
    }

    void seriesReportNamesIssuesTotalsAndGaps()
    {
        test::ReportLibrary lib;
        const ReportDocument doc =
            make(lib, QStringLiteral("series_issues.rpt"), QStringLiteral("Dr. Strange"));
        QCOMPARE(doc.title, QStringLiteral("Series: Dr. Strange"));
        QCOMPARE(doc.rowCount, 5);
        QCOMPARE(doc.library, QStringLiteral("Odd Names"));
        const QString text = rowsText(doc);
        QVERIFY2(text.contains("Strange Tales 5"), qPrintable(text));
        // Four amounts of $0.10 and one "abc" that counts as nothing.
        QVERIFY2(text.contains("Total for Dr. Strange: 5 issues||||||5|$50.00|$0.40"),
                 qPrintable(text));
        // The gaps line names issue numbers absent between the first and last issue of the series.
        QVERIFY(text.contains("missing: 4, 6-7"));
        // An amount that cannot be read is shown as written with the mark after it, sets hasMarks,
        // and makes the HTML carry the note on that mark.
        QVERIFY(text.contains("abc *"));
        QVERIFY(doc.hasMarks);
        QVERIFY(reportHtml(doc).contains(NoAmountNote));
    }

    // Each series number is a run of its own, named in number order.
    void gapsPerSeriesNumber()
    {
        test::ReportLibrary lib;
        // Two series numbers in the series "Runs": no. 10 with issues 1 and 4, and no. 2 with
        // issues 1 and 3.
        for (const auto& [run, issue] : {std::pair{"10", 1}, {"10", 4}, {"2", 1}, {"2", 3}})
            lib.seedIssue(SeriesType::Regular, QStringLiteral("Runs"),
                          {{"SeriesNo", run}, {"Issue", issue}, {"Print", ""}});
        const ReportDocument doc =
            make(lib, QStringLiteral("series_issues.rpt"), QStringLiteral("Runs"));
        // The gaps line comes just before the grand total. Runs are ordered by their number, so
        // no. 2 comes before no. 10 though "10" sorts first as text.
        QCOMPARE(doc.lines.at(doc.lines.size() - 2).text,
                 QStringLiteral("missing: 2 (no. 2); 2-3 (no. 10)"));
    }

    void moneyIsSummedInCents()
    {
        test::ReportLibrary lib;
        // 0.1 added 1000 times in floating point is 99.9999999999986, which
        // cut down to cents is $99.99.
        Transaction transaction(lib.session.library);
        // Issues 2 to 1001 give 1000 rows, all seeded inside one transaction that commit writes
        // out.
        for (int i = 2; i <= 1001; ++i)
            lib.seedIssue(
                SeriesType::Regular, QStringLiteral("Dimes"),
                {{"SeriesNo", "1"}, {"Issue", i}, {"Value", "0.1"}, {"NMValue", "$0.10"}});
        transaction.commit();
        const ReportDocument doc =
            make(lib, QStringLiteral("series_issues.rpt"), QStringLiteral("Dimes"));
        QCOMPARE(doc.lines.last().kind, ReportDocument::LineKind::GrandTotal);
        // Cells from index 6 are the Near Mint and Value totals: 1000 times 10 cents is exactly
        // 100000 cents in both, one read from "0.1" and one from "$0.10".
        QCOMPARE(doc.lines.last().cells.mid(6), (QStringList{"$100.00", "$100.00"}));
    }

    void collectionGroupsEverySeries()
    {
        test::ReportLibrary lib;
        const ReportDocument doc = make(lib, QStringLiteral("collection_issues.rpt"));
        QStringList groups;
        for (const auto& line : doc.lines) {
            // Group lines carry the series name as their text; a series without rows, such as
            // Empty Run, gets no group line.
            if (line.kind == ReportDocument::LineKind::Group)
                groups << line.text;
        }
        QCOMPARE(groups, (QStringList{"Dr. Strange", "The \"Quoted\" Ones"}));
        QCOMPARE(doc.lines.last().text, QStringLiteral("Grand total: 6 issues"));
        // Cells from 5 of the grand total are copies, Near Mint and Value over all groups.
        QCOMPARE(doc.lines.last().cells.mid(5), (QStringList{"7", "$1,050.00", "$1,000.40"}));

        // The names layout lists every series, the empty one included, with two counts each.
        const ReportDocument names = make(lib, QStringLiteral("collection_names.rpt"));
        const QString text = rowsText(names);
        QVERIFY2(text.contains("|Empty Run|0|0"), qPrintable(text));
        QVERIFY2(text.contains("|Dr. Strange|5|5"), qPrintable(text));
        QCOMPARE(names.lines.last().text, QStringLiteral("Grand total: 3 series"));
    }

    // A chosen name is a bound value: quotes in it are text, never SQL.
    void chosenNamesAreValues_data()
    {
        // rows is how many issues match the chosen name; 0 for the text shaped like SQL shows it
        // was compared as a plain name.
        QTest::addColumn<QString>("layout");
        QTest::addColumn<QString>("choice");
        QTest::addColumn<int>("rows");
        QTest::newRow("apostrophe") << "character.rpt"
                                    << "Ra's al Ghul" << 1;
        // Names match without regard to case, so "BATMAN" finds two rows.
        QTest::newRow("case-blind") << "character.rpt"
                                    << "BATMAN" << 2;
        QTest::newRow("quotes") << "inker.rpt"
                                << "Ink \"Blot\" Smith" << 5;
        QTest::newRow("publisher's series") << "publisher.rpt"
                                            << "O'Reilly Press" << 2;
        QTest::newRow("reads like SQL") << "artist.rpt"
                                        << "x' OR '1'='1" << 0;
        QTest::newRow("quoted series") << "series_issues.rpt"
                                       << "The \"Quoted\" Ones" << 1;
    }
    void chosenNamesAreValues()
    {
        QFETCH(QString, layout);
        QFETCH(QString, choice);
        QFETCH(int, rows);
        test::ReportLibrary lib;
        const ReportDocument doc = make(lib, layout, choice);
        QCOMPARE(doc.rowCount, rows);
        // The title ends with the chosen text exactly as given, quotes and apostrophes kept.
        QVERIFY(doc.title.endsWith(choice));
    }

    void forSaleMultipliesTheAskingPrice()
    {
        test::ReportLibrary lib;
        const ReportDocument doc = make(lib, QStringLiteral("for_sale.rpt"));
        QCOMPARE(doc.rowCount, 1);
        // Cells from 7 on the single row are copies for sale, asking price and their product: 2
        // times $5.25 is $10.50. The grand total keeps copies and product but leaves the price
        // cell empty.
        QCOMPARE(doc.lines.first().cells.mid(7), (QStringList{"2", "$5.25", "$10.50"}));
        QCOMPARE(doc.lines.last().cells.mid(7), (QStringList{"2", "", "$10.50"}));
    }

    // The input page stores 0 copies for sale when the field is left empty:
    // such issues, and those with none stored, are not for sale. Only the
    // issue with copies for sale is listed, counted and totalled.
    void forSaleLeavesOutIssuesWithNoCopiesForSale()
    {
        test::ReportLibrary lib;
        // An issue stored with 0 copies for sale but an asking price, which must still be left
        // out.
        lib.seedIssue(SeriesType::Regular, QStringLiteral("Hulk"),
                      {{"SeriesNo", "1"},
                       {"Issue", 1},
                       {"Sale", 0},
                       {"SalePrice", "$9.00"},
                       {"Title", "Zero"}});
        // AddIssue works from the session's current series type and condition, so both are set
        // before the request.
        lib.session.state.CurrentSeriesType = SeriesType::Regular;
        lib.session.state.CurrentCondID = 1;
        AddIssueRequest typed;
        typed.series = QStringLiteral("Hulk");
        typed.issue = QStringLiteral("2");
        typed.publisher = QStringLiteral("Marvel");
        typed.title = QStringLiteral("Typed");
        typed.salePrice = QStringLiteral("$7.00");
        // The request leaves the copies-for-sale field empty; the query after it shows that empty
        // input is stored as 0.
        QVERIFY(AddIssue(lib.session, typed).stored());
        QCOMPARE(lib.value(QStringLiteral("SELECT Sale FROM \"10Hulk\" WHERE Issue = 2")),
                 QVariant(0));
        // Sale empty: Dr. Strange 1, 2, 3 and 8 store none.
        QCOMPARE(lib.value(QStringLiteral("SELECT count(*) FROM \"10Dr* Strange\" WHERE Sale IS "
                                          "NULL")),
                 QVariant(4));

        const ReportDocument doc = make(lib, QStringLiteral("for_sale.rpt"));
        QCOMPARE(doc.rowCount, 1);
        // One row and the grand total line; both Hulk issues and the Dr. Strange issues with no
        // Sale value add nothing.
        QCOMPARE(doc.lines.size(), 2);
        QCOMPARE(doc.lines.first().cells.mid(1, 2), (QStringList{"Dr. Strange", "1"}));
        QCOMPARE(doc.lines.first().cells.at(5), QStringLiteral("Strange Tales 5"));
        QCOMPARE(doc.lines.last().text, QStringLiteral("Grand total: 1 issue"));
        QCOMPARE(doc.lines.last().cells.mid(7), (QStringList{"2", "", "$10.50"}));
    }

    // The change of value is the new value less the old, each counted as in
    // its own column's total: the grand totals agree, New - Old = Change.
    void changeAgreesWithItsColumns_data()
    {
        QTest::addColumn<QString>("oldPrice");
        QTest::addColumn<QString>("newPrice");
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("totals"); // old|new|change, with $1.00 -> $3.00 beside it
        // Each row sets the first NewPrice entry; the second is always $1.00 to $3.00, a change of
        // $2.00, added into totals. For "both amounts": old $4.00 + $1.00 = $5.00, new $2.50 +
        // $3.00 = $5.50, change $0.50.
        QTest::newRow("both amounts") << "$4.00"
                                      << "2.5"
                                      << "-$1.50"
                                      << "$5.00|$5.50|$0.50";
        // An empty or blank new value counts as zero without a mark: the change is -$4.00 and the
        // new total only $3.00.
        QTest::newRow("new value empty") << "$4.00"
                                         << ""
                                         << "-$4.00"
                                         << "$5.00|$3.00|-$2.00";
        QTest::newRow("new value blank") << "$4.00"
                                         << " "
                                         << "-$4.00"
                                         << "$5.00|$3.00|-$2.00";
        QTest::newRow("old value empty") << ""
                                         << "$4.00"
                                         << "$4.00"
                                         << "$1.00|$7.00|$6.00";
        // A text that is no amount also counts as zero but marks the change; an old value of "n/a"
        // gives a marked change of $0.25.
        QTest::newRow("new value no amount") << "$4.00"
                                             << "abc"
                                             << "-$4.00 *"
                                             << "$5.00|$3.00|-$2.00";
        QTest::newRow("old value no amount") << "n/a"
                                             << "$0.25"
                                             << "$0.25 *"
                                             << "$1.00|$3.25|$2.25";
    }
    void changeAgreesWithItsColumns()
    {
        QFETCH(QString, oldPrice);
        QFETCH(QString, newPrice);
        QFETCH(QString, change);
        QFETCH(QString, totals);
        test::ReportLibrary lib;
        // The two ? placeholders bind the row's old and new prices, so they go in as text exactly
        // as given.
        lib.query(QStringLiteral("INSERT INTO NewPrice (Series, Pub, Issue, Print, SeriesNo, "
                                 "OldPrice, NewPrice) VALUES ('Hulk', 'Marvel', 1, '', '1', ?, ?), "
                                 "('Hulk', 'Marvel', 2, '', '1', '$1.00', '$3.00')"),
                  {oldPrice, newPrice});
        const ReportDocument doc = make(lib, QStringLiteral("rau01.rpt"));
        QCOMPARE(doc.rowCount, 2);
        // Column 7 holds each row's change, in the order rows are read.
        QCOMPARE(doc.lines.at(0).cells.at(7), change);
        QCOMPARE(doc.lines.at(1).cells.at(7), QStringLiteral("$2.00"));
        QCOMPARE(doc.lines.last().cells.mid(5).join(QLatin1Char('|')), totals);
        const QStringList sums = totals.split(QLatin1Char('|'));
        // The totals must obey new minus old equals change in cents, so the change column counts
        // each amount the way its own column does.
        QCOMPARE(*parseCents(sums.at(1)) - *parseCents(sums.at(0)), *parseCents(sums.at(2)));
        // hasMarks is set exactly when the first row's change carries the mark.
        QCOMPARE(doc.hasMarks, change.endsWith(MarkOfNoAmount));
    }

    void emptyReportKeepsItsTitle()
    {
        test::ReportLibrary lib;
        const ReportDocument doc =
            make(lib, QStringLiteral("series_issues.rpt"), QStringLiteral("Empty Run"));
        QVERIFY(doc.isEmpty());
        QVERIFY(doc.lines.isEmpty());
        // With the second argument true the HTML still holds the title; with the default it holds
        // the NothingToReport text.
        QVERIFY(reportHtml(doc, true).contains(QStringLiteral("Series: Empty Run")));
        QVERIFY(reportHtml(doc).contains(NothingToReport));
        // An empty report in CSV is the title line, the header of captions and one line saying
        // there is nothing to report, each ended by CRLF.
        QCOMPARE(reportCsv(doc), QStringLiteral("Series: Empty Run\r\nSeries,No.,Issue,Print,"
                                                "Title,Grade,Copies,Near Mint,Value\r\n"
                                                "Nothing to report.\r\n"));
    }

    void csvQuotesAndHtmlEscapes()
    {
        test::ReportLibrary lib;
        const ReportDocument doc =
            make(lib, QStringLiteral("series_issues.rpt"), QStringLiteral("The \"Quoted\" Ones"));
        const QString csv = reportCsv(doc);
        // A field with a comma or a quote is wrapped in quotes with inner quotes doubled; money
        // with a grouping comma is quoted too, while plain numbers and "Near Mint" are not.
        QVERIFY2(csv.contains(QStringLiteral("\"The \"\"Quoted\"\" Ones\",2,1,A,\"Hello, "
                                             "\"\"World\"\"\",Near Mint,2,\"$1,000.00\",\"$1,000."
                                             "00\"\r\n")),
                 qPrintable(csv));
        QVERIFY(csv.contains(QStringLiteral("Grand total: 1 issue,")));
        const QString html = reportHtml(doc);
        // The HTML escapes the quotes, so no raw quote from the title remains.
        QVERIFY(html.contains(QStringLiteral("Hello, &quot;World&quot;")));
        QVERIFY(!html.contains(QStringLiteral("\"World\"")));
    }

    // Saved as CSV, a title a spreadsheet would run is text there; a
    // change of value that fell stays a number.
    void csvGuardsFormulasButNotAmounts()
    {
        test::ReportLibrary lib;
        // Titles starting with "=" and "@" are text a spreadsheet would take as formulas.
        lib.seedIssue(SeriesType::Regular, QStringLiteral("Hulk"),
                      {{"SeriesNo", "1"}, {"Issue", 1}, {"Title", "=HYPERLINK(\"http://x\")"}});
        lib.seedIssue(SeriesType::Regular, QStringLiteral("Hulk"),
                      {{"SeriesNo", "1"}, {"Issue", 2}, {"Title", "@SUM(1)"}});
        const QString csv = reportCsv(make(lib, QStringLiteral("series_issues.rpt"), "Hulk"));
        // Such a cell gets an apostrophe before it and CSV quoting after, so the "=" title is
        // quoted for its inner quotes while "@SUM(1)" needs none.
        QVERIFY2(csv.contains(QStringLiteral("Hulk,1,1,,\"'=HYPERLINK(\"\"http://x\"\")\",")),
                 qPrintable(csv));
        QVERIFY2(csv.contains(QStringLiteral("Hulk,1,2,,'@SUM(1),")), qPrintable(csv));

        // The publisher starts with "+" and is guarded the same way, while the fallen change
        // "-$0.50" is written as is.
        lib.query(QStringLiteral("INSERT INTO NewPrice (Series, Pub, Issue, Print, SeriesNo, "
                                 "OldPrice, NewPrice) VALUES ('Hulk', '+Plus', 1, '', '1', "
                                 "'$4.00', '$3.50')"));
        const QString change = reportCsv(make(lib, QStringLiteral("rau01.rpt")));
        QVERIFY2(change.contains(QStringLiteral("Hulk,1,1,,'+Plus,$4.00,$3.50,-$0.50\r\n")),
                 qPrintable(change));
    }

    void unknownFieldIsALayoutError()
    {
        test::ReportLibrary lib;
        // The column names a field Nope that the SQL never selects; parsing accepts it and the
        // error surfaces only when produceReport reads rows.
        const ReportLayout layout = parseReportLayout(QStringLiteral(
            "title T\nsource series 1\nsql SELECT Issue FROM {table}\ncolumn X Nope\n"));
        QVERIFY_THROWS_EXCEPTION(ReportLayoutError, produceReport(lib.session.library, layout, {}));
    }

    // The tables are read many to a statement: progress is told after each
    // statement, and a cancel between two stops the report.
    void progressCountsTablesAndCancels()
    {
        test::ReportLibrary lib;
        const ReportLayout layout =
            loadReportLayout(QDir(test::reportLayoutFolder()).filePath("collection_issues.rpt"));
        // Runs the collection layout with a callback that records each (done, total) pair and
        // never cancels; a cancelled run would give an empty list.
        const auto progressOf = [&] {
            QList<qsizetype> seen;
            const auto doc = produceReport(lib.session.library, layout, {},
                                           [&](qsizetype done, qsizetype total) {
                                               seen << done << total;
                                               return true;
                                           });
            return doc ? seen : QList<qsizetype>{};
        };
        // Three regular series, one statement; the last call says all are done.
        QCOMPARE(progressOf(), (QList<qsizetype>{0, 3, 3, 3}));

        // More regular series than one statement reads.
        QString regular;
        // Takes the last listed regular-series table, found by its "10" prefix, as the one to
        // copy.
        for (const QString& table : lib.session.library.tables()) {
            if (table.startsWith(QLatin1String("10")))
                regular = table;
        }
        // Five more tables than one statement reads, so the tables need more than one statement.
        const qsizetype copies = TablesPerRead + 5;
        for (qsizetype i = 0; i < copies; ++i)
            runSql(lib.session.library.database(),
                   QStringLiteral("CREATE TABLE %1 AS SELECT * FROM %2")
                       .arg(quoteIdentifier(QStringLiteral("10") +
                                            EncodeSeriesName(QStringLiteral("Copy %1").arg(i))),
                            quoteIdentifier(regular)));
        // The library's list of tables is reread so the copies are seen.
        lib.session.library.refreshTables();
        const qsizetype all = 3 + copies;
        // Progress comes once before reading, once after the first statement's TablesPerRead
        // tables, and once when all are read.
        QCOMPARE(progressOf(), (QList<qsizetype>{0, all, TablesPerRead, all, all, all}));

        // The callback allows the first call and refuses the second, so the report stops after the
        // first statement and returns nothing; calls shows no further call was made.
        int calls = 0;
        const auto cancelled = produceReport(lib.session.library, layout, {},
                                             [&](qsizetype, qsizetype) { return ++calls < 2; });
        QVERIFY(!cancelled);
        QCOMPARE(calls, 2);
    }

    // Every kind of value SQLite stores reaches a report as Qt's driver
    // gives it: whole and real numbers, nothing, the empty text, text beyond
    // ASCII and bytes; a grade given as a real number too.
    void valuesReadAsQtReadsThem()
    {
        test::ReportLibrary lib;
        // One row with a whole number, a real, a huge real, an integer too big for a double to
        // hold exactly, NULL, the empty text, text with non-ASCII characters and blanks at both
        // ends, a blob and two grade values.
        const QString sql = QStringLiteral(
            "SELECT 7 AS I, -2.5 AS R, 1e300 AS Big, 9007199254740993 AS Long, NULL AS N, "
            "'' AS E, ' Zo\u00eb \u2713 \u6f22 ' AS T, x'41c3a9' AS B, 3.0 AS G, 'x' AS NoGrade");
        const QStringList names{"I", "R", "Big", "Long", "N", "E", "T", "B"};
        // Builds a layout that shows each of the eight plain columns as is, then G and NoGrade as
        // grades.
        QString text = QStringLiteral("title Kinds\nsource query\nsql ") + sql + QLatin1Char('\n');
        for (const QString& name : names)
            text += QStringLiteral("column %1 %1\n").arg(name);
        text += QStringLiteral("column Grade G show=grade\ncolumn NoGrade NoGrade show=grade\n");
        const auto doc = produceReport(lib.session.library, parseReportLayout(text), {});
        QVERIFY(doc);
        QCOMPARE(doc->rowCount, 1);

        // The expected cells come from running the same SQL through QSqlQuery and converting each
        // value with toString, and the grades with gradeNameOfCode, so the report must read values
        // as Qt's driver does.
        QSqlQuery query = runSql(lib.session.library.database(), sql);
        QVERIFY(query.next());
        QStringList expected;
        for (const QString& name : names)
            expected << query.value(name).toString();
        expected << gradeNameOfCode(query.value(QStringLiteral("G")))
                 << gradeNameOfCode(query.value(QStringLiteral("NoGrade")));
        QCOMPARE(expected.at(6), QStringLiteral(" Zo\u00eb \u2713 \u6f22 ")); // the fixture reads
        // G, given as the real 3.0, still names a grade.
        QCOMPARE(expected.at(8), QStringLiteral("Very Good"));
        QCOMPARE(doc->lines.first().cells, expected);
    }

    // A numeric sort puts what is no number first, then the numbers as
    // numbers however they are stored: as text with or without spaces and
    // leading zeros, whole, real, or too long for the plain reading.
    void numericSortOfEveryKind()
    {
        test::ReportLibrary lib;
        // In the order they must come out.
        const QStringList values{"NULL",
                                 "' '",
                                 "'x'",
                                 "-3",
                                 "2.5",
                                 "'007'",
                                 "' 8 '",
                                 "'9'",
                                 "10",
                                 "'1234567890123456'",
                                 "123456789012345678",
                                 "1e20"};
        // Read in another order: backwards, every other one first.
        QStringList terms;
        // Every other value from the end first, then the rest; P holds each value's place in the
        // expected order, so the sorted report must list P as 0 to 11.
        for (qsizetype i = values.size() - 1; i >= 0; i -= 2)
            terms << QStringLiteral("SELECT %1 AS K, %2 AS P").arg(values.at(i)).arg(i);
        for (qsizetype i = values.size() - 2; i >= 0; i -= 2)
            terms << QStringLiteral("SELECT %1 AS K, %2 AS P").arg(values.at(i)).arg(i);
        // Joined by UNION ALL into one query of twelve single-row selects, sorted by K as a
        // number.
        const QString layout = QStringLiteral("title Sorted\nsource query\nsql ") +
                               terms.join(QStringLiteral(" UNION ALL ")) +
                               QStringLiteral("\ncolumn K K\ncolumn P P\nsort K:number\n");
        const auto doc = produceReport(lib.session.library, parseReportLayout(layout), {});
        QVERIFY(doc);
        QStringList places;
        for (const auto& line : doc->lines)
            places << line.cells.at(1);
        QStringList expected;
        for (qsizetype i = 0; i < values.size(); ++i)
            expected << QString::number(i);
        QCOMPARE(places, expected);
    }

    // Series numbers that are the same number however written ("2", "02")
    // are one run, even when their issues come in turn.
    void runsOfOneNumberWrittenTwoWays()
    {
        test::ReportLibrary lib;
        // Issues 1 and 5 under "2" and 2 and 6 under "02" form one run from 1 to 6 missing 3-4;
        // "10" with issues 1 and 4 misses 2-3.
        for (const auto& [run, issue] :
             {std::pair{"2", 1}, {"02", 2}, {"2", 5}, {"02", 6}, {"10", 1}, {"10", 4}})
            lib.seedIssue(SeriesType::Regular, QStringLiteral("Runs"),
                          {{"SeriesNo", run}, {"Issue", issue}, {"Print", ""}});
        const ReportDocument doc =
            make(lib, QStringLiteral("series_issues.rpt"), QStringLiteral("Runs"));
        const QString gaps = doc.lines.at(doc.lines.size() - 2).text;
        // Which spelling names the merged run is left open; either is accepted.
        QVERIFY2(gaps == QStringLiteral("missing: 3-4 (no. 2); 2-3 (no. 10)") ||
                     gaps == QStringLiteral("missing: 3-4 (no. 02); 2-3 (no. 10)"),
                 qPrintable(gaps));
    }

    // Thousands of rows shown in the reverse of the order they were read:
    // each comes once with its own values, and the totals are whole.
    void manyRowsShownInAnotherOrder()
    {
        test::ReportLibrary lib;
        constexpr int Count = 3000;
        const QString count = QString::number(Count);
        // The recursive CTE yields i from 1 to 3000; K = 3000 - i, so the numeric sort reverses
        // the read order, and V is i dollars and i % 100 cents, e.g. i = 1234 gives "$1234.34".
        const QString layout =
            "title Many\nsource query\n"
            "sql WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " +
            count + ")\n    SELECT " + count +
            " - i AS K, 'Title ' || i AS T, printf('$%d.%02d', i, i % 100) AS V FROM n\n"
            "column K K\ncolumn Title T\ncolumn Value V show=money total\nsort K:number\n"
            "count row rows\n";
        const auto doc = produceReport(lib.session.library, parseReportLayout(layout), {});
        QVERIFY(doc);
        QCOMPARE(doc->rowCount, Count);
        qint64 cents = 0;
        // Output row k comes from i = Count - k; its value in cents is i * 100 + i % 100, which is
        // also summed for the grand total.
        for (int k = 0; k < Count; ++k) {
            const int i = Count - k;
            const QStringList& cells = doc->lines.at(k).cells;
            QCOMPARE(cells.at(0), QString::number(k));
            QCOMPARE(cells.at(1), QStringLiteral("Title %1").arg(i));
            QCOMPARE(cells.at(2), formatCents(qint64(i) * 100 + i % 100));
            cents += qint64(i) * 100 + i % 100;
        }
        QCOMPARE(doc->lines.last().text, QStringLiteral("Grand total: %1 rows").arg(Count));
        QCOMPARE(doc->lines.last().cells.at(2), formatCents(cents));
    }

    // Read many tables to a statement, every row comes once, with the series
    // it belongs to.
    void everyTableReadOnceWithItsSeries()
    {
        test::ReportLibrary lib;
        const ReportLayout layout =
            loadReportLayout(QDir(test::reportLayoutFolder()).filePath("collection_issues.rpt"));
        // Counts the rows of each regular-series table directly, keyed by the decoded series name;
        // empty tables are skipped because they give no rows and so no entry in seen.
        QMap<QString, qsizetype> expected;
        for (const QString& table : lib.session.library.tables()) {
            if (!table.startsWith(QLatin1String("10")))
                continue;
            QSqlQuery count =
                runSql(lib.session.library.database(),
                       QStringLiteral("SELECT count(*) FROM ") + quoteIdentifier(table));
            count.next();
            if (count.value(0).toLongLong() > 0)
                expected[DecodeSeriesName(table.mid(2))] = count.value(0).toLongLong();
        }
        const auto doc = produceReport(lib.session.library, layout, {});
        QVERIFY(doc);
        QMap<QString, qsizetype> seen;
        // Each Row line is credited to its group, so a table read twice or under the wrong series
        // would change the counts.
        for (const auto& line : doc->lines) {
            if (line.kind == ReportDocument::LineKind::Row)
                ++seen[line.group];
        }
        QCOMPARE(seen, expected);
    }
};

// Runs the tests without a GUI application; the moc include supplies the Q_OBJECT code for this
// class, which is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestReportEngine)
#include "tst_report_engine.moc"
