#pragma once

#include <QAbstractScrollArea>
#include <QHash>
#include <QImage>
#include <QPageLayout>

namespace iw
{

class ReportPages;

// The pages of a report one below the other, each painted only when it comes
// into sight, at the zoom of the view, and forgotten again once it is out of
// sight: a report of thousands of pages opens at once and takes no more
// memory than the few pages on the screen.
class ReportPreview : public QAbstractScrollArea
{
    Q_OBJECT
public:
    explicit ReportPreview(QWidget* parent = nullptr);

    // Shows `pages` (null: none), laid out on pages of `layout` at
    // `resolution` dots per inch; the view keeps them until told otherwise.
    void setPages(const ReportPages* pages, const QPageLayout& layout, int resolution);

    int pageCount() const;
    // The page (from 1) most in sight, 0 without pages.
    int currentPage() const;
    // How many times a page was painted for the screen.
    int pagesPainted() const { return m_painted; }

    qreal zoom() const { return m_zoom; }

public slots:
    void setCurrentPage(int page);
    void fitToWidth();
    void fitInView();
    void zoomIn();
    void zoomOut();

signals:
    void currentPageChanged(int page);
    // A page was painted on the screen.
    void pagePainted(int page);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    enum class Fit { Width, Page, None };

    QSizeF pageSize() const; // on the screen, at the zoom
    qreal pageStep() const;  // from one page's top to the next's
    void setZoom(qreal zoom, Fit fit);
    void applyFit();
    void updateScrollBars();
    void noteCurrentPage();
    QImage pageImage(int page);

    const ReportPages* m_pages = nullptr;
    QPageLayout m_layout;
    int m_resolution = 96;
    qreal m_zoom = 1;
    Fit m_fit = Fit::Width;
    QHash<int, QImage> m_images;
    int m_painted = 0;
    int m_current = 0;
};

} // namespace iw
