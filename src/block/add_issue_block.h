#pragma once

#include "data/issue_row.h"

#include <QList>
#include <QString>

#include <optional>

namespace iw
{

class LibraryDatabase;
class Prompter;
struct Session;
struct SharedState;

// The most issues one block adds.
constexpr int MaxBlockIssues = 1000;

// The fields of the block form, as texts.
struct BlockRequest {
    QString series;    // trimmed before use
    QString publisher; // trimmed before use
    QString condition; // a grade name, letter case ignored
    QString seriesNo;  // empty counts as "1"
    QString from;      // first and last issue numbers
    QString to;
    QString price; // the money field's shown text ("$1.50"), stored as the price paid
};

enum class BlockField { None, Series, Publisher, Condition, SeriesNo, From, To, Price };

enum class BlockOutcome {
    Refused,  // a field is missing or does not fit: message shown, nothing changed
    ReadOnly, // the library cannot be written to: message shown, nothing changed
    Added,    // stored; numbers the library refused are in notAdded
    Failed,   // the library failed: everything rolled back, message shown
};

struct BlockProblem {
    BlockField field;
    QString message;
};

// The first field of `request` the block cannot take, with the message for
// the user; nothing when it can be added. Probes the series as a regular
// series (sets state.SeriesState).
std::optional<BlockProblem> blockProblem(const LibraryDatabase& library, SharedState& state,
                                         const BlockRequest& request);

// What a run over the issue numbers did.
struct BlockIssues {
    int count = 0;       // issues added or counted again
    QList<int> notAdded; // numbers the library refused, or whose stored count is no number
};

// Adds issues `first` to `last` to the series table `table`, inside the
// caller's transaction. An issue the series holds already (same series
// number, publisher, number, no print letter) is counted one copy more when
// the user says so. A row the library refuses is skipped and named in
// notAdded; any other failure throws DbError.
BlockIssues AddIssueBlock(const LibraryDatabase& library, Prompter& prompter, const QString& table,
                          const NarrowerWidths& narrower, qint16 first, qint16 last,
                          const QString& seriesNo, const QString& price, qint64 publisherKey,
                          quint8 condition);

struct BlockResult {
    BlockOutcome outcome = BlockOutcome::Failed;
    BlockField field = BlockField::None; // Refused: the field to mend
    int count = 0;                       // issues added or counted again
    QList<int> notAdded;
    QString seriesName; // trimmed, as entered
    bool seriesCreated = false;
    QString publisher; // trimmed
    bool publisherCreated = false;
};

// Adds a block of consecutive issues of one regular series: checks every
// field first, then creates the series when it is new, counts the publisher
// once per issue added or counted again and writes the issues, all in one
// transaction. Issue numbers not added are named in one message.
BlockResult AddBlock(Session& session, const BlockRequest& request);

// The grade code of a grade name, letter case ignored; nothing for any other text.
std::optional<quint8> gradeOfName(const QString& text);

} // namespace iw
