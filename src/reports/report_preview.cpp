/*
 * Shows a report's pages one below the other in a scroll area, painting each page into an image
 * only when it comes into view. Loading pages, zooming and resizing each work out the zoom under
 * the current fit, then the scroll bar ranges, then the current page, in that order: the ranges
 * and the page number both come from pageStep, which follows the zoom. Images are cached by page
 * index (from 0) in m_images. The cache is cleared whenever the zoom changes, and each paint trims
 * it to the pages shown and one on either side. Scrolling only repaints and notes the current page
 * again.
 */
#include "reports/report_preview.h"

#include "reports/report_box.h"

#include <QKeyEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>
#include <cmath>

namespace iw
{

namespace
{

// Around each page, in pixels on the screen.
constexpr int Margin = 12;
// Each zoomIn multiplies by this and each zoomOut divides by it: from 1, two steps in give 1.5625.
constexpr qreal ZoomStep = 1.25;
// Every zoom, chosen or fitted, is clamped between these two.
constexpr qreal LeastZoom = 0.1;
constexpr qreal MostZoom = 8;

} // namespace

ReportPreview::ReportPreview(QWidget* parent) : QAbstractScrollArea(parent)
{
    setObjectName(QStringLiteral("ReportPreview"));
    // Strong focus lets the view take the keyboard, so Home and End reach keyPressEvent.
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setBackgroundRole(QPalette::Dark);
    viewport()->setAutoFillBackground(true);
}

void ReportPreview::setPages(const ReportPages* pages, const QPageLayout& layout, int resolution)
{
    m_pages = pages;
    m_layout = layout;
    // The resolution is kept at 1 dot per inch or more, since it is divided into and used as a
    // pixel count.
    m_resolution = std::max(1, resolution);
    // The cached images belong to the pages shown before.
    m_images.clear();
    applyFit();
    updateScrollBars();
    // This comes after the ranges are set because it reads the scroll value; with null pages it
    // reports page 0.
    noteCurrentPage();
    viewport()->update();
}

int ReportPreview::pageCount() const
{
    return m_pages ? m_pages->pageCount() : 0;
}

int ReportPreview::currentPage() const
{
    return m_current;
}

QSizeF ReportPreview::pageSize() const
{
    // The page as large as on paper at the screen's resolution, times the zoom.
    const QSizeF inches = m_layout.fullRect(QPageLayout::Inch).size();
    // An A4 page (8.27 by 11.69 inches) at 96 dpi and zoom 1 comes to about 794 by 1123 pixels.
    return inches * logicalDpiX() * m_zoom;
}

qreal ReportPreview::pageStep() const
{
    return pageSize().height() + Margin;
}

void ReportPreview::setCurrentPage(int page)
{
    if (pageCount() == 0)
        return;
    page = std::clamp(page, 1, pageCount());
    // Scrolling to (page - 1) steps puts the margin above that page at the top: page 3 at step
    // 1135 gives 2270. The scroll bar clamps values past its range, and the page noted afterwards
    // is the one at the view's middle.
    verticalScrollBar()->setValue(int(std::lround((page - 1) * pageStep())));
    noteCurrentPage();
}

void ReportPreview::fitToWidth()
{
    // The fit modes pass the current zoom only so that applyFit can replace it.
    setZoom(m_zoom, Fit::Width);
}

void ReportPreview::fitInView()
{
    setZoom(m_zoom, Fit::Page);
}

void ReportPreview::zoomIn()
{
    // Fit::None keeps a chosen zoom through later resizes.
    setZoom(m_zoom * ZoomStep, Fit::None);
}

void ReportPreview::zoomOut()
{
    setZoom(m_zoom / ZoomStep, Fit::None);
}

void ReportPreview::setZoom(qreal zoom, Fit fit)
{
    // The page in sight stays in sight, at the same place of it.
    const qreal step = pageStep();
    // The position in page steps, taken before the zoom changes: value 2270 at step 1135 gives
    // 2.0, which becomes 2832 at zoom 1.25 (step 1415.75).
    const qreal at = step > 0 ? verticalScrollBar()->value() / step : 0;
    m_fit = fit;
    m_zoom = std::clamp(zoom, LeastZoom, MostZoom);
    applyFit();
    m_images.clear();
    // The range must grow first, or the next setValue would be clamped to the old range.
    updateScrollBars();
    verticalScrollBar()->setValue(int(std::lround(at * pageStep())));
    viewport()->update();
}

void ReportPreview::applyFit()
{
    if (m_fit == Fit::None)
        return;
    const QSizeF paper = m_layout.fullRect(QPageLayout::Inch).size() * logicalDpiX();
    // An empty page size leaves the zoom as it was instead of dividing by zero.
    if (paper.isEmpty())
        return;
    const QSize room = viewport()->size() - QSize(2 * Margin, 2 * Margin);
    // A viewport 818 wide leaves 794 pixels of room, so an A4 page fits at 1.0; a tiny viewport
    // gives a negative room, which the clamp turns into LeastZoom.
    qreal zoom = room.width() / paper.width();
    if (m_fit == Fit::Page)
        zoom = std::min(zoom, room.height() / paper.height());
    m_zoom = std::clamp(zoom, LeastZoom, MostZoom);
}

void ReportPreview::updateScrollBars()
{
    const QSizeF page = pageSize();
    const int n = pageCount();
    // Each page takes one step, and one more margin goes below the last: 3 pages at step 1135 give
    // 3417.
    const int height = n == 0 ? 0 : int(std::ceil(n * pageStep() + Margin));
    const int width = int(std::ceil(page.width() + 2 * Margin));
    const QSize room = viewport()->size();
    verticalScrollBar()->setRange(0, std::max(0, height - room.height()));
    verticalScrollBar()->setPageStep(room.height());
    // A single step is a twentieth of the view, and at least 1 pixel.
    verticalScrollBar()->setSingleStep(std::max(1, room.height() / 20));
    horizontalScrollBar()->setRange(0, std::max(0, width - room.width()));
    horizontalScrollBar()->setPageStep(room.width());
    horizontalScrollBar()->setSingleStep(std::max(1, room.width() / 20));
}

void ReportPreview::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    if (m_fit != Fit::None) {
        const qreal step = pageStep();
        const qreal at = step > 0 ? verticalScrollBar()->value() / step : 0;
        const qreal was = m_zoom;
        applyFit();
        // A resize that leaves the zoom alone, such as only a height change in Fit::Width, keeps
        // the cached images.
        if (m_zoom != was)
            m_images.clear();
        updateScrollBars();
        verticalScrollBar()->setValue(int(std::lround(at * pageStep())));
    } else {
        updateScrollBars();
    }
    noteCurrentPage();
}

void ReportPreview::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Home:
        // Home and End go to the first and last page through the vertical bar; other keys get the
        // scroll area's own handling.
        verticalScrollBar()->triggerAction(QAbstractSlider::SliderToMinimum);
        return;
    case Qt::Key_End:
        verticalScrollBar()->triggerAction(QAbstractSlider::SliderToMaximum);
        return;
    default:
        QAbstractScrollArea::keyPressEvent(event);
    }
}

// The offsets are not needed, because paintEvent reads both scroll bar values itself.
void ReportPreview::scrollContentsBy(int, int)
{
    noteCurrentPage();
    viewport()->update();
}

void ReportPreview::noteCurrentPage()
{
    int page = 0;
    if (pageCount() > 0) {
        const qreal middle = verticalScrollBar()->value() + viewport()->height() / 2.0;
        // The page under the view's middle: value 0 and a 600-pixel view give 300 / 1135 = 0, so
        // page 1.
        page = std::clamp(int(middle / pageStep()) + 1, 1, pageCount());
    }
    // The signal is emitted only on a change, so repeated calls stay quiet.
    if (page != m_current) {
        m_current = page;
        emit currentPageChanged(page);
    }
}

QImage ReportPreview::pageImage(int page)
{
    if (const auto it = m_images.constFind(page); it != m_images.cend())
        return *it;
    // Painted at the layout's resolution, scaled to the screen: the fonts
    // measure as they did when the page was laid out, as on the printer.
    const qreal ratio = devicePixelRatioF();
    const QSizeF size = pageSize();
    // The image is sized in device pixels, so it stays sharp on high-density screens.
    QImage image((size * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
    // 300 dots per inch come to about 11811 dots per meter.
    const int dotsPerMeter = int(std::lround(m_resolution / 0.0254));
    image.setDotsPerMeterX(dotsPerMeter);
    image.setDotsPerMeterY(dotsPerMeter);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    // This scales layout pixels to screen pixels: A4 at 300 dpi is about 2481 wide, so 794 / 2481
    // gives about 0.32.
    const qreal scale = size.width() / m_layout.fullRectPixels(m_resolution).width();
    painter.scale(scale, scale);
    // The translation is applied after the scale, so the offset of the printable area counts in
    // layout pixels.
    painter.translate(m_layout.paintRectPixels(m_resolution).topLeft());
    m_pages->paint(painter, page);
    painter.end();
    m_images.insert(page, image);
    // This counts only cache misses.
    ++m_painted;
    return image;
}

void ReportPreview::paintEvent(QPaintEvent*)
{
    const int n = pageCount();
    if (n == 0)
        return;
    QPainter painter(viewport());
    const QSizeF size = pageSize();
    const qreal step = pageStep();
    const int top = verticalScrollBar()->value();
    const int room = viewport()->height();
    // A view wider than the page centres it; a narrower one starts it at the margin and follows
    // the horizontal bar.
    const qreal x = std::max<qreal>(Margin, (viewport()->width() - size.width()) / 2) -
                    horizontalScrollBar()->value();
    // The range of candidate pages comes from the scroll value; the intersection test below drops
    // any that lie wholly outside the view.
    const int first = std::clamp(int((top - Margin) / step), 0, n - 1);
    const int last = std::clamp(int((top + room) / step), 0, n - 1);
    QList<int> shown;
    for (int p = first; p <= last; ++p) {
        const QRectF place(x, Margin + p * step - top, size.width(), size.height());
        if (!place.intersects(QRectF(viewport()->rect())))
            continue;
        painter.setPen(QPen(palette().color(QPalette::Shadow), 1));
        painter.drawRect(place.adjusted(-1, -1, 0, 0));
        painter.drawImage(place.topLeft(), pageImage(p));
        shown << p;
    }
    // Only the pages next to the view are kept.
    for (auto it = m_images.begin(); it != m_images.end();) {
        // Keeping one page past either end lets a short scroll back reuse a page that was already
        // painted.
        if (it.key() < first - 1 || it.key() > last + 1)
            it = m_images.erase(it);
        else
            ++it;
    }
    // The signals go out after painting, with pages counted from 1.
    for (const int p : shown)
        emit pagePainted(p + 1);
}

} // namespace iw
