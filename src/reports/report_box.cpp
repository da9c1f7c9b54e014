#include "reports/report_box.h"

#include "data/prompter.h"
#include "help/help_topics.h"
#include "reports/report_output.h"
#include "widgets/guarded_action.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QGraphicsView>
#include <QGuiApplication>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QProgressDialog>
#include <QSaveFile>
#include <QScreen>
#include <QScrollBar>
#include <QShowEvent>
#include <QTimer>
#include <QToolBar>

namespace iw
{

namespace
{

QString withSuffix(QString path, const QString& suffix)
{
    if (!path.endsWith(suffix, Qt::CaseInsensitive))
        path += suffix;
    return path;
}

// The report's title as a file name: a character that no file name may hold,
// or that some desktops refuse, gives way to a space ("Collection: Series
// Names" becomes "Collection Series Names"), and a leading dot, which would
// hide the file, goes.
QString fileNameFor(const QString& title)
{
    static const QString unsafe = QStringLiteral("/\\:*?\"<>|");
    QString name;
    for (const QChar c : title)
        name += unsafe.contains(c) || c.category() == QChar::Other_Control ? QLatin1Char(' ') : c;
    name = name.simplified();
    while (name.startsWith(QLatin1Char('.')))
        name = name.mid(1).trimmed();
    return name.isEmpty() ? QStringLiteral("Report") : name;
}

} // namespace

int ReportBox::printWithProgress(QPrinter& target)
{
    QProgressDialog progress(QStringLiteral("Laying out the pages of the report..."),
                             QStringLiteral("Cancel"), 0, 0, this);
    progress.setWindowTitle(m_doc.title);
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(500);
    progress.setAutoReset(false);
    // Laying out a long report takes a while before the first page: say so
    // at once rather than after it.
    if (m_doc.lines.size() > LongReportLines) {
        progress.show();
        QCoreApplication::processEvents();
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const int pages = printReport(m_doc, target, [&progress](int page, int total) {
        if (total == 0) {
            // Still counting the pages: keep a shown dialog alive so that
            // Cancel works.
            if (progress.isVisible())
                QCoreApplication::processEvents();
        } else {
            progress.setMaximum(total);
            progress.setLabelText(QStringLiteral("Page %1 of %2").arg(page + 1).arg(total));
        }
        progress.setValue(page);
        return !progress.wasCanceled();
    });
    QApplication::restoreOverrideCursor();
    return pages;
}

ReportBox::ReportBox(ReportDocument doc, Prompter& prompter, QWidget* parent)
    : QPrintPreviewDialog(parent), m_doc(std::move(doc)), m_prompter(prompter)
{
    setObjectName(QStringLiteral("ReportBox"));
    setHelpTopic(this, HelpTopic::ReportWindow);
    setWindowTitle(m_doc.title);
    printer()->setDocName(m_doc.title);
    printer()->setPageSize(QPageSize(QPageSize::A4));
    printer()->setPageMargins(QMarginsF(15, 12, 15, 12), QPageLayout::Millimeter);
    connectAction(this, &QPrintPreviewDialog::paintRequested, this, m_prompter,
                  [this](QPrinter* target) { printWithProgress(*target); });

    if (QToolBar* bar = findChild<QToolBar*>()) {
        bar->addSeparator();
        QAction* pdf = bar->addAction(QStringLiteral("Save as PDF"));
        pdf->setObjectName(QStringLiteral("actSavePdf"));
        pdf->setToolTip(QStringLiteral("Save the report as a PDF file"));
        connectAction(pdf, &QAction::triggered, this, m_prompter, &ReportBox::saveAsPdf);
        QAction* csv = bar->addAction(QStringLiteral("Save as CSV"));
        csv->setObjectName(QStringLiteral("actSaveCsv"));
        csv->setToolTip(QStringLiteral("Save the rows of the report for a spreadsheet"));
        connectAction(csv, &QAction::triggered, this, m_prompter, &ReportBox::saveAsCsv);
    }

    // A page wide enough to read, whatever the size of the window behind.
    const QScreen* screen = parent ? parent->screen() : QGuiApplication::primaryScreen();
    const QRect room = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
    const int height = std::min(room.height() * 9 / 10, 1000);
    // Wide enough for the whole tool bar, Save as PDF and CSV included.
    resize(std::min(room.width() * 9 / 10, std::max(980, height * 4 / 5)), height);
}

void ReportBox::showEvent(QShowEvent* event)
{
    QPrintPreviewDialog::showEvent(event);
    // The dialog fits the whole page when shown; a page as wide as the
    // window reads better. Its own action keeps its tool bar in step.
    bool fitted = false;
    for (QAction* action : findChildren<QAction*>()) {
        if (action->objectName() == QLatin1String("fitWidthAction")) {
            action->trigger();
            fitted = true;
            break;
        }
    }
    if (auto* preview = findChild<QPrintPreviewWidget*>(); preview && !fitted)
        preview->fitToWidth();
    // The zoom keeps the middle in view; a report is read from its top.
    QTimer::singleShot(0, this, [this] {
        if (auto* view = findChild<QGraphicsView*>())
            view->verticalScrollBar()->setValue(view->verticalScrollBar()->minimum());
    });
}

void ReportBox::setSaveFolder(const QString& folder)
{
    m_saveFolder = folder;
}

bool ReportBox::saveAsPdf()
{
    const QString path = m_prompter.chooseSaveFile(
        QStringLiteral("Save as PDF"), QStringLiteral("PDF files (*.pdf)"),
        fileNameFor(m_doc.title) + QStringLiteral(".pdf"), m_saveFolder);
    return !path.isEmpty() && writePdf(withSuffix(path, QStringLiteral(".pdf")));
}

bool ReportBox::saveAsCsv()
{
    const QString path = m_prompter.chooseSaveFile(
        QStringLiteral("Save as CSV"), QStringLiteral("CSV files (*.csv)"),
        fileNameFor(m_doc.title) + QStringLiteral(".csv"), m_saveFolder);
    return !path.isEmpty() && writeCsv(withSuffix(path, QStringLiteral(".csv")));
}

bool ReportBox::writePdf(const QString& path)
{
    QPrinter pdf(QPrinter::HighResolution);
    pdf.setOutputFormat(QPrinter::PdfFormat);
    pdf.setOutputFileName(path);
    pdf.setPageLayout(printer()->pageLayout());
    pdf.setDocName(m_doc.title);
    pdf.setCreator(QStringLiteral("Inkwarden"));
    if (printWithProgress(pdf) == 0 || !QFileInfo(path).isFile()) {
        m_prompter.inform(QStringLiteral("The report could not be saved as ''%1''.").arg(path),
                          QStringLiteral("Inkwarden Message Box"));
        return false;
    }
    return true;
}

bool ReportBox::writeCsv(const QString& path)
{
    QSaveFile file(path);
    if (file.open(QIODevice::WriteOnly)) {
        file.write(reportCsv(m_doc).toUtf8());
        if (file.commit())
            return true;
    }
    m_prompter.inform(
        QStringLiteral("The report could not be saved as ''%1'': %2").arg(path, file.errorString()),
        QStringLiteral("Inkwarden Message Box"));
    return false;
}

} // namespace iw
