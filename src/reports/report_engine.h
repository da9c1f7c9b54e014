#pragma once

#include "reports/report_document.h"
#include "reports/report_layout.h"

#include <QDate>
#include <QString>

#include <functional>
#include <optional>

namespace iw
{

class LibraryDatabase;

// What one report is asked for.
struct ReportRequest {
    // The entry the user chose: a series or a name. Bound into the sql as a
    // value, put into the title as text.
    QString choice;
    QString libraryName;
    QDate date = QDate::currentDate();
};

// Told how far a report has come (`done` of `total` steps); returns false to
// cancel it.
using ReportProgress = std::function<bool(qsizetype done, qsizetype total)>;

// Reads the rows `layout` names from `library` and lays them out: groups,
// subtotals and a grand total, money summed exactly in cents. Nothing when
// `progress` cancelled it. Throws DbError when the library cannot be read,
// ReportLayoutError when the layout names a field its sql does not give.
std::optional<ReportDocument> produceReport(const LibraryDatabase& library,
                                            const ReportLayout& layout,
                                            const ReportRequest& request,
                                            const ReportProgress& progress = {});

// The library's name as reports show it: its file name without extension.
QString reportLibraryName(const LibraryDatabase& library);

// "4, 7-9": the whole numbers missing between the least and greatest of `numbers`.
QString missingNumbers(QList<qint64> numbers);

} // namespace iw
