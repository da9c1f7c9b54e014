#include "reports/report_box.h"
#include "reports/report_output.h"

#include <QFontMetricsF>
#include <QHash>
#include <QPainter>
#include <QPrinter>
#include <QRegularExpression>

#include <algorithm>
#include <deque>
#include <numeric>
#include <optional>

// The report is set line by line straight onto the pages: a report of a whole
// large collection has a hundred thousand rows, and laying that out as one
// rich-text table would take many seconds before the first page, with no way
// to stop it. Here the pages are counted in one quick pass that can be
// cancelled, and each page is painted only when it is printed.

namespace iw
{

namespace
{

using Kind = ReportDocument::LineKind;

// How often the counting pass says it is still at work.
constexpr int LinesPerProgress = 1000;

using Fonts = ReportFonts;

} // namespace

ReportFonts reportFonts()
{
    ReportFonts f;
    f.body = QFont(QStringLiteral("DejaVu Sans"));
    f.body.setPointSizeF(8.5);
    f.bold = f.body;
    f.bold.setBold(true);
    f.italic = f.body;
    f.italic.setItalic(true);
    f.title = f.body;
    f.title.setPointSizeF(13);
    f.title.setBold(true);
    f.small = f.body;
    f.small.setPointSizeF(8);
    return f;
}

namespace
{

Qt::Alignment alignmentOf(ReportAlign align)
{
    switch (align) {
    case ReportAlign::Right:
        return Qt::AlignRight;
    case ReportAlign::Center:
        return Qt::AlignHCenter;
    case ReportAlign::Left:
        break;
    }
    return Qt::AlignLeft;
}

// Where each column lies across the page.
struct Columns : ReportColumns {
    int labelSpan = 1; // the columns before the first total: the totals' label
    // Every text of the column fits its width on one line: nothing of it
    // needs measuring again to lay out the lines.
    QList<bool> oneLine;

    qreal spanWidth(int from, int count) const
    {
        qreal w = 0;
        for (int i = from; i < from + count && i < width.size(); ++i)
            w += width.at(i);
        return w;
    }
};

qreal widestWord(const QFontMetricsF& metrics, const QString& text)
{
    qreal widest = 0;
    for (const QString& word :
         text.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts))
        widest = std::max(widest, metrics.horizontalAdvance(word));
    return widest;
}

// Goes through the texts of every column as they are printed: each caption
// in bold, the rows in the body font, the subtotals in italics and the grand
// total in bold. False when `progress` cancelled it.
template <class Measure>
bool measureColumns(const ReportDocument& doc, const Fonts& fonts, QPaintDevice* device,
                    const PageProgress& progress, Measure measure)
{
    const QFontMetricsF body(fonts.body, device);
    const QFontMetricsF bold(fonts.bold, device);
    const QFontMetricsF italic(fonts.italic, device);
    for (int i = 0; i < doc.columns.size(); ++i)
        measure(i, bold, doc.columns.at(i).caption);
    for (qsizetype k = 0; k < doc.lines.size(); ++k) {
        if (progress && k % LinesPerProgress == LinesPerProgress - 1 && !progress(0, 0))
            return false;
        const ReportDocument::Line& line = doc.lines.at(k);
        const QFontMetricsF* metrics = line.kind == Kind::Row          ? &body
                                       : line.kind == Kind::Subtotal   ? &italic
                                       : line.kind == Kind::GrandTotal ? &bold
                                                                       : nullptr;
        if (!metrics)
            continue;
        for (int i = 0; i < doc.columns.size() && i < line.cells.size(); ++i) {
            if (!line.cells.at(i).isEmpty())
                measure(i, *metrics, line.cells.at(i));
        }
    }
    return true;
}

// Each column is as wide as its widest text and its caption, each on one
// line, and what the page has left over is shared in the proportions of the
// layout's widths. On a page too narrow for that, only columns of free text
// give way, down to their longest word, and wrap their texts; the others
// keep every text on one line. Nothing when `progress` cancelled it.
std::optional<Columns> placeColumns(const ReportDocument& doc, const Fonts& fonts,
                                    QPaintDevice* device, qreal pageWidth, qreal pad,
                                    const PageProgress& progress)
{
    const int n = int(doc.columns.size());
    Columns c;
    c.padding = pad;
    const auto firstTotal =
        std::find_if(doc.columns.cbegin(), doc.columns.cend(),
                     [](const ReportDocument::Column& col) { return col.total; });
    c.labelSpan = std::max(1, int(firstTotal - doc.columns.cbegin()));
    if (n == 0)
        return c;

    QList<qreal> natural(n, 0);
    // The same texts come back row after row (numbers, grades, amounts):
    // each is measured once per font. Most come again in the row below, and
    // most others are one text shared by many cells: both are known again
    // without hashing the text.
    struct Known {
        const QFontMetricsF* metrics;
        QList<QString> last; // of each column
        QHash<const QChar*, std::pair<qsizetype, qreal>> byData;
        QHash<QString, qreal> byText;
    };
    std::deque<Known> known;
    if (!measureColumns(
            doc, fonts, device, progress,
            [&](int i, const QFontMetricsF& metrics, const QString& text) {
                auto font = std::find_if(known.begin(), known.end(), [&metrics](const Known& k) {
                    return k.metrics == &metrics;
                });
                if (font == known.end())
                    font = known.insert(known.end(), Known{&metrics, QList<QString>(n), {}, {}});
                QString& last = font->last[i];
                if (text == last)
                    return; // measured, and counted, for the row above
                // A text no other cell holds (a title) is found by its letters alone.
                const bool shared = !text.isDetached();
                last = text;
                const auto same =
                    shared ? font->byData.constFind(text.constData()) : font->byData.cend();
                qreal advance = 0;
                if (same != font->byData.cend() && same->first == text.size()) {
                    advance = same->second;
                } else {
                    auto it = font->byText.constFind(text);
                    if (it == font->byText.cend())
                        it = font->byText.insert(text, metrics.horizontalAdvance(text));
                    advance = *it;
                    if (shared)
                        font->byData.insert(text.constData(), {text.size(), advance});
                }
                natural[i] = std::max(natural[i], advance);
            }))
        return std::nullopt;
    for (qreal& w : natural)
        w += 2 * pad;
    const qreal naturalSum = std::accumulate(natural.cbegin(), natural.cend(), qreal(0));

    if (naturalSum <= pageWidth) {
        const int weightSum = std::accumulate(doc.columns.cbegin(), doc.columns.cend(), 0,
                                              [](int sum, const ReportDocument::Column& col) {
                                                  return sum + std::max(1, col.width);
                                              });
        for (int i = 0; i < n; ++i)
            c.width << natural.at(i) + (pageWidth - naturalSum) *
                                           std::max(1, doc.columns.at(i).width) / weightSum;
        c.oneLine = QList<bool>(n, true);
    } else {
        QList<qreal> least(n, 0);
        if (!measureColumns(doc, fonts, device, progress,
                            [&](int i, const QFontMetricsF& metrics, const QString& text) {
                                if (doc.columns.at(i).wraps)
                                    least[i] = std::max(least[i], widestWord(metrics, text));
                            }))
            return std::nullopt;
        for (int i = 0; i < n; ++i)
            least[i] = doc.columns.at(i).wraps ? least.at(i) + 2 * pad : natural.at(i);
        const qreal leastSum = std::accumulate(least.cbegin(), least.cend(), qreal(0));
        if (leastSum <= pageWidth) {
            // The free-text columns share what is left after their longest
            // words, each as much as it lacks of its whole width.
            const qreal room = pageWidth - leastSum;
            const qreal lacking = naturalSum - leastSum;
            for (int i = 0; i < n; ++i) {
                c.width << least.at(i) + room * (natural.at(i) - least.at(i)) / lacking;
                c.oneLine << (natural.at(i) == least.at(i));
            }
        } else {
            // Not even the longest words fit: everything shrinks alike.
            for (int i = 0; i < n; ++i)
                c.width << least.at(i) * pageWidth / leastSum;
            c.oneLine = QList<bool>(n, false);
        }
    }
    qreal x = 0;
    for (const qreal w : c.width) {
        c.left << x;
        x += w;
    }
    return c;
}

// Measures and paints the lines of one report on one printer.
class LineSetter
{
public:
    LineSetter(const ReportDocument& doc, const Fonts& fonts, QPaintDevice* device, qreal pageWidth)
        : m_doc(doc), m_fonts(fonts), m_body(m_fonts.body, device), m_bold(m_fonts.bold, device),
          m_italic(m_fonts.italic, device), m_pageWidth(pageWidth), m_pad(cellPadding(m_body)),
          m_rowHeight(m_body.height() * 1.2), m_groupGap(m_body.height() * 0.7)
    {
    }

    static qreal cellPadding(const QFontMetricsF& body) { return body.averageCharWidth() * 0.4; }

    // Places the columns; false when `progress` cancelled it.
    bool placeColumns(QPaintDevice* device, const PageProgress& progress)
    {
        auto placed = iw::placeColumns(m_doc, m_fonts, device, m_pageWidth, m_pad, progress);
        if (!placed)
            return false;
        m_columns = std::move(*placed);
        return true;
    }

    const Fonts& fonts() const { return m_fonts; }

    qreal captionsHeight() const
    {
        qreal h = m_rowHeight;
        for (int i = 0; i < m_doc.columns.size(); ++i)
            h = std::max(h, textHeight(m_bold, m_doc.columns.at(i).caption, m_columns.width.at(i)));
        return h + m_pad;
    }

    qreal height(const ReportDocument::Line& line) const
    {
        switch (line.kind) {
        case Kind::Group:
            return m_groupGap + textHeight(m_bold, groupText(line), m_pageWidth);
        case Kind::Row:
            return cellsHeight(m_body, line.cells, 0);
        case Kind::Subtotal:
            return std::max(textHeight(m_italic, line.text, labelWidth()),
                            cellsHeight(m_italic, line.cells, m_columns.labelSpan)) +
                   m_pad;
        case Kind::Gaps:
            return textHeight(m_italic, line.text, m_pageWidth);
        case Kind::GrandTotal:
            return m_groupGap + std::max(textHeight(m_bold, line.text, labelWidth()),
                                         cellsHeight(m_bold, line.cells, m_columns.labelSpan));
        }
        return m_rowHeight;
    }

    qreal noteHeight() const { return m_groupGap + textHeight(m_body, NoAmountNote, m_pageWidth); }

    void paintCaptions(QPainter& painter, qreal y) const
    {
        painter.setFont(m_fonts.bold);
        const qreal h = captionsHeight();
        for (int i = 0; i < m_doc.columns.size(); ++i)
            paintCell(painter, i, 1, y, h, m_doc.columns.at(i).caption,
                      alignmentOf(m_doc.columns.at(i).align));
        painter.drawLine(QPointF(0, y + h - m_pad / 2), QPointF(m_pageWidth, y + h - m_pad / 2));
    }

    void paint(QPainter& painter, const ReportDocument::Line& line, qreal y, qreal h) const
    {
        switch (line.kind) {
        case Kind::Group:
            painter.setFont(m_fonts.bold);
            painter.drawText(QRectF(m_pad, y + m_groupGap, m_pageWidth - 2 * m_pad, h),
                             Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, groupText(line));
            break;
        case Kind::Row:
            painter.setFont(m_fonts.body);
            paintCells(painter, line.cells, 0, y, h);
            break;
        case Kind::Subtotal:
            painter.save();
            painter.setPen(QPen(Qt::gray, 0));
            painter.drawLine(QPointF(0, y + m_pad / 2), QPointF(m_pageWidth, y + m_pad / 2));
            painter.restore();
            painter.setFont(m_fonts.italic);
            paintCell(painter, 0, m_columns.labelSpan, y + m_pad, h, line.text, Qt::AlignLeft);
            paintCells(painter, line.cells, m_columns.labelSpan, y + m_pad, h);
            break;
        case Kind::Gaps:
            painter.setFont(m_fonts.italic);
            painter.drawText(QRectF(m_pad, y, m_pageWidth - 2 * m_pad, h),
                             Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, line.text);
            break;
        case Kind::GrandTotal: {
            painter.save();
            QPen pen = painter.pen();
            pen.setWidthF(pen.widthF() * 2);
            painter.setPen(pen);
            painter.drawLine(QPointF(0, y + m_groupGap / 3),
                             QPointF(m_pageWidth, y + m_groupGap / 3));
            painter.restore();
            painter.setFont(m_fonts.bold);
            paintCell(painter, 0, m_columns.labelSpan, y + m_groupGap, h, line.text, Qt::AlignLeft);
            paintCells(painter, line.cells, m_columns.labelSpan, y + m_groupGap, h);
            break;
        }
        }
    }

    void paintNote(QPainter& painter, qreal y) const
    {
        painter.setFont(m_fonts.body);
        painter.drawText(QRectF(m_pad, y + m_groupGap, m_pageWidth - 2 * m_pad, noteHeight()),
                         Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, NoAmountNote);
    }

private:
    static QString groupText(const ReportDocument::Line& line)
    {
        return line.text.isEmpty() ? QStringLiteral("(none)") : line.text;
    }

    const QFontMetricsF& metricsOf(const QFont& font) const
    {
        if (font.bold())
            return m_bold;
        return font.italic() ? m_italic : m_body;
    }

    qreal labelWidth() const { return m_columns.spanWidth(0, m_columns.labelSpan); }

    // One line, unless the text is wider than its room: then it wraps at words.
    qreal textHeight(const QFontMetricsF& metrics, const QString& text, qreal room) const
    {
        const qreal inner = std::max<qreal>(1, room - 2 * m_pad);
        if (text.isEmpty() || metrics.horizontalAdvance(text) <= inner)
            return m_rowHeight;
        const qreal wrapped =
            metrics.boundingRect(QRectF(0, 0, inner, 1e9), Qt::TextWordWrap, text).height();
        return std::max(m_rowHeight, wrapped + m_rowHeight - metrics.height());
    }

    qreal cellsHeight(const QFontMetricsF& metrics, const QStringList& cells, int from) const
    {
        qreal h = m_rowHeight;
        for (int i = from; i < m_doc.columns.size(); ++i) {
            if (!m_columns.oneLine.at(i))
                h = std::max(h, textHeight(metrics, cells.value(i), m_columns.width.at(i)));
        }
        return h;
    }

    void paintCell(QPainter& painter, int column, int span, qreal y, qreal h, const QString& text,
                   Qt::Alignment align) const
    {
        const QRectF cell(m_columns.left.at(column) + m_pad, y,
                          m_columns.spanWidth(column, span) - 2 * m_pad, h);
        // Most cells hold one line: placing it by hand spares the text
        // layout a wrapping rectangle costs, which a long report feels.
        const QFontMetricsF& metrics = metricsOf(painter.font());
        const qreal advance = metrics.horizontalAdvance(text);
        if (advance > cell.width()) {
            painter.drawText(cell, align | Qt::AlignTop | Qt::TextWordWrap, text);
            return;
        }
        qreal x = cell.left();
        if (align & Qt::AlignRight)
            x = cell.right() - advance;
        else if (align & Qt::AlignHCenter)
            x = cell.left() + (cell.width() - advance) / 2;
        painter.drawText(QPointF(x, y + metrics.ascent()), text);
    }

    void paintCells(QPainter& painter, const QStringList& cells, int from, qreal y, qreal h) const
    {
        for (int i = from; i < m_doc.columns.size(); ++i) {
            const QString& text = i < cells.size() ? cells.at(i) : QString();
            if (!text.isEmpty())
                paintCell(painter, i, 1, y, h, text, alignmentOf(m_doc.columns.at(i).align));
        }
    }

    const ReportDocument& m_doc;
    Fonts m_fonts;
    QFontMetricsF m_body;
    QFontMetricsF m_bold;
    QFontMetricsF m_italic;
    Columns m_columns;
    qreal m_pageWidth;
    qreal m_pad;
    qreal m_rowHeight;
    qreal m_groupGap;
};

// A line set on a page: which line, where and how tall.
struct Placed {
    qsizetype line; // -1: the note on amounts that were no amount
    qreal y;
    qreal height;
};

} // namespace

// The layout of one report on pages of one size: the columns placed, each
// line's page and place on it.
struct ReportPages::Layout {
    Layout(const ReportDocument& doc, QPaintDevice* device, const QSizeF& page)
        : doc(doc), fonts(reportFonts()), setter(doc, fonts, device, page.width()),
          titleMetrics(fonts.title, device), smallMetrics(fonts.small, device), page(page),
          resolution(device->logicalDpiY())
    {
    }

    const ReportDocument& doc;
    Fonts fonts;
    LineSetter setter;
    QFontMetricsF titleMetrics;
    QFontMetricsF smallMetrics;
    QSizeF page;
    int resolution;
    qreal gap = 0;
    qreal headerHeight = 0;
    qreal bodyHeight = 0;
    QList<QList<Placed>> pages;
};

ReportPages::ReportPages(const ReportDocument& doc, QPaintDevice* device, const QSizeF& page)
    : m(std::make_unique<Layout>(doc, device, page))
{
}

ReportPages::~ReportPages() = default;

bool ReportPages::layOut(QPaintDevice* device, const PageProgress& progress)
{
    Layout& l = *m;
    l.pages.clear();
    if (!l.setter.placeColumns(device, progress))
        return false;
    l.gap = l.smallMetrics.height() * 0.6;
    l.headerHeight = l.titleMetrics.height() + l.smallMetrics.height() + 2 * l.gap;
    const qreal footerHeight = l.smallMetrics.height() + l.gap;
    l.bodyHeight = l.page.height() - l.headerHeight - footerHeight;
    const ReportDocument& doc = l.doc;
    const bool hasRows = !doc.isEmpty();
    const qreal top = hasRows ? l.setter.captionsHeight() : 0;

    // Each line goes where it fits; a group's heading is kept with the line
    // after it.
    QList<QList<Placed>> pages(1);
    qreal y = top;
    auto place = [&](qsizetype line, qreal h, qreal keepRoom) {
        if (y + h + keepRoom > l.bodyHeight && !pages.last().isEmpty()) {
            pages.append(QList<Placed>());
            y = top;
        }
        pages.last().append(Placed{line, y, h});
        y += h;
    };
    if (hasRows) {
        QList<qreal> heights;
        heights.reserve(doc.lines.size());
        for (qsizetype i = 0; i < doc.lines.size(); ++i) {
            heights << l.setter.height(doc.lines.at(i));
            if (progress && i % LinesPerProgress == LinesPerProgress - 1 && !progress(0, 0))
                return false;
        }
        for (qsizetype i = 0; i < doc.lines.size(); ++i) {
            const bool heading = doc.lines.at(i).kind == Kind::Group;
            place(i, heights.at(i), heading ? heights.value(i + 1) : 0);
        }
        if (doc.hasMarks)
            place(-1, l.setter.noteHeight(), 0);
    }
    l.pages = std::move(pages);
    return true;
}

int ReportPages::pageCount() const
{
    return int(m->pages.size());
}

void ReportPages::paint(QPainter& painter, int p) const
{
    const Layout& l = *m;
    const ReportDocument& doc = l.doc;
    const qreal width = l.page.width();
    const int pageCount = int(l.pages.size());
    painter.save();
    painter.setPen(QPen(Qt::black, l.resolution / 96.0));
    painter.setFont(l.fonts.title);
    painter.drawText(QRectF(0, 0, width, l.titleMetrics.height()), Qt::AlignLeft | Qt::AlignTop,
                     doc.title);
    painter.setFont(l.fonts.small);
    painter.drawText(QRectF(0, l.titleMetrics.height(), width, l.smallMetrics.height()),
                     Qt::AlignLeft | Qt::AlignTop, reportSubtitle(doc));
    const qreal rule = l.headerHeight - l.gap;
    painter.drawLine(QPointF(0, rule), QPointF(width, rule));
    painter.drawText(
        QRectF(0, l.page.height() - l.smallMetrics.height(), width, l.smallMetrics.height()),
        Qt::AlignHCenter | Qt::AlignBottom,
        QStringLiteral("Page %1 of %2").arg(p + 1).arg(pageCount));

    painter.translate(0, l.headerHeight);
    painter.setClipRect(QRectF(0, 0, width, l.bodyHeight), Qt::IntersectClip);
    if (doc.isEmpty()) {
        painter.setFont(l.fonts.body);
        painter.drawText(QRectF(0, 0, width, l.bodyHeight), Qt::AlignLeft | Qt::AlignTop,
                         NothingToReport);
    } else {
        l.setter.paintCaptions(painter, 0);
        for (const Placed& placed : l.pages.at(p)) {
            if (placed.line < 0)
                l.setter.paintNote(painter, placed.y);
            else
                l.setter.paint(painter, doc.lines.at(placed.line), placed.y, placed.height);
        }
    }
    painter.restore();
}

int printReport(const ReportDocument& doc, QPrinter& printer, const PageProgress& progress)
{
    if (progress && !progress(0, 0))
        return 0;
    QPainter painter;
    if (!painter.begin(&printer))
        return 0;
    const QRectF page = printer.pageLayout().paintRectPixels(printer.resolution());
    ReportPages pages(doc, &printer, page.size());
    if (!pages.layOut(&printer, progress)) {
        painter.end();
        return 0;
    }
    const int pageCount = pages.pageCount();
    for (int p = 0; p < pageCount; ++p) {
        if (progress && !progress(p, pageCount)) {
            painter.end();
            return 0;
        }
        if (p > 0)
            printer.newPage();
        // Page coordinates start at the paint rectangle's corner.
        pages.paint(painter, p);
    }
    painter.end();
    if (progress)
        progress(pageCount, pageCount);
    return pageCount;
}

ReportColumns placeReportColumns(const ReportDocument& doc, QPaintDevice* device, qreal pageWidth)
{
    const Fonts fonts = reportFonts();
    const qreal pad = LineSetter::cellPadding(QFontMetricsF(fonts.body, device));
    return *placeColumns(doc, fonts, device, pageWidth, pad, {});
}

} // namespace iw
