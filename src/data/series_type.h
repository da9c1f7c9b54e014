#pragma once

#include <optional>

namespace iw
{

// The kinds of series a collection keeps. The number is the type digit that
// starts the name of every series table, so it is stored in every library.
enum class SeriesType { Regular = 1, Annual = 2, Trade = 3, Misc = 4 };

inline constexpr SeriesType AllSeriesTypes[] = {SeriesType::Regular, SeriesType::Annual,
                                                SeriesType::Trade, SeriesType::Misc};

constexpr int typeDigit(SeriesType type)
{
    return int(type);
}

// The type of a type digit 1..4; nothing for any other number.
constexpr std::optional<SeriesType> seriesTypeOfDigit(int digit)
{
    if (digit < 1 || digit > 4)
        return std::nullopt;
    return SeriesType(digit);
}

// Whether a series has a table under a type, and whether it holds issues.
// The number is the state digit, second in the name of every series table
// ("10Batman" holds issues, "11Batman" none), so it is stored in every library.
enum class SeriesTableState { WithIssues = 0, Empty = 1, NoTable = 2 };

// Trade paperbacks carry a title in place of an issue number.
constexpr bool hasIssueNumbers(SeriesType type)
{
    return type != SeriesType::Trade;
}

// Miscellaneous series file their issues under categories.
constexpr bool hasCategories(SeriesType type)
{
    return type == SeriesType::Misc;
}

} // namespace iw
