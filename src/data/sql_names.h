#pragma once

#include <QString>

namespace iw
{

// The one way an identifier (table, column or index name) enters SQL text:
// wrapped in double quotes with every inner double quote doubled. Table names
// come from what the user types, so nothing else may build them into SQL.
QString quoteIdentifier(const QString& name);

} // namespace iw
