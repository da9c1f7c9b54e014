#pragma once

#include "reports/report_document.h"

#include <QString>

namespace iw
{

// The report as HTML for a QTextDocument: one table whose column captions
// repeat on every printed page. The page header (title, library, date)
// is the printer's; `withHeading` puts title, library and date on top for
// a document shown on its own.
QString reportHtml(const ReportDocument& doc, bool withHeading = false);

// The report as comma-separated text: the title, the column captions, then
// one line per row (with its group first), the subtotals, missing numbers
// and the grand total where the printed report has them. A text that a
// spreadsheet would run as a formula has a "'" before it.
QString reportCsv(const ReportDocument& doc);

// "Library: Main  -  13 December 2026", as the page header shows it.
QString reportSubtitle(const ReportDocument& doc);

} // namespace iw
