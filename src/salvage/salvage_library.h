#pragma once

#include <QString>
#include <QStringList>

namespace iw
{

class LibraryDatabase;

// What was copied out of a damaged library.
struct SalvageReport {
    int series = 0;    // series tables made in the new library
    qint64 issues = 0; // issue rows copied into them
    // The parts that could not be read, whole or in part, as the user knows
    // them ("the Pub table", "some issues of the series ''Batman'' (issues)").
    QStringList unreadable;
    // Set when nothing could be copied at all (the list of tables is
    // unreadable, or the new library refused a write); then the new library
    // is as it was.
    QString failure;

    bool succeeded() const { return failure.isEmpty(); }
    // "Copied 3 series with 120 issues into ''new.iwl''; could not read: ..."
    QString text(const QString& newPath) const;
};

// Copies what can still be read of the library at `damagedPath` into
// `target`, a library freshly made from the template and open. The damaged
// file is opened read-only and only read. Every name table, the guest sets,
// the wish list and the other tables of the template take the rows that
// read; each series table is made afresh with the program's own layout and
// takes its rows that read. A row or a table that cannot be read, or that
// the new library refuses, is skipped and named in the report. One
// transaction: the new library gets all of it or, on a failed write, none.
SalvageReport salvageLibrary(const QString& damagedPath, LibraryDatabase& target);

} // namespace iw
