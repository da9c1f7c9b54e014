/*
 * Quotes an identifier for SQL text; for example, my"t becomes "my""t".
 */
#include "data/sql_names.h"

namespace iw
{

QString quoteIdentifier(const QString& name)
{
    QString quoted;
    quoted.reserve(name.size() + 2);
    quoted += QLatin1Char('"');
    for (const QChar c : name) {
        if (c == QLatin1Char('"'))
            quoted += QLatin1Char('"');
        quoted += c;
    }
    quoted += QLatin1Char('"');
    return quoted;
}

} // namespace iw
