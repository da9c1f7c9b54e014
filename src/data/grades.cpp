/*
 * Holds the grade table, reads money text and turns a near-mint amount and a grade code into a
 * condition value. parseMoney tries a quick reader for plain digit texts first and falls back to a
 * regular expression for signs, spaces and grouping. ConditionValue reads the amount, multiplies
 * it by the grade's multiplier and prints the product as plain decimal text.
 */
#include "data/grades.h"

#include "data/shared_state.h"

#include <QLocale>
#include <QRegularExpression>

#include <charconv>
#include <cmath>

namespace iw
{

const std::array<Grade, 7>& gradeTable()
{
    static const std::array<Grade, 7> grades = {{
        {0, "Mint", 1.5},
        {1, "Near Mint", 1.0},
        {2, "Very Fine", 0.7},
        {3, "Very Good", 0.5},
        {4, "Good", 0.4},
        {5, "Fine", 0.25},
        {6, "Poor", 0.1},
    }};
    return grades;
}

QStringList gradeNames()
{
    QStringList names;
    for (const Grade& g : gradeTable())
        names << QString::fromLatin1(g.name);
    return names;
}

namespace
{

// A grade code given as a number or as the text of a grid cell.
std::optional<int> gradeCode(const QVariant& code)
{
    if (code.isNull())
        return std::nullopt;
    bool ok = false;
    // Grid cells give text, which is trimmed and read in the C locale; other variants convert
    // directly. A fraction such as 2.5, or a value outside 0..6 such as 7, is no code.
    const double value = code.typeId() == QMetaType::QString
                             ? QLocale::c().toDouble(code.toString().trimmed(), &ok)
                             : code.toDouble(&ok);
    if (!ok || value < 0 || value > 6 || value != std::floor(value))
        return std::nullopt;
    return int(value);
}

} // namespace

QString gradeNameOfCode(const QVariant& code)
{
    const auto c = gradeCode(code);
    return c ? QString::fromLatin1(gradeTable().at(*c).name) : QString();
}

void ReadCondition(SharedState& state, const QString& pickerText)
{
    for (const Grade& g : gradeTable()) {
        if (pickerText == QLatin1String(g.name)) {
            state.CurrentCondID = g.code;
            return;
        }
    }
}

namespace
{

// The plain shapes a stored or update-file amount takes ("$12.50", "4",
// "0.99"), read without the general pattern: the price update reads two for
// every issue. Anything else (spaces, signs, grouping, long digit strings)
// is nothing here and goes the general way.
std::optional<double> plainMoney(QStringView text)
{
    constexpr qsizetype Longest = 18;
    if (text.startsWith(u'$'))
        text = text.mid(1);
    if (text.isEmpty() || text.size() > Longest)
        return std::nullopt;
    char digits[Longest + 2];
    qsizetype n = 0;
    bool point = false;
    bool anyDigit = false;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u >= u'0' && u <= u'9') {
            anyDigit = true;
        } else if (u == u'.' && !point) {
            point = true;
        } else {
            return std::nullopt;
        }
        // Each accepted character is copied as ASCII, so std::from_chars reads it without any
        // locale; "12." and ".5" pass, while a lone "." has no digit and fails.
        digits[n++] = char(u);
    }
    if (!anyDigit)
        return std::nullopt;
    double value = 0;
    const auto [end, error] = std::from_chars(digits, digits + n, value);
    // A text that from_chars cannot read whole, or that is out of range, goes the general way too.
    if (error != std::errc() || end != digits + n)
        return std::nullopt;
    return value;
}

} // namespace

std::optional<double> parseMoney(const QString& text)
{
    if (const auto plain = plainMoney(text))
        return plain;
    static const QRegularExpression amount(
        QStringLiteral("^\\s*\\$?\\s*([-+]?)(\\d{1,3}(?:,\\d{3})+|\\d*)(?:\\.(\\d*))?\\s*$"));
    const QRegularExpressionMatch m = amount.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    QString digits = m.captured(2).remove(QLatin1Char(','));
    const QString fraction = m.captured(3);
    // A bare sign, a lone "$" or a lone "." matches the pattern with both parts empty and is no
    // amount.
    if (digits.isEmpty() && fraction.isEmpty())
        return std::nullopt;
    if (digits.isEmpty())
        digits = QStringLiteral("0");
    bool ok = false;
    // A "0" is appended so that a missing fraction still reads: "-1,234.5" becomes "-1234.50", and
    // "12" becomes "12.0".
    const double value = QLocale::c().toDouble(
        m.captured(1) + digits + QLatin1Char('.') + fraction + QLatin1Char('0'), &ok);
    return ok ? std::optional<double>(value) : std::nullopt;
}

QString ConditionValue(const QString& nearMint, const QVariant& code)
{
    if (nearMint == QLatin1String("$"))
        return {};
    const auto c = gradeCode(code);
    if (!c)
        return {};
    const auto amount = parseMoney(nearMint);
    if (!amount)
        return {};
    // For example, "$10" with code 0, Mint, gives 10 × 1.5 = 15, which is printed as "15".
    double product = *amount * gradeTable().at(*c).multiplier;
    // Assigning 0 replaces a negative zero, such as "-0" times a multiplier, with positive zero.
    if (product == 0)
        product = 0; // no "-0"
    QString text = QString::number(product, 'g', 15);
    // At 15 significant digits, 'g' falls into exponent form for tiny or huge products. Those are
    // printed again with 'f' and enough decimals for 15 significant digits, and then trailing
    // zeros and a bare point are cut. For example, 1e-5 gives 19 decimals, which trims to
    // "0.00001".
    if (text.contains(QLatin1Char('e'))) {
        // Plain decimal text only: write out tiny or huge products in full.
        const int decimals = std::max(0, 14 - int(std::floor(std::log10(std::fabs(product)))));
        text = QString::number(product, 'f', decimals);
        if (text.contains(QLatin1Char('.'))) {
            while (text.endsWith(QLatin1Char('0')))
                text.chop(1);
            if (text.endsWith(QLatin1Char('.')))
                text.chop(1);
        }
    }
    return text;
}

} // namespace iw
