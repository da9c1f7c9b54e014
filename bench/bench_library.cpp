// Measures the data layer on large synthetic libraries: opening a library,
// probing and listing series, and turning names into keys.
// Usage: bench_library [series] [issues-per-series]
#include "synthetic_library.h"

#include "data/library_database.h"
#include "data/lookup_tables.h"
#include "data/series_tables.h"
#include "data/shared_state.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTextStream>

using namespace iw;

// Builds a synthetic library in a temporary folder, then times its open and three lookups on it,
// each in a loop so one total covers many calls.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const bench::BenchSize size = bench::benchSize(argc, argv, 2000);
    QTextStream out(stdout);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bench.iwl"));
    bench::generateLibrary(out, path, size);

    QElapsedTimer timer;

    LibraryDatabase library;
    timer.restart();
    QString error;
    if (!library.open(path, &error)) {
        out << error << "\n";
        return 1;
    }
    out << "open: " << timer.elapsed() << " ms (" << library.tables().size() << " tables)\n";

    // The same state object is reused by every lookup below, so later calls see what earlier ones
    // left in it.
    SharedState state;
    timer.restart();
    int found = 0;
    for (int i = 0; i < 10000; ++i) {
        QString name = QStringLiteral("Batman");
        FindSeriesTable(library, state, name);
        // Counts the lookups that found a table; the count is read only by the exit code at the
        // end.
        found += state.SeriesState != SeriesTableState::NoTable;
    }
    out << "FindSeriesTable x10000: " << timer.elapsed() << " ms\n";

    timer.restart();
    qsizetype listed = 0;
    for (int i = 0; i < 100; ++i)
        listed += ListSeriesOfType(library, state, SeriesListMode::InputPage).size();
    // Dividing by the 100 calls gives the average list length, e.g. 30000 entries in all prints
    // 300 each.
    out << "ListSeriesOfType x100: " << timer.elapsed() << " ms (" << listed / 100 << " each)\n";

    timer.restart();
    // Keeps adding to `listed` after its average was printed; the sum is not shown again.
    for (int i = 0; i < 100; ++i)
        listed += ListAllSeries(library, SeriesEntryForm::Typed).size();
    out << "ListAllSeries x100: " << timer.elapsed() << " ms\n";

    timer.restart();
    for (int i = 0; i < 1000; ++i)
        KeyOfName(library, QStringLiteral("Pub"), QStringLiteral("batman comics"));
    out << "KeyOfName x1000: " << timer.elapsed() << " ms\n";
    // `found` is a count of up to 10000, never negative, so reaching here exits with 0.
    return found >= 0 ? 0 : 1;
}
