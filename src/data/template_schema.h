#pragma once

#include <QList>
#include <QString>

namespace iw
{

// One entry of a library's schema, as the engine lists it.
struct SchemaObject {
    QString type; // "table", "index", "view" or "trigger"
    QString name;
    QString table; // the table or view it belongs to; its own name for a table or view
    QString sql;   // the statement that made it, as the engine keeps it
};

// The script the template library is built from (resources/template.sql), as
// the build found it, with its marker for the series columns still in it.
const char* templateSchemaScript();

// What the template holds, in the order the script makes it, the engine's
// own tables left out: every library starts as a copy of it. Made once, in a
// database in memory, from the same script and series columns as the template.
const QList<SchemaObject>& templateObjects();

} // namespace iw
