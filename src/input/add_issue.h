#pragma once

#include "data/guest_set.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <optional>

namespace iw
{

class LibraryDatabase;
class Prompter;
class StatementCache;
struct Session;
struct SharedState;

// The entry fields of the input page, as texts, for one add.
struct AddIssueRequest {
    QString series; // as typed; trimmed before use
    QString seriesNo;
    QString publisher;
    QString issue;
    QString print;
    QString title;
    QString category;
    QString date; // the date field's text ("09/97", or its digits)
    QString copies;
    QString price; // money texts as the fields show them ("$12.50")
    QString nearMint;
    QString conditionValue;
    QString location;
    QString comments;
    QString sale;
    QString salePrice;
    QString autographs;
    QString autographValue;
    QString writer;
    QString penciller;
    QString inker;
    bool guestsChanged = false; // the guest rows were touched: store a guest set
    GuestSet guests;
    // Texts for the columns of the issue row that have no field above, by
    // column name (an import fills them from the spreadsheet).
    QHash<QString, QString> otherColumns;
    QByteArray cover; // the issue's cover as stored (JPEG), empty for none
};

enum class RequiredField { None, Series, Publisher, Third };

enum class AddOutcome {
    MissingInput,  // a required field is empty: message shown, nothing done
    BadSeriesName, // a new series whose name cannot be a table: message shown, nothing done
    ValueRefused,  // a value does not fit its column: message naming the field, nothing
                   // stored, the entries are to be kept
    ReadOnly,      // the library cannot be written to: message shown, nothing done
    Added,         // a new issue row
    CopiesAdded,   // copies counted onto the row already stored
    Cancelled,     // the user declined the additional copy: rolled back
    Failed,        // the library refused: rolled back
};

struct AddIssueResult {
    AddOutcome outcome = AddOutcome::Failed;
    RequiredField missing = RequiredField::None;
    QString refusedColumn;      // ValueRefused: the series-table column of the value
    QString seriesName;         // trimmed, as entered (for the lists)
    bool seriesCreated = false; // the series got its table with this add
    bool seriesFilled = false;  // an empty series got its first issue
    QStringList newCategories;  // names created by this add, trimmed
    QStringList newPublishers;
    QStringList newLocations;
    QStringList newPencillers;
    QStringList newInkers;
    QStringList newWriters;
    QStringList newCharacters;

    bool stored() const
    {
        return outcome == AddOutcome::Added || outcome == AddOutcome::CopiesAdded;
    }
};

// The steps an add of one issue shares with an add of a block of them.

// Why `name` (trimmed) cannot take issues as a series of CurrentSeriesType:
// the message for the user, or the empty text. A new series becomes a table
// named after it; a "*" is refused even when a table answers to the name,
// since that table is the series with "." in its place. Sets
// state.SeriesState; `encoded` receives the name as its tables spell it.
QString seriesNameRefusal(const LibraryDatabase& library, SharedState& state, const QString& name,
                          QString* encoded = nullptr);

// The series table that takes the issues of `name` (trimmed), inside the
// caller's transaction: an empty series is moved to the state with issues, a
// new one is created. Leaves state.SeriesState at WithIssues. Throws DbError.
struct SeriesForIssues {
    QString table;
    bool created = false; // the series got its table now
    bool filled = false;  // an empty series is about to get its first issues
};
SeriesForIssues prepareSeriesTable(LibraryDatabase& library, SharedState& state,
                                   const QString& name);
// The same, for a series FindSeriesTable has already probed: `encodedName`
// is the name as its tables spell it.
SeriesForIssues MakeSeriesReady(LibraryDatabase& library, SharedState& state, QString encodedName);

// One column of a seek for the same copy, as the series table's indexes see it.
struct SeekColumn {
    QString column;
    QVariant value;
    bool text;
};
struct StoredCopy {
    qint64 rowid = 0;
    QString copies;     // as stored
    QString autographs; // as stored
};
// The row of the same copy on `columns`. An empty value matches an absent
// one: an empty text matches NULL or "", an absent key NULL. Rows without an
// issue number (trades, numberless miscellaneous items) are told apart by
// their title, letter case ignored: `title` is then set. With `statements`,
// the seek is kept there for the next. Throws DbError.
std::optional<StoredCopy> seekSameCopy(const LibraryDatabase& library, const QString& table,
                                       const QList<SeekColumn>& columns,
                                       const std::optional<QString>& title = std::nullopt,
                                       StatementCache* statements = nullptr);

// Why the add of `request` under CurrentSeriesType in CurrentCondID cannot
// be tried, with the message for the user: a required field is empty, a new
// series has a name that cannot be a table, or a value does not fit its
// column. Asks nothing and writes nothing; probes the series (sets
// state.SeriesState). Nothing when the add can be tried.
struct AddRefusal {
    AddOutcome outcome = AddOutcome::MissingInput; // MissingInput, BadSeriesName or ValueRefused
    RequiredField missing = RequiredField::None;
    QString refusedColumn;
    QString message;
};
std::optional<AddRefusal> addRefusal(const LibraryDatabase& library, SharedState& state,
                                     const AddIssueRequest& request);

// Thrown by addIssueRows when `countAgain` declines to count the copy again.
struct AddDeclined {
};
// Thrown by addIssueRows when a count to add up is not a whole number.
struct CountNotWhole {
};

// The writes of one add, inside the caller's transaction, for a request that
// addRefusal let pass: finds or makes the series table, turns every name into
// its key (creating new names, counting every use), stores the guest set when
// the guest rows were touched, and writes the row. When the same copy is
// owned already, `countAgain` decides whether the entered copies are counted
// onto it. Returns the outcome (Added or CopiesAdded), the series changes and
// the names created. Throws DbError (IssueRowRefused for a value that does
// not fit), AddDeclined or CountNotWhole; the caller rolls back. Adds of
// many rows pass `statements` to prepare their statements once, not once a row.
using CountAgain = std::function<bool(const StoredCopy& stored)>;
AddIssueResult addIssueRows(LibraryDatabase& library, SharedState& state,
                            const AddIssueRequest& request, const CountAgain& countAgain,
                            StatementCache* statements = nullptr);

// Adds the issue of `request` to the series of that name under
// CurrentSeriesType in CurrentCondID, all in one transaction: finds or makes
// the series table, asks whether a copy already owned is to be counted
// again, turns every name into its key (creating new names), stores the
// guest set when the guest rows were touched, and writes the row. Any
// refusal of the library rolls everything back and shows the one failure
// message. The names created are reported only when the add was stored.
AddIssueResult AddIssue(Session& session, const AddIssueRequest& request);

} // namespace iw
