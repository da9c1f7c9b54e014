#pragma once

#include <QString>
#include <QVariant>

#include <functional>

class QSqlDatabase;

namespace iw
{

class LibraryDatabase;
class Prompter;

enum class PriceLookupMode {
    Name, // a key of the library's table: its name
    Auto, // a name in the update file's table: its key there
};

// Name: the name (position 0) of the row of `table` whose key is `value`;
// the empty text when there is none. Auto: the key, as a 32-bit number, of the
// row of `table` whose name is `value` (letter case ignored); a null QVariant
// when there is no such row, the name is empty or the key cannot be read as
// one. `table` is a name table ("Pub"); both kinds of file share its layout.
// Looks rows up by their columns only. Throws DbError when the query fails.
QVariant PriceUpdateLookup(const QSqlDatabase& db, const QVariant& value, const QString& table,
                           PriceLookupMode mode);

// Told after each table of the library: `value` is the table's position from
// 0, `maximum` the number of tables, so the last call has maximum - 1. Return
// false to cancel the run.
using PriceUpdateProgress = std::function<bool(int value, int maximum)>;

enum class PriceUpdateOutcome {
    NoPath,    // no update file named: message shown, nothing done
    Refused,   // the update file or the library is not fit: message shown, nothing changed
    Completed, // every change committed
    Cancelled, // stopped on request: rolled back, the library as it was
    Failed,    // the library or the disk failed: rolled back, the library as it was
};

// What an AutoNoMatch row records (its Type): a series the update file has
// no table for, an issue the file does not list, or an issue the file lists
// with a new value the issue cannot take.
enum class NoMatchType : int {
    SeriesMissing = 1,
    IssueMissing = 2,
    NotAnAmount = 3, // the file's new value is not an amount
    TooLong = 4,     // the new value does not fit the issue's columns
};

struct PriceUpdateResult {
    PriceUpdateOutcome outcome = PriceUpdateOutcome::Failed;
    QString edition;          // the update file's edition, now LastUpdated (Completed)
    int tables = 0;           // the gauge's maximum
    int seriesWalked = 0;     // regular series with issues
    int seriesMissing = 0;    // AutoNoMatch rows of SeriesMissing
    int issuesFound = 0;      // NewPrice rows
    int issuesNotFound = 0;   // AutoNoMatch rows of IssueMissing
    int issuesNotUpdated = 0; // AutoNoMatch rows of NotAnAmount and TooLong
    QString message;          // the text of the closing message
};

// Applies the update file at `updatePath` to `library` (read-only; never
// created): every regular series with issues is looked up in the file, each
// issue found gets its new near-mint value and the condition value worked out
// from it, and NewPrice and AutoNoMatch receive this run's results (an issue
// found but left unchanged is an AutoNoMatch row too, with why). Refuses an
// update file that is not one before anything changes. The whole run is one
// transaction: a cancelled or failed run leaves the library as it was. Every
// outcome ends with one message through `prompter`.
PriceUpdateResult RunPriceUpdate(LibraryDatabase& library, Prompter& prompter,
                                 const QString& updatePath,
                                 const PriceUpdateProgress& progress = {});

// The Browse dialog: the update file the user chose, starting at `lastAuto`;
// the empty text when cancelled. The caller keeps a chosen path as LastAuto.
QString ChooseUpdateFile(Prompter& prompter, const QString& lastAuto);

} // namespace iw
