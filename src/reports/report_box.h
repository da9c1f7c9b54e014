#pragma once

#include "reports/report_document.h"

#include <QDialog>
#include <QFont>
#include <QList>
#include <QPrinter>

#include <functional>
#include <memory>

class QPaintDevice;
class QProgressDialog;
class QPainter;
class QLabel;
class QLineEdit;

namespace iw
{

class Prompter;
class ReportPages;
class ReportPreview;

// The report window: a print preview of one report with zoom and page
// turning, Print, Save as PDF and Save as CSV. It opens at a readable size of
// its own, whatever the size of the window it was called from.
class ReportBox : public QDialog
{
    Q_OBJECT
public:
    ReportBox(ReportDocument doc, Prompter& prompter, QWidget* parent = nullptr);
    ~ReportBox() override;

    // The printer the preview lays the pages out for, and Print prints on.
    QPrinter* printer() { return &m_printer; }
    ReportPreview* preview() const { return m_preview; }

    const ReportDocument& document() const { return m_doc; }

    // Where Save as PDF and Save as CSV start when no folder was saved
    // into before: the library's folder.
    void setSaveFolder(const QString& folder);
    // Ask for a file name and save; a cancelled dialog saves nothing. True
    // when a file was written.
    bool saveAsPdf();
    bool saveAsCsv();
    // Save to a known file, without asking; false (and a message) when the
    // file cannot be written.
    bool writePdf(const QString& path);
    bool writeCsv(const QString& path);

    // Reports longer than this say at once that their pages are being laid out.
    static constexpr int LongReportLines = 2000;

protected:
    void showEvent(QShowEvent* event) override;

private:
    // Lays the pages out again for the printer's page; with a progress
    // dialog that can cancel, when the report is long.
    void layOutPages();
    void print();
    void pageSetup();
    void setOrientation(QPageLayout::Orientation orientation);
    void showPageNumber(int page);
    // Prints with a progress dialog that can cancel; the number of pages,
    // 0 when cancelled.
    int printWithProgress(QPrinter& target);
    void setUpLayoutProgress(QProgressDialog& progress) const;

    ReportDocument m_doc;
    Prompter& m_prompter;
    QString m_saveFolder;
    QPrinter m_printer;
    std::unique_ptr<ReportPages> m_pages;
    ReportPreview* m_preview = nullptr;
    QLineEdit* m_pageNumber = nullptr;
    QLabel* m_pageTotal = nullptr;
    bool m_laidOut = false;
};

// Told which page is printed next of how many (0 of 0 while the pages are
// laid out); returns false to cancel.
using PageProgress = std::function<bool(int page, int pages)>;

// Lays the report out on the printer's pages: on each page a header with the
// title, the library's name and the date, the column captions, the rows, and
// the page number at the foot. Returns the number of pages, 0 when cancelled.
int printReport(const ReportDocument& doc, QPrinter& printer, const PageProgress& progress = {});

// The pages of one report as printReport sets them, for painting one page at
// a time: the printer and the preview paint through it alike.
class ReportPages
{
public:
    // Pages of `page`'s size (the printable part, in the units of `device`,
    // whose resolution the fonts are measured at). `doc` must outlive it.
    ReportPages(const ReportDocument& doc, QPaintDevice* device, const QSizeF& page);
    ~ReportPages();
    ReportPages(const ReportPages&) = delete;
    ReportPages& operator=(const ReportPages&) = delete;

    // Places the columns and every line on its page; false when `progress`
    // cancelled it.
    bool layOut(QPaintDevice* device, const PageProgress& progress = {});
    int pageCount() const;
    // Paints page `page` (from 0) with the origin at the printable part's
    // top left corner, in the units of the device it was laid out for.
    void paint(QPainter& painter, int page) const;

private:
    struct Layout;
    std::unique_ptr<Layout> m;
};

// The fonts of a printed report.
struct ReportFonts {
    QFont body;   // the rows
    QFont bold;   // the column captions, group headings and the grand total
    QFont italic; // subtotals and missing numbers
    QFont title;
    QFont small; // the page's header and foot
};
ReportFonts reportFonts();

// Where the columns of a printed report lie across the page.
struct ReportColumns {
    QList<qreal> left;
    QList<qreal> width;
    qreal padding = 0; // inside each cell, left and right of its text
};

// The columns of `doc` on a page `pageWidth` wide (in the units of `device`),
// as printReport places them: each as wide as its widest text and caption,
// the room left over shared in the layout's proportions; on a page too narrow
// for that only free text wraps, at its words.
ReportColumns placeReportColumns(const ReportDocument& doc, QPaintDevice* device, qreal pageWidth);

} // namespace iw
