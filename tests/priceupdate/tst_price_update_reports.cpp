/*
 * Exercises the price update reports end to end. Each test builds a PricedLibrary, runs a price
 * update against an update file, then produces the Price Change or NoMatch report. It checks the
 * report both as ReportDocument lines and as the text read back from the PDF that ReportBox
 * writes, so the assertions see what a user would print. Later tests check that only the last run
 * is reported, that the reports page and the AutoUpdate form hand the same documents to a shower,
 * and that without a shower the report opens as a modal window bearing its title.
 */
#include "priceupdate/auto_update_form.h"
#include "priceupdate/price_update.h"
#include "reports/price_report_box.h"
#include "reports/price_update_reports.h"
#include "reports/report_amounts.h"
#include "reports/report_box.h"
#include "reports/reports_page.h"

#include "gui_test_main.h"
#include "price_update_fixture.h"

#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTimer>

using namespace iw;
using iw::test::PricedLibrary;

namespace
{

// A report as its window prints it, read back from the PDF.
QString pdfOf(PricedLibrary& lib, const ReportDocument& doc)
{
    // The box is built as the report window would be built, so the PDF carries the window's layout
    // and not a separate rendering.
    ReportBox box(doc, lib.prompter);
    // The counter lives for the whole process, so every call gets a new name (report1.pdf,
    // report2.pdf, ...) and two reports in one test never overwrite each other.
    static int n = 0;
    const QString path = lib.dir.filePath(QStringLiteral("report%1.pdf").arg(++n));
    // A failed write returns a marker string in place of the report text, so the caller's contains
    // checks fail and print it.
    if (!box.writePdf(path))
        return QStringLiteral("no PDF written");
    return iw::test::pdfText(path);
}

QString printedText(PricedLibrary& lib, PriceUpdateReport report)
{
    ReportDocument doc;
    // The shower lambda copies the document it is handed into doc, so the report is captured
    // instead of opened in a window; if the callback is never called, doc stays
    // default-constructed.
    OpenPriceUpdateReport(lib.session, report, [&doc](const ReportDocument& d) { doc = d; });
    return pdfOf(lib, doc);
}

void run(PricedLibrary& lib)
{
    // Updates from the fixture's own file, lib.updatePath.
    const PriceUpdateResult r = RunPriceUpdate(lib.session.library, lib.prompter, lib.updatePath);
    // A failed QCOMPARE returns only from this helper; the failure is recorded and the calling
    // test goes on.
    QCOMPARE(r.outcome, PriceUpdateOutcome::Completed);
}

} // namespace

class TestPriceUpdateReports : public QObject
{
    Q_OBJECT
private slots:
    // Runs before every test so that files and settings the code looks up through QStandardPaths
    // go to Qt's test locations.
    void init() { QStandardPaths::setTestModeEnabled(true); }

    // Each row of the report on one line: the columns in order, the amounts
    // exact in cents; the totals sum old, new and change.
    void priceChangeReportShowsWhatChanged()
    {
        PricedLibrary lib;
        run(lib);
        const QString text = printedText(lib, PriceUpdateReport::PriceChange);
        QVERIFY2(text.contains(QStringLiteral("Price Change Report")), qPrintable(text));
        // PDF text extraction separates the cells by whitespace of unknown width, hence \s+
        // between the columns. The totals are 10.00 + 5.00 = 15.00 old, 15.00 + 4.50 = 19.50 new,
        // and 5.00 - 0.50 = 4.50 change.
        const QStringList rows = {
            QStringLiteral(R"(Batman\s+1\s+5\s+DC\s+\$10\.00\s+\$15\.00\s+\$5\.00)"),
            QStringLiteral(R"(Batman\s+1\s+6\s+DC\s+\$5\.00\s+\$4\.50\s+-\$0\.50)"),
            QStringLiteral(R"(Grand total: 2 issues\s+\$15\.00\s+\$19\.50\s+\$4\.50)"),
        };
        // On failure the message shows both the pattern and the whole printed text.
        for (const QString& row : rows)
            QVERIFY2(text.contains(QRegularExpression(row)), qPrintable(row + "\n" + text));
        // Batman 7 kept its value: found, but no change to report.
        QVERIFY2(!text.contains(QRegularExpression(QStringLiteral(R"(Batman\s+1\s+7)"))),
                 qPrintable(text));
    }

    // An issue the update leaves without a value ("$" in the file) lost its
    // whole old value: the change counts the empty new value as $0.00, and
    // every total agrees with its column, the change with new less old.
    void emptyNewValueCountsAsNothingInTheChange()
    {
        PricedLibrary lib;
        const qint64 marvel = lib.keyOf(QStringLiteral("Pub"), QStringLiteral("Marvel"));
        // Hulk 1 at $4.00 and Hulk 2 at $1.00 are seeded under the library's Marvel key; the file
        // below lists Marvel with its own PubID, 80.
        lib.seedIssue(1, QStringLiteral("Hulk"), PricedLibrary::issue(1, marvel, "$4.00", 1));
        lib.seedIssue(1, QStringLiteral("Hulk"), PricedLibrary::issue(2, marvel, "$1.00", 1));
        const QString path = lib.dir.filePath(QStringLiteral("Nov99.cbo"));
        {
            iw::test::UpdateFileMaker file(path);
            file.info(QStringLiteral("11/99")).pub(QStringLiteral("Marvel"), 80);
            // Each row is issue, series number, print, PubID, value. Issue 1 gets the bare "$" and
            // issue 2 gets $3.00.
            file.series(QStringLiteral("Hulk"), {{1, "1", "", 80, "$"}, {2, "1", "", 80, "$3.00"}});
        }
        QCOMPARE(RunPriceUpdate(lib.session.library, lib.prompter, path).outcome,
                 PriceUpdateOutcome::Completed);

        const ReportDocument doc =
            producePriceUpdateReport(lib.session, PriceUpdateReport::PriceChange);
        QStringList rows;
        qint64 sums[3] = {0, 0, 0};
        for (const ReportDocument::Line& line : doc.lines) {
            if (line.kind != ReportDocument::LineKind::Row)
                continue;
            // Cells 5 to 7 are old, new and change; joining them with '|' makes an empty new value
            // visible as "||".
            rows << line.cells.mid(5).join(QLatin1Char('|'));
            for (int i = 0; i < 3; ++i)
                sums[i] += parseCents(line.cells.at(5 + i)).value_or(0);
        }
        // Hulk 1: $4.00 to nothing, a change of -$4.00. Hulk 2: $1.00 to $3.00, a change of
        // +$2.00.
        QCOMPARE(rows, (QStringList{"$4.00||-$4.00", "$1.00|$3.00|$2.00"}));
        const ReportDocument::Line& grand = doc.lines.last();
        QCOMPARE(grand.kind, ReportDocument::LineKind::GrandTotal);
        QCOMPARE(grand.text, QStringLiteral("Grand total: 2 issues"));
        // The old column sums to 4.00 + 1.00 = 5.00, the new column to 3.00, and the change to
        // 3.00 - 5.00 = -2.00.
        QCOMPARE(grand.cells.mid(5), (QStringList{"$5.00", "$3.00", "-$2.00"}));
        for (int i = 0; i < 3; ++i)
            QCOMPARE(*parseCents(grand.cells.at(5 + i)), sums[i]);
        // In cents, 300 - 500 = -200, the change column's sum.
        QCOMPARE(sums[1] - sums[0], sums[2]);

        // The same document goes through the PDF to show that the printed grand total matches the
        // document.
        const QString text = pdfOf(lib, doc);
        QVERIFY2(text.contains(QRegularExpression(
                     QStringLiteral(R"(Grand total: 2 issues\s+\$5\.00\s+\$3\.00\s+-\$2\.00)"))),
                 qPrintable(text));
    }

    // The series the file lacks first, then the issues it lacks under their
    // series, a publisher the file lacks among them.
    void noMatchReportListsSeriesThenIssues()
    {
        PricedLibrary lib;
        run(lib);
        const QString text = printedText(lib, PriceUpdateReport::NoMatch);
        QVERIFY2(text.contains(QStringLiteral("NoMatch Report")), qPrintable(text));
        const qsizetype series = text.indexOf(QStringLiteral("Series not in the update file"));
        const qsizetype batman = text.indexOf(QStringLiteral("Issues not found in Batman"));
        const qsizetype spawn = text.indexOf(QStringLiteral("Issues not found in Spawn"));
        // The offsets fix the section order: first the series section, then Batman's issues, then
        // Spawn's.
        QVERIFY2(series >= 0 && batman > series && spawn > batman, qPrintable(text));
        // Only the text between the two headings is searched, so Dr. Strange must stand alone on
        // its line inside the series section.
        QVERIFY(text.mid(series, batman - series)
                    .contains(QRegularExpression(QStringLiteral(
                        R"(\n\s*Dr\. Strange\s+series not in the update file\s*\n)"))));
        QVERIFY(text.mid(batman, spawn - batman)
                    .contains(QRegularExpression(QStringLiteral(R"(Batman\s+DC\s+1\s+9)"))));
        QVERIFY(text.mid(spawn).contains(
            QRegularExpression(QStringLiteral(R"(Spawn\s+Image\s+1\s+1)"))));
        QVERIFY2(text.contains(QStringLiteral("Grand total: 3 entries")), qPrintable(text));
    }

    // An issue the file lists with a new value the issue cannot take is named
    // with its series, number, print, publisher and why, after the issues not
    // found: the closing message sends the user here.
    void noMatchReportNamesIssuesNotUpdated()
    {
        PricedLibrary lib;
        const qint64 dc = lib.keyOf(QStringLiteral("Pub"), QStringLiteral("DC"));
        QVariantMap printB = PricedLibrary::issue(5, dc, "$3.00", 1);
        // A second printing of Batman 5 gives the file a row that differs from the existing issue
        // 5 only by print.
        printB[QStringLiteral("Print")] = QStringLiteral("B");
        lib.seedIssue(1, QStringLiteral("Batman"), printB);
        const QString path = lib.dir.filePath(QStringLiteral("Nov99.cbo"));
        {
            iw::test::UpdateFileMaker file(path);
            file.info(QStringLiteral("11/99")).pub(QStringLiteral("DC"), 70);
            // Of these rows, 5 with no print and 7 take plain amounts. 5B's "12 dollars" is not an
            // amount, and 6's fifteen-digit amount is too long; these two make the 2 counted as
            // not updated.
            file.series(QStringLiteral("Batman"), {{5, "1", "", 70, "$6.00"},
                                                   {5, "1", "B", 70, "12 dollars"},
                                                   {6, "1", "", 70, "$123456789012345"},
                                                   {7, "1", "", 70, "$3.00"}});
        }
        const PriceUpdateResult r = RunPriceUpdate(lib.session.library, lib.prompter, path);
        QCOMPARE(r.outcome, PriceUpdateOutcome::Completed);
        QCOMPARE(r.issuesNotUpdated, 2);
        QVERIFY(r.message.endsWith(QStringLiteral("The NoMatch Report names them.")));

        const ReportDocument doc =
            producePriceUpdateReport(lib.session, PriceUpdateReport::NoMatch);
        QStringList lines;
        for (const ReportDocument::Line& line : doc.lines)
            lines << (line.kind == ReportDocument::LineKind::Row ? line.cells.join('|')
                                                                 : line.text);
        const qsizetype notUpdated = lines.indexOf(QStringLiteral("Issues not updated in Batman"));
        QVERIFY2(notUpdated > lines.indexOf(QStringLiteral("Issues not found in Batman")),
                 qPrintable(lines.join('\n')));
        // The two rows follow the heading directly, then the section total. The cells are series,
        // publisher, series number, issue, print and reason; issue 6 has no print, hence "||".
        QCOMPARE(lines.mid(notUpdated + 1, 3),
                 (QStringList{"Batman|DC|1|5|B|new value is not an amount",
                              "Batman|DC|1|6||new value is too long",
                              "Total for Issues not updated in Batman: 2 entries"}));
        // Batman 9 from the fixture, absent from this file, is still listed, with its own reason.
        QVERIFY(lines.contains(QStringLiteral("Batman|DC|1|9||issue not in the update file")));

        const QString text = pdfOf(lib, doc);
        // In the PDF an empty print cell leaves only whitespace, so the pattern for issue 6 has no
        // print token.
        for (const char* row : {R"(Batman\s+DC\s+1\s+5\s+B\s+new value is not an amount)",
                                R"(Batman\s+DC\s+1\s+6\s+new value is too long)"})
            QVERIFY2(text.contains(QRegularExpression(QString::fromLatin1(row))),
                     qPrintable(QString::fromLatin1(row) + "\n" + text));
    }

    // Before any update, and after a second one: only that run's rows.
    void reportsShowOnlyTheLastRun()
    {
        PricedLibrary lib;
        // Before any update has run, both reports print "Nothing to report.".
        QVERIFY(printedText(lib, PriceUpdateReport::PriceChange)
                    .contains(QStringLiteral("Nothing to report.")));
        QVERIFY(printedText(lib, PriceUpdateReport::NoMatch)
                    .contains(QStringLiteral("Nothing to report.")));
        run(lib);
        run(lib);
        // The second run found every value already applied.
        QVERIFY(printedText(lib, PriceUpdateReport::PriceChange)
                    .contains(QStringLiteral("Nothing to report.")));
        // The same three items are missing in both runs, so 3 entries shows the report holds only
        // the last run; if the runs added up, it would count 6.
        QVERIFY(printedText(lib, PriceUpdateReport::NoMatch)
                    .contains(QStringLiteral("Grand total: 3 entries")));
    }

    // The panel of the reports page: the form through the window, both
    // reports printed as the form prints them.
    void reportsPagePanelOpensTheFormAndBothReports()
    {
        PricedLibrary lib;
        run(lib);
        ReportsPage page(lib.session);
        QList<ReportDocument> fromPage;
        // The shower collects the documents in click order instead of opening windows.
        page.setReportShower([&fromPage](const ReportDocument& doc) { fromPage << doc; });
        // Buttons are found by object name; a missing one yields a null pointer and the test
        // crashes at the call.
        auto button = [&page](int i) {
            return page.findChild<QPushButton*>(QStringLiteral("RbtnAuto%1").arg(i));
        };
        QCOMPARE(button(0)->text(), QStringLiteral("AutoUpdate Collection"));
        QCOMPARE(button(1)->text(), QStringLiteral("Price Change Report"));
        QCOMPARE(button(1)->toolTip(), QStringLiteral("Report that shows all prices that have "
                                                      "changed in the last AutoUpdate Session."));
        QCOMPARE(button(2)->text(), QStringLiteral("NoMatch Report"));
        QCOMPARE(button(2)->toolTip(), QStringLiteral("Report on all Series Issues that did not "
                                                      "update or could not be found."));
        // The first button only asks the window to open the form, so no document reaches the
        // shower.
        QSignalSpy asked(&page, &WindowPage::autoUpdateRequested);
        button(0)->click();
        QCOMPARE(asked.size(), 1);
        QVERIFY(fromPage.isEmpty());

        button(1)->click();
        button(2)->click();
        // Index 0 holds the Price Change Report and index 1 the NoMatch Report, matching the order
        // of the clicks.
        QCOMPARE(fromPage.size(), 2);
        const QString change = pdfOf(lib, fromPage.at(0));
        QVERIFY2(change.contains(QStringLiteral("Price Change Report")), qPrintable(change));
        QVERIFY2(change.contains(QRegularExpression(
                     QStringLiteral(R"(Batman\s+1\s+6\s+DC\s+\$5\.00\s+\$4\.50\s+-\$0\.50)"))),
                 qPrintable(change));
        const QString noMatch = pdfOf(lib, fromPage.at(1));
        QVERIFY2(noMatch.contains(QStringLiteral("Issues not found in Spawn")),
                 qPrintable(noMatch));

        // The form's buttons give the same reports.
        AutoUpdate form(lib.session, {});
        QList<ReportDocument> fromForm;
        form.setReportShower([&fromForm](const ReportDocument& doc) { fromForm << doc; });
        form.findChild<QPushButton*>(QStringLiteral("AbtnAutoReport0"))->click();
        form.findChild<QPushButton*>(QStringLiteral("AbtnAutoReport1"))->click();
        QCOMPARE(fromForm.size(), 2);
        // The two sources are compared by title, row count and line count, not line by line.
        for (int i = 0; i < 2; ++i) {
            QCOMPARE(fromForm.at(i).title, fromPage.at(i).title);
            QCOMPARE(fromForm.at(i).rowCount, fromPage.at(i).rowCount);
            QCOMPARE(fromForm.at(i).lines.size(), fromPage.at(i).lines.size());
        }
    }

    // Without a shower the report opens in its window, under its title.
    void reportWindowBearsTheReportsTitle_data()
    {
        // One data row per report, each with the window title expected for it.
        QTest::addColumn<PriceUpdateReport>("report");
        QTest::addColumn<QString>("title");
        QTest::newRow("price change")
            << PriceUpdateReport::PriceChange << QStringLiteral("Price Change Report");
        QTest::newRow("no match") << PriceUpdateReport::NoMatch << QStringLiteral("NoMatch Report");
    }
    void reportWindowBearsTheReportsTitle()
    {
        QFETCH(PriceUpdateReport, report);
        QFETCH(QString, title);
        PricedLibrary lib;
        run(lib);
        QString shown;
        // A zero-delay timer fires once the modal window's event loop is running. It takes the
        // active modal widget's title and rejects the box so OpenPriceUpdateReport returns; if no
        // ReportBox is modal, shown stays empty and the compare fails.
        QTimer::singleShot(0, [&shown] {
            if (auto* box = qobject_cast<ReportBox*>(QApplication::activeModalWidget())) {
                shown = box->windowTitle();
                box->reject();
            }
        });
        // Called with no shower, so the report opens in its window.
        OpenPriceUpdateReport(lib.session, report);
        QCOMPARE(shown, title);
    }
};

IW_GUI_TEST_MAIN(TestPriceUpdateReports)
#include "tst_price_update_reports.moc"
