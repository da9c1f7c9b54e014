/*
 * Shows one report in a dialog with a tool bar over a ReportPreview, and prints it or saves it as
 * PDF or CSV. The constructor builds the tool bar and wires each action either to the preview or
 * to a method here. The pages are first laid out only after the window has shown, and again
 * whenever the orientation or page setup changes. They go into m_pages, which the preview paints
 * from. Print and Save as PDF both go through printWithProgress, and m_printer's page layout sets
 * the preview's pages and the PDF's pages alike.
 */
#include "reports/report_box.h"

#include "data/prompter.h"
#include "help/help_topics.h"
#include "reports/report_output.h"
#include "reports/report_preview.h"
#include "widgets/guarded_action.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrinter>
#include <QProgressDialog>
#include <QSaveFile>
#include <QScreen>
#include <QShowEvent>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

namespace iw
{

namespace
{

// Appends the suffix unless the path already ends with it in any case: "Report" becomes
// "Report.pdf", while "Report.PDF" stays as it is.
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
    // Each of these, and each control character, becomes a space before the text is simplified.
    static const QString unsafe = QStringLiteral("/\\:*?\"<>|");
    QString name;
    for (const QChar c : title)
        name += unsafe.contains(c) || c.category() == QChar::Other_Control ? QLatin1Char(' ') : c;
    // simplified() trims the ends and collapses runs of white space, so "A: B" (which became "A
    // B") ends as "A B".
    name = name.simplified();
    // Trimming after each dot also removes a space left between dots, so ". .x" becomes "x".
    while (name.startsWith(QLatin1Char('.')))
        name = name.mid(1).trimmed();
    // A title made only of unsafe characters or dots still yields a usable name.
    return name.isEmpty() ? QStringLiteral("Report") : name;
}

} // namespace

// The progress of laying out the pages, shown only when it takes a while.
void ReportBox::setUpLayoutProgress(QProgressDialog& progress) const
{
    progress.setLabelText(QStringLiteral("Laying out the pages of the report..."));
    progress.setCancelButtonText(QStringLiteral("Cancel"));
    // A range of 0 to 0 makes the dialog a busy indicator with no bar to fill.
    progress.setRange(0, 0);
    progress.setWindowTitle(m_doc.title);
    progress.setWindowModality(Qt::WindowModal);
    // The dialog appears only once setValue calls have gone on for longer than half a second, so
    // short layouts never flash it.
    progress.setMinimumDuration(500);
    // Every setValue(0) on the 0..0 range equals the maximum; with auto reset on, each call would
    // reset the dialog.
    progress.setAutoReset(false);
}

int ReportBox::printWithProgress(QPrinter& target)
{
    QProgressDialog progress(this);
    setUpLayoutProgress(progress);
    // Laying out a long report takes a while before the first page: say so
    // at once rather than after it.
    if (m_doc.lines.size() > LongReportLines) {
        progress.show();
        // Lets the dialog paint before printReport blocks the event loop.
        QCoreApplication::processEvents();
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const int pages = printReport(m_doc, target, [&progress](int page, int total) {
        // A total of 0 means printReport is still laying out and counting the pages.
        if (total == 0) {
            // Still counting the pages: keep a shown dialog alive so that
            // Cancel works.
            if (progress.isVisible())
                QCoreApplication::processEvents();
        } else {
            progress.setMaximum(total);
            // The page is counted from 0, so page 0 of 5 reads "Page 1 of 5".
            progress.setLabelText(QStringLiteral("Page %1 of %2").arg(page + 1).arg(total));
        }
        // On a modal dialog, setValue also processes events, which is how a click on Cancel gets
        // through.
        progress.setValue(page);
        // Returning false makes printReport stop and return 0.
        return !progress.wasCanceled();
    });
    QApplication::restoreOverrideCursor();
    return pages;
}

namespace
{

// A theme's icon where the desktop has one, else the one Qt's own print
// preview draws.
QIcon previewIcon(const QString& name)
{
    // Qt's own resource path for its print preview images; the file may be absent, in which case
    // the fallback stays empty.
    const QString own =
        QStringLiteral(":/qt-project.org/dialogs/qprintpreviewdialog/images/%1-%2.png");
    QIcon fallback;
    for (const int size : {24, 32}) {
        const QString file = own.arg(name).arg(size);
        if (QFile::exists(file))
            fallback.addFile(file, QSize(size, size));
    }
    // The theme's icon is preferred; the bundled image is used only where the desktop theme lacks
    // the name.
    return QIcon::fromTheme(name, fallback);
}

} // namespace

ReportBox::ReportBox(ReportDocument doc, Prompter& prompter, QWidget* parent)
    : QDialog(parent), m_doc(std::move(doc)), m_prompter(prompter)
{
    setObjectName(QStringLiteral("ReportBox"));
    setHelpTopic(this, HelpTopic::ReportWindow);
    setWindowTitle(m_doc.title);
    m_printer.setDocName(m_doc.title);
    m_printer.setPageSize(QPageSize(QPageSize::A4));
    // A4 with margins of 15 mm at the sides and 12 mm at the top and bottom, until the user
    // changes them in page setup.
    m_printer.setPageMargins(QMarginsF(15, 12, 15, 12), QPageLayout::Millimeter);

    m_preview = new ReportPreview(this);
    auto* bar = new QToolBar(this);
    bar->setObjectName(QStringLiteral("ReportTools"));
    bar->setIconSize(QSize(24, 24));
    bar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    auto add = [this, bar](const char* name, const QString& text, const QString& icon) {
        QAction* action = bar->addAction(previewIcon(icon), text);
        // The object names matter: pageSetup finds the orientation actions by them, so renaming
        // "portraitAction" or "landscapeAction" breaks it.
        action->setObjectName(QLatin1String(name));
        return action;
    };
    QAction* fitWidth =
        add("fitWidthAction", QStringLiteral("Fit width"), QStringLiteral("zoom-fit-width"));
    QAction* fitPage =
        add("fitPageAction", QStringLiteral("Fit page"), QStringLiteral("zoom-fit-page"));
    // Two actions of which one is on, the first to begin with.
    auto eitherOf = [this](QAction* first, QAction* second) {
        auto* group = new QActionGroup(this);
        for (QAction* action : {first, second}) {
            action->setCheckable(true);
            group->addAction(action);
        }
        // Only the first action starts checked: fit width and portrait begin on.
        first->setChecked(true);
        return group;
    };
    QActionGroup* fitting = eitherOf(fitWidth, fitPage);
    connect(fitWidth, &QAction::triggered, m_preview, &ReportPreview::fitToWidth);
    connect(fitPage, &QAction::triggered, m_preview, &ReportPreview::fitInView);
    QAction* zoomIn = add("zoomInAction", QStringLiteral("Zoom in"), QStringLiteral("zoom-in"));
    zoomIn->setShortcut(QKeySequence::ZoomIn);
    QAction* zoomOut = add("zoomOutAction", QStringLiteral("Zoom out"), QStringLiteral("zoom-out"));
    zoomOut->setShortcut(QKeySequence::ZoomOut);
    for (QAction* zoom : {zoomIn, zoomOut})
        connect(zoom, &QAction::triggered, this, [fitting] {
            if (QAction* fit = fitting->checkedAction())
                fit->setChecked(false);
        });
    // ExclusiveOptional lets the group have no checked action, which the zoom handlers above
    // depend on.
    fitting->setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);
    connect(zoomIn, &QAction::triggered, m_preview, &ReportPreview::zoomIn);
    connect(zoomOut, &QAction::triggered, m_preview, &ReportPreview::zoomOut);
    bar->addSeparator();
    QAction* portrait =
        add("portraitAction", QStringLiteral("Portrait"), QStringLiteral("layout-portrait"));
    QAction* landscape =
        add("landscapeAction", QStringLiteral("Landscape"), QStringLiteral("layout-landscape"));
    eitherOf(portrait, landscape);
    connectAction(portrait, &QAction::triggered, this, m_prompter,
                  [this] { setOrientation(QPageLayout::Portrait); });
    connectAction(landscape, &QAction::triggered, this, m_prompter,
                  [this] { setOrientation(QPageLayout::Landscape); });
    bar->addSeparator();
    QAction* first =
        add("firstPageAction", QStringLiteral("First page"), QStringLiteral("go-first"));
    QAction* previous =
        add("prevPageAction", QStringLiteral("Previous page"), QStringLiteral("go-previous"));
    m_pageNumber = new QLineEdit(bar);
    m_pageNumber->setObjectName(QStringLiteral("pageNumEdit"));
    m_pageNumber->setAlignment(Qt::AlignRight);
    // Only whole numbers from 1 to 999999 can be typed, and the field is wide enough for seven
    // digits.
    m_pageNumber->setValidator(new QIntValidator(1, 999999, m_pageNumber));
    m_pageNumber->setFixedWidth(
        m_pageNumber->fontMetrics().horizontalAdvance(QStringLiteral("0000000")));
    bar->addWidget(m_pageNumber);
    m_pageTotal = new QLabel(bar);
    m_pageTotal->setObjectName(QStringLiteral("pageTotal"));
    bar->addWidget(m_pageTotal);
    QAction* next = add("nextPageAction", QStringLiteral("Next page"), QStringLiteral("go-next"));
    QAction* last = add("lastPageAction", QStringLiteral("Last page"), QStringLiteral("go-last"));
    // The preview's pages are numbered from 1 here, while ReportPages::paint counts from 0.
    connect(first, &QAction::triggered, m_preview, [this] { m_preview->setCurrentPage(1); });
    connect(previous, &QAction::triggered, m_preview,
            [this] { m_preview->setCurrentPage(m_preview->currentPage() - 1); });
    connect(next, &QAction::triggered, m_preview,
            [this] { m_preview->setCurrentPage(m_preview->currentPage() + 1); });
    connect(last, &QAction::triggered, m_preview,
            [this] { m_preview->setCurrentPage(m_preview->pageCount()); });
    connect(m_pageNumber, &QLineEdit::editingFinished, m_preview, [this] {
        m_preview->setCurrentPage(m_pageNumber->text().toInt());
        // The field is rewritten from the preview's page rather than the typed text, so it shows
        // the page actually displayed.
        showPageNumber(m_preview->currentPage());
    });
    connect(m_preview, &ReportPreview::currentPageChanged, this, &ReportBox::showPageNumber);
    bar->addSeparator();
    QAction* setup =
        add("pageSetupAction", QStringLiteral("Page setup"), QStringLiteral("page-setup"));
    connectAction(setup, &QAction::triggered, this, m_prompter, &ReportBox::pageSetup);
    QAction* print = add("printAction", QStringLiteral("Print"), QStringLiteral("printer"));
    print->setShortcut(QKeySequence::Print);
    connectAction(print, &QAction::triggered, this, m_prompter, &ReportBox::print);

    bar->addSeparator();
    QAction* pdf = bar->addAction(QStringLiteral("Save as PDF"));
    pdf->setObjectName(QStringLiteral("actSavePdf"));
    pdf->setToolTip(QStringLiteral("Save the report as a PDF file"));
    connectAction(pdf, &QAction::triggered, this, m_prompter, &ReportBox::saveAsPdf);
    QAction* csv = bar->addAction(QStringLiteral("Save as CSV"));
    csv->setObjectName(QStringLiteral("actSaveCsv"));
    csv->setToolTip(QStringLiteral("Save the rows of the report for a spreadsheet"));
    connectAction(csv, &QAction::triggered, this, m_prompter, &ReportBox::saveAsCsv);
    // Icon-only actions get their text as a tool tip; the PDF and CSV buttons keep their own.
    for (QAction* action : bar->actions()) {
        if (!action->isSeparator() && action->toolTip().isEmpty())
            action->setToolTip(action->text());
    }

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(bar);
    layout->addWidget(m_preview, 1);
    m_preview->setFocus();
    // Page 0 leaves the number field empty until pages exist.
    showPageNumber(0);

    // A page wide enough to read, whatever the size of the window behind.
    const QScreen* screen = parent ? parent->screen() : QGuiApplication::primaryScreen();
    // Without any screen, the window is sized for 1024 by 768.
    const QRect room = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
    const int height = std::min(room.height() * 9 / 10, 1000);
    // Wide enough for the whole tool bar, Save as PDF and CSV included.
    resize(std::min(room.width() * 9 / 10, std::max(980, height * 4 / 5)), height);
}

ReportBox::~ReportBox() = default;

void ReportBox::layOutPages()
{
    // The preview is detached from the old pages before m_pages is replaced, so it never holds a
    // pointer to pages that have been freed.
    m_preview->setPages(nullptr, m_printer.pageLayout(), m_printer.resolution());
    // The printable part of the page in printer pixels, which is the unit ReportPages lays out in.
    const QRectF page = m_printer.pageLayout().paintRectPixels(m_printer.resolution());
    auto pages = std::make_unique<ReportPages>(m_doc, &m_printer, page.size());
    QProgressDialog progress(this);
    setUpLayoutProgress(progress);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The page numbers are ignored: setValue(0) only keeps the busy dialog responsive and lets
    // Cancel through.
    const bool done = pages->layOut(&m_printer, [&progress](int, int) {
        progress.setValue(0);
        return !progress.wasCanceled();
    });
    QApplication::restoreOverrideCursor();
    // Cancelled, the window shows no pages; Save as PDF still lays them out.
    m_pages = done ? std::move(pages) : nullptr;
    m_preview->setPages(m_pages.get(), m_printer.pageLayout(), m_printer.resolution());
    showPageNumber(m_preview->currentPage());
}

void ReportBox::showPageNumber(int page)
{
    // With page 0 or below, the field is left empty.
    m_pageNumber->setText(page > 0 ? QString::number(page) : QString());
    m_pageTotal->setText(QStringLiteral(" / %1 ").arg(m_preview->pageCount()));
}

void ReportBox::setOrientation(QPageLayout::Orientation orientation)
{
    // Triggering the orientation already in use does not lay everything out again.
    if (m_printer.pageLayout().orientation() == orientation)
        return;
    m_printer.setPageOrientation(orientation);
    layOutPages();
}

void ReportBox::pageSetup()
{
    // The dialog edits m_printer directly, so an accepted change is already in its page layout.
    QPageSetupDialog setup(&m_printer, this);
    if (setup.exec() == QDialog::Accepted) {
        const bool landscape = m_printer.pageLayout().orientation() == QPageLayout::Landscape;
        // Keeps the orientation buttons in step with an orientation chosen in the dialog.
        findChild<QAction*>(landscape ? QStringLiteral("landscapeAction")
                                      : QStringLiteral("portraitAction"))
            ->setChecked(true);
        // The pages are laid out again even when only the margins or paper changed.
        layOutPages();
    }
}

void ReportBox::print()
{
    QPrintDialog dialog(&m_printer, this);
    // Prints on the same printer that the preview lays out for; the page count returned is not
    // used here.
    if (dialog.exec() == QDialog::Accepted)
        printWithProgress(m_printer);
}

void ReportBox::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Show events come again whenever the window is shown, but the first layout must run only
    // once.
    if (m_laidOut)
        return;
    m_laidOut = true;
    // The window first, then its pages: a long report's progress shows over it.
    QTimer::singleShot(0, this, [this] {
        layOutPages();
        m_preview->setCurrentPage(1);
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
    // An empty path means the file dialog was cancelled; a missing ".pdf" is added.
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
    // A separate high-resolution printer takes the page layout of m_printer, so the PDF keeps the
    // preview's paper, orientation and margins.
    QPrinter pdf(QPrinter::HighResolution);
    pdf.setOutputFormat(QPrinter::PdfFormat);
    pdf.setOutputFileName(path);
    pdf.setPageLayout(m_printer.pageLayout());
    pdf.setDocName(m_doc.title);
    pdf.setCreator(QStringLiteral("Inkwarden"));
    // Zero pages (a cancelled layout) and a file missing afterwards both count as failure and
    // bring the message.
    if (printWithProgress(pdf) == 0 || !QFileInfo(path).isFile()) {
        m_prompter.inform(QStringLiteral("The report could not be saved as ''%1''.").arg(path),
                          QStringLiteral("Inkwarden Message Box"));
        return false;
    }
    return true;
}

bool ReportBox::writeCsv(const QString& path)
{
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // save leaves any existing file as it was.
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
