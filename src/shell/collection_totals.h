#pragma once

#include <QString>
#include <QtGlobal>

#include <optional>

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
// The same read on a read-only connection of its own to the library file
// `path`, so that it can run on a thread of its own while the program goes on
// using the library; each series is read on its own, so a save waits at most
// for one series. Nothing when the file cannot be read.
std::optional<CollectionTotals> CollectionTotalsOfFile(const QString& path);
// "1,204 issues, 1,310 copies, 87 series", and "Total value $12,345.67" below.
QString CollectionTotalsText(const CollectionTotals& totals);

} // namespace iw
