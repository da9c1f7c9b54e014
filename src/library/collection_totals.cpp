/*
 * Counts the issues, copies, series and summed value of every series table in a library, and
 * formats the totals as text. The tables are read in batches of TablesPerRead. Each batch is one
 * UNION ALL statement run through RawStatement, and tables that are not series tables are skipped.
 * issueCountOf does the same count on a file opened read-only under its own connection.
 */
#include "library/collection_totals.h"

#include "data/db_error.h"
#include "data/library_database.h"
#include "data/raw_statement.h"
#include "data/series_tables.h"
#include "data/sql_names.h"
#include "reports/report_amounts.h"

#include <QFileInfo>
#include <QLocale>
#include <QSqlDatabase>

namespace iw
{

namespace
{

CollectionTotals totalsOfTables(const QSqlDatabase& db, const QStringList& tables)
{
    CollectionTotals totals;
    // If TablesPerRead were 100, 250 tables would be read as batches of 100, 100 and 50.
    for (qsizetype at = 0; at < tables.size(); at += TablesPerRead)
        AddTotalsOfTables(db, tables.mid(at, TablesPerRead), totals);
    return totals;
}

} // namespace

void AddTotalsOfTables(const QSqlDatabase& db, const QStringList& tables, CollectionTotals& totals)
{
    // One statement for many tables: preparing one per table cost more than
    // reading its rows.
    QStringList selects;
    for (const QString& table : tables) {
        if (!seriesTypeOfTable(table))
            continue;
        // A series table is counted even when it holds no rows.
        ++totals.series;
        selects << QStringLiteral("SELECT Copies, Value FROM ") + quoteIdentifier(table);
    }
    // A batch with no series table runs no statement.
    if (selects.isEmpty())
        return;
    // Read below Qt SQL: the count reads every issue of the collection.
    RawStatement rows(db, selects.join(QStringLiteral(" UNION ALL ")));
    for (bool row = rows.run(QVariantList()); row; row = rows.next()) {
        ++totals.issues;
        // Texts that are no amount count for nothing, as in the reports.
        totals.copies += parseCount(rows.value(0).toString()).value_or(0);
        totals.valueCents += parseCents(rows.value(1).toString()).value_or(0);
    }
}

CollectionTotals CollectionTotalsOf(const LibraryDatabase& library)
{
    return totalsOfTables(library.database(), library.tables());
}

CollectionTotals CollectionTotalsOf(const QSqlDatabase& db)
{
    return totalsOfTables(db, db.tables(QSql::Tables));
}

QString CollectionTotalsText(const CollectionTotals& totals)
{
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    auto counted = [&english](qint64 n, const QString& one, const QString& many) {
        // Only exactly 1 takes the singular, so 0 gives "0 issues".
        return english.toString(n) + QLatin1Char(' ') + (n == 1 ? one : many);
    };
    return counted(totals.issues, QStringLiteral("issue"), QStringLiteral("issues")) +
           QStringLiteral(", ") +
           counted(totals.copies, QStringLiteral("copy"), QStringLiteral("copies")) +
           QStringLiteral(", ") +
           counted(totals.series, QStringLiteral("series"), QStringLiteral("series")) +
           QStringLiteral("\nTotal value ") + formatCents(totals.valueCents);
}

qint64 issueCountOf(const QString& path)
{
    // The counter gives each call its own connection name, so connections from different calls do
    // not collide.
    static int serial = 0;
    const QString name = QStringLiteral("iw-issue-count-%1").arg(++serial);
    qint64 issues = -1;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        // A path that is not a regular file gives -1 without an attempt to open it.
        if (QFileInfo(path).isFile() && db.open()) {
            try {
                issues = CollectionTotalsOf(db).issues;
            } catch (const std::exception&) {
                issues = -1;
            }
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(name);
    return issues;
}

} // namespace iw
