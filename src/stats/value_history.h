#pragma once

#include "data/schema_upgrade.h"

#include <QDateTime>
#include <QList>
#include <QString>

namespace iw
{

class LibraryDatabase;
struct CollectionStats;

// Why a point was recorded; stored in every library.
enum class HistoryOccasion { PriceUpdate = 1, FirstOpening = 2 };

// The collection's totals at one moment.
struct HistoryPoint {
    QDateTime taken;
    HistoryOccasion occasion = HistoryOccasion::FirstOpening;
    qint64 issues = 0;
    qint64 copies = 0;
    qint64 valueCents = 0;
    qint64 paidCents = 0;
    qint64 skipped = 0; // amounts that were text and not counted
};

// The totals of `stats` as a point taken `now`.
HistoryPoint historyPointOf(const CollectionStats& stats, HistoryOccasion occasion,
                            const QDateTime& now);

// Counts the collection and adds a point, inside the caller's transaction.
// A failure to record takes back nothing but the point: what the caller
// wrote stays. False when nothing was recorded (no table, or the write
// failed).
bool recordHistoryPoint(LibraryDatabase& library, HistoryOccasion occasion,
                        const QDateTime& now = QDateTime::currentDateTime());

// The open library can be changed, keeps a history and has no point of a
// first opening on `now`'s day yet. Never throws.
bool firstOpeningDue(const LibraryDatabase& library,
                     const QDateTime& now = QDateTime::currentDateTime());
// Adds the first opening's point for the collection counted in `stats`, in a
// transaction of its own; nothing for a collection without issues (a new
// library stays as the template made it) or when no longer due. Never
// throws: a library whose history cannot be written is used as any other.
// True when a point was added.
bool recordFirstOpening(LibraryDatabase& library, const CollectionStats& stats,
                        const QDateTime& now = QDateTime::currentDateTime());
// Both at once, counting the whole collection first.
bool recordFirstOpeningOfDay(LibraryDatabase& library,
                             const QDateTime& now = QDateTime::currentDateTime());

// Every point, oldest first; empty without the table. Throws DbError.
QList<HistoryPoint> valueHistoryOf(const LibraryDatabase& library);

} // namespace iw
