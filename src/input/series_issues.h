#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace iw
{

class LibraryDatabase;
struct SharedState;

// What the input page lists for a chosen series: a heading "Series #1" for
// every series number, each followed by the issues of that number as issue
// number and print letter ("12", "12A"), or as its title when it has no issue
// number (trade paperbacks), in the order series number (as text), issue
// number, print letter, title.
//
// `seriesName` is the list entry as shown; it is looked up under
// CurrentSeriesType (state.SeriesState is set). A series without a table with
// issues lists nothing. For miscellaneous issues `categoryFilter` chooses the
// rows: only rows of that category are listed, and an empty filter lists the
// first heading only. Throws DbError.
QStringList IssueListEntries(const LibraryDatabase& library, SharedState& state,
                             const QString& seriesName, const QString& categoryFilter = {});

// The series number and publisher name of the first stored row of a series.
struct SeriesFirstRow {
    QString seriesNo;
    QString publisher;
};

// The first row of `seriesName` under CurrentSeriesType; nothing unless the
// series has a table with issues (state.SeriesState is set). Throws DbError.
std::optional<SeriesFirstRow> FirstRowOfSeries(const LibraryDatabase& library, SharedState& state,
                                               const QString& seriesName);

} // namespace iw
