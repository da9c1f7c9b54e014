/*
 * Turns what money and date fields hold into the text they show and store: money gets "$", digit
 * grouping and two decimals, and dates keep only their digits.
 */
#include "data/entry_text.h"

#include "data/grades.h"

#include <QLocale>

#include <cmath>

namespace iw
{

QString moneyShownText(const QString& typed)
{
    if (typed.isEmpty())
        return typed;
    const auto amount = parseMoney(typed);
    if (!amount)
        return typed;
    // Cents first, so that 0.005 rounds before the sign is decided.
    const double cents = std::round(std::fabs(*amount) * 100.0);
    // An amount that rounds to zero cents, such as -0.001, has no sign and shows as "$0.00".
    const bool negative = *amount < 0 && cents > 0;
    const QString plain = QLocale::c().toString(cents / 100.0, 'f', 2);
    const qsizetype dot = plain.indexOf(QLatin1Char('.'));
    QString whole = plain.left(dot);
    // Commas go in from the right every three digits, so "1234567" becomes "1,234,567".
    for (qsizetype at = whole.size() - 3; at > 0; at -= 3)
        whole.insert(at, QLatin1Char(','));
    return (negative ? QStringLiteral("-$") : QStringLiteral("$")) + whole + plain.mid(dot);
}

QString dateDigits(const QString& fieldText)
{
    QString digits;
    for (const QChar c : fieldText) {
        if (c.isDigit())
            digits += c;
    }
    return digits;
}

QString completeDate(const QString& digits)
{
    return digits.size() == 3 ? QLatin1Char('0') + digits : digits;
}

} // namespace iw
