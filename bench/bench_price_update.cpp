// Measures the price update on a large library: the program's run beside the
// floor, the same work done by a bare SQLite loop, in the same process.
// Usage: bench_price_update [regular-series] [issues-per-series]
//
// bench_price_update --measure <library of regular series> [runs]: the price
// update as the user waits for it, from Start to the closing message (the
// backup taken first, then the run), on the library open before the timer
// starts; beside its floor, timed the same way (the library open before, the
// update file opened within): SQLite's online backup and the bare run. Each
// run on fresh copies, the two interleaved. Prints one line per run and the
// medians as "<key> <wall ms> <cpu ms>": price_program, price_floor; then
// "price_issues <issues walked>" and "price_same <0|1>" (1: both stored the
// same results).
//
// bench_price_update --generate <path> <series> [regular]: makes a synthetic
// library of 20 issues a series (only regular series with "regular") for the
// --measure modes of the benchmarks.
#include "bare_sqlite.h"
#include "synthetic_library.h"

#include "backup/library_backup.h"
#include "data/library_database.h"
#include "data/series_tables.h"
#include "priceupdate/price_update.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>
#include <cstdlib>
#include <stdexcept>

using namespace iw;
using namespace iw::bench;

namespace
{

double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    const qsizetype n = values.size();
    return n == 0 ? -1 : n % 2 ? values.at(n / 2) : (values.at(n / 2 - 1) + values.at(n / 2)) / 2;
}

int measureMode(const QString& made, int runs)
{
    QTextStream out(stdout);
    QTemporaryDir dir;
    const QString update = dir.filePath(QStringLiteral("Oct99.cbo"));
    makeUpdateFile(made, update);
    QList<double> wall[2], cpu[2];
    int walked = 0;
    bool same = true;
    for (int r = 0; r < runs; ++r) {
        // A folder of the run's own: the program's backups go beside its library.
        const QString folder = dir.filePath(QStringLiteral("run"));
        QDir(folder).removeRecursively();
        QDir().mkpath(folder);
        const QString program = QDir(folder).filePath(QStringLiteral("program.iwl"));
        const QString floor = QDir(folder).filePath(QStringLiteral("floor.iwl"));
        for (const QString& path : {program, floor}) {
            if (!QFile::copy(made, path))
                throw std::runtime_error("cannot copy the library");
        }
        Spent spent;
        {
            LibraryDatabase library;
            QString error;
            if (!library.open(program, &error))
                throw std::runtime_error(error.toStdString());
            library.damageFound(); // the soundness check belongs to the opening
            QuietPrompter prompter;
            PriceUpdateResult result;
            spent = measured([&] {
                if (!backups::backUpBefore(program, prompter, QStringLiteral("no update.")))
                    throw std::runtime_error(prompter.last.toStdString());
                result = RunPriceUpdate(library, prompter, update, [](int, int) { return true; });
            });
            if (result.outcome != PriceUpdateOutcome::Completed)
                throw std::runtime_error(prompter.last.toStdString());
            walked = result.issuesFound + result.issuesNotFound + result.issuesNotUpdated;
        }
        wall[0] << spent.wallMs;
        cpu[0] << spent.cpuMs;
        out << "run price_program " << spent.wallMs << " " << spent.cpuMs << Qt::endl;
        spent =
            priceUpdateFloor(floor, update, QDir(folder).filePath(QStringLiteral("backup.iwl")));
        wall[1] << spent.wallMs;
        cpu[1] << spent.cpuMs;
        out << "run price_floor " << spent.wallMs << " " << spent.cpuMs << Qt::endl;
        same = same && differences(program, floor) == 0;
    }
    out << "price_program " << median(wall[0]) << " " << median(cpu[0]) << "\n";
    out << "price_floor " << median(wall[1]) << " " << median(cpu[1]) << "\n";
    out << "price_issues " << walked << "\n";
    out << "price_same " << (same ? 1 : 0) << Qt::endl;
    return same ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // --generate <path> <series> [regular]: a synthetic library of 20 issues
    // a series for the --measure modes of the benchmarks.
    if (argc >= 4 && qstrcmp(argv[1], "--generate") == 0) {
        QTextStream out(stdout);
        bench::generateLibrary(out, QString::fromLocal8Bit(argv[2]), {atoi(argv[3]), 20},
                               argc > 4 && qstrcmp(argv[4], "regular") == 0);
        return 0;
    }
    if (argc >= 3 && qstrcmp(argv[1], "--measure") == 0) {
        try {
            return measureMode(QString::fromLocal8Bit(argv[2]),
                               argc > 3 ? std::max(1, atoi(argv[3])) : 3);
        } catch (const std::exception& e) {
            QTextStream(stdout) << "failed: " << e.what() << Qt::endl;
            return 1;
        }
    }
    const bench::BenchSize size = bench::benchSize(argc, argv, 5000);
    QTextStream out(stdout);
    QTemporaryDir dir;
    dir.setAutoRemove(qEnvironmentVariableIsEmpty("IW_BENCH_KEEP"));
    const QString made = dir.filePath(QStringLiteral("made.iwl"));
    const QString program = dir.filePath(QStringLiteral("program.iwl"));
    const QString floor = dir.filePath(QStringLiteral("floor.iwl"));
    const QString update = dir.filePath(QStringLiteral("Oct99.cbo"));

    try {
        bench::generateLibrary(out, made, size, true);
        QElapsedTimer timer;
        timer.start();
        makeUpdateFile(made, update);
        out << "generate update file: " << timer.elapsed() << " ms, "
            << QFileInfo(update).size() / 1024 << " KiB" << Qt::endl;
        QFile::copy(made, program);
        QFile::copy(made, floor);

        LibraryDatabase library;
        QString error;
        if (!library.open(program, &error))
            throw std::runtime_error(error.toStdString());
        // The soundness check belongs to the opening, not to the update.
        library.damageFound();
        int regular = 0;
        for (const QString& table : library.tables())
            regular += table.startsWith(QLatin1String("10"));
        QuietPrompter prompter;
        int lastGauge = -1;
        timer.restart();
        const PriceUpdateResult r = RunPriceUpdate(library, prompter, update, [&](int value, int) {
            lastGauge = value;
            return true;
        });
        const double programMs = double(timer.nsecsElapsed()) / 1e6;
        library.close();
        if (r.outcome != PriceUpdateOutcome::Completed)
            throw std::runtime_error(prompter.last.toStdString());

        timer.restart();
        const long long bareIssues = bareRun(floor, update);
        const double floorMs = double(timer.nsecsElapsed()) / 1e6;

        const int walked = r.issuesFound + r.issuesNotFound + r.issuesNotUpdated;
        out << regular << " regular series, " << walked << " issues (" << r.issuesFound
            << " found, " << r.issuesNotFound << " not found), gauge " << lastGauge << " of "
            << r.tables << Qt::endl;
        out << "program: " << qRound(programMs) << " ms, " << qRound64(walked / programMs * 1000)
            << " issues/s" << Qt::endl;
        out << "floor (bare SQLite): " << qRound(floorMs) << " ms, "
            << qRound64(walked / floorMs * 1000) << " issues/s (" << bareIssues << " found)"
            << Qt::endl;
        out << "program / floor time: " << QString::number(programMs / floorMs, 'f', 2) << Qt::endl;
        const long long differ = differences(program, floor);
        out << "same results: " << (differ == 0 ? "yes" : "NO") << " (" << differ << " rows differ)"
            << Qt::endl;
        return differ == 0 ? 0 : 1;
    } catch (const std::exception& e) {
        out << "failed: " << e.what() << Qt::endl;
        return 1;
    }
}
