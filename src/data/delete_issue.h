#pragma once

#include "data/series_type.h"

#include <QString>

#include <optional>

namespace iw
{

class LibraryDatabase;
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

// The changes of a delete, inside the caller's transaction: releases the
// guest set and the names of the issue `rowid` of the series `seriesName`
// (as listed) of `type`, deletes the row and, when it was the last one,
// gives the table the empty state's name. Returns true when the series was
// emptied. Throws DbError (also when the row is gone); the caller rolls back.
bool RemoveIssue(LibraryDatabase& library, SeriesType type, const QString& seriesName,
                 qint64 rowid);

} // namespace iw
