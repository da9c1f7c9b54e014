#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>

namespace iw
{

class LibraryDatabase;
class Prompter;
class StatementCache;
struct SharedState;

// The most characters a name of a name table holds.
constexpr int MaxNameLength = 50;

// One of the seven name tables that issue rows refer to by key.
struct NameTable {
    QString table;           // "Pub", "Charactor" ...
    QString nameColumn;      // position 0
    QString keyColumn;       // position 1
    QString code;            // the kind code of name lists: "Pub", "Loc", "Cat", "Char" ...
    QString issueColumn;     // the series-table column holding a key; empty for characters,
                             // which issues name through their guest set
    bool hasLeaning = false; // keeps HeroVillain
};

// The seven name tables in their usual order: the one list of them.
const QList<NameTable>& nameTables();
// By table name ("Pub", "Location", ...), case-blind.
std::optional<NameTable> nameTable(const QString& table);
// By the kind code of name lists: "Pub", "Loc", "Cat", "Char", "Art", "Wri", "Ink".
std::optional<NameTable> nameTableForCode(const QString& code);
// By the series-table column that holds its keys ("PubID", ...), case-blind.
std::optional<NameTable> nameTableOfColumn(const QString& issueColumn);

// Index names the program seeks on: the name column or the key column.
inline const QString IndexName = QStringLiteral("Index");
inline const QString IndexID = QStringLiteral("ID");

// Every name of the table of `code`, in key order (the order rows were added).
QStringList FillNameList(const LibraryDatabase& library, const QString& code);

// The table behind a field of the field collection edit page: "Char" is
// Charactor, any other table's name is that table; nothing for another text.
std::optional<NameTable> OpenNameTable(const QString& field);

// The key of `name` (case-blind), or the empty text. With `statements`, the
// statement is kept there for the next look-up.
QString KeyOfName(const LibraryDatabase& library, const QString& table, const QString& name,
                  StatementCache* statements = nullptr);
// The name of `key`, or the empty text (also for -1 in Charactor, an empty guest slot).
QString NameOfKey(const LibraryDatabase& library, const QString& table, const QVariant& key);

// Adds `delta` to the use count of the row found by `value` on `index`
// ("Index": a name, "ID": a key); a null count becomes 1. Returns the row's
// key, or the empty text when nothing was found. Throws DbError.
QString AdjustKeyCount(const LibraryDatabase& library, const QString& table, const QVariant& value,
                       const QString& index, int delta);

// The key of `name` in `table`, counting one more use; a missing name is added
// with a count of 1. Sets state.NewKeyCreated. With `statements`, the
// statements are kept there for the next name. Throws DbError.
QString KeyForName(const LibraryDatabase& library, SharedState& state, const QString& name,
                   const QString& table, StatementCache* statements = nullptr);

// As KeyForName in Charactor; a new character gets `hero` as its leaning, an
// existing one keeps its own. Empty name: empty result. Throws DbError.
QString KeyForCharacter(const LibraryDatabase& library, SharedState& state, const QString& name,
                        bool hero, StatementCache* statements = nullptr);

// Releases the names an issue row refers to (one use less each), then deletes
// the row, given by its row id in `seriesTable`. Throws DbError.
void ReleaseIssueKeys(const LibraryDatabase& library, const QString& seriesTable, qint64 rowId);

// Releases the characters of a Guest row (one use less each) and deletes it.
// Throws DbError.
void ReleaseGuestRecord(const LibraryDatabase& library, const QString& guestKey);

// The message for a name longer than a name table holds, `label` naming its
// field ("Publisher"); the empty text when it fits.
QString nameLengthProblem(const QString& label, const QString& name);

// The text of the one report of a failed change.
QString updateErrorText(int number, const QString& description, const QString& where);
void ShowUpdateError(Prompter& prompter, int number, const QString& description,
                     const QString& where);

} // namespace iw
