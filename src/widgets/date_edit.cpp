#include "widgets/date_edit.h"

#include "data/entry_text.h"

namespace iw
{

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
