#pragma once

#include "reports/price_update_reports.h"

#include <functional>

class QWidget;

namespace iw
{

struct ReportDocument;
struct Session;

// Shows a finished report; the report window when not given.
using ReportShower = std::function<void(const ReportDocument&)>;

// Makes the chosen report on the last price update from the open library and
// shows it through `shower`, or in the report window over `parent`. A
// missing layout or an unreadable library is reported by the report engine's
// error, which the program's guard shows.
void OpenPriceUpdateReport(Session& session, PriceUpdateReport report,
                           const ReportShower& shower = {}, QWidget* parent = nullptr);

} // namespace iw
