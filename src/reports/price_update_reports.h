#pragma once

#include "reports/report_document.h"

#include <QString>

#include <optional>

namespace iw
{

struct Session;

// The two reports on the last price update: what it changed (NewPrice) and
// what it found no match for (AutoNoMatch).
enum class PriceUpdateReport { PriceChange, NoMatch };

// "Price Change Report", "NoMatch Report": the title of the report's window.
QString priceUpdateReportTitle(PriceUpdateReport report);
// "rau01.rpt", "rau02.rpt": its layout, a file in the program's folder.
QString priceUpdateReportLayout(PriceUpdateReport report);

// The report made from the open library's result tables with its layout
// from the program's folder, under its window title. Throws
// ReportLayoutError when the layout is missing or unfit, DbError when the
// library cannot be read.
ReportDocument producePriceUpdateReport(const Session& session, PriceUpdateReport report);

} // namespace iw
