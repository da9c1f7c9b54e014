/*
 * Keeps cover pictures in one table keyed by the name of the table holding the row and the row's
 * key, building each statement from quoted names and running it through runSql, which throws
 * DbError. Reading, removing, moving and following a renamed table do nothing when the library has
 * no cover table; storeCover does not check. applyCoverEdit writes an edit either directly or
 * through a caller's StatementCache.
 */
#include "data/covers.h"

#include "data/db_error.h"
#include "data/library_database.h"
#include "data/sql_names.h"
#include "data/statement_cache.h"

namespace iw
{

namespace
{

const QString HolderColumn = QStringLiteral("Holder");
const QString RowColumn = QStringLiteral("RowKey");
const QString PictureColumn = QStringLiteral("Picture");

// A library not yet upgraded (opened read-only) has no covers to read and
// takes none.
bool holdsCovers(const LibraryDatabase& library)
{
    return library.hasTable(CoverTable);
}

QString storeCoverSql()
{
    return QStringLiteral("INSERT OR REPLACE INTO %1 (%2, %3, %4) VALUES (?, ?, ?)")
        .arg(quoteIdentifier(CoverTable), quoteIdentifier(HolderColumn), quoteIdentifier(RowColumn),
             quoteIdentifier(PictureColumn));
}

QString removeCoverSql()
{
    return QStringLiteral("DELETE FROM %1 WHERE %2 = ? AND %3 = ?")
        .arg(quoteIdentifier(CoverTable), quoteIdentifier(HolderColumn),
             quoteIdentifier(RowColumn));
}

} // namespace

std::optional<QByteArray> readCover(const LibraryDatabase& library, const QString& holder,
                                    qint64 row)
{
    if (!holdsCovers(library))
        return std::nullopt;
    // Values bind by position, holder first and row second, matching the order of the
    // placeholders.
    QSqlQuery query = runSql(library.database(),
                             QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ? AND %4 = ?")
                                 .arg(quoteIdentifier(PictureColumn), quoteIdentifier(CoverTable),
                                      quoteIdentifier(HolderColumn), quoteIdentifier(RowColumn)),
                             {holder, row});
    // A missing row answers the same as a library without covers: nothing.
    if (!query.next())
        return std::nullopt;
    return query.value(0).toByteArray();
}

void storeCover(const LibraryDatabase& library, const QString& holder, qint64 row,
                const QByteArray& picture)
{
    runSql(library.database(), storeCoverSql(), {holder, row, picture});
}

void removeCover(const LibraryDatabase& library, const QString& holder, qint64 row)
{
    if (!holdsCovers(library))
        return;
    runSql(library.database(), removeCoverSql(), {holder, row});
}

void moveCover(const LibraryDatabase& library, const QString& fromHolder, qint64 fromRow,
               const QString& toHolder, qint64 toRow)
{
    if (!holdsCovers(library))
        return;
    // A stale cover where the row lands would clash with the one coming.
    removeCover(library, toHolder, toRow);
    // Each of %2 and %3 appears twice and arg fills both; the new holder and row bind first for
    // SET, then the old ones for WHERE.
    runSql(library.database(),
           QStringLiteral("UPDATE %1 SET %2 = ?, %3 = ? WHERE %2 = ? AND %3 = ?")
               .arg(quoteIdentifier(CoverTable), quoteIdentifier(HolderColumn),
                    quoteIdentifier(RowColumn)),
           {toHolder, toRow, fromHolder, fromRow});
}

void followRenamedTable(const LibraryDatabase& library, const QString& from, const QString& to)
{
    if (!holdsCovers(library))
        return;
    runSql(library.database(),
           QStringLiteral("UPDATE %1 SET %2 = ? WHERE %2 = ?")
               .arg(quoteIdentifier(CoverTable), quoteIdentifier(HolderColumn)),
           {to, from});
}

void renameSeriesTable(LibraryDatabase& library, const QString& from, const QString& to)
{
    library.renameTable(from, to);
    followRenamedTable(library, from, to);
}

void applyCoverEdit(const LibraryDatabase& library, const QString& holder, qint64 row,
                    const CoverEdit& edit, StatementCache* statements)
{
    if (!edit.changed)
        return;
    // The direct path goes through removeCover and storeCover, so only removal checks for the
    // cover table.
    if (!statements) {
        if (edit.picture.isEmpty())
            removeCover(library, holder, row);
        else
            storeCover(library, holder, row, edit.picture);
        return;
    }
    // The cached path mirrors the direct one: removal is skipped without a cover table, while
    // storing runs unchecked.
    if (edit.picture.isEmpty()) {
        if (holdsCovers(library))
            statements->run(removeCoverSql(), {holder, row});
    } else {
        statements->run(storeCoverSql(), {holder, row, edit.picture});
    }
}

} // namespace iw
