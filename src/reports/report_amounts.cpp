#include "reports/report_amounts.h"

#include <QRegularExpression>

#include <limits>

namespace iw
{

namespace
{

// Beyond this a sum could overflow; no money field holds anything near it.
constexpr int MaxWholeDigits = 13;

} // namespace

std::optional<qint64> parseCents(const QString& text)
{
    // The grammar of the money fields: optional "$", optional sign, digits
    // with optional "," grouping, optional decimals.
    static const QRegularExpression amount(QStringLiteral(
        "^\\s*([-+]?)\\s*\\$?\\s*([-+]?)(\\d{1,3}(?:,\\d{3})+|\\d*)(?:\\.(\\d*))?\\s*$"));
    const QRegularExpressionMatch m = amount.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    const QString sign1 = m.captured(1);
    const QString sign2 = m.captured(2);
    if (!sign1.isEmpty() && !sign2.isEmpty())
        return std::nullopt;
    QString whole = m.captured(3).remove(QLatin1Char(','));
    const QString fraction = m.captured(4);
    if (whole.isEmpty() && fraction.isEmpty())
        return std::nullopt;
    while (whole.size() > 1 && whole.startsWith(QLatin1Char('0')))
        whole.remove(0, 1);
    if (whole.size() > MaxWholeDigits)
        return std::nullopt;
    qint64 cents = 0;
    for (const QChar c : whole)
        cents = cents * 10 + c.digitValue();
    for (int i = 0; i < 2; ++i)
        cents = cents * 10 + (i < fraction.size() ? fraction.at(i).digitValue() : 0);
    if (fraction.size() > 2 && fraction.at(2).digitValue() >= 5)
        ++cents;
    const bool negative = (sign1 + sign2) == QLatin1String("-");
    return negative ? -cents : cents;
}

QString formatCents(qint64 cents)
{
    const bool negative = cents < 0;
    const quint64 magnitude = negative ? quint64(-(cents + 1)) + 1 : quint64(cents);
    QString whole = QString::number(magnitude / 100);
    for (qsizetype at = whole.size() - 3; at > 0; at -= 3)
        whole.insert(at, QLatin1Char(','));
    return (negative ? QStringLiteral("-$") : QStringLiteral("$")) + whole + QLatin1Char('.') +
           QStringLiteral("%1").arg(magnitude % 100, 2, 10, QLatin1Char('0'));
}

std::optional<qint64> parseCount(const QString& text)
{
    const QString t = text.trimmed();
    if (t.isEmpty() || t.size() > 9)
        return std::nullopt;
    bool ok = false;
    const qint64 n = t.toLongLong(&ok);
    return ok ? std::optional<qint64>(n) : std::nullopt;
}

QString formatIssueDate(const QString& stored)
{
    const QString t = stored.trimmed();
    if (t.size() == 4 && std::all_of(t.begin(), t.end(), [](QChar c) { return c.isDigit(); }))
        return t.left(2) + QLatin1Char('/') + t.mid(2);
    return stored;
}

} // namespace iw
