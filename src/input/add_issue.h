#pragma once

#include "input/guest_step.h"

#include <QString>
#include <QStringList>

namespace iw
{

class LibraryDatabase;
class Prompter;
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
};

enum class RequiredField { None, Series, Publisher, Third };

// The phrase that names the field a series type cannot do without.
QString requiredPhrase(int seriesType);

// Shows the message for the first empty (after trimming) of the series, the
// publisher and the third field, and says which one it was; None when all
// three are filled.
RequiredField CheckRequiredInputs(Prompter& prompter, const QString& series,
                                  const QString& publisher, const QString& third,
                                  const QString& phrase);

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

// What making a series ready for an issue did.
struct SeriesMadeReady {
    QString table;        // the series table, in the state with issues
    bool created = false; // a new series got its table
    bool filled = false;  // an empty series' table took the state with issues
};

// Inside the caller's transaction, after FindSeriesTable probed `encodedName`
// under CurrentSeriesType: the table of the series in the state with issues,
// renamed from the empty state or created as the probe found it. SeriesState
// is 0 afterwards. Throws DbError; the caller's rollback undoes it all.
SeriesMadeReady MakeSeriesReady(LibraryDatabase& library, SharedState& state, QString& encodedName);

// Adds the issue of `request` to the series of that name under
// CurrentSeriesType in CurrentCondID, all in one transaction: finds or makes
// the series table, asks whether a copy already owned is to be counted
// again, turns every name into its key (creating new names), stores the
// guest set when the guest rows were touched, and writes the row. Any
// refusal of the library rolls everything back and shows the one failure
// message. The names created are reported only when the add was stored.
AddIssueResult AddIssue(Session& session, const AddIssueRequest& request);

} // namespace iw
