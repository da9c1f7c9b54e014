// Saves pictures of the price-update form, the reports page with its
// price-update panel and the price change report for a person to look at:
//   price_update_screenshots <folder>

#include "price_update_fixture.h"
#include "priceupdate/auto_update_form.h"
#include "priceupdate/price_update.h"
#include "reports/report_box.h"
#include "reports/reports_page.h"
#include "screenshot_support.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QtTest>

using iw::test::waitShown;

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    // screenshotFolder gives no folder when the command line lacks one, and the program then ends
    // with 2 before building anything.
    const auto folder = iw::test::screenshotFolder(argc, argv);
    if (!folder)
        return 2;
    const QDir& out = *folder;

    iw::test::PricedLibrary lib;
    iw::AutoUpdate form(lib.session, {});
    form.findChild<QLineEdit*>("AtxtPath")->setText(lib.updatePath);
    form.show();
    waitShown(&form);
    // start runs the update on the fixture's file before the picture is taken, so the form is
    // shown after its run.
    form.start();
    form.grab().save(out.filePath("auto-update-form.png"));

    QList<iw::ReportDocument> shown;
    iw::ReportsPage page(lib.session);
    // Reports are collected in the list instead of opened; the loop below shows the last of them
    // in a ReportBox.
    page.setReportShower([&](const iw::ReportDocument& doc) { shown << doc; });
    // The size the page has in the main window.
    page.resize(615, 345);
    page.show();
    waitShown(&page);
    page.ShowReportChoices(0);
    page.grab().save(out.filePath("reports-page-price-update.png"));
    // The page's size and its least size are logged so they can be set beside the picture.
    qInfo("page: %dx%d, least %dx%d", page.width(), page.height(), page.minimumSizeHint().width(),
          page.minimumSizeHint().height());

    for (auto report : {iw::PriceUpdateReport::PriceChange, iw::PriceUpdateReport::NoMatch}) {
        iw::OpenPriceUpdateReport(lib.session, report,
                                  [&](const iw::ReportDocument& doc) { shown << doc; });
        iw::ReportBox box(shown.last(), lib.session.prompter);
        box.show();
        waitShown(&box);
        // Each picture and PDF is named after the report's layout file, up to its first dot.
        const QString name = iw::priceUpdateReportLayout(report).section('.', 0, 0);
        box.grab().save(out.filePath(name + ".png"));
        box.writePdf(out.filePath(name + ".pdf"));
    }
    return 0;
}
