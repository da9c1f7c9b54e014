// Measures the soundness check of a library beside its open, on a large
// synthetic library: the open that waits for the check (as every open did
// before the check moved behind the window), the open that leaves it to its
// thread, the check on its own, and how long after the open it has its answer.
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
        QString error;
        qint64 withCheck = 0;
        qint64 checkAlone = 0;
        {
            LibraryDatabase library;
            timer.restart();
            if (!library.open(path, &error, LibraryDatabase::SoundnessCheck::Now)) {
                out << error << "\n";
                return 1;
            }
            withCheck = timer.elapsed();
            timer.restart();
            LibraryDatabase::damageOf(library.database());
            checkAlone = timer.elapsed();
        }
        LibraryDatabase library;
        timer.restart();
        if (!library.open(path, &error)) {
            out << error << "\n";
            return 1;
        }
        const qint64 open = timer.elapsed();
        const QString damage = library.damageFound();
        const qint64 answered = timer.elapsed();
        out << "round " << round << ": open waiting for the check " << withCheck
            << " ms; open with the check behind " << open << " ms, its answer after " << answered
            << " ms; the check alone " << checkAlone << " ms (" << library.tables().size()
            << " tables" << (damage.isEmpty() ? QString() : QStringLiteral(", damaged: ") + damage)
            << ")\n";
        out.flush();
    }
    return 0;
}
