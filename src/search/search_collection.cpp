/*
 * Finds issues by one field across every series table. seriesInOrder lists the tables that hold
 * issues and sorts them by type and then by name, and FindIssue reads each table's rows in series
 * number, issue and print order and matches the value in C++ rather than in SQL. A previous hit is
 * passed back in as `after`: the scan resumes in that hit's table just past its rowid, so repeated
 * calls walk the hits one by one. searchFieldOfEntry turns the form's entry text into a field by
 * its place in the list.
 */
#include "search/search_collection.h"

#include "data/db_error.h"
#include "data/entry_text.h"
#include "data/library_database.h"
#include "data/name_order.h"
#include "data/series_tables.h"
#include "data/sql_names.h"

#include <QSqlQuery>

#include <algorithm>

namespace iw
{

namespace
{

struct SeriesToSearch {
    SeriesType type;
    QString name; // as the user sees it
    QString table;
};

// The series that hold issues, in the order the user sees them.
QList<SeriesToSearch> seriesInOrder(const LibraryDatabase& library)
{
    // Only tables that seriesTypeOfTable recognises and whose second character is '0' are kept;
    // the name shown to the user is decoded from the third character on.
    QList<SeriesToSearch> series;
    for (const QString& table : library.tables()) {
        const auto type = seriesTypeOfTable(table);
        if (!type || table.at(1) != QLatin1Char('0'))
            continue;
        series.append({*type, DecodeSeriesName(table.mid(2)), table});
    }
    // The sort is stable, so series whose names compare equal ignoring case keep the order that
    // tables() gave them.
    std::stable_sort(series.begin(), series.end(),
                     [](const SeriesToSearch& a, const SeriesToSearch& b) {
                         if (a.type != b.type)
                             return typeDigit(a.type) < typeDigit(b.type);
                         return lessCaseBlind(a.name, b.name);
                     });
    return series;
}

// A date as the date fields store it, however it was typed.
QString dateKey(const QString& text)
{
    return storedDate(text);
}

} // namespace

QStringList searchFieldEntries()
{
    // The order of these entries must match the order of the SearchField enum, because
    // searchFieldOfEntry turns an entry's index straight into the field.
    return {QStringLiteral("Comments"), QStringLiteral("Issue Date"), QStringLiteral("Title")};
}

std::optional<SearchField> searchFieldOfEntry(const QString& entry)
{
    const QStringList entries = searchFieldEntries();
    const int i = int(entries.indexOf(entry));
    if (i < 0)
        return std::nullopt;
    return SearchField(i);
}

QString searchColumn(SearchField field)
{
    switch (field) {
    case SearchField::IssueDate:
        return QStringLiteral("Date");
    case SearchField::Title:
        return QStringLiteral("Title");
    case SearchField::Comments:
        break;
    }
    return QStringLiteral("Comments");
}

std::optional<SearchHit> FindIssue(const LibraryDatabase& library, SearchField field,
                                   const QString& text, const std::optional<SearchHit>& after)
{
    const bool date = field == SearchField::IssueDate;
    // Matched here, not in SQL: the text is taken as it is (no wildcards), and
    // letter case is folded for every alphabet, not for ASCII alone.
    const QString wanted = date ? dateKey(text) : text;
    // A date that normalises to nothing, or an empty text, finds nothing rather than matching
    // every row.
    if (wanted.isEmpty())
        return std::nullopt;
    const QString column = quoteIdentifier(searchColumn(field));

    const QList<SeriesToSearch> series = seriesInOrder(library);
    qsizetype start = 0;
    if (after) {
        const auto at = std::find_if(series.begin(), series.end(),
                                     [&after](const auto& s) { return s.table == after->table; });
        // If the previous hit's table is no longer listed, the search starts past the last series
        // and finds nothing.
        start = at == series.end() ? series.size() : at - series.begin();
    }
    for (qsizetype s = start; s < series.size(); ++s) {
        const SeriesToSearch& one = series.at(s);
        // In the series of the issue shown, the search goes on past it.
        bool passed = !(after && s == start);
        // Sorting last by rowid gives rows with equal numbers the same order on every call, which
        // the resume-after-rowid step depends on.
        QSqlQuery rows = runSql(
            library.database(),
            QStringLiteral("SELECT rowid, \"SeriesNo\", \"Issue\", \"Print\", %1 FROM %2 WHERE "
                           "%1 IS NOT NULL ORDER BY \"SeriesNo\", \"Issue\", \"Print\", rowid")
                .arg(column, quoteIdentifier(one.table)));
        while (rows.next()) {
            const qint64 rowid = rows.value(0).toLongLong();
            if (!passed) {
                // The previous hit's own row is skipped too. If its rowid is no longer in the
                // table, no row of that series matches and the search moves on to the next series.
                passed = rowid == after->rowid;
                continue;
            }
            const QString value = rows.value(4).toString();
            // The stored date goes through the same normalisation as the typed one, so both sides
            // are compared in one form.
            const bool match = date ? dateKey(value).contains(wanted)
                                    : value.contains(wanted, Qt::CaseInsensitive);
            if (!match)
                continue;
            return SearchHit{one.type,
                             one.table,
                             one.name,
                             rowid,
                             rows.value(1).toString(),
                             rows.value(2).toString(),
                             rows.value(3).toString()};
        }
    }
    return std::nullopt;
}

} // namespace iw
