#pragma once

#include <functional>

class QAbstractItemView;
class QEvent;
class QLineEdit;
class QObject;
class QPlainTextEdit;
class QString;
class QWidget;

namespace iw
{

// Keyboard behaviour shared by every entry screen: Enter moves on as Tab
// does, fields can watch their own events, take no more than their column
// holds, and a refused value brings the user back to its field.

// Moves the focus on from `field` exactly as one press of Tab (or Shift+Tab)
// would, in the screen's own tab order.
void moveFocusOn(QWidget* field, bool forward = true);

// Runs `handler` for every event of `watched` before the widget sees it; the
// event is discarded when the handler returns true. The filter lives as long
// as the widget.
void watchEvents(QObject* watched, std::function<bool(QEvent*)> handler);

bool isEnterKey(const QEvent* event);
// A key that types into or edits a field; not Tab, which only passes through
// it, nor a modifier or a movement key on its own.
bool isTypingKey(const QEvent* event);
// Focus moved by a pop-up or another window, not by the user within the screen.
bool isPassingFocusChange(const QEvent* event);

// For a form's keyPressEvent: Enter presses the focused button, or moves on
// from anything else as Tab does. True when the event was Enter, and used.
bool enterPressesOrMovesOn(QWidget* form, QEvent* event);

// Enter in `field` runs `beforeMove`, then moves the focus on; the key is discarded.
void enterMovesOn(QWidget* field, std::function<void()> beforeMove = {});

// The print letter: turned to upper case when the field loses the focus.
void upperCaseOnLeave(QLineEdit* field);

// A multi-line field takes at most `maxLength` characters, as a line edit
// with that maxLength does: a full field takes no more typing, and a paste
// keeps what fits; the text already there is never pushed out.
void limitLength(QPlainTextEdit* field, int maxLength);

// Marks `field` as where the issue column `column` ("Sale", "Comments") is
// entered, so that a refusal naming the column can bring the user back to it.
void setEntryOf(QWidget* field, const QString& column);
// The field inside `screen` marked as the entry of `column`; nullptr when none is.
QWidget* entryOf(const QWidget* screen, const QString& column);

// Shift+F10 in `view` opens its pop-up menu at the current cell, as the Menu
// key does: many keyboards have no Menu key.
void shiftF10OpensMenu(QAbstractItemView* view);

} // namespace iw
