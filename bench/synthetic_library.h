#pragma once

#include <QString>

namespace iw::bench
{

// Builds a library at `path` from the template with `seriesCount` series
// (names from the shared hero names, varied to stay unique, spread over the
// four types, one in ten without issues) and `issuesPerSeries` issues each,
// with names in every list. With `regularOnly` every series is a regular
// series with issues.
void makeSyntheticLibrary(const QString& templatePath, const QString& heroNamesPath,
                          const QString& path, int seriesCount, int issuesPerSeries,
                          bool regularOnly = false);

} // namespace iw::bench
