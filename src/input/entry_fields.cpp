/*
 * Keyboard helpers for the entry screens. EventHook routes a widget's events to a lambda, and the
 * free functions build on it to sort keys and focus changes, move on with Enter, complete editable
 * combo boxes from their lists and keep those lists sorted. armingKeys and completeOnChange share
 * SharedState::TypeAheadArmed: a key press arms type-ahead, Enter disarms it, and a box that
 * completes only while armed checks that flag. MoneyEdit and DateEdit reformat their text when the
 * focus leaves, and MoneyEdit restores the typed text when the focus returns.
 */
#include "input/entry_fields.h"

#include "data/entry_text.h"
#include "data/name_order.h"
#include "data/shared_state.h"

#include <QComboBox>
#include <QCompleter>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QSignalBlocker>
#include <QTimer>

#include <algorithm>
#include <memory>

namespace iw
{

namespace
{

class EventHook : public QObject
{
public:
    EventHook(QObject* watched, std::function<bool(QEvent*)> handler)
        : QObject(watched), m_handler(std::move(handler))
    {
        watched->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override { return m_handler(event); }

private:
    std::function<bool(QEvent*)> m_handler;
};

// Gives access to the protected step of the focus chain, so that moving on
// follows whatever tab order the screen keeps.
struct FocusChain : QWidget {
    using QWidget::focusNextPrevChild;
};

} // namespace

bool TypeAheadComplete(QComboBox* box, SharedState& state)
{
    QLineEdit* edit = box->lineEdit();
    if (!edit)
        return false;
    // With a selection, the typed part ends where the selection starts, so selected text never
    // counts as typed.
    int caret = edit->hasSelectedText() ? edit->selectionStart() : edit->cursorPosition();
    // A nonzero TypeAheadCaret overrides the caret read from the field; it is set only during the
    // no-match rewrite below and cleared before returning.
    if (state.TypeAheadCaret != 0)
        caret = state.TypeAheadCaret;
    const QString typed = edit->text().left(caret);
    // left() clamps, so the caret is taken again from the typed text: a caret of 10 on "abc" gives
    // typed "abc" and caret 3.
    caret = int(typed.size());
    // Case-blind: MatchStartsWith without MatchCaseSensitive.
    const int found = typed.isEmpty() ? -1 : box->findText(typed, Qt::MatchStartsWith);
    {
        // The rewrite below is the completion's own, not a change by the user.
        const QSignalBlocker quiet(box);
        box->setCurrentIndex(found);
        if (found >= 0) {
            // The whole entry replaces the field, so its spelling and case win: typing "th" beside
            // "Thor Corps" shows "Thor Corps" with the caret after "Th".
            box->setEditText(box->itemText(found));
        } else {
            state.TypeAheadCaret = caret;
            box->setEditText(typed);
        }
        edit->setCursorPosition(caret);
    }
    state.TypeAheadCaret = 0;
    return found >= 0;
}

void moveFocusOn(QWidget* field, bool forward)
{
    if (!field)
        return;
    // The using-declaration keeps the member QWidget's own, so the pointer has QWidget's type and
    // can be applied to any widget, though none is really a FocusChain.
    const auto step = &FocusChain::focusNextPrevChild;
    (field->*step)(forward);
}

void watchEvents(QObject* watched, std::function<bool(QEvent*)> handler)
{
    new EventHook(watched, std::move(handler));
}

bool isEnterKey(const QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    const int key = static_cast<const QKeyEvent*>(event)->key();
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

bool isTypingKey(const QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    const auto* key = static_cast<const QKeyEvent*>(event);
    switch (key->key()) {
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        return false;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Backspace:
    case Qt::Key_Delete:
        return true;
    default:
        return !key->text().isEmpty();
    }
}

bool isPassingFocusChange(const QEvent* event)
{
    if (event->type() != QEvent::FocusIn && event->type() != QEvent::FocusOut)
        return false;
    const Qt::FocusReason reason = static_cast<const QFocusEvent*>(event)->reason();
    // Opening a pop-up or switching windows takes the focus away and brings it back without the
    // user moving within the screen, so the fields ignore these.
    return reason == Qt::PopupFocusReason || reason == Qt::ActiveWindowFocusReason;
}

void enterMovesOn(QWidget* field, std::function<void()> beforeMove)
{
    watchEvents(field, [field, beforeMove](QEvent* event) {
        if (!isEnterKey(event))
            return false;
        if (beforeMove)
            beforeMove();
        moveFocusOn(field);
        return true;
    });
}

void makeNameField(QComboBox* box, int maxLength)
{
    box->setEditable(true);
    if (maxLength > 0)
        box->lineEdit()->setMaxLength(maxLength);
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
            // Disarmed before moving on, so a box that completes only while armed leaves later
            // text changes made without a key alone.
            state.TypeAheadArmed = false;
            moveFocusOn(field);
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
        // The filter runs before the field handles the key, so the selection seen here is the one
        // the Backspace is about to erase.
        const bool selection = box->lineEdit() && box->lineEdit()->hasSelectedText();
        *erasing = key == Qt::Key_Delete || (key == Qt::Key_Backspace && selection);
        if (*erasing)
            QTimer::singleShot(0, box, [erasing] { *erasing = false; });
        return false;
    });
    QObject::connect(box, &QComboBox::editTextChanged, box,
                     [box, &state, armedOnly, afterChange, erasing] {
                         bool completed = false;
                         // Completion runs when the box completes on every change or type-ahead is
                         // armed, and never for an erasing key; `state` is captured by reference
                         // and must outlive the box.
                         if ((!armedOnly || state.TypeAheadArmed) && !*erasing)
                             completed = TypeAheadComplete(box, state);
                         if (afterChange)
                             afterChange(completed);
                     });
}

int sortedPosition(const QStringList& items, const QString& name)
{
    // upper_bound places `name` after any entries that compare equal under lessCaseBlind; `items`
    // must already be sorted by that order.
    return int(std::upper_bound(items.begin(), items.end(), name, lessCaseBlind) - items.begin());
}

void setSortedNames(QComboBox* box, QStringList names)
{
    std::sort(names.begin(), names.end(), lessCaseBlind);
    const QSignalBlocker quiet(box);
    const QString text = box->currentText();
    box->clear();
    box->addItems(names);
    if (box->isEditable()) {
        // Index -1 leaves no entry current before the saved text is put back; a box that is not
        // editable keeps whatever entry addItems made current.
        box->setCurrentIndex(-1);
        box->setEditText(text);
    }
}

void addSortedName(QComboBox* box, const QString& name)
{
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
        // A non-editable box keeps the same entry current: inserting at 2 moves a current index of
        // 3 to 4, while a current index of 1 stays.
        box->setCurrentIndex(current >= at ? current + 1 : current);
    }
}

void upperCaseOnLeave(QLineEdit* field)
{
    watchEvents(field, [field](QEvent* event) {
        if (event->type() == QEvent::FocusOut)
            field->setText(field->text().toUpper());
        return false;
    });
}

MoneyEdit::MoneyEdit(int longestTyped, QWidget* parent)
    : QLineEdit(parent), m_longestTyped(longestTyped)
{
    setMaxLength(longestTyped);
}

QString MoneyEdit::shownText() const
{
    return hasFocus() ? moneyShownText(text()) : text();
}

void MoneyEdit::setAmountText(const QString& typed)
{
    m_typed = typed;
    if (hasFocus()) {
        setText(typed);
    } else {
        // The shown amount may be longer than what can be typed.
        setMaxLength(32767);
        setText(moneyShownText(typed));
    }
}

void MoneyEdit::focusInEvent(QFocusEvent* event)
{
    if (!isPassingFocusChange(event)) {
        // Back to what was typed, unless the program wrote the field directly.
        if (text() == moneyShownText(m_typed))
            setText(m_typed);
        else
            m_typed = text();
        setMaxLength(m_longestTyped);
    }
    QLineEdit::focusInEvent(event);
}

void MoneyEdit::focusOutEvent(QFocusEvent* event)
{
    if (!isPassingFocusChange(event)) {
        m_typed = text();
        setMaxLength(32767);
        setText(moneyShownText(m_typed));
    }
    QLineEdit::focusOutEvent(event);
}

DateEdit::DateEdit(QWidget* parent) : QLineEdit(parent)
{
    // "0": a digit that may be left out, so that 997 can be typed for 09/97.
    setInputMask(QStringLiteral("00/00;_"));
}

QString DateEdit::storedText() const
{
    return storedDate(text());
}

void DateEdit::setStoredText(const QString& digits)
{
    setText(digits);
}

void DateEdit::focusOutEvent(QFocusEvent* event)
{
    const QString digits = dateDigits(text());
    if (digits.size() == 3)
        setText(completeDate(digits));
    QLineEdit::focusOutEvent(event);
}

} // namespace iw
