/*
 * Ties the fields of a spreadsheet to columns of the issue row and to the headers that name them,
 * and guesses a file's mapping from its header row. columnOfField builds one table, once:
 * FieldColumns in field order, then the spreadsheet columns that FieldColumns leaves out.
 * fieldHeaders builds, once, each field's header names from that table, or from
 * headersOfOtherField for fields with no column. guessMapping matches a file's headers against
 * those names.
 */
#include "importexport/collection_columns.h"

#include "data/issue_row.h"

namespace iw
{

namespace
{

// The headers of the fields that are no one column: the header first, then
// the other names a column of the field goes by.
QStringList headersOfOtherField(IssueField field)
{
    switch (field) {
    case IssueField::Series:
        return {QStringLiteral("Series"), QStringLiteral("Series Name")};
    case IssueField::SeriesType:
        return {QStringLiteral("Series Type"), QStringLiteral("Type")};
    default:
        break;
    }
    // Guests and leanings alternate from Guest1, so half the offset is the slot: Leaning2 is
    // offset 3, slot 1, header "Guest 2 Leaning".
    const int slot = (int(field) - int(IssueField::Guest1)) / 2;
    const QString guest = QStringLiteral("Guest %1").arg(slot + 1);
    if (field == leaningField(slot))
        return {guest + QStringLiteral(" Leaning")};
    return {guest};
}

// Every header a field goes by, its own first.
const QList<QStringList>& fieldHeaders()
{
    static const QList<QStringList> headers = [] {
        QList<QStringList> list;
        for (int f = 0; f < IssueFieldCount; ++f) {
            const IssueColumn* column = columnOfField(IssueField(f));
            list << (column ? csvHeaders(*column) : headersOfOtherField(IssueField(f)));
        }
        return list;
    }();
    return headers;
}

QString plain(const QString& header)
{
    // Surrounding spaces go, inner runs shrink to one space and case is folded, so "  SERIES
    // name " matches "Series Name".
    return header.simplified().toCaseFolded();
}

} // namespace

const IssueColumn* columnOfField(IssueField field)
{
    static const QList<const IssueColumn*> columns = [] {
        QList<const IssueColumn*> list;
        // An empty name still adds an entry (nullptr), so every field keeps its own index in the
        // list.
        for (const std::string_view name : FieldColumns)
            list << (name.empty() ? nullptr : issueColumn(columnText(name)));
        for (const IssueColumn* column : csvColumns()) {
            if (!namedByField(column->name))
                list << column;
        }
        return list;
    }();
    // value() gives nullptr for an index past the list.
    return columns.value(int(field));
}

QString fieldHeader(IssueField field)
{
    return fieldHeaders().at(int(field)).first();
}

ColumnMapping guessMapping(const QStringList& headers)
{
    ColumnMapping mapping;
    // A column serves at most one field; fields are tried in enum order, so an earlier field
    // claims a column first.
    QList<bool> taken(headers.size(), false);
    for (int f = 0; f < IssueFieldCount; ++f) {
        QStringList wanted;
        for (const QString& header : fieldHeaders().at(f))
            wanted << plain(header);
        for (int column = 0; column < headers.size(); ++column) {
            // Only the first free column that names the field is taken; later columns with the
            // same header stay free for other fields.
            if (!taken.at(column) && wanted.contains(plain(headers.at(column)))) {
                mapping.set(IssueField(f), column);
                taken[column] = true;
                break;
            }
        }
    }
    return mapping;
}

} // namespace iw
