#pragma once

#include <QList>
#include <QString>
#include <QStringList>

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
inline constexpr int IssueFieldCount = int(IssueField::Comments) + 1;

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
