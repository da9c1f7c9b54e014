#pragma once

#include <QString>

#include <optional>

namespace iw
{

// Amounts in reports are whole cents, summed as integers: adding up thousands
// of stored money texts in floating point would drift by cents.

// The cents of a money text as the money fields write it ("$1,234.50",
// "8.75", "-$3"). More than two decimals round half away from zero, as the
// money fields show them. Nothing for the empty text or a text that is no
// amount.
std::optional<qint64> parseCents(const QString& text);

namespace detail
{
// parseCents through a regular expression: the grammar as first written,
// which the hand-written reader must always agree with.
std::optional<qint64> parseCentsByPattern(const QString& text);
} // namespace detail
// "$1,234.50", "-$0.30".
QString formatCents(qint64 cents);

// A whole number of copies as stored in a text column ("2", " 3 "); nothing
// for the empty text or a text that is no whole number.
std::optional<qint64> parseCount(const QString& text);

// "0997" as the issue-date field shows it: "09/97". Other texts unchanged.
QString formatIssueDate(const QString& stored);

} // namespace iw
