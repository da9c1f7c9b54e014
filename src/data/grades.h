#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

#include <array>

namespace iw
{

struct SharedState;

struct Grade {
    quint8 code;
    const char* name;
    double multiplier; // of the near-mint value
};

// The fixed grade table, in code order (which is also the order of pickers).
const std::array<Grade, 7>& gradeTable();
// The seven grade names in code order.
QStringList gradeNames();
// The grade name of a stored CondID (the edit grid's reading), or empty when
// the value is not a code 0..6.
QString gradeNameOfCode(const QVariant& code);

// A picker shows `pickerText`: when it is a grade name (exact), that grade
// becomes state.CurrentCondID; any other text leaves it as it was.
void ReadCondition(SharedState& state, const QString& pickerText);

// The condition value of a near-mint money text for a grade code, as plain
// decimal text ("$12.50", 2 -> "8.75"); empty for "$", for a code outside 0..6
// and for a text that is not an amount.
QString ConditionValue(const QString& nearMint, const QVariant& code);

// Reads a money text as the money fields show it: optional "$", "." as the
// decimal separator, optional "," grouping. nullopt when it is no amount.
std::optional<double> parseMoney(const QString& text);

} // namespace iw
