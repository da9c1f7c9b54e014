#include "reports/report_amounts.h"

#include <QRegularExpression>

#include <iterator>
#include <limits>

namespace iw
{

namespace
{

// Beyond this a sum could overflow; no money field holds anything near it.
constexpr int MaxWholeDigits = 13;

} // namespace

namespace
{

bool isAsciiSpace(char16_t c)
{
    return c == u' ' || (c >= u'\t' && c <= u'\r');
}

bool isAsciiDigit(char16_t c)
{
    return c >= u'0' && c <= u'9';
}

// The cents of the parts an amount was read into: the whole digits without
// their commas and the decimals.
std::optional<qint64> centsOf(QStringView whole, QStringView fraction, bool negative)
{
    if (whole.isEmpty() && fraction.isEmpty())
        return std::nullopt;
    qint64 cents = 0;
    int digits = 0;
    for (const QChar c : whole) {
        if (c == u',')
            continue;
        // Leading zeros count for nothing, so "0000000000000001" is an amount.
        if (digits == 0 && c == u'0')
            continue;
        if (++digits > MaxWholeDigits)
            return std::nullopt;
        cents = cents * 10 + c.digitValue();
    }
    for (int i = 0; i < 2; ++i)
        cents = cents * 10 + (i < fraction.size() ? fraction.at(i).digitValue() : 0);
    if (fraction.size() > 2 && fraction.at(2).digitValue() >= 5)
        ++cents;
    return negative ? -cents : cents;
}

} // namespace

std::optional<qint64> detail::parseCentsByPattern(const QString& text)
{
    // The grammar of the money fields: optional "$", optional sign, digits
    // with optional "," grouping, optional decimals.
    static const QRegularExpression amount(QStringLiteral(
        "^\\s*([-+]?)\\s*\\$?\\s*([-+]?)(\\d{1,3}(?:,\\d{3})+|\\d*)(?:\\.(\\d*))?\\s*$"));
    const QRegularExpressionMatch m = amount.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    const QStringView sign1 = m.capturedView(1);
    const QStringView sign2 = m.capturedView(2);
    if (!sign1.isEmpty() && !sign2.isEmpty())
        return std::nullopt;
    return centsOf(m.capturedView(3), m.capturedView(4), sign1 == u"-" || sign2 == u"-");
}

std::optional<qint64> parseCents(const QString& text)
{
    // The same grammar read by hand: totals read every amount of a library,
    // and the pattern took most of that time. Anything beyond ASCII goes to
    // the pattern, so that both always agree.
    const char16_t* at = reinterpret_cast<const char16_t*>(text.constData());
    const char16_t* const end = at + text.size();
    for (const char16_t* c = at; c != end; ++c) {
        if (*c > 0x7f)
            return detail::parseCentsByPattern(text);
    }
    const auto skipSpaces = [&] {
        while (at != end && isAsciiSpace(*at))
            ++at;
    };
    const auto takeSign = [&]() -> char16_t {
        return at != end && (*at == u'-' || *at == u'+') ? *at++ : 0;
    };
    skipSpaces();
    const char16_t sign1 = takeSign();
    skipSpaces();
    if (at != end && *at == u'$')
        ++at;
    skipSpaces();
    const char16_t sign2 = takeSign();
    if (sign1 && sign2)
        return std::nullopt;

    // The whole part: plain digits, or groups of three after one to three.
    const char16_t* const wholeStart = at;
    while (at != end && (isAsciiDigit(*at) || *at == u','))
        ++at;
    const QStringView whole(wholeStart, at);
    if (whole.contains(u',')) {
        const qsizetype first = whole.indexOf(u',');
        if (first < 1 || first > 3 || (whole.size() - first) % 4 != 0)
            return std::nullopt;
        for (qsizetype i = first; i < whole.size(); i += 4) {
            if (whole.at(i) != u',' || whole.mid(i + 1, 3).contains(u','))
                return std::nullopt;
        }
    }
    QStringView fraction;
    if (at != end && *at == u'.') {
        const char16_t* const fractionStart = ++at;
        while (at != end && isAsciiDigit(*at))
            ++at;
        fraction = QStringView(fractionStart, at);
    }
    skipSpaces();
    if (at != end)
        return std::nullopt;
    return centsOf(whole, fraction, sign1 == u'-' || sign2 == u'-');
}

QString formatCents(qint64 cents)
{
    // Written out by hand: a large report formats hundreds of thousands.
    const bool negative = cents < 0;
    const quint64 magnitude = negative ? quint64(-(cents + 1)) + 1 : quint64(cents);
    char text[32]; // "-$" and 18 digits with their 6 commas, ".00"
    char* at = std::end(text);
    *--at = char('0' + magnitude % 10);
    *--at = char('0' + magnitude / 10 % 10);
    *--at = '.';
    quint64 whole = magnitude / 100;
    for (int digits = 0; digits == 0 || whole > 0; ++digits, whole /= 10) {
        if (digits > 0 && digits % 3 == 0)
            *--at = ',';
        *--at = char('0' + whole % 10);
    }
    *--at = '$';
    if (negative)
        *--at = '-';
    return QString::fromLatin1(at, std::end(text) - at);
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
