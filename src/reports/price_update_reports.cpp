/*
 * Maps each price-update report to its window title and layout file. Produces the report by
 * loading that layout from the program folder and running it over the open library, dated today.
 * Both mapping functions treat any value other than PriceChange as NoMatch.
 */
#include "reports/price_update_reports.h"

#include "data/session.h"
#include "reports/report_engine.h"
#include "reports/report_layout.h"

#include <QDate>
#include <QDir>

namespace iw
{

QString priceUpdateReportTitle(PriceUpdateReport report)
{
    return report == PriceUpdateReport::PriceChange ? QStringLiteral("Price Change Report")
                                                    : QStringLiteral("NoMatch Report");
}

QString priceUpdateReportLayout(PriceUpdateReport report)
{
    return report == PriceUpdateReport::PriceChange ? QStringLiteral("rau01.rpt")
                                                    : QStringLiteral("rau02.rpt");
}

ReportDocument producePriceUpdateReport(const Session& session, PriceUpdateReport report)
{
    // The layout's name joins the folder by the platform's own rules.
    const ReportLayout layout =
        loadReportLayout(QDir(session.programFolder).filePath(priceUpdateReportLayout(report)));
    ReportRequest request;
    request.libraryName = reportLibraryName(session.library);
    request.date = QDate::currentDate();
    // Without a progress callback the report is always made.
    ReportDocument doc = *produceReport(session.library, layout, request);
    // The title is set after the report is made, so the window always shows the
    // priceUpdateReportTitle text.
    doc.title = priceUpdateReportTitle(report);
    return doc;
}

} // namespace iw
