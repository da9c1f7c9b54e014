#pragma once

#include "data/series_type.h"

#include <QWidget>

#include <functional>

class QSettings;

namespace iw
{

struct Session;

// One page of the main window's tab control. The window knows its pages only
// through this interface: it tells a page when it is turned to or left and
// when the open library changes, and a page asks the window to end the
// program through exitRequested() and for the price-update form through
// autoUpdateRequested().
class WindowPage : public QWidget
{
    Q_OBJECT
public:
    using QWidget::QWidget;

    // The page is turned to (after the window made sure a library is open).
    virtual void pageEntered() {}
    // The page was left for another one.
    virtual void pageLeft() {}
    // Another library is open, or none is: what the page shows from the
    // library follows. With none open, nothing may be read.
    virtual void libraryChanged() {}
    // The library is about to close: let go of every row set over it.
    virtual void libraryClosing() {}
    // The page shows single issues of the collection: the window turns to it
    // for Search's Go To, then asks it for the issue with showIssue().
    virtual bool showsIssues() const { return false; }
    // Shows the issue of row `rowid` in the series `seriesName` of `type`;
    // false when the series or the row is not there.
    virtual bool showIssue(SeriesType, const QString&, qint64) { return false; }
    // A form of the window (the block form, the price update) changed the
    // collection while the page may be out of sight: a page that shows what
    // the collection holds reads it again. A page being typed into keeps what
    // it shows.
    virtual void collectionChanged() {}
    // The page's fields take Enter themselves; on every other page Enter
    // moves on as Tab does.
    virtual bool takesEnter() const { return false; }
    // How the user arranged the page (column widths), kept per user: read
    // once when the window is made, written when it closes.
    virtual void restoreArrangement(const QSettings&) {}
    virtual void saveArrangement(QSettings&) const {}

    // The window tells the page how to learn whether it is the page shown;
    // alone, a page asks whether it is visible.
    void setShownCheck(std::function<bool()> isShown) { m_isShown = std::move(isShown); }
    bool isPageShown() const { return m_isShown ? m_isShown() : isVisible(); }

signals:
    void exitRequested();
    void autoUpdateRequested();

private:
    std::function<bool()> m_isShown;
};

// How the window makes each of its pages, in tab order.
struct PageEntry {
    QString tab;         // the tab's caption
    QString viewItem;    // object name of the View menu item that turns to it
    QString viewCaption; // that item's caption
    std::function<WindowPage*(Session&, QWidget* parent)> make;
};

} // namespace iw
