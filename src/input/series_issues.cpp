/*
 * Lists the issues of one series table for the input page, and reads the first stored row of that
 * table. Both public functions go through tableWithIssues, which trims and encodes the shown name,
 * lets FindSeriesTable set state.SeriesState, and yields a table name only when that state is
 * WithIssues. IssueListEntries reads every row in sorted order and writes a heading whenever the
 * series number changes, then one entry per row. For types with categories, only rows whose CatID
 * equals the key of the filter are kept. FirstRowOfSeries takes the lowest rowid and turns its
 * publisher key into a name.
 */
#include "input/series_issues.h"

#include "data/db_error.h"
#include "data/library_database.h"
#include "data/lookup_tables.h"
#include "data/series_tables.h"
#include "data/shared_state.h"
#include "data/sql_names.h"

namespace iw
{

namespace
{

// The table of a series with issues, or nothing.
std::optional<QString> tableWithIssues(const LibraryDatabase& library, SharedState& state,
                                       const QString& seriesName)
{
    QString name = EncodeSeriesName(seriesName.trimmed());
    // Callers see the SeriesState this call writes even when nothing is returned.
    FindSeriesTable(library, state, name);
    if (state.SeriesState != SeriesTableState::WithIssues)
        return std::nullopt;
    return SeriesTableName(state.CurrentSeriesType, SeriesTableState::WithIssues, name);
}

QString headingFor(const QString& seriesNo)
{
    return QStringLiteral("Series #") + seriesNo;
}

// An issue shows as its number and print letter (12, 12A); a book without an
// issue number (a trade paperback, a numberless special) as its title.
QString entryFor(const QVariant& issue, const QString& print, const QString& title)
{
    // A null Issue gives an empty text, so the title is used. For example, issue 12 with print "A"
    // gives "12A", while no issue with title "Tpb" and print "B" gives "Tpb B".
    const QString number = issue.toString();
    if (!number.isEmpty())
        return number + print;
    return print.isEmpty() ? title : title + QLatin1Char(' ') + print;
}

} // namespace

QStringList IssueListEntries(const LibraryDatabase& library, SharedState& state,
                             const QString& seriesName, const QString& categoryFilter)
{
    const auto table = tableWithIssues(library, state, seriesName);
    if (!table)
        return {};
    const bool miscellaneous = hasCategories(state.CurrentSeriesType);
    QString filterKey;
    // An unknown category leaves filterKey empty, and the check in the loop then drops every row.
    if (miscellaneous && !categoryFilter.isEmpty())
        filterKey = KeyOfName(library, QStringLiteral("Catagory"), categoryFilter);

    // The title breaks ties, so that books without an issue number keep one order.
    QSqlQuery rows =
        runSql(library.database(),
               QStringLiteral(
                   "SELECT \"SeriesNo\", \"Issue\", \"Print\", \"CatID\", \"Title\" "
                   "FROM %1 ORDER BY \"SeriesNo\", \"Issue\", \"Print\", \"Title\" COLLATE NOCASE")
                   .arg(quoteIdentifier(*table)));
    QStringList entries;
    // An empty table gives an empty list, with no heading.
    if (!rows.next())
        return entries;
    // The first heading is written before any row is checked. With categories and an empty filter
    // the loop breaks at once, and a filter that matches nothing still leaves this one heading.
    QString heading = rows.value(0).toString();
    entries << headingFor(heading);
    do {
        if (miscellaneous) {
            if (categoryFilter.isEmpty())
                break;
            // A filter that is no category matches no row.
            const QVariant category = rows.value(3);
            if (category.isNull() || filterKey.isEmpty() || category.toString() != filterKey)
                continue;
        }
        const QString seriesNo = rows.value(0).toString();
        // Rows are sorted by SeriesNo, so each number gets one heading. A later number whose rows
        // are all filtered out gets none: with rows in "1" and "2" and only "2" matching, the list
        // is "Series #1", "Series #2", then the entries of "2".
        if (seriesNo != heading) {
            heading = seriesNo;
            entries << headingFor(heading);
        }
        entries << entryFor(rows.value(1), rows.value(2).toString(), rows.value(4).toString());
    } while (rows.next());
    return entries;
}

std::optional<SeriesFirstRow> FirstRowOfSeries(const LibraryDatabase& library, SharedState& state,
                                               const QString& seriesName)
{
    const auto table = tableWithIssues(library, state, seriesName);
    if (!table)
        return std::nullopt;
    QSqlQuery row = runSql(library.database(),
                           QStringLiteral("SELECT \"SeriesNo\", \"PubID\" FROM %1 ORDER BY rowid "
                                          "LIMIT 1")
                               .arg(quoteIdentifier(*table)));
    if (!row.next())
        return std::nullopt;
    SeriesFirstRow first{row.value(0).toString(), {}};
    const QVariant pubKey = row.value(1);
    // Ends this query before NameOfKey runs its own lookup on the same database.
    row.finish();
    first.publisher = NameOfKey(library, QStringLiteral("Pub"), pubKey);
    return first;
}

} // namespace iw
