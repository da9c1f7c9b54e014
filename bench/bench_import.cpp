// Measures the Import Collection form on large spreadsheet files: opening it
// (with its first preview), one change of a column picker until the preview
// shows it, and the import itself, beside the import's own run.
// Usage: bench_import [rows,rows,...]   (default 2000,20000)
//
// bench_import --measure <library> <rows> [runs]: the import as the user
// waits for it, from the file chosen to the last row stored (reading the
// file, the form's preview and Import), beside its floor (the same
// statements through the bare SQLite C API in one transaction), each run on
// a fresh copy of <library>, the two interleaved. Prints one line per run
// and the medians, as "<key> <wall ms> <cpu ms>":
//   import_program, import_floor (and import_stored <program rows> <floor rows>)
#include "bare_sqlite.h"
#include "synthetic_library.h"

#include "data/library_database.h"
#include "data/session.h"
#include "importexport/csv_text.h"
#include "importexport/import_collection.h"
#include "importexport/import_form.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>
#include <cstdlib>
#include <stdexcept>

using namespace iw;
using namespace iw::bench;

namespace
{

// A collector's spreadsheet: a few hundred series of every type (the
// miscellaneous ones with their category), some copies listed twice, one row
// in forty with a grade no library knows.
QString writeCsv(const QString& path, int rows, const QStringList& heroes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw std::runtime_error("cannot write the file");
    QTextStream out(&file);
    out << "Series,Type,Series No.,Issue#,Print,Title,Publisher,Condition,Total Copies,"
           "Near Mint Value,Location,Writer,Comments,Category\r\n";
    const char* types[] = {"Issue", "Issue", "Issue", "Annual", "Trade", "Misc"};
    const char* grades[] = {"Mint", "Near Mint", "Very Fine", "Fine", "Good"};
    for (int r = 0; r < rows; ++r) {
        const int series = r / 40;
        const int issue = (r % 40) + 1 - (r % 97 == 0 ? 1 : 0); // now and then a copy again
        const char* type = types[series % 6];
        const bool misc = series % 6 == 5;
        out << '"' << heroes.at(series % heroes.size()) << " Vol " << series << "\"," << type
            << ",1," << issue << ",,"
            << "Title " << r << ",Publisher " << series % 37 << ","
            << (r % 40 == 39 ? "Awful" : grades[series % 5]) << ",1,$" << (r % 90) + 1 << ".00,Box "
            << series % 12 << ",Writer " << r % 113 << "," << (misc ? "a miscellaneous item" : "")
            << "," << (misc ? "Sketch" : "") << "\r\n";
    }
    return path;
}

double msSince(const QElapsedTimer& timer)
{
    return double(timer.nsecsElapsed()) / 1e6;
}

// Runs the events until the form's summary shows a finished preview; says
// how long that took and the longest stretch in which the form answered no
// event (`blocked`, counted from `timer`'s start).
struct Waited {
    double ms;
    double longestBlockMs;
};
Waited waitForPreview(ImportForm& form, const QElapsedTimer& timer, double blockedBefore)
{
    double longest = blockedBefore;
    QElapsedTimer gap;
    gap.start();
    while (!form.IlblSummary->text().startsWith(QLatin1String("Issues to add"))) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        longest = std::max(longest, msSince(gap));
        gap.restart();
    }
    return {msSince(timer), longest};
}

double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    const qsizetype n = values.size();
    return n == 0 ? -1 : n % 2 ? values.at(n / 2) : (values.at(n / 2 - 1) + values.at(n / 2)) / 2;
}

// The program's import of `csvPath` into the library at `libraryPath`, open
// before the timer starts as the user's library is: from the file chosen to
// the closing message of Import.
Spent programImport(const QString& libraryPath, const QString& csvPath, int* stored)
{
    QuietPrompter prompter;
    Session session(prompter);
    QString error;
    if (!session.library.open(libraryPath, &error))
        throw std::runtime_error(error.toStdString());
    session.library.damageFound(); // the soundness check belongs to the opening
    int added = 0;
    const Spent spent = measured([&] {
        const auto table = readCsvFile(csvPath, nullptr);
        if (!table)
            throw std::runtime_error("cannot read the file");
        ImportForm form(session, *table, QStringLiteral("bench.csv"));
        form.show();
        while (!form.previewFinished())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        added = form.preview().added + form.preview().copiesAdded;
        form.IbtnImport->click();
        if (!form.imported())
            throw std::runtime_error("the import did not store: " + prompter.last.toStdString());
    });
    if (stored)
        *stored = added;
    return spent;
}

int measureMode(const QString& library, int rows, int runs)
{
    QTextStream out(stdout);
    QTemporaryDir dir;
    const QString csvPath = writeCsv(dir.filePath(QStringLiteral("rows.csv")), rows, heroNames());
    const QString work = dir.filePath(QStringLiteral("work.iwl"));
    QList<double> wall[2], cpu[2];
    int stored[2] = {0, 0};
    for (int r = 0; r < runs; ++r) {
        // Program and floor by turns, so that a change of the machine's load
        // falls on both.
        for (int which = 0; which < 2; ++which) {
            QFile::remove(work);
            if (!QFile::copy(library, work))
                throw std::runtime_error("cannot copy the library");
            const Spent spent = which == 0 ? programImport(work, csvPath, &stored[0])
                                           : importFloor(work, csvPath, &stored[1]);
            wall[which] << spent.wallMs;
            cpu[which] << spent.cpuMs;
            out << (which == 0 ? "run import_program " : "run import_floor ") << spent.wallMs << " "
                << spent.cpuMs << Qt::endl;
        }
    }
    out << "import_program " << median(wall[0]) << " " << median(cpu[0]) << "\n";
    out << "import_floor " << median(wall[1]) << " " << median(cpu[1]) << "\n";
    out << "import_stored " << stored[0] << " " << stored[1] << Qt::endl;
    return stored[0] == stored[1] ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc >= 4 && qstrcmp(argv[1], "--measure") == 0) {
        try {
            return measureMode(QString::fromLocal8Bit(argv[2]), atoi(argv[3]),
                               argc > 4 ? std::max(1, atoi(argv[4])) : 3);
        } catch (const std::exception& e) {
            QTextStream(stdout) << "failed: " << e.what() << Qt::endl;
            return 1;
        }
    }
    QList<int> sizes{2000, 20000};
    if (argc > 1) {
        sizes.clear();
        for (const QString& n : QString::fromLocal8Bit(argv[1]).split(QLatin1Char(',')))
            sizes << n.toInt();
    }
    QTextStream out(stdout);
    QTemporaryDir dir;
    const QStringList heroes = heroNames();
    const QString library = dir.filePath(QStringLiteral("bench.iwl"));
    generateLibrary(out, library, BenchSize{300, 20});

    for (const int rows : sizes) {
        const QString copy = dir.filePath(QStringLiteral("run-%1.iwl").arg(rows));
        QFile::copy(library, copy);
        const QString csvPath =
            writeCsv(dir.filePath(QStringLiteral("rows-%1.csv").arg(rows)), rows, heroes);
        QElapsedTimer timer;
        timer.start();
        const auto table = readCsvFile(csvPath, nullptr);
        out << rows << " rows: reading the file " << msSince(timer) << " ms\n";

        QuietPrompter prompter;
        Session session(prompter);
        QString error;
        if (!session.library.open(copy, &error)) {
            out << error << "\n";
            return 1;
        }
        timer.restart();
        const ImportReport run = importCollection(session.library, session.state, *table,
                                                  guessMapping(table->headers), {}, false);
        out << "  the import's run, rolled back: " << msSince(timer) << " ms (" << run.added
            << " added, " << run.copiesAdded << " counted again, " << run.refused << " refused)\n";

        timer.restart();
        ImportForm form(session, *table, QStringLiteral("bench.csv"));
        form.show();
        Waited waited = waitForPreview(form, timer, msSince(timer));
        out << "  the form opened, until its preview is complete: " << waited.ms
            << " ms, the form blocked at most " << waited.longestBlockMs << " ms\n";

        // The comments column off and on again: two picker changes.
        QComboBox* comments = form.fieldColumn(IssueField::Comments);
        const int was = comments->currentIndex();
        for (const int index : {0, was}) {
            timer.restart();
            comments->setCurrentIndex(index);
            waited = waitForPreview(form, timer, msSince(timer));
            out << "  a picker changed, until the preview shows it: " << waited.ms
                << " ms, the form blocked at most " << waited.longestBlockMs << " ms ("
                << form.preview().refused << " refused)\n";
        }

        // Five quick changes, as arrow keys through a picker make them.
        timer.restart();
        double blocked = 0;
        for (int n = 0; n < 5; ++n) {
            QElapsedTimer change;
            change.start();
            comments->setCurrentIndex(n % 2 == 0 ? 0 : was);
            blocked = std::max(blocked, msSince(change));
        }
        comments->setCurrentIndex(was);
        waited = waitForPreview(form, timer, blocked);
        out << "  six quick picker changes, until the preview shows the last: " << waited.ms
            << " ms, the form blocked at most " << waited.longestBlockMs << " ms\n";

        timer.restart();
        form.IbtnImport->click();
        out << "  the import: " << msSince(timer) << " ms\n";
    }
    return 0;
}
