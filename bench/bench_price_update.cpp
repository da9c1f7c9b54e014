// Measures the price update on a large library: the program's run beside the
// floor, the same work done by a bare SQLite loop, in the same process.
// Usage: bench_price_update [regular-series] [issues-per-series]
#include "bare_sqlite.h"
#include "synthetic_library.h"

#include "data/library_database.h"
#include "data/series_tables.h"
#include "priceupdate/price_update.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTextStream>

#include <stdexcept>

using namespace iw;
using namespace iw::bench;

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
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
