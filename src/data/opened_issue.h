#pragma once

#include "data/series_type.h"

#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <optional>

namespace iw
{

class LibraryDatabase;
struct SharedState;

// Slots of OpenedIssueNames, the names an issue had when its form was opened.
namespace OpenedSlot
{
constexpr int Category = 0;
constexpr int FirstGuest = 1; // guests 1..5 in slots 1..5
constexpr int Location = 6;
constexpr int Publisher = 7;
constexpr int Penciller = 8;
constexpr int Inker = 9;
constexpr int Writer = 10;
constexpr int Grade = 11;
constexpr int GuestKey = 12;
constexpr int Count = 13;
} // namespace OpenedSlot

// The table of the issues of `seriesName` (as listed) of `type`.
QString editedSeriesTable(SeriesType type, const QString& seriesName);

// Every column of the stored row `rowid` of `table`, by column name; nothing
// when there is no such row. Throws DbError.
std::optional<QVariantMap> readIssueRow(const LibraryDatabase& library, const QString& table,
                                        qint64 rowid);

// The names of the stored row, slot by slot. A guest key that names no guest
// set gives empty guest names: the issue still opens, with empty slots.
// Throws DbError.
QStringList issueNames(const LibraryDatabase& library, const QVariantMap& row);

// The handover before the comic form opens: state.EditedSeriesName becomes
// `seriesName`, state.OpenedIssueNames the names of the row. Returns the
// row, or nothing (and leaves the state alone) when it is gone.
// Throws DbError.
std::optional<QVariantMap> OpenIssueHandover(const LibraryDatabase& library, SharedState& state,
                                             const QString& seriesName, qint64 rowid);

} // namespace iw
