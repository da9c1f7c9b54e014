/*
 * Name fields are editable combo boxes whose list the program fills in case-blind order, and which
 * complete what the user types to the first matching entry. makeNameField turns off Qt's own
 * completion and insertion. completeOnChange runs TypeAheadComplete after each text change. When
 * completeOnChange is asked to complete only armed changes, armingKeys decides when the field is
 * armed. Type-ahead state lives in the SharedState fields TypeAheadArmed and TypeAheadCaret, which
 * are read and reset here. The list helpers keep the case-blind order that findText's first match
 * depends on, and they leave the field's text alone and send no change.
 */
#include "widgets/name_field.h"

#include "data/name_order.h"
#include "data/shared_state.h"
#include "widgets/field_keys.h"

#include <QComboBox>
#include <QCompleter>
#include <QKeyEvent>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QTimer>

#include <algorithm>
#include <memory>

namespace iw
{

bool TypeAheadComplete(QComboBox* box, SharedState& state)
{
    QLineEdit* edit = box->lineEdit();
    if (!edit)
        return false;
    // With a selection, the typed part ends where the selection starts. A nonzero TypeAheadCaret,
    // left by a rewrite still in progress, overrides both.
    int caret = edit->hasSelectedText() ? edit->selectionStart() : edit->cursorPosition();
    if (state.TypeAheadCaret != 0)
        caret = state.TypeAheadCaret;
    const QString typed = edit->text().left(caret);
    caret = int(typed.size());
    // Case-blind: MatchStartsWith without MatchCaseSensitive.
    const int found = typed.isEmpty() ? -1 : box->findText(typed, Qt::MatchStartsWith);
    {
        // The rewrite below is the completion's own, not a change by the user.
        const QSignalBlocker quiet(box);
        // Example: with "Thor Corps" listed, typing "tho" finds it, so the field reads "Thor
        // Corps" in the list's letter case and the caret stays after the third letter. Index -1
        // leaves no entry current when nothing matched.
        box->setCurrentIndex(found);
        if (found >= 0) {
            box->setEditText(box->itemText(found));
        } else {
            // This is held while the field is rewritten to exactly the typed text, so a completion
            // run during that rewrite measures from the same caret. It is reset to 0 right after.
            state.TypeAheadCaret = caret;
            box->setEditText(typed);
        }
        edit->setCursorPosition(caret);
    }
    state.TypeAheadCaret = 0;
    return found >= 0;
}

void makeNameField(QComboBox* box, int maxLength)
{
    box->setEditable(true);
    if (maxLength > 0)
        box->lineEdit()->setMaxLength(maxLength);
    // Without Qt's completer and with NoInsert, TypeAheadComplete is the only completion, and
    // Enter never adds the typed text to the list.
    box->setCompleter(nullptr);
    box->setInsertPolicy(QComboBox::NoInsert);
    box->setMaxVisibleItems(12);
}

void armingKeys(QWidget* field, SharedState& state)
{
    watchEvents(field, [field, &state](QEvent* event) {
        if (event->type() != QEvent::KeyPress)
            return false;
        if (isEnterKey(event)) {
            state.TypeAheadArmed = false;
            moveFocusOn(field);
            // Returning true consumes Enter, so the field itself never sees it.
            return true;
        }
        state.TypeAheadArmed = true;
        return false;
    });
}

void completeOnChange(QComboBox* box, SharedState& state, bool armedOnly,
                      std::function<void(bool completed)> afterChange)
{
    // A key that erases the completed part (Delete, or any erase of a
    // selection) must not complete it back, or a name that begins a known
    // one (Thor beside Thor Corps) could never be typed.
    auto erasing = std::make_shared<bool>(false);
    watchEvents(box, [box, erasing](QEvent* event) {
        if (event->type() != QEvent::KeyPress)
            return false;
        const int key = static_cast<QKeyEvent*>(event)->key();
        const bool selection = box->lineEdit() && box->lineEdit()->hasSelectedText();
        *erasing = key == Qt::Key_Delete || (key == Qt::Key_Backspace && selection);
        // The flag is cleared on the next event-loop turn, after the key's own text change has
        // been handled, so only that one change skips completion.
        if (*erasing)
            QTimer::singleShot(0, box, [erasing] { *erasing = false; });
        return false;
    });
    QObject::connect(box, &QComboBox::editTextChanged, box,
                     [box, &state, armedOnly, afterChange, erasing] {
                         // afterChange runs even when no completion ran; it then gets false.
                         bool completed = false;
                         if ((!armedOnly || state.TypeAheadArmed) && !*erasing)
                             completed = TypeAheadComplete(box, state);
                         if (afterChange)
                             afterChange(completed);
                     });
}

int sortedPosition(const QStringList& items, const QString& name)
{
    // upper_bound places a name after any entries that equal it without regard to case. The items
    // must already be in lessCaseBlind order.
    return int(std::upper_bound(items.begin(), items.end(), name, lessCaseBlind) - items.begin());
}

void setSortedNames(QComboBox* box, QStringList names)
{
    // Most lists come sorted already (sortedNames): checking costs a pass,
    // sorting again many, with 20,000 series.
    if (!std::is_sorted(names.begin(), names.end(), lessCaseBlind))
        std::sort(names.begin(), names.end(), lessCaseBlind);
    const QSignalBlocker quiet(box);
    const QString text = box->currentText();
    box->clear();
    box->addItems(names);
    if (box->isEditable()) {
        // Clearing empties an editable field, so its text is written back with no entry current.
        box->setCurrentIndex(-1);
        box->setEditText(text);
    }
}

void addSortedName(QComboBox* box, const QString& name)
{
    // The duplicate check is case-sensitive, so "thor" is still added beside "Thor".
    if (box->findText(name, Qt::MatchExactly | Qt::MatchCaseSensitive) >= 0)
        return;
    QStringList items;
    for (int i = 0; i < box->count(); ++i)
        items << box->itemText(i);
    const QSignalBlocker quiet(box);
    const QString text = box->currentText();
    const int current = box->currentIndex();
    const int at = sortedPosition(items, name);
    box->insertItem(at, name);
    if (box->isEditable()) {
        box->setEditText(text);
    } else if (current >= 0) {
        // An insertion at or before the current row pushes that row down by one: current 3 with an
        // insertion at 2 gives 4.
        box->setCurrentIndex(current >= at ? current + 1 : current);
    }
}

} // namespace iw
