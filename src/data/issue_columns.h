#pragma once

// The columns of a series table (one row is one owned issue in one
// condition), stated once. The program creates its series tables, writes and
// checks their rows from this list, and the build makes the template's
// CMClear from it, so every table with issue columns has the same ones.
// Plain C++ without Qt, because the tool that builds the template uses it too.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace iw
{

enum class ColumnType { Text, Integer };

struct IssueColumn {
    std::string_view name;
    ColumnType type;
    int width;            // Text: the most characters it holds
    std::int64_t minimum; // Integer: the values it holds
    std::int64_t maximum;
    bool caseBlind;         // compared without regard to letter case
    std::string_view field; // what the user calls it, for messages
};

// A money text as the money fields write it, up to "$9,999,999.99".
inline constexpr int MoneyTextWidth = 13;

namespace column_kinds
{

constexpr IssueColumn text(std::string_view name, int width, std::string_view field,
                           bool caseBlind = false)
{
    return {name, ColumnType::Text, width, 0, 0, caseBlind, field};
}
constexpr IssueColumn money(std::string_view name, std::string_view field)
{
    return text(name, MoneyTextWidth, field);
}
// 16-bit signed ("integer"), 32-bit signed ("long") and 8-bit unsigned ("byte").
constexpr IssueColumn int16(std::string_view name, std::string_view field)
{
    return {name, ColumnType::Integer, 0, -32768, 32767, false, field};
}
constexpr IssueColumn int32(std::string_view name, std::string_view field)
{
    return {name, ColumnType::Integer, 0, -2147483648LL, 2147483647LL, false, field};
}
constexpr IssueColumn byte(std::string_view name, std::string_view field)
{
    return {name, ColumnType::Integer, 0, 0, 255, false, field};
}

} // namespace column_kinds

// In table order; field names are the captions of the input page.
inline constexpr std::array<IssueColumn, 22> IssueColumns = {{
    column_kinds::text("SeriesNo", 2, "Series No.", true),
    column_kinds::int16("Issue", "Issue#"),
    column_kinds::text("Print", 2, "Print letter", true),
    column_kinds::money("Value", "Condition Value"),
    column_kinds::money("NMValue", "Near Mint Value"),
    column_kinds::text("Title", 50, "Title"),
    column_kinds::int32("CatID", "Catagory"),
    column_kinds::int32("LocID", "Location"),
    column_kinds::int32("PubID", "Publisher"),
    column_kinds::int32("ArtistID", "Penciller"),
    column_kinds::int32("InkID", "Inker"),
    column_kinds::int32("WriterID", "Writer"),
    column_kinds::byte("CondID", "Condition"),
    column_kinds::int32("GuestID", "Guest Stars"),
    column_kinds::int16("Sale", "# Of Copies For Sale"),
    column_kinds::money("SalePrice", "Sale Price"),
    column_kinds::text("Autograph", 3, "# Of Autographed Copies"),
    column_kinds::money("AutographValue", "Autographed Value"),
    column_kinds::money("Cost", "Price Paid"),
    column_kinds::text("Date", 9, "Issue Date"),
    column_kinds::text("Copies", 4, "Total Copies"),
    column_kinds::text("Comments", 50, "Comments"),
}};

namespace column_kinds
{
constexpr int decimalLength(std::int64_t n)
{
    int length = n < 0 ? 2 : 1;
    for (n = n < 0 ? -(n / 10) : n / 10; n != 0; n /= 10)
        ++length;
    return length;
}
} // namespace column_kinds

// The most characters an entry field for the column takes: a text column's
// width, or the length of the longest whole number an integer column holds
// ("-32768"). 0 for a name that is no column.
constexpr int issueFieldLength(std::string_view name)
{
    for (const IssueColumn& column : IssueColumns) {
        if (column.name != name)
            continue;
        if (column.type == ColumnType::Text)
            return column.width;
        const int low = column_kinds::decimalLength(column.minimum);
        const int high = column_kinds::decimalLength(column.maximum);
        return low > high ? low : high;
    }
    return 0;
}

// The column definitions of a series table for CREATE TABLE ... STRICT:
// typed columns with their collations and nothing else. Widths and ranges
// are checked in code before a row is written; checks in every table made
// opening a library of thousands of series slow.
std::string issueColumnsSql();

} // namespace iw
