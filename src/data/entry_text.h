#pragma once

#include <QString>

namespace iw
{

// Texts of the money and date fields, apart from any widget, so that every
// screen and every operation writes them alike.

// The text a money field shows while it does not have the focus: "$", digit
// grouping and two decimals ("12.5" -> "$12.50", "1234.5" -> "$1,234.50",
// "-3" -> "-$3.00"). The empty text stays empty; a text that is no amount
// ("abc", "$") is shown as it was typed.
QString moneyShownText(const QString& typed);

// The digits of a date field ("09/97" or "99/7_" -> "0997" or "997").
QString dateDigits(const QString& fieldText);
// A date of exactly three digits gets its leading "0" ("997" -> "0997");
// any other text is returned as it is.
QString completeDate(const QString& digits);
// The stored form of what a date field holds: its digits, completed.
inline QString storedDate(const QString& fieldText)
{
    return completeDate(dateDigits(fieldText));
}

} // namespace iw
