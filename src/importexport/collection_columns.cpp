#include "importexport/collection_columns.h"

#include <array>

namespace iw
{

namespace
{

struct FieldNames {
    IssueField field;
    const char* header;
    std::initializer_list<const char*> others;
};

// The header first, then the other names a column of the field goes by.
const std::array<FieldNames, IssueFieldCount>& fieldNames()
{
    static const std::array<FieldNames, IssueFieldCount> names = {{
        {IssueField::Series, "Series", {"Series Name"}},
        {IssueField::SeriesType, "Series Type", {"Type"}},
        {IssueField::SeriesNo, "Series No.", {"SeriesNo", "Series No", "Series Number", "Volume"}},
        {IssueField::Issue, "Issue#", {"Issue", "Issue No.", "Issue No", "Issue Number", "Number"}},
        {IssueField::Print, "Print", {"Print letter", "Printing"}},
        {IssueField::Title, "Title", {}},
        {IssueField::Publisher, "Publisher", {"Pub"}},
        {IssueField::Category, "Catagory", {"Category"}},
        {IssueField::Date, "Issue Date", {"Date", "Cover Date"}},
        {IssueField::Copies, "Total Copies", {"Copies", "Qty", "Quantity"}},
        {IssueField::Condition, "Condition", {"Grade", "Condition ID", "CondID"}},
        {IssueField::Price, "Price Paid", {"Cost", "Price"}},
        {IssueField::NearMint, "Near Mint Value", {"NMValue", "NM Value"}},
        {IssueField::Value, "Condition Value", {"Current Value", "Value"}},
        {IssueField::Sale, "# Of Copies For Sale", {"Copies For Sale", "Sale"}},
        {IssueField::SalePrice, "Sale Price", {"Asking Price", "SalePrice"}},
        {IssueField::Autographs,
         "# Of Autographed Copies",
         {"# Of Autograph Copies", "Autograph", "Autographs"}},
        {IssueField::AutographValue, "Autographed Value", {"Autograph Value", "AutographValue"}},
        {IssueField::Location, "Location", {}},
        {IssueField::Writer, "Writer", {}},
        {IssueField::Penciller, "Penciller", {"Artist"}},
        {IssueField::Inker, "Inker", {}},
        {IssueField::Guest1, "Guest 1", {}},
        {IssueField::Leaning1, "Guest 1 Leaning", {}},
        {IssueField::Guest2, "Guest 2", {}},
        {IssueField::Leaning2, "Guest 2 Leaning", {}},
        {IssueField::Guest3, "Guest 3", {}},
        {IssueField::Leaning3, "Guest 3 Leaning", {}},
        {IssueField::Guest4, "Guest 4", {}},
        {IssueField::Leaning4, "Guest 4 Leaning", {}},
        {IssueField::Guest5, "Guest 5", {}},
        {IssueField::Leaning5, "Guest 5 Leaning", {}},
        {IssueField::Comments, "Comments", {"Comment", "Notes"}},
    }};
    return names;
}

QString plain(const QString& header)
{
    return header.simplified().toCaseFolded();
}

} // namespace

QString fieldHeader(IssueField field)
{
    return QString::fromLatin1(fieldNames().at(int(field)).header);
}

ColumnMapping guessMapping(const QStringList& headers)
{
    ColumnMapping mapping;
    QList<bool> taken(headers.size(), false);
    for (const FieldNames& names : fieldNames()) {
        QStringList wanted{plain(QString::fromLatin1(names.header))};
        for (const char* other : names.others)
            wanted << plain(QString::fromLatin1(other));
        for (int column = 0; column < headers.size(); ++column) {
            if (!taken.at(column) && wanted.contains(plain(headers.at(column)))) {
                mapping.set(names.field, column);
                taken[column] = true;
                break;
            }
        }
    }
    return mapping;
}

} // namespace iw
