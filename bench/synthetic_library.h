#pragma once

#include <QString>
#include <QStringList>

class QTextStream;

namespace iw::bench
{

// The size a benchmark is asked for on its command line: the number of
// series, then the issues of each.
struct BenchSize {
    int series;
    int issues;
};
BenchSize benchSize(int argc, char** argv, int defaultSeries, int defaultIssues = 20);

// Names the generator's output: raised whenever makeSyntheticLibrary makes a
// different library, so that libraries kept from earlier runs are not reused.
inline constexpr int GeneratorVersion = 1;

// The shared hero names that can be series names.
QStringList heroNames();

// makeSyntheticLibrary from the program's template and the hero names, with
// the time it took written to `out`.
void generateLibrary(QTextStream& out, const QString& path, BenchSize size,
                     bool regularOnly = false);

// Builds a library at `path` from the template with `seriesCount` series
// (names from the shared hero names, varied to stay unique, spread over the
// four types, one in ten without issues, those too of every type) and `issuesPerSeries` issues
// each, with names in every list, grades of every kind and a guest set on one issue in five. One
// transaction, prepared statements. With `regularOnly` every series is a regular series with
// issues.
void makeSyntheticLibrary(const QString& templatePath, const QString& heroNamesPath,
                          const QString& path, int seriesCount, int issuesPerSeries,
                          bool regularOnly = false);

} // namespace iw::bench
