#pragma once

#include "data/covers.h"
#include "data/guest_set.h"
#include "data/series_type.h"

#include <QString>
#include <QStringList>

namespace iw
{

class Prompter;
struct Session;

// The fields of the individual comic form, as texts, for one save.
struct EditedIssue {
    QString series;   // EditedSeriesName
    qint64 rowid = 0; // the row opened in the form
    QString publisher;
    QString category;
    QString location;
    QString penciller;
    QString inker;
    QString writer;
    bool guestsChanged = false; // the guest rows were touched
    GuestSet guests;
    QString grade;    // the grade picker's text
    QString guestKey; // the issue's guest key as opened
    // The fields bound to the row.
    QString print;
    QString title;
    QString copies;
    QString cost; // money texts as the fields show them ("$12.50")
    QString nearMint;
    QString conditionValue;
    QString date; // stored form: "0997", or empty
    QString comments;
    QString sale;
    QString salePrice;
    QString autographs;
    QString autographValue;
    CoverEdit cover; // a cover put in or removed since the form opened
};

enum class EditedField { None, Publisher, Title, Category };

// The required fields of an edited issue: shows the message for the first
// empty one (publisher, then the title of a trade or the category of a
// miscellaneous issue) and says which; None when the save may go on.
EditedField CheckEditedIssue(Prompter& prompter, SeriesType type, const QString& publisher,
                             const QString& title, const QString& category);

enum class SaveOutcome {
    MissingInput, // a required field is empty: message shown, nothing done
    NoSeries,     // no series named: nothing done, no message
    ValueRefused, // a value does not fit its column: message naming it, nothing done
    ReadOnly,     // the library cannot be changed: message shown
    Saved,        // everything written, success shown
    Failed,       // the library refused: rolled back, failure shown
};

struct SaveEditedResult {
    SaveOutcome outcome = SaveOutcome::Failed;
    EditedField missing = EditedField::None;
    QString refusedColumn;
    // Names created by the save, trimmed, by the code of their list ("Pub", "Char" ...).
    QList<std::pair<QString, QString>> newNames;

    bool saved() const { return outcome == SaveOutcome::Saved; }
};

// Saves the form's fields into the row `issue.rowid` of the series, all in
// one transaction: names whose text changed since the form opened become
// keys (the name they replace counts one use less, never below 0; the same
// key, in whatever letter case, counts nothing; an emptied field clears its
// reference), touched guest slots likewise, CurrentCondID, and every bound
// field. Any failure rolls everything back, shows the failure message and
// reports it; the form stays open. On success OpenedIssueNames follows the
// form's names and the success message is shown.
SaveEditedResult SaveEditedIssue(Session& session, const EditedIssue& issue);

} // namespace iw
