#pragma once

#include "data/series_tables.h"

namespace iw::FieldWidth
{

// The longest text each entry field takes: the width of the column that
// keeps it, so that nothing typed can be too long for the library. Money
// fields keep their own lengths (MoneyEdit).

// Name columns of the lookup tables: Pub, Location, Catagory, Artist, Inker,
// Writer and Char of Charactor.
constexpr int Name = 50;
constexpr int SeriesName = MaxSeriesNameLength;
constexpr int SeriesNo = 2;
constexpr int Print = 2;
constexpr int Title = 50;
constexpr int Comments = 50;
constexpr int Copies = 4;
constexpr int Autograph = 3;
// Issue and Sale are 16-bit numbers: "-32768" is the longest; the range
// itself is the table's to check.
constexpr int Issue = 6;
constexpr int Sale = 6;

} // namespace iw::FieldWidth
