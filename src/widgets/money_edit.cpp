#include "widgets/money_edit.h"

#include "data/entry_text.h"
#include "widgets/field_keys.h"

#include <QFocusEvent>

namespace iw
{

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

} // namespace iw
