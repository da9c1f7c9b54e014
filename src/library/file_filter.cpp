/*
 * Converts a "Description|patterns|..." filter list into the ";;"-joined filter string Qt uses.
 * qtPatterns normalises one ";"-separated pattern list. bareDescription drops a bracketed pattern
 * list from a description when that list equals the patterns themselves. qtFileFilter walks the
 * parts in pairs and builds one Qt entry from each pair.
 */
#include "library/file_filter.h"

#include <QStringList>

namespace iw
{

namespace
{

QString qtPatterns(const QString& patterns)
{
    QStringList out;
    for (const QString& part : patterns.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QString pattern = part.trimmed();
        // Only the exact pattern "*.*" becomes "*"; a pattern such as "*.iwl" passes through
        // unchanged.
        if (pattern == QLatin1String("*.*"))
            out << QStringLiteral("*");
        else if (!pattern.isEmpty())
            out << pattern;
    }
    return out.join(QLatin1Char(' '));
}

// "All Files(*.*)" shown for the pattern "*.*" is "All Files".
QString bareDescription(const QString& description, const QString& patterns)
{
    QString text = description.trimmed();
    const int open = text.lastIndexOf(QLatin1Char('('));
    // For "All Files(*.*)" with patterns "*.*", both sides normalise to "*", so the text becomes
    // "All Files".
    if (open >= 0 && text.endsWith(QLatin1Char(')'))) {
        const QString inBrackets = text.mid(open + 1, text.size() - open - 2);
        if (qtPatterns(inBrackets) == qtPatterns(patterns))
            text = text.left(open).trimmed();
    }
    return text;
}

} // namespace

QString qtFileFilter(const QString& listFilter)
{
    const QStringList parts = listFilter.split(QLatin1Char('|'));
    QStringList filters;
    // A trailing description with no pattern part after it is ignored.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        const QString patterns = qtPatterns(parts.at(i + 1));
        if (patterns.isEmpty())
            continue;
        QString description = bareDescription(parts.at(i), parts.at(i + 1));
        // A pair with no description is shown by its patterns alone, for example "*.iwl (*.iwl)".
        if (description.isEmpty())
            description = patterns;
        filters << QStringLiteral("%1 (%2)").arg(description, patterns);
    }
    return filters.join(QStringLiteral(";;"));
}

} // namespace iw
