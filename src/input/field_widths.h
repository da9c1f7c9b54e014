#pragma once

#include "data/issue_columns.h"
#include "data/lookup_tables.h"
#include "data/series_tables.h"

namespace iw::FieldWidth
{

// The longest text each entry field takes: the width of the column that
// keeps it, so that nothing typed can be too long for the library. Money
// fields take MoneyTextWidth.

// Name columns of the name tables: Pub, Location, Catagory, Artist, Inker,
// Writer and Char of Charactor.
constexpr int Name = MaxNameLength;
constexpr int SeriesName = MaxSeriesNameLength;
constexpr int SeriesNo = issueFieldLength("SeriesNo");
constexpr int Print = issueFieldLength("Print");
constexpr int Title = issueFieldLength("Title");
constexpr int Comments = issueFieldLength("Comments");
constexpr int Copies = issueFieldLength("Copies");
constexpr int Autograph = issueFieldLength("Autograph");
// Issue and Sale are 16-bit numbers: "-32768" is the longest; the range
// itself is checked before the row is written.
constexpr int Issue = issueFieldLength("Issue");
constexpr int Sale = issueFieldLength("Sale");

} // namespace iw::FieldWidth
