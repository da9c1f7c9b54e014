/*
 * Keyboard and focus helpers that the entry screens attach to their widgets. Most of them attach
 * behaviour through watchEvents, which installs a lambda as an event filter owned by the watched
 * object, so nothing has to be removed by hand. Focus moves go through moveFocusOn, which steps
 * the widget's own focus chain as Tab would. limitLength trims a plain-text field after each
 * change. setEntryOf and entryOf tag a field with a column name through a dynamic property and
 * find that field again among a screen's descendants.
 */
#include "widgets/field_keys.h"

#include <QAbstractItemView>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextCursor>

namespace iw
{

namespace
{

class EventHook : public QObject
{
public:
    // The hook is parented to the watched object, so Qt deletes it, and its handler with it, when
    // that object goes.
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

// Characters as the library counts them: a pair of surrogates is one.
qsizetype characterCount(QStringView text)
{
    qsizetype count = 0;
    // Each surrogate pair ends in a low surrogate, so skipping low surrogates counts the pair
    // once. For example, one emoji followed by one letter is three QChars but two characters.
    for (const QChar c : text) {
        if (!c.isLowSurrogate())
            ++count;
    }
    return count;
}

const char* const EntryProperty = "iwEntryOf";

} // namespace

void moveFocusOn(QWidget* field, bool forward)
{
    if (!field)
        return;
    // The using declaration leaves the member's type as QWidget's, so this pointer can be applied
    // to any QWidget even though the function is protected there.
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

bool enterPressesOrMovesOn(QWidget* form, QEvent* event)
{
    if (!isEnterKey(event))
        return false;
    QWidget* focused = form->focusWidget();
    // A disabled button is not pressed; the focus moves on from it instead. With nothing focused,
    // the move starts from the form itself.
    if (auto* button = qobject_cast<QPushButton*>(focused); button && button->isEnabled())
        button->click();
    else
        moveFocusOn(focused ? focused : form);
    event->accept();
    return true;
}

bool isTypingKey(const QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    const auto* key = static_cast<const QKeyEvent*>(event);
    switch (key->key()) {
    // Tab and Backtab are ruled out before the text test below, which they could otherwise pass. A
    // key with no text, such as a modifier or an arrow, falls to false.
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
    return reason == Qt::PopupFocusReason || reason == Qt::ActiveWindowFocusReason;
}

void enterMovesOn(QWidget* field, std::function<void()> beforeMove)
{
    watchEvents(field, [field, beforeMove](QEvent* event) {
        // Only Enter is discarded, after beforeMove has run; every other event passes on
        // untouched.
        if (!isEnterKey(event))
            return false;
        if (beforeMove)
            beforeMove();
        moveFocusOn(field);
        return true;
    });
}

void upperCaseOnLeave(QLineEdit* field)
{
    watchEvents(field, [field](QEvent* event) {
        // Returns false so that the focus-out still reaches the field after its text has been
        // changed.
        if (event->type() == QEvent::FocusOut)
            field->setText(field->text().toUpper());
        return false;
    });
}

void limitLength(QPlainTextEdit* field, int maxLength)
{
    QObject::connect(field, &QPlainTextEdit::textChanged, field, [field, maxLength] {
        const QString text = field->toPlainText();
        qsizetype surplus = characterCount(text) - maxLength;
        if (surplus <= 0)
            return;
        // What was just typed or pasted ends at the caret: the surplus comes
        // off there. A text put in from elsewhere loses its end.
        QTextCursor cursor = field->textCursor();
        qsizetype end = cursor.position();
        // Example: a field limited to 10 holds 8 characters, and 4 are pasted at position 3. The
        // text now has 12 characters, the caret is at 7 and the surplus is 2, so positions 5 and 6
        // (the last two pasted) are removed and the first two pasted stay. When fewer characters
        // than the surplus lie before the caret, the cut is taken from the end of the text
        // instead.
        if (characterCount(QStringView(text).left(end)) < surplus)
            end = text.size();
        qsizetype start = end;
        while (surplus > 0 && start > 0) {
            --start;
            // A surrogate pair is removed whole, so the cut never splits a character.
            if (text.at(start).isLowSurrogate() && start > 0 &&
                text.at(start - 1).isHighSurrogate())
                --start;
            --surplus;
        }
        cursor.setPosition(int(start));
        cursor.setPosition(int(end), QTextCursor::KeepAnchor);
        // Removing the text changes it again and re-enters this slot, which then finds no surplus
        // and returns.
        cursor.removeSelectedText();
        field->setTextCursor(cursor);
    });
}

void setEntryOf(QWidget* field, const QString& column)
{
    field->setProperty(EntryProperty, column);
}

QWidget* entryOf(const QWidget* screen, const QString& column)
{
    // An unmarked field reads back an empty string, so without this test an empty column would
    // match the first unmarked field.
    if (column.isEmpty())
        return nullptr;
    // Searches all descendants, not only direct children, and returns the first match.
    const QList<QWidget*> fields = screen->findChildren<QWidget*>();
    for (QWidget* field : fields) {
        if (field->property(EntryProperty).toString() == column)
            return field;
    }
    return nullptr;
}

void shiftF10OpensMenu(QAbstractItemView* view)
{
    watchEvents(view, [view](QEvent* event) {
        if (event->type() != QEvent::KeyPress)
            return false;
        const auto* key = static_cast<const QKeyEvent*>(event);
        // The modifiers must be exactly Shift, so plain F10 and Ctrl+Shift+F10 pass on.
        if (key->key() != Qt::Key_F10 || key->modifiers() != Qt::ShiftModifier)
            return false;
        // The menu of a click on the current cell, or on the middle of the
        // grid when no cell is in sight.
        QWidget* viewport = view->viewport();
        const QRect cell = view->visualRect(view->currentIndex());
        const QPoint at =
            cell.intersects(viewport->rect()) ? cell.center() : viewport->rect().center();
        QContextMenuEvent menu(QContextMenuEvent::Keyboard, at, viewport->mapToGlobal(at),
                               key->modifiers());
        // The event is sent to the viewport with the keyboard reason, as a Menu key press would
        // be; the key itself is then discarded.
        QCoreApplication::sendEvent(viewport, &menu);
        return true;
    });
}

} // namespace iw
