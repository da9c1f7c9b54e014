/*
 * Reads the month of the last price update from the library's **Info table. A closed library, or
 * any DbError while reading, gives the empty text.
 */
#include "library/library_info.h"

#include "data/db_error.h"
#include "data/library_database.h"
#include "data/sql_names.h"

namespace iw
{

QString LastUpdatedOf(const LibraryDatabase& library)
{
    if (!library.isOpen())
        return {};
    try {
        QSqlQuery query =
            runSql(library.database(), QStringLiteral("SELECT LastUpdated FROM %1")
                                           .arg(quoteIdentifier(QStringLiteral("**Info"))));
        // One row is read, and a table with no rows gives the empty text.
        const QString value = query.next() ? query.value(0).toString() : QString();
        query.finish();
        return value;
    } catch (const DbError&) {
        return {};
    }
}

} // namespace iw
