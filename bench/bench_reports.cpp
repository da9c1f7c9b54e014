// Times the full collection report on a large synthetic library: reading and
// laying out the rows, the HTML and CSV forms, and printing every page to PDF.
// Usage: bench_reports [series] [issues-per-series]   (default 5000 x 20)
#include "synthetic_library.h"

#include "data/library_database.h"
#include "reports/report_box.h"
#include "reports/report_engine.h"
#include "reports/report_output.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QPrinter>
#include <QTemporaryDir>
#include <QTextStream>

using namespace iw;

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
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
