#pragma once

#include "data/issue_columns.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <string_view>

namespace iw
{

// The fields of an issue a spreadsheet's columns can be read into, in the
// order the export writes them.
enum class IssueField {
    Series,
    SeriesType,
    SeriesNo,
    Issue,
    Print,
    Title,
    Publisher,
    Category,
    Date,
    Copies,
    Condition,
    Price,
    NearMint,
    Value,
    Sale,
    SalePrice,
    Autographs,
    AutographValue,
    Location,
    Writer,
    Penciller,
    Inker,
    Guest1,
    Leaning1,
    Guest2,
    Leaning2,
    Guest3,
    Leaning3,
    Guest4,
    Leaning4,
    Guest5,
    Leaning5,
    Comments,
};

// The column of the issue row each of the fields above stands for; empty for
// the fields that are no one column (the series, its type, the guests and
// their leanings). The columns of the row that are written to spreadsheets
// and named nowhere here follow Comments, in table order.
inline constexpr std::array<std::string_view, int(IssueField::Comments) + 1> FieldColumns = {
    {"",        "",         "SeriesNo", "Issue",     "Print",     "Title",
     "PubID",   "CatID",    "Date",     "Copies",    "CondID",    "Cost",
     "NMValue", "Value",    "Sale",     "SalePrice", "Autograph", "AutographValue",
     "LocID",   "WriterID", "ArtistID", "InkID",     "",          "",
     "",        "",         "",         "",          "",          "",
     "",        "",         "Comments"}};

constexpr bool namedByField(std::string_view column)
{
    for (const std::string_view named : FieldColumns) {
        if (named == column)
            return true;
    }
    return false;
}
// The columns written to spreadsheets that have no field above.
constexpr int otherCsvColumnCount()
{
    int count = 0;
    for (const IssueColumn& column : IssueColumns)
        count += column.inCsv && !namedByField(column.name) ? 1 : 0;
    return count;
}
constexpr bool fieldColumnsKnown()
{
    for (const std::string_view named : FieldColumns) {
        bool found = named.empty();
        for (const IssueColumn& column : IssueColumns)
            found = found || (column.name == named && column.inCsv);
        if (!found)
            return false;
    }
    return true;
}
static_assert(fieldColumnsKnown(), "every field of a spreadsheet names a column it may hold");

inline constexpr int IssueFieldCount = int(IssueField::Comments) + 1 + otherCsvColumnCount();

// The column of the issue row a field stands for; nullptr for none.
const IssueColumn* columnOfField(IssueField field);

// The header the export writes for a field: the input page's caption where
// it has one.
QString fieldHeader(IssueField field);
inline IssueField guestField(int slot)
{
    return IssueField(int(IssueField::Guest1) + 2 * slot);
}
inline IssueField leaningField(int slot)
{
    return IssueField(int(IssueField::Leaning1) + 2 * slot);
}

// Which column of the file each field is read from (-1: none).
struct ColumnMapping {
    QList<int> columns = QList<int>(IssueFieldCount, -1);

    int column(IssueField field) const { return columns.at(int(field)); }
    void set(IssueField field, int column) { columns[int(field)] = column; }
};

// The fields whose name a header gives, letter case and surrounding spaces
// ignored: the export's headers, the captions of the input page and the edit
// grid, the series-table column names and a few common words ("Grade",
// "Qty"). A column serves one field; the first column naming a field wins.
ColumnMapping guessMapping(const QStringList& headers);

} // namespace iw
