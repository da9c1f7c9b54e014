#include "data/schema_upgrade.h"

#include "data/covers.h"
#include "data/db_error.h"
#include "data/issue_row.h"
#include "data/library_database.h"
#include "data/sql_names.h"
#include "data/template_schema.h"

#include <QSqlError>

#include <stdexcept>

namespace iw::schema
{

const QList<SchemaStep>& steps()
{
    // Add a step here, with its version one above the last, for every new
    // table or column; LibraryDatabase::SchemaVersion and the template follow.
    static const QList<SchemaStep> known = {
        // The collection's totals over time, for the statistics page.
        {2, [](LibraryDatabase& library) { addTemplateTable(library, ValueHistoryTable); }},
        // The issues' cover pictures.
        {3, [](LibraryDatabase& library) { addTemplateTable(library, CoverTable); }},
    };
    return known;
}

void addTemplateTable(LibraryDatabase& library, const QString& table)
{
    for (const SchemaObject& object : templateObjects()) {
        if (object.type == QLatin1String("table") && object.name == table) {
            runSql(library.database(), object.sql);
            return;
        }
    }
    const QString text = QStringLiteral("the template holds no table %1").arg(table);
    throw DbError(QSqlError(text, text, QSqlError::StatementError), QStringLiteral("CREATE TABLE"));
}

int versionOf(const LibraryDatabase& library)
{
    QSqlQuery query = runSql(library.database(), QStringLiteral("PRAGMA user_version"));
    return query.next() ? query.value(0).toInt() : 0;
}

int latestVersion(const QList<SchemaStep>& steps)
{
    return steps.isEmpty() ? 1 : steps.last().version;
}

bool upgradeDue(const LibraryDatabase& library, const QList<SchemaStep>& steps)
{
    return versionOf(library) < latestVersion(steps);
}

void upgrade(LibraryDatabase& library, const QList<SchemaStep>& steps)
{
    const int from = versionOf(library);
    if (from >= latestVersion(steps))
        return;
    Transaction transaction(library);
    for (const SchemaStep& step : steps) {
        if (step.version > from)
            step.apply(library);
    }
    // The pragma takes no bound value; the number is ours, not the file's.
    runSql(library.database(),
           QStringLiteral("PRAGMA user_version = %1").arg(latestVersion(steps)));
    transaction.commit();
    // Steps make tables with statements of their own.
    library.refreshTables();
}

void addIssueColumn(LibraryDatabase& library, const QString& name)
{
    const IssueColumn* column = issueColumn(name);
    if (!column)
        throw std::invalid_argument("not a column of the issue row: " + name.toStdString());
    // A table has the issue row's columns when it has the grade code and the
    // guest key; no other table of a library does.
    QSqlQuery tables =
        runSql(library.database(),
               QStringLiteral("SELECT m.name FROM sqlite_master AS m WHERE m.type = 'table' "
                              "AND EXISTS (SELECT 1 FROM pragma_table_info(m.name) WHERE name = ?) "
                              "AND EXISTS (SELECT 1 FROM pragma_table_info(m.name) WHERE name = ?) "
                              "AND NOT EXISTS (SELECT 1 FROM pragma_table_info(m.name) "
                              "WHERE name = ? COLLATE NOCASE)"),
               {QStringLiteral("CondID"), QStringLiteral("GuestID"), columnName(*column)});
    QStringList names;
    while (tables.next())
        names << tables.value(0).toString();
    tables.finish();
    const QString definition = QString::fromStdString(issueColumnSql(*column));
    for (const QString& table : names)
        runSql(
            library.database(),
            QStringLiteral("ALTER TABLE %1 ADD COLUMN %2").arg(quoteIdentifier(table), definition));
}

} // namespace iw::schema
