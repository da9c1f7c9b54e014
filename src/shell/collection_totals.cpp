/*
 * Counts a library's issues, copies, series and total value, and formats them as text. Both
 * CollectionTotalsOf overloads run totalsOfTables, which skips tables that are not series tables
 * and sums every row of the rest. CollectionTotalsOfFile opens a read-only SQLite connection of
 * its own under a fresh name, runs the same count and removes the connection afterwards.
 */
#include "shell/collection_totals.h"

#include "data/db_error.h"
#include "data/library_database.h"
#include "data/series_tables.h"
#include "data/sql_names.h"
#include "reports/report_amounts.h"

#include <QFileInfo>
#include <QLocale>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QUrl>

#include <atomic>

namespace iw
{

namespace
{

CollectionTotals totalsOfTables(const QSqlDatabase& db, const QStringList& tables)
{
    CollectionTotals totals;
    for (const QString& table : tables) {
        // A table with no series type adds nothing to any total, not even the series count.
        if (!seriesTypeOfTable(table))
            continue;
        ++totals.series;
        QSqlQuery rows =
            runSql(db, QStringLiteral("SELECT Copies, Value FROM ") + quoteIdentifier(table));
        while (rows.next()) {
            ++totals.issues;
            // Texts that are no amount count for nothing, as in the reports.
            totals.copies += parseCount(rows.value(0).toString()).value_or(0);
            totals.valueCents += parseCents(rows.value(1).toString()).value_or(0);
        }
    }
    return totals;
}

} // namespace

CollectionTotals CollectionTotalsOf(const LibraryDatabase& library)
{
    return totalsOfTables(library.database(), library.tables());
}

CollectionTotals CollectionTotalsOf(const QSqlDatabase& db)
{
    return totalsOfTables(db, db.tables(QSql::Tables));
}

std::optional<CollectionTotals> CollectionTotalsOfFile(const QString& path)
{
    static std::atomic<int> counter{0};
    // Each call gets a distinct connection name, so calls on different threads never replace one
    // another's connection.
    const QString connection = QStringLiteral("inkwarden-totals-%1").arg(++counter);
    std::optional<CollectionTotals> totals;
    {
        // The handle lives only in this block, so it is gone before removeDatabase below; Qt warns
        // when a connection still in use is removed.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        QUrl url = QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath());
        // mode=ro, read because QSQLITE_OPEN_URI is set, opens the file read-only; the busy
        // timeout makes a locked read wait before failing.
        url.setQuery(QStringLiteral("mode=ro"));
        db.setDatabaseName(url.toString(QUrl::FullyEncoded));
        db.setConnectOptions(
            QStringLiteral("QSQLITE_OPEN_URI;QSQLITE_OPEN_READONLY;QSQLITE_BUSY_TIMEOUT=2000"));
        if (db.open()) {
            try {
                runSql(db, QStringLiteral("PRAGMA trusted_schema = OFF"));
                totals = CollectionTotalsOf(db);
            } catch (const DbError&) {
                // A failed read gives nothing rather than partial sums.
                totals.reset();
            }
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(connection);
    return totals;
}

QString CollectionTotalsText(const CollectionTotals& totals)
{
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    auto counted = [&english](qint64 n, const QString& one, const QString& many) {
        // For example, 1 gives "1 issue" and 1204 gives "1,204 issues", using the US group
        // separator.
        return english.toString(n) + QLatin1Char(' ') + (n == 1 ? one : many);
    };
    return counted(totals.issues, QStringLiteral("issue"), QStringLiteral("issues")) +
           QStringLiteral(", ") +
           counted(totals.copies, QStringLiteral("copy"), QStringLiteral("copies")) +
           QStringLiteral(", ") +
           counted(totals.series, QStringLiteral("series"), QStringLiteral("series")) +
           QStringLiteral("\nTotal value ") + formatCents(totals.valueCents);
}

} // namespace iw
