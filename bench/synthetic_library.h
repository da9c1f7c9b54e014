#pragma once

#include <QString>

namespace iw::bench
{

// Builds a library at `path` from the template with `seriesCount` series
// (names from the shared hero names, varied to stay unique, spread over the
// four types) and `issuesPerSeries` issues each, with names in every list.
void makeSyntheticLibrary(const QString& templatePath, const QString& heroNamesPath,
                          const QString& path, int seriesCount, int issuesPerSeries);

} // namespace iw::bench
