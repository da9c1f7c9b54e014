#pragma once

#include <QString>

#include <optional>

namespace iw
{

struct Session;

enum class DeleteOutcome {
    NothingSelected, // message shown, nothing done
    Declined,        // the user said No
    ReadOnly,        // the library cannot be changed: message shown
    Deleted,         // the row is gone; the series still holds issues
    SeriesEmptied,   // the last issue went: the series table is in its empty state
    Failed,          // the library refused: everything rolled back, reported
};

// Deletes the issue `rowid` of the series `seriesName` (as listed) of
// CurrentSeriesType, after asking when ConfirmDeletes is set. Its guest set
// and its names are released (one use less each) and the row deleted; when
// it was the series' last issue, its table takes the empty state's name. All
// of it in one transaction: a failure rolls everything back and is reported
// with ShowUpdateError. Nothing selected: `rowid` is empty.
DeleteOutcome DeleteIssue(Session& session, const QString& seriesName, std::optional<qint64> rowid);

} // namespace iw
