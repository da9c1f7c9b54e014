/*
 * Builds the chosen price-update report and hands it to the caller's shower, or else to a modal
 * report window.
 */
#include "reports/price_report_box.h"

#include "data/session.h"
#include "reports/report_box.h"

namespace iw
{

void OpenPriceUpdateReport(Session& session, PriceUpdateReport report, const ReportShower& shower,
                           QWidget* parent)
{
    // Without an open library nothing is made or shown.
    if (!session.library.isOpen())
        return;
    const ReportDocument doc = producePriceUpdateReport(session, report);
    if (shower) {
        shower(doc);
        return;
    }
    ReportBox box(doc, session.prompter, parent);
    box.setSaveFolder(session.openLibraryFolder());
    box.exec();
}

} // namespace iw
