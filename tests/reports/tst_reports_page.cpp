/*
 * Tests the reports page, where choosing a report kind fills a list of entries and printing an
 * entry produces a ReportDocument, along with the layout, printing, preview and saving of those
 * documents. The Page fixture builds the page over the report library fixture and, by default,
 * swaps the report shower for one that only collects each document in `shown`. Tests then feed
 * those documents to ReportBox, printReport or placeReportColumns and check the results. PDF
 * output is read back as text by running the external pdftotext tool, and CSV output is read
 * straight from the file. Each slot builds its own page or document, so no state carries from one
 * test to the next.
 */
#include "reports/report_box.h"
#include "reports/report_catalogue.h"
#include "reports/report_engine.h"
#include "reports/report_layout.h"
#include "reports/report_output.h"
#include "reports/report_preview.h"
#include "reports/reports_page.h"

#include "gui_test_main.h"
#include "report_fixture.h"
#include "shown_widget.h"

#include <QAction>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QTimer>

using namespace iw;

namespace
{

// The reports page over the collection with awkward names; reports are
// kept rather than shown, unless a test asks for the report window.
struct Page : test::ReportLibrary {
    // Owned here, so the page is destroyed with the fixture; it is built in the constructor once
    // the session is set up.
    std::unique_ptr<ReportsPage> page;
    // Every document the page hands to its shower, in order, so a test can count prints and
    // inspect the last one.
    QList<ReportDocument> shown;

    // With keepReports false the page keeps its own shower, which opens the report window;
    // reportWindowSavesCsvAndPdf relies on this.
    explicit Page(bool keepReports = true)
    {
        // Set before the page is built, because the page takes the session in its constructor and
        // reads its report layouts from this folder.
        session.programFolder = test::reportLayoutFolder();
        page = std::make_unique<ReportsPage>(session);
        if (keepReports)
            page->setReportShower([this](const ReportDocument& doc) { shown << doc; });
        // The page is shown and made active so that focus, mnemonics and key clicks reach its
        // controls as they would for a user.
        test::showActive(page.get());
    }
    template <class W = QWidget> W* find(const QString& name) const
    {
        // Looks a child control up by object name and type, so tests can reach the page's widgets
        // without accessors.
        return test::control<W>(page.get(), name);
    }
    QListWidget* list() const { return find<QListWidget>(QStringLiteral("RcdbReport")); }
    // Texts of the list rows in display order; an empty list gives an empty QStringList.
    QStringList entries() const
    {
        QStringList texts;
        for (int i = 0; i < list()->count(); ++i)
            texts << list()->item(i)->text();
        return texts;
    }
    QString heading() const { return find<QTextEdit>(QStringLiteral("RtxtReport"))->toPlainText(); }
    QString frame() const { return find<QGroupBox>(QStringLiteral("frReport"))->title(); }
    // The kind buttons are named RbtnReport followed by the kind index, so choose(3) clicks
    // RbtnReport3, exactly as a user would.
    void choose(int kind) { find<QPushButton>(QStringLiteral("RbtnReport%1").arg(kind))->click(); }
    void select(const QString& entry)
    {
        // Exact matching only, so an entry that is a prefix of another is not picked by mistake.
        const auto items = list()->findItems(entry, Qt::MatchExactly);
        // A missing or duplicated entry aborts the whole run, because every check after it would
        // be testing the wrong report.
        if (items.size() != 1)
            qFatal("no entry %s", qPrintable(entry));
        list()->setCurrentItem(items.first());
    }
};

// Runs pdftotext on a PDF and returns its text, with -layout keeping each printed row on one text
// line and "-" sending the text to standard output.
QString pdfText(const QString& path)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
    // After 30 seconds, or on a non-zero exit, the returned text starts with "pdftotext failed: "
    // plus the tool's error output. Any contains check then fails and prints that message.
    if (!p.waitForFinished(30000) || p.exitCode() != 0)
        return QStringLiteral("pdftotext failed: ") +
               QString::fromLocal8Bit(p.readAllStandardError());
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Reads a whole file as UTF-8; the CSV checks compare against this text.
QString fileText(const QString& path)
{
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return QString::fromUtf8(f.readAll());
}

} // namespace

class TestReportsPage : public QObject
{
    Q_OBJECT

private slots:
    // Runs before every test slot, so QStandardPaths points at test locations and the user's real
    // settings and files are left alone.
    void init() { QStandardPaths::setTestModeEnabled(true); }

    void showsNothingUntilAKindIsChosen()
    {
        Page p;
        // Before any kind is chosen, the heading, the frame title and the entry list are all
        // empty.
        QCOMPARE(p.heading(), QString());
        QCOMPARE(p.frame(), QString());
        QCOMPARE(p.list()->count(), 0);
        // The button texts carry & mnemonics; printsByButtonKeysAndDoubleClick presses Alt+P
        // because of the one on Print.
        QCOMPARE(p.find<QPushButton>("RbtnReport10")->text(), QStringLiteral("&Writer"));
        QCOMPARE(p.find<QPushButton>("RbtnReport4")->toolTip(),
                 QStringLiteral("Report on all Issues that specific Charactor has made a guest "
                                "apperance in."));
        QCOMPARE(p.find<QPushButton>("RbtnPrint")->text(), QStringLiteral("&Print"));
    }

    void locationFirstLeavesTheHeadingEmpty()
    {
        Page p;
        p.choose(3);
        QCOMPARE(p.heading(), QString());
        // Choosing kind 3 titles the frame Location and fills its list with two fixed entries,
        // starred and numbered, followed by the fixture's locations with their quotes kept as
        // typed.
        QCOMPARE(p.frame(), QStringLiteral("Location"));
        QCOMPARE(p.entries(),
                 (QStringList{"*1.Print All Location Names Only*",
                              "*2.Print All Issues In Each Location*", "Box 'A'", "Shelf \"2\""}));
        // The first row is made current straight away, so Print works without a click on the list.
        QCOMPARE(p.list()->currentRow(), 0);
        // The heading of the kind before stays after Artist.
        p.choose(0);
        p.choose(8);
        QCOMPARE(p.heading(), QStringLiteral("Prints entire ISSUE collection by SERIES."));
        QCOMPARE(p.frame(), QStringLiteral("Artist"));
    }

    // The series kinds set the session's CurrentSeriesType as well as the list; kind 1 gives
    // Regular and kind 6 gives Trade.
    void seriesKindsListEverySeriesOfTheirType()
    {
        Page p;
        p.choose(1);
        QCOMPARE(p.session.state.CurrentSeriesType, SeriesType::Regular);
        QCOMPARE(p.entries(), (QStringList{"Dr. Strange", "Empty Run", "The \"Quoted\" Ones"}));
        p.choose(6);
        QCOMPARE(p.session.state.CurrentSeriesType, SeriesType::Trade);
        QCOMPARE(p.entries(), (QStringList{"*Print all TradePaperbacks*", "Mr. Monster"}));
        // Twice: rebuilt, not doubled.
        p.choose(6);
        QCOMPARE(p.entries().size(), 2);
    }

    void withoutAnnualsOnlyTheFixedEntry()
    {
        // A separate library fixture with no annual series, opened in a session of its own instead
        // of through Page.
        test::LibraryFixture files;
        files.library.close();
        test::ScriptedPrompter prompter;
        Session session(prompter, test::reportLayoutFolder());
        QVERIFY(session.library.open(files.path()));
        ReportsPage page(session);
        // Calls the page's choice builder for kind 5 directly, without the page ever being shown.
        page.ShowReportChoices(5);
        auto* list = page.findChild<QListWidget*>("RcdbReport");
        QCOMPARE(list->count(), 1);
        // With no annuals present, only the fixed entry remains, and it is current so printing
        // still has a target.
        QCOMPARE(list->currentItem()->text(), QStringLiteral("*Print all Annuals*"));
    }

    void printWithNothingChosenDoesNothing()
    {
        Page p;
        // With no kind chosen there is no current item, so Print must not produce a document.
        p.find<QPushButton>("RbtnPrint")->click();
        QVERIFY(p.shown.isEmpty());
        // A kind whose list is empty: no series of the type.
        test::LibraryFixture files;
        files.library.close();
        QVERIFY(p.session.library.open(files.path()));
        // The page is told the library changed, so its next choice reads from the newly opened
        // empty fixture.
        p.page->libraryChanged();
        p.choose(1);
        QCOMPARE(p.list()->count(), 0);
        p.find<QPushButton>("RbtnPrint")->click();
        QVERIFY(p.shown.isEmpty());
        // No message is shown either: an empty list makes Print silently do nothing.
        QVERIFY(p.prompter.messages.isEmpty());
    }

    void printsByButtonKeysAndDoubleClick()
    {
        Page p;
        p.choose(1);
        p.select(QStringLiteral("Dr. Strange"));
        p.list()->setFocus();
        // Alt+P is sent to the list while it has focus; the page's Print mnemonic still has to
        // reach the button.
        QTest::keyClick(p.list(), Qt::Key_P, Qt::AltModifier);
        // A mnemonic presses its button as a click would, a moment later.
        QTRY_COMPARE(p.shown.size(), 1);
        // A series report is titled "Series: " followed by the series name.
        QCOMPARE(p.shown.last().title, QStringLiteral("Series: Dr. Strange"));

        QTest::keyClick(p.list(), Qt::Key_Down);
        QCOMPARE(p.list()->currentItem()->text(), QStringLiteral("Empty Run"));
        auto* print = p.find<QPushButton>("RbtnPrint");
        print->setFocus();
        // Space on a focused push button clicks it on the spot, so no wait is needed here, unlike
        // the mnemonic above.
        QTest::keyClick(print, Qt::Key_Space);
        QCOMPARE(p.shown.size(), 2);
        // Empty Run has no issues; the page still hands over a document, but one with no content.
        QVERIFY(p.shown.last().isEmpty());

        // Row 2 is the third series in sorted order, and its rectangle locates the mouse clicks.
        const QRect third = p.list()->visualItemRect(p.list()->item(2));
        // A double click starts with a press, as a mouse gives it.
        QTest::mousePress(p.list()->viewport(), Qt::LeftButton, {}, third.center());
        QTest::mouseRelease(p.list()->viewport(), Qt::LeftButton, {}, third.center());
        // A double click on a row prints that row's series.
        QTest::mouseDClick(p.list()->viewport(), Qt::LeftButton, {}, third.center());
        QCOMPARE(p.shown.size(), 3);
        QCOMPARE(p.shown.last().title, QStringLiteral("Series: The \"Quoted\" Ones"));
    }

    // A long list flows on into a second column; the arrow keys still walk
    // it in its sorted order, and a long entry is never cut short.
    void choicesFlowIntoTwoColumns()
    {
        Page p;
        {
            Transaction transaction(p.session.library);
            // Thirty series "Run 00" to "Run 29", zero-padded so that text order and numeric order
            // agree; together with the fixture's series they overflow one column.
            for (int i = 0; i < 30; ++i)
                p.seedIssue(SeriesType::Regular,
                            QStringLiteral("Run %1").arg(i, 2, 10, QLatin1Char('0')),
                            {{"SeriesNo", "1"}, {"Issue", 1}});
            // Without commit the transaction would not keep the seeded issues, and the list would
            // be built from the fixture alone.
            transaction.commit();
        }
        p.choose(1);
        QListWidget* list = p.list();
        const QRect first = list->visualItemRect(list->item(0));
        const QRect last = list->visualItemRect(list->item(list->count() - 1));
        // The last row's left edge at or past the first row's right edge means it sits in a second
        // column.
        QVERIFY2(last.left() >= first.right(), "the list is one column");
        // Each column takes about half the viewport; the minus 1 absorbs rounding of odd widths.
        QVERIFY(first.width() >= list->viewport()->width() / 2 - 1);
        list->setFocus();
        QTest::keyClick(list, Qt::Key_Down);
        // Down from row 0 lands on row 1, so keyboard order follows the sorted list and not screen
        // position.
        QCOMPARE(list->currentRow(), 1);

        p.choose(4); // Character: its fixed entries are long
        const QString longest = list->item(0)->text();
        QVERIFY(longest.startsWith(QStringLiteral("*1.Print All  Charactors")));
        // The row is wider than its text, so the long fixed entry is shown in full and not elided.
        QVERIFY(list->visualItemRect(list->item(0)).width() >
                list->fontMetrics().horizontalAdvance(longest));
    }

    // Every kind and entry, printed to PDF and saved as CSV, says what it
    // must: its title and, where the collection has them, a known issue,
    // a total and a gap.
    void everyEntryPrintsAndSaves()
    {
        // Keys are entry texts and values are texts that must appear in that entry's PDF and CSV.
        // One entry can carry several values, and a key applies to every kind that lists that
        // entry.
        const QMultiHash<QString, QString> expected = {
            {"*2.Print All Series And Issues*", "Strange Tales 5"},
            {"*2.Print All Series And Issues*", "Grand total: 6 issues"},
            {"*2.Print All Series And Issues*", "$1,000.40"},
            {"*2.Print All Series And Issues*", "missing: 4, 6-7"},
            {"*1.Print Just Series Names*", "Empty Run"},
            {"*1.Print Just Series Names*", "Grand total: 3 series"},
            {"Dr. Strange", "Total for Dr. Strange: 5 issues"},
            {"Dr. Strange", "missing: 4, 6-7"},
            {"Dr. Strange", "$50.00"},
            {"Dr. Strange", "abc *"},
            {"Empty Run", "Nothing to report."},
            {"*2.Print All Series Of Each Publisher*", "O'Reilly Press"},
            {"*2.Print All Series Of Each Publisher*", "Mr. Monster"},
            {"O'Reilly Press", "Grand total: 2 series"},
            {"*2.Print All Issues In Each Location*", "Total for Box 'A': 5 issues"},
            {"Shelf \"2\"", "Hello, \"World\""},
            {"*1.Print All  Charactors Names Only*", "Villain"},
            {"*2.Print a list of all Heros*", "Batman"},
            {"*3.Print a list of all Villains*", "Ra's al Ghul"},
            {"Ra's al Ghul", "Strange Tales 3"},
            {"Batman", "Grand total: 2 issues"},
            {"*Print all Annuals*", "Summer Special"},
            {"Mr. Monster", "Origins"},
            {"*Print all Misc*", "Con. Sketch"},
            {"Jack O'Brien", "$0.40"},
            {"*2.Print All Issues Of Each Inkers*", "Ink \"Blot\" Smith"},
            {"Stan \"The Man\"", "Strange Tales 8"},
            {"*Print Entire Wish List*", "The Gap"},
            {"*Print Entire Wish List*", "wanted, badly"},
            {"*Print All Issues That Are For Sale And Selling Price*", "$10.50"},
            {"*Print All Autographed Issues*", "$40.00"},
        };
        Page p;
        QTemporaryDir out;
        // Entries whose expected texts were checked, compared at the end with the keys of
        // expected.
        QSet<QString> checked;
        int reports = 0;
        // Walks every kind and every entry of its list, calling printReport directly to skip the
        // button.
        for (int kind = 0; kind < ReportKindCount; ++kind) {
            p.choose(kind);
            for (const QString& entry : p.entries()) {
                p.select(entry);
                const qsizetype before = p.shown.size();
                p.page->printReport();
                // Each entry, even one that reports nothing, hands over exactly one document.
                QCOMPARE(p.shown.size(), before + 1);
                // A ReportBox built without being shown, used only to write files.
                ReportBox box(p.shown.last(), p.prompter);
                // File names are the kind index and a running count, for example "3-7", so two
                // entries with the same text never share a file.
                const QString name = QStringLiteral("%1-%2").arg(kind).arg(reports++);
                QVERIFY(box.writePdf(out.filePath(name + ".pdf")));
                QVERIFY(box.writeCsv(out.filePath(name + ".csv")));
                const QString pdf = pdfText(out.filePath(name + ".pdf"));
                const QString csv = fileText(out.filePath(name + ".csv"));
                // A label for failure messages, made of the kind's button text and the entry.
                const QString what = reportKinds().at(kind).button + QStringLiteral(": ") + entry;
                const QString title = p.shown.last().title;
                QVERIFY2(pdf.contains(title), qPrintable(what + "\n" + pdf));
                QVERIFY2(pdf.contains(QStringLiteral("Library: Odd Names")), qPrintable(what));
                // Every report from the fixture fits on a single page.
                QVERIFY2(pdf.contains(QStringLiteral("Page 1 of 1")), qPrintable(what));
                QString quoted = title;
                quoted = QLatin1Char('"') +
                         quoted.replace(QLatin1Char('"'), QStringLiteral("\"\"")) +
                         QLatin1Char('"');
                // The CSV starts with the title on a line ending in CRLF, either bare or quoted
                // with its inner quotes doubled; "A "b"" becomes "\"A \"\"b\"\"\"".
                QVERIFY2(csv.startsWith(title + "\r\n") || csv.startsWith(quoted + "\r\n"),
                         qPrintable(what));
                for (const QString& text : expected.values(entry)) {
                    QVERIFY2(pdf.contains(text), qPrintable(what + ": " + text + "\n" + pdf));
                    // CSV doubles the quotes inside a field.
                    QString inCsv = text;
                    // The first contains sees the text as expected; replace then changes inCsv in
                    // place, so the second contains sees it with doubled quotes. That in-place
                    // change is why a copy is taken.
                    QVERIFY2(csv.contains(inCsv) || csv.contains(inCsv.replace(
                                                        QLatin1Char('"'), QStringLiteral("\"\""))),
                             qPrintable(what + ": " + text + "\n" + csv));
                    checked << entry;
                }
            }
        }
        // Every key of expected has to turn up as an entry of some kind; a renamed or missing
        // entry would otherwise go unchecked without a word.
        QCOMPARE(checked.size(), QSet<QString>(expected.keyBegin(), expected.keyEnd()).size());
    }

    // Every report of every kind, and the two of the price update, laid out on
    // the report window's page: a caption is never cut and an amount, count,
    // grade, date or type never wrapped, beside long titles and names that
    // leave the page too narrow for everything on one line. Free text may
    // wrap, but never inside a word.
    void everyReportKeepsCaptionsAndAmountsWhole()
    {
        Page p;
        {
            Transaction transaction(p.session.library);
            // keyOf supplies the key of a publisher, location or artist with these long names, and
            // the seeded issues refer to them.
            const qlonglong pub =
                p.keyOf(QStringLiteral("Pub"), QStringLiteral("Consolidated Picture Periodicals"));
            const qlonglong loc =
                p.keyOf(QStringLiteral("Location"), QStringLiteral("Long Box Under The Stairs"));
            const qlonglong artist =
                p.keyOf(QStringLiteral("Artist"), QStringLiteral("Bartholomew Quincy-Fitzgerald"));
            // Two issues, 1001 and 1002, whose long series name, title and amounts compete for
            // room on one page.
            for (int issue : {1, 2})
                p.seedIssue(SeriesType::Regular,
                            QStringLiteral("Astonishing Adventures Of Tomorrow"),
                            {{"SeriesNo", "12"},
                             {"Issue", 1000 + issue},
                             {"Print", "B"},
                             {"Title", "The Night The Stars Went Out Over Old Gotham Bay"},
                             {"CondID", 3},
                             {"Copies", "12"},
                             {"NMValue", "$12,345.67"},
                             {"Value", "$6,172.84"},
                             {"Date", "1197"},
                             {"Sale", 12},
                             {"SalePrice", "$1,234.50"},
                             {"Autograph", "12"},
                             {"AutographValue", "$99,999.99"},
                             {"PubID", pub},
                             {"LocID", loc},
                             {"ArtistID", artist},
                             {"Comments", "Signed on the cover by all who ever worked on it"}});
            // Rows with the same long names go into NewPrice and AutoNoMatch as well, so those
            // tables also hold long texts to lay out.
            p.query(QStringLiteral(
                "INSERT INTO NewPrice (Series, Pub, Issue, Print, SeriesNo, OldPrice, NewPrice) "
                "VALUES ('Astonishing Adventures Of Tomorrow', 'Consolidated Picture "
                "Periodicals', 1001, 'B', '12', '$12,345.67', '')"));
            p.query(QStringLiteral(
                "INSERT INTO AutoNoMatch (Series, Type, Pub, Issue, Print, SeriesNo) VALUES "
                "('Astonishing Adventures Of Tomorrow', 3, 'Consolidated Picture Periodicals', "
                "1002, 'B', '12')"));
            transaction.commit();
        }
        QList<ReportDocument> docs;
        for (int kind = 0; kind < ReportKindCount; ++kind) {
            p.choose(kind);
            for (const QString& entry : p.entries()) {
                p.select(entry);
                p.page->printReport();
                docs << p.shown.last();
            }
        }
        // These two layouts are not among the page's kinds, so they are produced straight from
        // their files with default options.
        for (const char* file : {"rau01.rpt", "rau02.rpt"})
            docs << *produceReport(
                p.session.library,
                loadReportLayout(QDir(test::reportLayoutFolder()).filePath(file)), {});
        // More than 40 documents shows the loops actually reached the kinds and entries.
        QVERIFY(docs.size() > 40);

        int squeezed = 0;
        QStringList cut;
        for (const ReportDocument& doc : docs) {
            // An empty document has no columns to lay out.
            if (doc.isEmpty())
                continue;
            ReportBox box(doc, p.prompter);
            QPrinter& printer = *box.printer();
            // The width available for painting on the printer's page, in device pixels, as the
            // report window would lay it out.
            const qreal page = printer.pageLayout().paintRectPixels(printer.resolution()).width();
            const ReportColumns columns = placeReportColumns(doc, &printer, page);
            const ReportFonts fonts = reportFonts();
            const QFontMetricsF body(fonts.body, &printer);
            const QFontMetricsF bold(fonts.bold, &printer);
            const QFontMetricsF italic(fonts.italic, &printer);
            const auto firstTotal = std::find_if(doc.columns.cbegin(), doc.columns.cend(),
                                                 [](const auto& c) { return c.total; });
            // Columns before the first total column carry the label of a subtotal or total line,
            // so those cells are skipped. With columns Series, Issue and Value(total) this gives
            // 2. With no total column it equals the column count, so no total cells are checked,
            // and the max keeps it at least 1.
            const int labelSpan = std::max(1, int(firstTotal - doc.columns.cbegin()));
            QCOMPARE(columns.width.size(), doc.columns.size());
            // The last column ends inside the page; the 0.01 allows for floating-point rounding.
            QVERIFY(columns.left.last() + columns.width.last() <= page + 0.01);
            bool anyWraps = false;
            // A text that fits its column on one line; free text word by word.
            auto check = [&](const QFontMetricsF& metrics, int i, const QString& text,
                             const char* what) {
                // Room is the column width minus padding on both sides.
                const qreal room = columns.width.at(i) - 2 * columns.padding;
                // A text that does not fit on one line marks the document as squeezed; this is
                // allowed only in a wrapping column, and only between words.
                const bool whole = metrics.horizontalAdvance(text) <= room;
                anyWraps = anyWraps || !whole;
                // In a wrapping column each space-separated word has to fit by itself; in any
                // other column the whole text has to fit.
                const QStringList parts =
                    doc.columns.at(i).wraps ? text.split(QLatin1Char(' ')) : QStringList{text};
                for (const QString& part : parts) {
                    if (metrics.horizontalAdvance(part) > room)
                        cut << QStringLiteral("%1: %2 ''%3'' of column %4")
                                   .arg(doc.title, QLatin1String(what), text,
                                        doc.columns.at(i).caption);
                }
            };
            for (int i = 0; i < doc.columns.size(); ++i) {
                QVERIFY(columns.width.at(i) > 0);
                if (i > 0)
                    QCOMPARE(columns.left.at(i), columns.left.at(i - 1) + columns.width.at(i - 1));
                // Captions are measured in bold, the font they are painted in.
                check(bold, i, doc.columns.at(i).caption, "the caption");
            }
            for (const ReportDocument::Line& line : doc.lines) {
                for (int i = 0; i < line.cells.size(); ++i) {
                    // Each line kind is measured in its own font: rows in body, subtotals in
                    // italic, grand totals in bold.
                    if (line.kind == ReportDocument::LineKind::Row)
                        check(body, i, line.cells.at(i), "the cell");
                    else if (line.kind == ReportDocument::LineKind::Subtotal && i >= labelSpan)
                        check(italic, i, line.cells.at(i), "the subtotal");
                    else if (line.kind == ReportDocument::LineKind::GrandTotal && i >= labelSpan)
                        check(bold, i, line.cells.at(i), "the total");
                }
            }
            squeezed += anyWraps ? 1 : 0;
        }
        // All cut texts are reported together, one per line, so a single run shows every offending
        // column.
        QVERIFY2(cut.isEmpty(), qPrintable(QStringLiteral("cut or broken:\n") + cut.join('\n')));
        // The long titles and names did leave some pages too narrow.
        QVERIFY(squeezed > 0);
    }

    // The report that clipped its caption and broke its grades: printed, each
    // row and the captions stay on one line.
    void autographedReportPrintsEachRowOnOneLine()
    {
        Page p;
        // Kind 13 with its autographed entry is the report these regular expressions read back.
        p.choose(13);
        p.select(QStringLiteral("*Print All Autographed Issues*"));
        p.page->printReport();
        QTemporaryDir out;
        ReportBox box(p.shown.last(), p.prompter);
        QVERIFY(box.writePdf(out.filePath("autographed.pdf")));
        const QString pdf = pdfText(out.filePath("autographed.pdf"));
        // With -layout, one line of text means one printed line. Each pattern matches the captions
        // or the fixture's row in order with spaces between, so a caption cut short or a grade
        // split over two lines breaks the match.
        for (const QString& line :
             {QStringLiteral(R"(Type\s+Series\s+No\.\s+Issue\s+Print\s+Title\s+Grade\s+)"
                             R"(Autographed\s+Autograph Value)"),
              QStringLiteral(R"(Issue\s+The "Quoted" Ones\s+2\s+1\s+A\s+Hello, "World"\s+)"
                             R"(Near Mint\s+1\s+\$40\.00)")})
            QVERIFY2(pdf.contains(QRegularExpression(line)), qPrintable(line + "\n" + pdf));
    }

    void longReportsTurnPages()
    {
        Page p;
        Transaction transaction(p.session.library);
        // 190 more issues, 10 to 199, so the Dr. Strange report cannot fit on one page.
        for (int i = 10; i < 200; ++i)
            p.seedIssue(SeriesType::Regular, QStringLiteral("Dr. Strange"),
                        {{"SeriesNo", "1"}, {"Issue", i}, {"Title", "More"}, {"Value", "$1.00"}});
        transaction.commit();
        p.choose(1);
        p.select(QStringLiteral("Dr. Strange"));
        p.page->printReport();
        QTemporaryDir out;
        ReportBox box(p.shown.last(), p.prompter);
        QVERIFY(box.writePdf(out.filePath("long.pdf")));
        const QString pdf = pdfText(out.filePath("long.pdf"));
        QVERIFY2(pdf.contains(QStringLiteral("Page 1 of ")), qPrintable(pdf.left(2000)));
        // "Page 1 of 1" followed by a newline would mean a single page.
        QVERIFY(!pdf.contains(QStringLiteral("Page 1 of 1\n")));
        // The captions and the page header repeat on the second page.
        const QString second = pdf.section(QLatin1Char('\f'), 1, 1);
        QVERIFY2(second.contains(QStringLiteral("Series: Dr. Strange")), qPrintable(second));
        QVERIFY(second.contains(QStringLiteral("Near Mint")));
        QVERIFY(second.contains(QStringLiteral("Page 2 of ")));

        // Printing says which page comes next, and stops when told to.
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(out.filePath("cancelled.pdf"));
        QList<QPair<int, int>> calls;
        // The callback gets the page about to print and the total, and returning false stops. Here
        // it returns true for the first two calls and false once page 1 is reached.
        const int pages = printReport(p.shown.last(), printer, [&calls](int page, int total) {
            calls.append({page, total});
            return page < 1;
        });
        // Stopping makes printReport return 0 pages.
        QCOMPARE(pages, 0);
        QCOMPARE(calls.size(), 3);
        // The first call, with total 0, comes before the pages are counted; the second already
        // knows there is more than one page; the third is where printing is stopped.
        QCOMPARE(calls.at(0), qMakePair(0, 0));
        QVERIFY(calls.at(1).second > 1);
        QCOMPARE(calls.at(2).first, 1);
    }

    // The collection report of a fixture that turns several pages, printed to
    // PDF, reads as it read before the report's rows were built any faster:
    // the same rows in the same order, page breaks, subtotals, missing numbers
    // and grand total. The text was made once by the earlier code.
    void collectionReportReadsAsBefore()
    {
        test::ReportLibrary lib;
        {
            Transaction transaction(lib.session.library);
            // Series numbers and issue numbers that sort as numbers (2 before
            // 10), empty ones first, a letter case the sort must not split.
            const QString names[] = {QStringLiteral("zeta"), QStringLiteral("Alpha Flight"),
                                     QStringLiteral("alpha Centurions"), QStringLiteral("Mid")};
            // n counts every step, skipped ones included, so the seeded values depend on the step
            // and not only on i.
            int n = 0;
            for (const QString& name : names) {
                for (int i = 1; i <= 45; ++i) {
                    ++n;
                    // i = 4, 13, 22, 31 and 40 are skipped, which leaves 40 issues per name and
                    // gaps at issues 46, 37, 28, 19 and 10.
                    if (i % 9 == 4)
                        continue; // a gap
                    // Each issue gets a series number of "10" when i is a multiple of 3, otherwise
                    // "" for multiples of 5, otherwise "2": i=15 gives "10", i=5 gives "", i=1
                    // gives "2". The issue numbers 50 - i are seeded in descending order, so the
                    // report has to sort them itself.
                    lib.seedIssue(
                        SeriesType::Regular, name,
                        {{"SeriesNo", i % 3 == 0   ? "10"
                                      : i % 5 == 0 ? ""
                                                   : "2"},
                         {"Issue", 50 - i},
                         {"Print", i % 7 == 0 ? "B" : ""},
                         {"Title", QStringLiteral("Tale %1 of %2").arg(i).arg(name)},
                         {"NMValue", QStringLiteral("$%1.%2").arg(n % 40).arg(n % 100)},
                         {"Value", i % 11 == 0 ? "n/a" : QStringLiteral("%1.25").arg(n % 9)},
                         {"CondID", i % 7},
                         {"Copies", QString::number(1 + i % 3)}});
                }
            }
            transaction.commit();
        }
        const ReportLayout layout = loadReportLayout(
            QDir(test::reportLayoutFolder()).filePath(QStringLiteral("collection_issues.rpt")));
        // The library name and the date are fixed so the header text matches the stored file on
        // every run.
        const auto doc = produceReport(lib.session.library, layout,
                                       {{}, QStringLiteral("Fixture"), QDate(2026, 12, 1)});
        QVERIFY(doc);
        QTemporaryDir out;
        ReportBox box(*doc, lib.prompter);
        QVERIFY(box.writePdf(out.filePath(QStringLiteral("collection.pdf"))));
        QProcess text;
        // Unlike pdfText, this call omits -layout; the stored text has to be compared in the same
        // mode.
        text.start(QStringLiteral("pdftotext"),
                   {out.filePath(QStringLiteral("collection.pdf")), QStringLiteral("-")});
        QVERIFY(text.waitForFinished(30000) && text.exitCode() == 0);
        const QString got = QString::fromUtf8(text.readAllStandardOutput());
        // pdftotext ends each page with a form feed, so more than 3 means at least four pages.
        QVERIFY2(got.count(QLatin1Char('\f')) > 3, "the fixture should turn several pages");
        const QString expected =
            fileText(QStringLiteral(IW_TEST_FILES "/collection_report_pages.txt"));
        // On a mismatch the text actually produced is written to the temporary folder, so it can
        // be compared with the stored file.
        if (got != expected) {
            QFile kept(QDir::temp().filePath(QStringLiteral("collection_report_pages.txt")));
            if (kept.open(QIODevice::WriteOnly))
                kept.write(got.toUtf8());
            QFAIL(qPrintable(QStringLiteral("the report reads otherwise than before; it is in ") +
                             kept.fileName()));
        }
    }

    // A report of a whole large collection can be stopped while its pages are
    // still being counted, not only once they print.
    void countingPagesCanBeCancelled()
    {
        ReportDocument doc;
        doc.title = QStringLiteral("Long");
        doc.columns = {{QStringLiteral("Issue"), 6, ReportAlign::Right, false},
                       {QStringLiteral("Title"), 30, ReportAlign::Left, false}};
        for (int i = 0; i < 5000; ++i)
            doc.lines.append(
                {ReportDocument::LineKind::Row, {}, {QString::number(i), "A title"}, {}});
        doc.rowCount = 5000;
        QTemporaryDir out;
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(out.filePath("long.pdf"));
        QList<QPair<int, int>> calls;
        const int pages = printReport(doc, printer, [&calls](int page, int total) {
            calls.append({page, total});
            // Returns true after the first and second calls and false on the third, so all three
            // calls arrive while pages are still being counted.
            return calls.size() < 3;
        });
        QCOMPARE(pages, 0);
        QCOMPARE(calls.size(), 3);
        for (const auto& call : calls)
            QCOMPARE(call, qMakePair(0, 0));
    }

    // The report window paints the pages in sight, not the whole report, and
    // the keys and the tool bar bring the later pages into sight.
    void previewPaintsThePagesInSight()
    {
        ReportDocument doc;
        doc.title = QStringLiteral("Long");
        doc.columns = {{QStringLiteral("Issue"), 6, ReportAlign::Right, false},
                       {QStringLiteral("Title"), 30, ReportAlign::Left, false}};
        for (int i = 0; i < 3000; ++i)
            doc.lines.append({ReportDocument::LineKind::Row,
                              {},
                              {QString::number(i), QStringLiteral("Title %1").arg(i)},
                              {}});
        doc.rowCount = 3000;
        test::ScriptedPrompter prompter;
        ReportBox box(doc, prompter);
        ReportPreview* preview = box.preview();
        QSet<int> seen;
        // Records every page the preview reports as painted.
        connect(preview, &ReportPreview::pagePainted, this, [&seen](int page) { seen << page; });
        test::showActive(&box);
        // Until the window has painted: each round lets it lay out or paint.
        for (int round = 0; round < 1000 && seen.isEmpty(); ++round)
            QApplication::processEvents();
        const int pages = preview->pageCount();
        QVERIFY2(pages > 20, qPrintable(QString::number(pages)));
        // Only the first page is painted at opening, not all 3000 rows.
        QCOMPARE(seen, QSet<int>{1});
        QCOMPARE(preview->currentPage(), 1);
        QVERIFY(preview->pagesPainted() <= 2);
        auto* number = test::control<QLineEdit>(&box, QStringLiteral("pageNumEdit"));
        QCOMPARE(number->text(), QStringLiteral("1"));
        QVERIFY(test::control<QLabel>(&box, QStringLiteral("pageTotal"))
                    ->text()
                    .contains(QString::number(pages)));
        // Clears the record, repaints the viewport at once and returns the page in sight, so seen
        // afterwards holds only what this repaint drew.
        auto paint = [&] {
            seen.clear();
            preview->viewport()->repaint();
            return preview->currentPage();
        };

        // Page Down turns to the next page, from the window as it opened.
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(preview));
        int page = preview->currentPage();
        // A single Page Down may only scroll within page 1, so the key is pressed up to 20 times
        // until the page changes.
        for (int i = 0; i < 20 && page == 1; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_PageDown);
            page = paint();
        }
        QCOMPARE(page, 2);
        QVERIFY(seen.contains(2));
        QCOMPARE(number->text(), QStringLiteral("2"));

        struct Step {
            const char* action;
            int page;
        };
        // Each tool bar action, in turn, brings the expected page into sight and paints it: next
        // after 2 is 3, then the last page, the one before it, and back to 1.
        for (const Step& step : {Step{"nextPageAction", 3}, Step{"lastPageAction", pages},
                                 Step{"prevPageAction", pages - 1}, Step{"firstPageAction", 1}}) {
            test::control<QAction>(&box, QLatin1String(step.action))->trigger();
            QCOMPARE(paint(), step.page);
            QVERIFY2(seen.contains(step.page), step.action);
            QCOMPARE(number->text(), QString::number(step.page));
        }
        // A page number typed in goes to that page.
        number->setText(QStringLiteral("12"));
        // Return confirms the typed number; the page does not change as the text is edited.
        QTest::keyClick(number, Qt::Key_Return);
        QCOMPARE(paint(), 12);
        QVERIFY(seen.contains(12));

        // The pages passed by were not all painted, nor kept.
        QVERIFY2(preview->pagesPainted() < pages / 2,
                 qPrintable(QString::number(preview->pagesPainted())));

        // Turned to landscape the pages hold fewer rows: laid out again, more
        // of them, the window back at the first.
        test::control<QAction>(&box, QStringLiteral("landscapeAction"))->trigger();
        // Landscape pages are shorter, so the same 3000 rows need more of them.
        QVERIFY2(preview->pageCount() > pages, qPrintable(QString::number(preview->pageCount())));
        QVERIFY(test::control<QLabel>(&box, QStringLiteral("pageTotal"))
                    ->text()
                    .contains(QString::number(preview->pageCount())));
        QCOMPARE(paint(), 1);
        QVERIFY(seen.contains(1));
        // After the new layout, no more than about a screenful of pages is painted.
        QVERIFY2(seen.size() <= 3, qPrintable(QString::number(seen.size())));
    }

    // A text too long for its column wraps onto more lines, whole, and the
    // rows after it move down rather than print over it.
    void longCellsWrapWhole()
    {
        ReportDocument doc;
        doc.title = QStringLiteral("Wrapped");
        // Narrow widths for the title and value columns, so the long title has to wrap.
        doc.columns = {{QStringLiteral("Issue"), 6, ReportAlign::Right, false},
                       {QStringLiteral("Title"), 10, ReportAlign::Left, false},
                       {QStringLiteral("Value"), 10, ReportAlign::Right, true}};
        // Longer than the page is wide.
        const QString longTitle = QStringLiteral(
            "The Amazing Adventures Of Somebody Whose Title Goes On And On Through Every Land "
            "And Every Age Of The World Until The Page Is Far Too Narrow To Hold It Omega");
        doc.lines.append({ReportDocument::LineKind::Row, {}, {"1", longTitle, "$1.00"}, {}});
        doc.lines.append({ReportDocument::LineKind::Row, {}, {"2", "Short", "$2.00"}, {}});
        doc.rowCount = 2;
        QTemporaryDir out;
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(out.filePath("wrapped.pdf"));
        // Without a callback, printReport prints all pages and returns their count, here 1.
        QCOMPARE(printReport(doc, printer), 1);
        const QString text = pdfText(out.filePath("wrapped.pdf"));
        qsizetype at = 0;
        // Each word is found after the one before it, so the title is printed whole and in order,
        // with no word cut or lost.
        for (const QString& word : longTitle.split(QLatin1Char(' '))) {
            at = text.indexOf(word, at);
            QVERIFY2(at >= 0, qPrintable(word + "\n" + text));
        }
        // Wrapped, the title takes several lines, all above the next row.
        QVERIFY2(text.indexOf(QStringLiteral("Omega")) < text.indexOf(QStringLiteral("Short")),
                 qPrintable(text));
        // The end of the title and the next row never share a line.
        QVERIFY(!text.contains(QStringLiteral("Omega Short")));
        const QStringList lines = text.split(QLatin1Char('\n'));
        const auto first = std::find_if(lines.cbegin(), lines.cend(), [](const QString& line) {
            return line.contains(QStringLiteral("$1.00"));
        });
        // The value is printed on the title's first line, beside its start, not beside its end.
        QVERIFY2(first != lines.cend() && first->contains(QStringLiteral("The Amazing")) &&
                     !first->contains(QStringLiteral("Omega")),
                 qPrintable(text));
    }

    // One text in many cells, in rows and in the grand total, is measured
    // in the font of each: the column is as wide as the total's bold, and a
    // text the row above had is not measured again in the wrong font.
    void aSharedTextIsMeasuredInEachFont()
    {
        ReportDocument doc;
        doc.title = QStringLiteral("Shared");
        // The title and the amount go into every row, and the same amount goes into the grand
        // total.
        doc.columns = {{QStringLiteral("Title"), 10, ReportAlign::Left, false, true},
                       {QStringLiteral("Value"), 10, ReportAlign::Right, true, false}};
        const QString title = QStringLiteral("Words enough to make this title wrap on a page "
                                             "narrower than the whole of it would need");
        const QString amount = QStringLiteral("$88,888,888.88");
        for (int i = 0; i < 3; ++i)
            doc.lines.append({ReportDocument::LineKind::Row, {}, {title, amount}, {}});
        doc.lines.append({ReportDocument::LineKind::GrandTotal, "Total", {{}, amount}, {}});
        doc.rowCount = 3;

        QPrinter printer(QPrinter::HighResolution);
        const ReportFonts fonts = reportFonts();
        const QFontMetricsF body(fonts.body, &printer);
        const QFontMetricsF bold(fonts.bold, &printer);
        // Bold is wider than body, so a column sized from body metrics would be too narrow for the
        // total.
        QVERIFY(bold.horizontalAdvance(amount) > body.horizontalAdvance(amount));
        qreal widestWord = 0;
        for (const QString& word : title.split(QLatin1Char(' ')))
            widestWord = std::max(widestWord, body.horizontalAdvance(word));
        // Too narrow for the title on one line: only the title gives way,
        // and the amounts keep their own width, no more.
        const qreal pad = placeReportColumns(doc, &printer, 1e6).padding;
        // The widest word of the title, the bold amount, padding on both sides of both columns and
        // 10 pixels spare: enough for the title to wrap word by word, not enough for it on one
        // line.
        const qreal page = widestWord + bold.horizontalAdvance(amount) + 4 * pad + 10;
        QVERIFY(page < body.horizontalAdvance(title) + bold.horizontalAdvance(amount));
        const ReportColumns columns = placeReportColumns(doc, &printer, page);
        // The amount column is exactly its bold text plus padding: measured in the total's font,
        // and no wider.
        QCOMPARE(columns.width.at(1), bold.horizontalAdvance(amount) + 2 * pad);
    }

    // The report window opens over the page, larger than the main window,
    // and saves through the file dialog.
    void reportWindowSavesCsvAndPdf()
    {
        Page p(false);
        QTemporaryDir out;
        // The scripted save dialogs answer in turn: "collection" with no extension, then an empty
        // name that cancels, then c.pdf.
        p.prompter.files << out.filePath("collection") << QString() << out.filePath("c.pdf");
        p.choose(0);
        p.select(QStringLiteral("*2.Print All Series And Issues*"));
        QString title;
        QSize size;
        // Clicking Print opens the report window modally and does not return until it closes. The
        // zero timer runs inside that window's event loop, drives it, then closes it.
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<ReportBox*>(QApplication::activeModalWidget());
            // With no modal report window nothing is recorded, so the title check below fails.
            if (!box)
                return;
            title = box->windowTitle();
            size = box->size();
            box->findChild<QAction*>("actSaveCsv")->trigger();
            box->findChild<QAction*>("actSavePdf")->trigger(); // cancelled
            box->findChild<QAction*>("actSavePdf")->trigger();
            box->reject();
        });
        p.find<QPushButton>("RbtnPrint")->click();
        QCOMPARE(title, QStringLiteral("Collection: All Series And Issues"));
        // The report window is at least 700 by 600.
        QVERIFY(size.height() >= 600);
        QVERIFY(size.width() >= 700);
        // CSV saved under a name with no extension is written to collection.csv.
        QVERIFY(fileText(out.filePath("collection.csv")).contains("missing: 4, 6-7"));
        QVERIFY(pdfText(out.filePath("c.pdf")).contains("Strange Tales 5"));
        // Three prompter messages are recorded; the first two carry the CSV and PDF save titles.
        QCOMPARE(p.prompter.messages.size(), 3);
        QCOMPARE(p.prompter.messages.at(0).title, QStringLiteral("Save as CSV"));
        QCOMPARE(p.prompter.messages.at(1).title, QStringLiteral("Save as PDF"));
    }

    void unwritableCsvIsReported()
    {
        Page p;
        p.choose(11);
        p.page->printReport();
        ReportBox box(p.shown.last(), p.prompter);
        // writeCsv returns false when the file cannot be created, and reports this through the
        // prompter.
        QVERIFY(!box.writeCsv(QStringLiteral("/nonexistent-folder/x.csv")));
        QCOMPARE(p.prompter.messages.size(), 1);
        // The message names the path in doubled single quotes.
        QVERIFY(p.prompter.messages.at(0).text.startsWith(
            QStringLiteral("The report could not be saved as ''/nonexistent-folder/x.csv''")));
    }
};

IW_GUI_TEST_MAIN(TestReportsPage)
#include "tst_reports_page.moc"
