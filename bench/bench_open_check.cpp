// Measures the check of a library's soundness made on every open, beside the
// open itself, on a large synthetic library.
// Usage: bench_open_check [series] [issues-per-series]
#include "synthetic_library.h"

#include "data/library_database.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTextStream>

using namespace iw;

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const bench::BenchSize size = bench::benchSize(argc, argv, 5000);
    QTextStream out(stdout);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bench.iwl"));
    bench::generateLibrary(out, path, size);
    out << "file: " << QFileInfo(path).size() / 1024 << " KiB\n";

    QElapsedTimer timer;
    for (int round = 1; round <= 3; ++round) {
        LibraryDatabase library;
        timer.restart();
        QString error;
        if (!library.open(path, &error)) {
            out << error << "\n";
            return 1;
        }
        const qint64 open = timer.elapsed();
        timer.restart();
        const QString damage = LibraryDatabase::damageOf(library.database());
        out << "round " << round << ": open with its check " << open << " ms, the check alone "
            << timer.elapsed() << " ms (" << library.tables().size() << " tables"
            << (damage.isEmpty() ? QString() : QStringLiteral(", damaged: ") + damage) << ")\n";
    }
    return 0;
}
