/*
 * Writes the SQL column definitions of a series table from the IssueColumns list. A compile-time
 * check makes sure every name can go between double quotes as it is.
 */
#include "data/issue_columns.h"

namespace iw
{

namespace
{

constexpr bool plainName(std::string_view name)
{
    for (const char c : name) {
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')))
            return false;
    }
    return !name.empty();
}

constexpr bool allPlain()
{
    for (const IssueColumn& column : IssueColumns) {
        if (!plainName(column.name))
            return false;
    }
    return true;
}

// The names are written into SQL below between double quotes as they are.
static_assert(allPlain(), "issue column names are plain letters and digits");

} // namespace

std::string issueColumnSql(const IssueColumn& column)
{
    std::string sql;
    sql += '"';
    sql += column.name;
    sql += '"';
    // For example, SeriesNo, a case-blind text column, becomes "SeriesNo" TEXT COLLATE NOCASE,
    // with its name in double quotes.
    sql += column.type == ColumnType::Text ? " TEXT" : " INTEGER";
    if (column.caseBlind)
        sql += " COLLATE NOCASE";
    return sql;
}

std::string issueColumnsSql()
{
    std::string sql;
    for (const IssueColumn& column : IssueColumns) {
        // Definitions are joined by a comma and a newline, with none before the first.
        if (!sql.empty())
            sql += ",\n";
        sql += issueColumnSql(column);
    }
    return sql;
}

} // namespace iw
