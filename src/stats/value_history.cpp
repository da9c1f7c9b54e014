/*
 * Turns the collection's totals into dated history points, stores them in the library's
 * value-history table and reads them back. Every write goes through insertPoint, whose savepoint
 * keeps a failed point from undoing the caller's other work. recordHistoryPoint works inside a
 * transaction the caller already has. The first-opening functions ask firstOpeningDue before
 * writing and open their own Transaction. valueHistoryOf reads the stored points back, oldest
 * first.
 */
#include "stats/value_history.h"

#include "data/db_error.h"
#include "data/library_database.h"
#include "data/sql_names.h"
#include "stats/collection_stats.h"

#include <QSqlError>
#include <QSqlQuery>

namespace iw
{

namespace
{

// The format is fixed-width and zero-padded, so text order in SQL matches time order. Milliseconds
// are not stored.
const QString TakenFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss");

} // namespace

HistoryPoint historyPointOf(const CollectionStats& stats, HistoryOccasion occasion,
                            const QDateTime& now)
{
    HistoryPoint point;
    point.taken = now;
    point.occasion = occasion;
    point.issues = stats.issues;
    point.copies = stats.copies;
    point.valueCents = stats.valueCents;
    point.paidCents = stats.paidCents;
    // Both kinds of skipped text count as one figure: 3 value texts and 2 paid texts skipped give
    // 5.
    point.skipped = stats.valueTextsSkipped + stats.paidTextsSkipped;
    return point;
}

namespace
{

// Adds `point` under a savepoint of its own, so that a failed point takes
// back nothing else of the caller's transaction.
bool insertPoint(const QSqlDatabase& db, const HistoryPoint& point)
{
    try {
        // If the savepoint cannot be opened, nothing has been written, so nothing needs undoing.
        runSql(db, QStringLiteral("SAVEPOINT history_point"));
    } catch (const DbError&) {
        return false;
    }
    try {
        runSql(db,
               QStringLiteral("INSERT INTO %1 (Taken, Occasion, Issues, Copies, ValueCents, "
                              "PaidCents, Skipped) VALUES (?, ?, ?, ?, ?, ?, ?)")
                   .arg(quoteIdentifier(ValueHistoryTable)),
               {point.taken.toString(TakenFormat), int(point.occasion), point.issues, point.copies,
                point.valueCents, point.paidCents, point.skipped});
        runSql(db, QStringLiteral("RELEASE history_point"));
        return true;
    } catch (const DbError&) {
        // ROLLBACK TO drops only the failed insert. The RELEASE after it removes the savepoint, so
        // the caller's transaction goes on as it was. Failures of these two statements are not
        // reported.
        QSqlQuery undo(db);
        undo.exec(QStringLiteral("ROLLBACK TO history_point"));
        undo.exec(QStringLiteral("RELEASE history_point"));
        return false;
    }
}

} // namespace

bool recordHistoryPoint(LibraryDatabase& library, HistoryOccasion occasion, const QDateTime& now)
{
    // A library without the table keeps no history; that is not an error.
    if (!library.hasTable(ValueHistoryTable))
        return false;
    try {
        const CollectionStats stats = CollectionStatsOf(library, now.date());
        return insertPoint(library.database(), historyPointOf(stats, occasion, now));
    } catch (const DbError&) {
        return false;
    }
}

bool firstOpeningDue(const LibraryDatabase& library, const QDateTime& now)
{
    if (!library.isOpen() || library.isReadOnly() || !library.hasTable(ValueHistoryTable))
        return false;
    try {
        // Taken is compared as text with the bare ISO day. Any stored time on that day starts with
        // the same characters and is longer, so it sorts at or after the day. Only first-opening
        // points are looked for: a price-update point on the same day does not stop one.
        QSqlQuery today =
            runSql(library.database(),
                   QStringLiteral("SELECT 1 FROM %1 WHERE Occasion = ? AND Taken >= ? LIMIT 1")
                       .arg(quoteIdentifier(ValueHistoryTable)),
                   {int(HistoryOccasion::FirstOpening), now.date().toString(Qt::ISODate)});
        return !today.next();
    } catch (const DbError&) {
        return false;
    }
}

bool recordFirstOpening(LibraryDatabase& library, const CollectionStats& stats,
                        const QDateTime& now)
{
    // The history begins with the first issue.
    if (stats.issues == 0 || !firstOpeningDue(library, now))
        return false;
    try {
        // A damaged library is never written to; Transaction would refuse it
        // with a message of its own.
        if (!library.damageFound().isEmpty())
            return false;
        Transaction transaction(library);
        if (!insertPoint(library.database(),
                         historyPointOf(stats, HistoryOccasion::FirstOpening, now)))
            return false;
        transaction.commit();
        return true;
    } catch (const DbError&) {
        return false;
    }
}

bool recordFirstOpeningOfDay(LibraryDatabase& library, const QDateTime& now)
{
    // The check comes before counting, so a day that already has its point skips the whole count.
    // recordFirstOpening checks again before it writes.
    if (!firstOpeningDue(library, now))
        return false;
    try {
        return recordFirstOpening(library, CollectionStatsOf(library, now.date()), now);
    } catch (const DbError&) {
        return false;
    }
}

QList<HistoryPoint> valueHistoryOf(const LibraryDatabase& library)
{
    QList<HistoryPoint> points;
    if (!library.hasTable(ValueHistoryTable))
        return points;
    QSqlQuery rows = runSql(library.database(),
                            QStringLiteral("SELECT Taken, Occasion, Issues, Copies, ValueCents, "
                                           "PaidCents, Skipped FROM %1 ORDER BY Taken, rowid")
                                .arg(quoteIdentifier(ValueHistoryTable)));
    while (rows.next()) {
        HistoryPoint point;
        point.taken = QDateTime::fromString(rows.value(0).toString(), TakenFormat);
        point.occasion = HistoryOccasion(rows.value(1).toInt());
        point.issues = rows.value(2).toLongLong();
        point.copies = rows.value(3).toLongLong();
        point.valueCents = rows.value(4).toLongLong();
        point.paidCents = rows.value(5).toLongLong();
        point.skipped = rows.value(6).toLongLong();
        // A Taken text that does not parse in TakenFormat drops its row instead of adding a point
        // with no time.
        if (point.taken.isValid())
            points << point;
    }
    return points;
}

} // namespace iw
