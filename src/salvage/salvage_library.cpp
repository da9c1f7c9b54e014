#include "salvage/salvage_library.h"

#include "data/covers.h"
#include "data/db_error.h"
#include "data/library_database.h"
#include "data/name_order.h"
#include "data/series_tables.h"
#include "data/shared_state.h"
#include "data/sql_names.h"

#include <QFileInfo>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QUrl>

#include <atomic>
#include <limits>

namespace iw
{

namespace
{

std::atomic<int> connectionCounter{0};

// The rows of one table that still read, in rowid order.
struct TableRows {
    QList<QVariantList> rows;
    QList<qint64> rowids; // of each row, in the damaged library
    bool whole = true;    // every row read
};

QStringList columnsOf(const QSqlDatabase& db, const QString& table)
{
    QStringList columns;
    QSqlQuery info = runSql(db, QStringLiteral("SELECT name FROM pragma_table_info(?)"), {table});
    while (info.next())
        columns << info.value(0).toString();
    return columns;
}

// Reads past damaged pages: a read that fails is taken up again after the
// last row read, seeking ever further until a row reads or none is left.
TableRows readRows(const QSqlDatabase& db, const QString& table, const QStringList& columns)
{
    QStringList quoted;
    for (const QString& column : columns)
        quoted << quoteIdentifier(column);
    const QString select =
        QStringLiteral("SELECT rowid, %1 FROM %2 WHERE rowid >= ? ORDER BY rowid")
            .arg(quoted.join(QStringLiteral(", ")), quoteIdentifier(table));
    const QString seek =
        QStringLiteral("SELECT rowid FROM %1 WHERE rowid >= ? ORDER BY rowid LIMIT 1")
            .arg(quoteIdentifier(table));
    constexpr qint64 First = std::numeric_limits<qint64>::min();
    constexpr qint64 Last = std::numeric_limits<qint64>::max();
    TableRows result;
    qint64 next = First; // the first rowid not yet read
    for (;;) {
        QSqlQuery query(db);
        query.setForwardOnly(true);
        bool failed = !query.prepare(select);
        if (!failed) {
            query.addBindValue(next);
            failed = !query.exec();
        }
        while (!failed && query.next()) {
            const qint64 rowid = query.value(0).toLongLong();
            if (rowid == Last)
                return result;
            next = rowid + 1;
            QVariantList row;
            for (int i = 1; i <= columns.size(); ++i)
                row << query.value(i);
            result.rows << row;
            result.rowids << rowid;
        }
        if (!failed && !query.lastError().isValid())
            return result;
        result.whole = false;
        // The first row past the damage: a growing gap finds one that reads,
        // then halving finds the first, so that no good row is skipped.
        enum class Seek { Row, End, Broken };
        const auto seekFrom = [&](qint64 from) {
            QSqlQuery probe(db);
            probe.setForwardOnly(true);
            if (!probe.prepare(seek))
                return Seek::Broken;
            probe.addBindValue(from);
            if (!probe.exec())
                return Seek::Broken;
            if (probe.next())
                return Seek::Row;
            return probe.lastError().isValid() ? Seek::Broken : Seek::End;
        };
        bool resumed = false;
        qint64 broken = next; // a seek from there fails
        for (int doubling = 0; doubling < 63 && !resumed; ++doubling) {
            const qint64 gap = qint64(1) << doubling;
            if (next > Last - gap)
                break;
            const Seek found = seekFrom(next + gap);
            if (found == Seek::End)
                return result;
            if (found == Seek::Broken) {
                broken = next + gap;
                continue;
            }
            qint64 good = next + gap;
            while (good - broken > 1) {
                const qint64 middle = broken + (good - broken) / 2;
                if (seekFrom(middle) == Seek::Broken)
                    broken = middle;
                else
                    good = middle;
            }
            next = good;
            resumed = true;
        }
        if (!resumed)
            return result;
    }
}

// Replaces the target's rows of `table` with `rows`; the rows the target
// refuses are counted. Given `rowids`, each row keeps its own, so that what
// refers to a row by it (its cover) still finds it.
int writeRows(const QSqlDatabase& target, const QString& table, const QStringList& columns,
              const QList<QVariantList>& rows, qint64* written,
              const QList<qint64>* rowids = nullptr)
{
    QStringList quoted;
    QStringList marks;
    if (rowids) {
        quoted << QStringLiteral("rowid");
        marks << QStringLiteral("?");
    }
    for (const QString& column : columns) {
        quoted << quoteIdentifier(column);
        marks << QStringLiteral("?");
    }
    QSqlQuery insert(target);
    if (!insert.prepare(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                            .arg(quoteIdentifier(table), quoted.join(QStringLiteral(", ")),
                                 marks.join(QStringLiteral(", ")))))
        throw DbError(insert.lastError(), table);
    int refused = 0;
    for (qsizetype r = 0; r < rows.size(); ++r) {
        const QVariantList& row = rows.at(r);
        const int first = rowids ? 1 : 0;
        if (rowids)
            insert.bindValue(0, rowids->at(r));
        for (int i = 0; i < row.size(); ++i)
            insert.bindValue(first + i, row.at(i));
        if (insert.exec()) {
            ++*written;
            continue;
        }
        // A row that breaks the table's rules (a scrambled value) is left
        // out; any other failure (a full disk) ends the copy.
        const DbError error(insert.lastError(), table);
        if (!error.isRowLevel())
            throw error;
        ++refused;
    }
    return refused;
}

// The columns both libraries have, in the new library's order, each under
// its name in the new library and as the damaged one spells it.
struct SharedColumns {
    QStringList target;
    QStringList source;
};

SharedColumns sharedColumns(const QStringList& source, const QStringList& target)
{
    SharedColumns shared;
    for (const QString& column : target) {
        for (const QString& other : source) {
            if (sameName(column, other)) {
                shared.target << column;
                shared.source << other;
                break;
            }
        }
    }
    return shared;
}

bool isSeriesTable(const QString& table)
{
    return seriesTypeOfTable(table).has_value() && table.size() > 2 &&
           (table.at(1) == QLatin1Char('0') || table.at(1) == QLatin1Char('1'));
}

// The covers that read, each under the table its row went to; a cover of a
// row not copied is left behind.
void copyCovers(const QSqlDatabase& source, const QSqlDatabase& target,
                const QHash<QString, QString>& holders, SalvageReport& report)
{
    const QStringList columns = {QStringLiteral("Holder"), QStringLiteral("RowKey"),
                                 QStringLiteral("Picture")};
    TableRows read;
    try {
        read = readRows(source, CoverTable, columns);
    } catch (const DbError&) {
        read.whole = false;
    }
    QList<QVariantList> kept;
    QSet<QString> intoTables;
    for (QVariantList row : std::as_const(read.rows)) {
        const auto into = holders.constFind(row.at(0).toString().toCaseFolded());
        if (into == holders.cend() || row.at(2).toByteArray().isEmpty() ||
            (!isSeriesTable(*into) && !sameName(*into, WishTable)))
            continue;
        row[0] = *into;
        kept << row;
        intoTables << *into;
    }
    runSql(target, QStringLiteral("DELETE FROM %1").arg(quoteIdentifier(CoverTable)));
    qint64 written = 0;
    const int refused = writeRows(target, CoverTable, columns, kept, &written);
    // A cover whose row did not come across (or was gone already) stays behind.
    for (const QString& table : std::as_const(intoTables))
        runSql(target,
               QStringLiteral("DELETE FROM %1 WHERE %2 = ? AND %3 NOT IN (SELECT rowid FROM %4)")
                   .arg(quoteIdentifier(CoverTable), quoteIdentifier(columns.at(0)),
                        quoteIdentifier(columns.at(1)), quoteIdentifier(table)),
               {table});
    if (!read.whole || refused > 0)
        report.unreadable << QStringLiteral("some covers");
}

} // namespace

QString SalvageReport::text(const QString& newPath) const
{
    QString text = QStringLiteral("Copied %1 series with %2 issues into the library ''%3''")
                       .arg(series)
                       .arg(issues)
                       .arg(QFileInfo(newPath).fileName());
    if (unreadable.isEmpty())
        return text + QStringLiteral("; every table read whole.");
    return text + QStringLiteral("; could not read: ") + unreadable.join(QStringLiteral(", ")) +
           QLatin1Char('.');
}

SalvageReport salvageLibrary(const QString& damagedPath, LibraryDatabase& target)
{
    SalvageReport report;
    const QString connection = QStringLiteral("inkwarden-salvage-%1").arg(++connectionCounter);
    {
        QSqlDatabase source = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        // Read-only: nothing of the damaged file is changed, not even a journal.
        QUrl url = QUrl::fromLocalFile(QFileInfo(damagedPath).absoluteFilePath());
        url.setQuery(QStringLiteral("mode=ro"));
        source.setDatabaseName(url.toString(QUrl::FullyEncoded));
        source.setConnectOptions(QStringLiteral("QSQLITE_OPEN_URI;QSQLITE_OPEN_READONLY"));
        try {
            if (!source.open())
                throw DbError(source.lastError(), QStringLiteral("open"));
            QStringList tables;
            {
                QSqlQuery names = runSql(source, QStringLiteral("SELECT name FROM sqlite_master "
                                                                "WHERE type = 'table' ORDER BY "
                                                                "name"));
                while (names.next())
                    tables << names.value(0).toString();
            }
            const QSqlDatabase db = target.database();
            Transaction transaction(target);
            // Where the rows of each table copied went, by the damaged
            // library's name, for the covers that name them.
            QHash<QString, QString> holders;
            bool coversToCopy = false;
            for (const QString& table : tables) {
                const bool series = isSeriesTable(table);
                if (sameName(table, CoverTable)) {
                    coversToCopy = target.hasTable(CoverTable);
                    continue;
                }
                if (!series &&
                    (!target.hasTable(table) || table.startsWith(QLatin1String("sqlite_"))))
                    continue;
                const QString part = LibraryDatabase::partName(table);
                QStringList from;
                try {
                    from = columnsOf(source, table);
                } catch (const DbError&) {
                }
                const QStringList to = series ? seriesColumns() : columnsOf(db, table);
                const SharedColumns columns = sharedColumns(from, to);
                if (columns.target.isEmpty()) {
                    report.unreadable << part;
                    continue;
                }
                TableRows read;
                try {
                    read = readRows(source, table, columns.source);
                } catch (const DbError&) {
                    read.whole = false;
                }
                if (read.rows.isEmpty() && !read.whole) {
                    report.unreadable << part;
                    continue;
                }
                qint64 written = 0;
                QString into = table;
                if (series) {
                    SharedState state;
                    state.CurrentSeriesType = *seriesTypeOfTable(table);
                    QString name = table.mid(2);
                    // A series kept twice (with and without issues) comes across once.
                    if (target.hasTable(SeriesTableName(state.CurrentSeriesType,
                                                        SeriesTableState::WithIssues, name)) ||
                        target.hasTable(SeriesTableName(state.CurrentSeriesType,
                                                        SeriesTableState::Empty, name))) {
                        report.unreadable << part;
                        continue;
                    }
                    // A series holds issues ("0") only when some were copied.
                    CreateSeriesTable(target, state, name,
                                      read.rows.isEmpty() ? SeriesTableState::Empty
                                                          : SeriesTableState::WithIssues);
                    into = SeriesTableName(state.CurrentSeriesType,
                                           read.rows.isEmpty() ? SeriesTableState::Empty
                                                               : SeriesTableState::WithIssues,
                                           name);
                    ++report.series;
                } else {
                    // The template's own rows give way to the library's.
                    runSql(db, QStringLiteral("DELETE FROM %1").arg(quoteIdentifier(table)));
                }
                const int refused = writeRows(db, into, columns.target, read.rows, &written,
                                              series ? &read.rowids : nullptr);
                if (series)
                    report.issues += written;
                holders.insert(table.toCaseFolded(), into);
                if (!read.whole || refused > 0)
                    report.unreadable << (series ? QStringLiteral("some issues of ")
                                                 : QStringLiteral("some rows of ")) +
                                             part;
            }
            if (coversToCopy)
                copyCovers(source, db, holders, report);
            transaction.commit();
        } catch (const DbError& e) {
            target.refreshTables();
            report = SalvageReport();
            report.failure = e.description();
        }
        source.close();
    }
    QSqlDatabase::removeDatabase(connection);
    return report;
}

} // namespace iw
