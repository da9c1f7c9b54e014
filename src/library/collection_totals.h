#pragma once

#include "data/sliced_tables.h"

#include <QString>
#include <QStringList>
#include <QtGlobal>

class QSqlDatabase;

namespace iw
{

class LibraryDatabase;

// What a collection holds: its issues (one row each), the copies they count,
// its series of every type, and the sum of the issues' condition values in
// whole cents (as the reports sum them).
struct CollectionTotals {
    qint64 issues = 0;
    qint64 copies = 0;
    qint64 series = 0;
    qint64 valueCents = 0;
};

// Throws DbError when a series table cannot be read.
CollectionTotals CollectionTotalsOf(const LibraryDatabase& library);
// The same for a library file on a connection of the caller's own (a backup).
CollectionTotals CollectionTotalsOf(const QSqlDatabase& db);
// Adds the series tables among `tables` to `totals` (other tables count for
// nothing), read in one statement: pass at most TablesPerRead of them.
// Throws DbError when they cannot be read.
void AddTotalsOfTables(const QSqlDatabase& db, const QStringList& tables, CollectionTotals& totals);
// The number of issues in the library file `path` (a backup), opened
// read-only; -1 when it cannot be read.
qint64 issueCountOf(const QString& path);
// "1,204 issues, 1,310 copies, 87 series", and "Total value $12,345.67" below.
QString CollectionTotalsText(const CollectionTotals& totals);

} // namespace iw
