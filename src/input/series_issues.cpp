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
    FindSeriesTable(library, state, name);
    if (state.SeriesState != 0)
        return std::nullopt;
    return SeriesTableName(state.CurrentSeriesType, 0, name);
}

QString headingFor(const QString& seriesNo)
{
    return QStringLiteral("Series #") + seriesNo;
}

} // namespace

QStringList IssueListEntries(const LibraryDatabase& library, SharedState& state,
                             const QString& seriesName, const QString& categoryFilter)
{
    const auto table = tableWithIssues(library, state, seriesName);
    if (!table)
        return {};
    const bool miscellaneous = state.CurrentSeriesType == 4;
    QString filterKey;
    if (miscellaneous && !categoryFilter.isEmpty())
        filterKey = KeyOfName(library, QStringLiteral("Catagory"), categoryFilter);

    QSqlQuery rows = runSql(library.database(),
                            QStringLiteral("SELECT \"SeriesNo\", \"Issue\", \"Print\", \"CatID\" "
                                           "FROM %1 ORDER BY \"SeriesNo\", \"Issue\", \"Print\"")
                                .arg(quoteIdentifier(*table)));
    QStringList entries;
    if (!rows.next())
        return entries;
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
        if (seriesNo != heading) {
            heading = seriesNo;
            entries << headingFor(heading);
        }
        entries << rows.value(1).toString() + rows.value(2).toString();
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
    row.finish();
    first.publisher = NameOfKey(library, QStringLiteral("Pub"), pubKey);
    return first;
}

} // namespace iw
