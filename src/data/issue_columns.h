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

// What a column holds, which decides how screens show and read it.
enum class ColumnKind {
    Text,     // typed text
    Number,   // a whole number typed as such (the issue number)
    Count,    // a count of copies: a whole number, or nothing
    Money,    // an amount as the money fields write it ("$12.50")
    Date,     // month and year, stored as "0997"
    NameKey,  // the key of a name in one of the name tables
    Grade,    // the code of a grade
    GuestSet, // the key of a row of the guest table
};

struct IssueColumn {
    std::string_view name;
    ColumnType type = ColumnType::Text;
    int width = 0;            // Text: the most characters it holds
    std::int64_t minimum = 0; // Integer: the values it holds
    std::int64_t maximum = 0;
    bool caseBlind = false; // compared without regard to letter case
    std::string_view field; // what the user calls it (the input page's caption), for messages
    ColumnKind kind = ColumnKind::Text;
    bool placeInSeries = false; // series number, issue and print letter: which issue it is
    int gridPlace = -1;         // its column in the edit grid; -1: not shown there
    std::string_view gridCaption;
    bool inCsv = false;          // written to and read from spreadsheets
    std::string_view csvHeader;  // its header there; empty: `field`
    std::string_view csvAliases; // other headers it is read from, separated by '|'
    std::string_view emptyAtAdd; // what an add stores for an empty entry

    constexpr IssueColumn ofKind(ColumnKind k) const
    {
        IssueColumn c = *this;
        c.kind = k;
        return c;
    }
    constexpr IssueColumn placing() const
    {
        IssueColumn c = *this;
        c.placeInSeries = true;
        return c;
    }
    constexpr IssueColumn grid(int place, std::string_view caption) const
    {
        IssueColumn c = *this;
        c.gridPlace = place;
        c.gridCaption = caption;
        return c;
    }
    constexpr IssueColumn csv(std::string_view aliases = {}, std::string_view header = {}) const
    {
        IssueColumn c = *this;
        c.inCsv = true;
        c.csvAliases = aliases;
        c.csvHeader = header;
        return c;
    }
    constexpr IssueColumn whenEmpty(std::string_view text) const
    {
        IssueColumn c = *this;
        c.emptyAtAdd = text;
        return c;
    }
    // The header a spreadsheet column of it has.
    constexpr std::string_view header() const { return csvHeader.empty() ? field : csvHeader; }
};

// A money text as the money fields write it, up to "$9,999,999.99".
inline constexpr int MoneyTextWidth = 13;

namespace column_kinds
{

constexpr IssueColumn stored(std::string_view name, ColumnType type, int width,
                             std::int64_t minimum, std::int64_t maximum, std::string_view field)
{
    IssueColumn c{};
    c.name = name;
    c.type = type;
    c.width = width;
    c.minimum = minimum;
    c.maximum = maximum;
    c.field = field;
    return c;
}
constexpr IssueColumn text(std::string_view name, int width, std::string_view field,
                           bool caseBlind = false)
{
    IssueColumn c = stored(name, ColumnType::Text, width, 0, 0, field);
    c.caseBlind = caseBlind;
    return c;
}
constexpr IssueColumn money(std::string_view name, std::string_view field)
{
    return text(name, MoneyTextWidth, field).ofKind(ColumnKind::Money);
}
// 16-bit signed ("integer"), 32-bit signed ("long") and 8-bit unsigned ("byte").
constexpr IssueColumn int16(std::string_view name, std::string_view field)
{
    return stored(name, ColumnType::Integer, 0, -32768, 32767, field);
}
constexpr IssueColumn int32(std::string_view name, std::string_view field)
{
    return stored(name, ColumnType::Integer, 0, -2147483648LL, 2147483647LL, field);
}
constexpr IssueColumn byte(std::string_view name, std::string_view field)
{
    return stored(name, ColumnType::Integer, 0, 0, 255, field);
}
constexpr IssueColumn nameKey(std::string_view name, std::string_view field)
{
    return int32(name, field).ofKind(ColumnKind::NameKey);
}

} // namespace column_kinds

// Every column of an issue row, in table order: how it is stored, what the
// user calls it (the input page's captions), its place and caption in the
// edit grid, and its header in spreadsheets. The grid, the import and export,
// the writes and their checks are all built from this list: a new column is
// one entry here and a schema upgrade step that adds it to every series table.
inline constexpr auto IssueColumns = std::to_array<IssueColumn>({
    column_kinds::text("SeriesNo", 2, "Series No.", true)
        .placing()
        .grid(0, "Series No.")
        .csv("SeriesNo|Series No|Series Number|Volume")
        .whenEmpty("1"),
    column_kinds::int16("Issue", "Issue#")
        .ofKind(ColumnKind::Number)
        .placing()
        .grid(1, "Issue")
        .csv("Issue|Issue No.|Issue No|Issue Number|Number"),
    column_kinds::text("Print", 2, "Print letter", true)
        .placing()
        .grid(2, "Print")
        .csv("Print letter|Printing", "Print"),
    column_kinds::money("Value", "Condition Value")
        .grid(3, "Current Value")
        .csv("Current Value|Value"),
    column_kinds::money("NMValue", "Near Mint Value")
        .grid(4, "Near Mint Value")
        .csv("NMValue|NM Value"),
    column_kinds::text("Title", 50, "Title").grid(7, "Title").csv(),
    column_kinds::nameKey("CatID", "Catagory").grid(11, "CatID").csv("Category"),
    column_kinds::nameKey("LocID", "Location").grid(8, "LocID").csv(),
    column_kinds::nameKey("PubID", "Publisher").grid(9, "PubID").csv("Pub"),
    column_kinds::nameKey("ArtistID", "Penciller").grid(10, "ArtistID").csv("Artist"),
    column_kinds::nameKey("InkID", "Inker").grid(15, "InkID").csv(),
    column_kinds::nameKey("WriterID", "Writer").grid(12, "WriterID").csv(),
    column_kinds::byte("CondID", "Condition")
        .ofKind(ColumnKind::Grade)
        .grid(21, "Condition ID")
        .csv("Grade|Condition ID|CondID"),
    column_kinds::int32("GuestID", "Guest Stars").ofKind(ColumnKind::GuestSet).grid(13, "GuestID"),
    column_kinds::int16("Sale", "# Of Copies For Sale")
        .ofKind(ColumnKind::Count)
        .grid(18, "Copies For Sale")
        .csv("Copies For Sale|Sale")
        .whenEmpty("0"),
    column_kinds::money("SalePrice", "Sale Price")
        .grid(19, "Asking Price")
        .csv("Asking Price|SalePrice"),
    column_kinds::text("Autograph", 3, "# Of Autographed Copies")
        .ofKind(ColumnKind::Count)
        .grid(16, "# Of Autograph Copies")
        .csv("# Of Autograph Copies|Autograph|Autographs")
        .whenEmpty("0"),
    column_kinds::money("AutographValue", "Autographed Value")
        .grid(17, "Autograph Value")
        .csv("Autograph Value|AutographValue"),
    column_kinds::money("Cost", "Price Paid").grid(6, "Price Paid").csv("Cost|Price"),
    column_kinds::text("Date", 9, "Issue Date")
        .ofKind(ColumnKind::Date)
        .grid(14, "Date")
        .csv("Date|Cover Date"),
    column_kinds::text("Copies", 4, "Total Copies")
        .ofKind(ColumnKind::Count)
        .grid(5, "Copies")
        .csv("Copies|Qty|Quantity")
        .whenEmpty("1"),
    column_kinds::text("Comments", 50, "Comments").grid(20, "Comments").csv("Comment|Notes"),
});

// The number of columns the edit grid shows.
constexpr int gridColumnCount()
{
    int count = 0;
    for (const IssueColumn& column : IssueColumns)
        count += column.gridPlace >= 0 ? 1 : 0;
    return count;
}

// The grid's places run from 0 without a gap or a place taken twice.
constexpr bool gridPlacesWhole()
{
    for (int place = 0; place < gridColumnCount(); ++place) {
        int holders = 0;
        for (const IssueColumn& column : IssueColumns)
            holders += column.gridPlace == place ? 1 : 0;
        if (holders != 1)
            return false;
    }
    return true;
}
static_assert(gridPlacesWhole(), "every place of the edit grid holds exactly one column");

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
// The definition of one of them, as issueColumnsSql() writes it.
std::string issueColumnSql(const IssueColumn& column);

} // namespace iw
