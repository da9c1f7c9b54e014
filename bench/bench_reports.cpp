// Times the full collection report on a large synthetic library: reading and
// laying out the rows, the HTML and CSV forms, and printing every page to PDF.
// Usage: bench_reports [series] [issues-per-series]   (default 5000 x 20)
//
// bench_reports --measure <library> [runs]: the collection report as the
// user waits for it, from the click on Print Report until the preview shows
// its first page (reading and laying out the rows, the report window and its
// preview), beside its floor (every row of every series table read in
// order through the bare SQLite C API), the two interleaved, in this fresh
// process. Prints one line per run and the medians, as
// "<key> <wall ms> <cpu ms>": report_program, report_floor, report_rows (the
// rows read and laid out, a part of report_program); then
// "report_peak_mib <MiB>", the process's peak memory after the first report,
// and "report_pages <count>".
#include "bare_sqlite.h"
#include "synthetic_library.h"

#include "data/library_database.h"
#include "reports/report_box.h"
#include "reports/report_engine.h"
#include "reports/report_output.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QTemporaryDir>
#include <QTextStream>

#include <sys/resource.h>

#include <algorithm>
#include <cstdlib>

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

double peakMiB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0;
}

// What the Print Report button does, up to the first page in sight; `rows`
// is the part of it that reads and lays out the rows.
Spent programReport(const LibraryDatabase& library, const ReportLayout& layout, int* pages,
                    Spent* rows)
{
    QuietPrompter prompter;
    return measured([&] {
        std::optional<ReportDocument> doc;
        *rows = measured([&] {
            doc = produceReport(library, layout, {{}, reportLibraryName(library)}, {});
        });
        ReportBox box(*doc, prompter);
        box.show();
        auto* preview = box.findChild<QPrintPreviewWidget*>();
        while (!preview || preview->pageCount() == 0)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        *pages = preview->pageCount();
    });
}

int measureMode(const QString& path, int runs)
{
    QTextStream out(stdout);
    LibraryDatabase library;
    QString error;
    if (!library.open(path, &error)) {
        out << "failed: " << error << Qt::endl;
        return 1;
    }
    library.damageFound(); // the soundness check belongs to the opening
    const ReportLayout layout = loadReportLayout(
        QDir(QStringLiteral(IW_REPORT_LAYOUTS)).filePath(QStringLiteral("collection_issues.rpt")));
    QList<double> wall[3], cpu[3];
    double peak = 0;
    int pages = 0;
    for (int r = 0; r < runs; ++r) {
        Spent rows;
        const Spent program = programReport(library, layout, &pages, &rows);
        wall[2] << rows.wallMs;
        cpu[2] << rows.cpuMs;
        out << "run report_rows " << rows.wallMs << " " << rows.cpuMs << Qt::endl;
        if (r == 0)
            peak = peakMiB();
        const Spent floor = reportFloor(path);
        wall[0] << program.wallMs;
        cpu[0] << program.cpuMs;
        wall[1] << floor.wallMs;
        cpu[1] << floor.cpuMs;
        out << "run report_program " << program.wallMs << " " << program.cpuMs << Qt::endl;
        out << "run report_floor " << floor.wallMs << " " << floor.cpuMs << Qt::endl;
    }
    out << "report_program " << median(wall[0]) << " " << median(cpu[0]) << "\n";
    out << "report_floor " << median(wall[1]) << " " << median(cpu[1]) << "\n";
    out << "report_rows " << median(wall[2]) << " " << median(cpu[2]) << "\n";
    out << "report_peak_mib " << peak << "\n";
    out << "report_pages " << pages << Qt::endl;
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc >= 3 && qstrcmp(argv[1], "--measure") == 0)
        return measureMode(QString::fromLocal8Bit(argv[2]),
                           argc > 3 ? std::max(1, atoi(argv[3])) : 3);
    const bench::BenchSize size = bench::benchSize(argc, argv, 5000);
    QTextStream out(stdout);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bench.iwl"));
    bench::generateLibrary(out, path, size);

    QElapsedTimer timer;

    LibraryDatabase library;
    QString error;
    if (!library.open(path, &error)) {
        out << error << "\n";
        return 1;
    }
    const ReportLayout layout = loadReportLayout(
        QDir(QStringLiteral(IW_REPORT_LAYOUTS)).filePath(QStringLiteral("collection_issues.rpt")));

    timer.restart();
    qsizetype steps = 0;
    const auto doc = produceReport(library, layout, {{}, reportLibraryName(library)},
                                   [&steps](qsizetype, qsizetype) {
                                       ++steps;
                                       return true;
                                   });
    out << "collection report: " << timer.elapsed() << " ms, " << doc->rowCount << " rows, "
        << doc->lines.size() << " lines, " << steps << " progress calls\n";
    out.flush();

    timer.restart();
    const QString csv = reportCsv(*doc);
    out << "CSV: " << timer.elapsed() << " ms, " << csv.size() / 1024 << " KiB\n";
    timer.restart();
    const QString html = reportHtml(*doc);
    out << "HTML: " << timer.elapsed() << " ms, " << html.size() / 1024 << " KiB\n";
    out.flush();

    timer.restart();
    QPrinter pdf(QPrinter::HighResolution);
    pdf.setOutputFormat(QPrinter::PdfFormat);
    pdf.setOutputFileName(dir.filePath(QStringLiteral("collection.pdf")));
    const int pages = printReport(*doc, pdf);
    out << "PDF: " << timer.elapsed() << " ms, " << pages << " pages, "
        << QFileInfo(dir.filePath(QStringLiteral("collection.pdf"))).size() / 1024 << " KiB\n";
    return 0;
}
