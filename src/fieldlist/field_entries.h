#pragma once

#include "data/series_type.h"

#include <QList>
#include <QString>
#include <QVariant>

#include <functional>
#include <optional>

namespace iw
{

class LibraryDatabase;
struct Session;

// One list the field list page edits: the series (the first) or a name table.
struct FieldListView {
    QString caption;   // its button's caption, "&Series", "Ar&tists" ...
    QString help;      // its button's help text
    QString kind;      // FieldListKind: "Series", "Publisher" ...
    QString column;    // FieldListColumn: the name column; empty for the series
    QString rowSource; // the saved query the names come from; empty for the series
};

// The eight lists in button order.
const QList<FieldListView>& fieldListViews();
inline const QString SeriesListKind = QStringLiteral("Series");

// One row of a name list.
struct NameEntry {
    QString name;
    qlonglong key = 0;
    std::optional<bool> hero; // characters only; nothing when unset
};

// The rows of the list whose name column is `column`, in the order of its
// saved query (case-blind by name). Throws DbError.
QList<NameEntry> nameEntries(const LibraryDatabase& library, const QString& column);

// The leaning of the character with `key`: true for a hero; nothing when
// there is no such character.
std::optional<bool> characterLeaning(const LibraryDatabase& library, qlonglong key);

// What an add, rename or delete did.
enum class EntryOutcome {
    Nothing, // empty input, or the user said No
    Refused, // told why, nothing changed
    Failed,  // the change failed, nothing changed, and the user was told
    Done,    // the library changed
};

// Asks which type a series is (the series-type form), for the series branches.
using SeriesTypeQuestion = std::function<SeriesType()>;

// Adds `boxText` (trimmed) to the name table of `column` with a use count of
// 0; a character gets the leaning `hero`.
EntryOutcome AddNameEntry(Session& session, const QString& column, const QString& boxText,
                          bool hero);
// Adds the series `boxText` (trimmed) as an empty series of the type asked.
EntryOutcome AddSeriesEntry(Session& session, const QString& boxText,
                            const SeriesTypeQuestion& askType);

// Renames `oldName` of the name table of `column` to `newName` exactly as
// typed; a character also takes the leaning `hero`.
EntryOutcome RenameNameEntry(Session& session, const QString& column, const QString& oldName,
                             const QString& newName, bool hero);
// Renames the series of the typed list entry `entry` ("1  Batman") to
// `boxText` (trimmed) under the type asked, keeping its state digit.
EntryOutcome RenameSeriesEntry(Session& session, const QString& entry, const QString& boxText,
                               const SeriesTypeQuestion& askType);

// Deletes `name` from the name table of `column`, unless issues use it.
// `kind` names the list in the question.
EntryOutcome DeleteNameEntry(Session& session, const QString& kind, const QString& column,
                             const QString& name);
// Deletes the series `boxText` (trimmed) of the type of the selected typed
// list entry `entry`, unless it holds issues.
EntryOutcome DeleteSeriesEntry(Session& session, const QString& entry, const QString& boxText);

} // namespace iw
