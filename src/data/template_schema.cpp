/*
 * Builds the template's schema once by running its script in an in-memory SQLite database, with
 * the issue columns put in place of each marker. It then reads every object back from
 * sqlite_master in creation order.
 */
#include "data/template_schema.h"

#include "data/issue_columns.h"

#include <sqlite3.h>

#include <string>

namespace iw
{

namespace
{

QList<SchemaObject> readTemplateObjects()
{
    std::string script = templateSchemaScript();
    const std::string marker = "@SERIES_COLUMNS@";
    const std::string columns = issueColumnsSql();
    // Each search starts over from the beginning, so every occurrence of the marker is replaced.
    for (auto at = script.find(marker); at != std::string::npos; at = script.find(marker))
        script.replace(at, marker.size(), columns);

    QList<SchemaObject> objects;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(":memory:", &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) ==
            SQLITE_OK &&
        sqlite3_exec(db, script.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK) {
        sqlite3_stmt* list = nullptr;
        if (sqlite3_prepare_v2(db,
                               "SELECT type, name, tbl_name, sql FROM sqlite_master WHERE name NOT "
                               "LIKE 'sqlite\\_%' ESCAPE '\\' ORDER BY rowid",
                               -1, &list, nullptr) == SQLITE_OK) {
            const auto text = [list](int column) {
                return QString::fromUtf8(
                    reinterpret_cast<const char*>(sqlite3_column_text(list, column)));
            };
            while (sqlite3_step(list) == SQLITE_ROW)
                objects << SchemaObject{text(0), text(1), text(2), text(3)};
        }
        sqlite3_finalize(list);
    }
    // If the open or the script fails, the list comes back empty; the handle is closed on every
    // path.
    sqlite3_close(db);
    return objects;
}

} // namespace

const QList<SchemaObject>& templateObjects()
{
    static const QList<SchemaObject> objects = readTemplateObjects();
    return objects;
}

} // namespace iw
