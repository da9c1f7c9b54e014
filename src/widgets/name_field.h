#pragma once

#include <QString>
#include <QStringList>

#include <functional>

class QComboBox;
class QWidget;

namespace iw
{

struct SharedState;

// Name fields: editable combo boxes whose list the program fills, sorted
// without regard to case, that complete what is typed to a known name.

// Completes the typed beginning of an editable combo box (the text before the
// caret, or before TypeAheadCaret while a completion rewrites the field) to
// the first list entry that begins with it, whatever the letter case, and
// leaves the caret after the typed part. Returns true when an entry was
// found; otherwise the field keeps exactly what was typed. Nothing typed
// completes to nothing.
bool TypeAheadComplete(QComboBox* box, SharedState& state);

// An editable name field with a list the program fills: Qt's own completion
// and insertion of typed text are off. It takes at most `maxLength`
// characters (the width of its column) when that is given.
void makeNameField(QComboBox* box, int maxLength = 0);
// The keys of a completing field or a picker: Enter disarms type-ahead and
// moves on (the key is discarded), any other key arms it.
void armingKeys(QWidget* field, SharedState& state);
// Completes the field on every change of its text, or only while type-ahead
// is armed; `afterChange` runs after every change with the result of the
// completion (false when none ran). Changes made by a completion itself are
// not changes of their own.
void completeOnChange(QComboBox* box, SharedState& state, bool armedOnly,
                      std::function<void(bool completed)> afterChange = {});

// Lists `names` in a combo box sorted without regard to case, keeping the
// field's text and sending no change.
void setSortedNames(QComboBox* box, QStringList names);
// Adds one name at its sorted place unless the list holds it already.
void addSortedName(QComboBox* box, const QString& name);
// The sorted place of `name` among `items`.
int sortedPosition(const QStringList& items, const QString& name);

} // namespace iw
