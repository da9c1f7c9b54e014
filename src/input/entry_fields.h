#pragma once

#include <QLineEdit>
#include <QString>
#include <QStringList>

#include <functional>

class QComboBox;

namespace iw
{

struct SharedState;

// Keyboard behaviour shared by every entry screen: Enter moves on as Tab
// does, name fields complete what is typed to a known name, money fields show
// "$" and two decimals while they do not have the focus, date fields take
// month and year as 09/97.

// Completes the typed beginning of an editable combo box (the text before the
// caret, or before TypeAheadCaret while a completion rewrites the field) to
// the first list entry that begins with it, whatever the letter case, and
// leaves the caret after the typed part. Returns true when an entry was
// found; otherwise the field keeps exactly what was typed. Nothing typed
// completes to nothing.
bool TypeAheadComplete(QComboBox* box, SharedState& state);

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

// Enter in `field` runs `beforeMove`, then moves the focus on; the key is discarded.
void enterMovesOn(QWidget* field, std::function<void()> beforeMove = {});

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

// The print letter: turned to upper case when the field loses the focus.
void upperCaseOnLeave(QLineEdit* field);

// A money field: while it has the focus it holds what was typed; otherwise it
// shows the amount as "$1,234.50", and that shown text is what is stored.
class MoneyEdit : public QLineEdit
{
    Q_OBJECT
public:
    // `longestTyped`: the longest text the user may type.
    explicit MoneyEdit(int longestTyped, QWidget* parent = nullptr);

    // The text the field shows, or would show, without the focus.
    QString shownText() const;
    // Puts an amount into the field as if it had been typed there.
    void setAmountText(const QString& typed);

protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    int m_longestTyped;
    QString m_typed;
};

// A date field: two digits, a fixed "/", two digits (month and year of
// release). Three digits typed are completed with a leading "0" when the
// field loses the focus (997 becomes 09/97).
class DateEdit : public QLineEdit
{
    Q_OBJECT
public:
    explicit DateEdit(QWidget* parent = nullptr);

    // The date as stored: four digits, month then year ("0997"), or empty.
    QString storedText() const;
    // Shows a stored date ("0997" as 09/97).
    void setStoredText(const QString& digits);

protected:
    void focusOutEvent(QFocusEvent* event) override;
};

} // namespace iw
