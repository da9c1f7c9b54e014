// Saves pictures of the reports page and of report windows for a person to
// look at, over the test collection with awkward names:
//   reports_screenshots <folder>
// The PDFs of the same reports are saved beside them.

#include "report_fixture.h"
#include "reports/report_box.h"
#include "reports/reports_page.h"
#include "screenshot_support.h"

#include <QApplication>
#include <QDir>
#include <QListWidget>
#include <QPushButton>
#include <QtTest>

using iw::test::waitShown;

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const auto folder = iw::test::screenshotFolder(argc, argv);
    if (!folder)
        return 2;
    const QDir& out = *folder;

    iw::test::ReportLibrary lib;
    lib.session.programFolder = iw::test::reportLayoutFolder();
    QList<iw::ReportDocument> shown;
    iw::ReportsPage page(lib.session);
    page.setReportShower([&](const iw::ReportDocument& doc) { shown << doc; });
    // The size the page has in the main window.
    page.resize(615, 345);
    page.show();
    waitShown(&page);
    page.findChild<QPushButton*>("RbtnReport0")->click();
    page.grab().save(out.filePath("reports-page.png"));
    page.findChild<QPushButton*>("RbtnReport4")->click();
    page.grab().save(out.filePath("reports-page-characters.png"));

    auto picture = [&](int kind, const QString& entry, const QString& name) {
        page.ShowReportChoices(kind);
        auto* list = page.findChild<QListWidget*>("RcdbReport");
        list->setCurrentItem(list->findItems(entry, Qt::MatchExactly).value(0));
        page.printReport();
        iw::ReportBox box(shown.last(), lib.session.prompter);
        box.show();
        waitShown(&box);
        box.grab().save(out.filePath(name + ".png"));
        box.writePdf(out.filePath(name + ".pdf"));
        box.writeCsv(out.filePath(name + ".csv"));
    };
    picture(0, "*2.Print All Series And Issues*", "collection-report");
    picture(1, "Dr. Strange", "series-report");
    picture(1, "Empty Run", "empty-report");
    picture(12, "*Print All Issues That Are For Sale And Selling Price*", "for-sale-report");
    picture(13, "*Print All Autographed Issues*", "autographed-report");
    return 0;
}
