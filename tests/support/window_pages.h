#pragma once

// Finding the main window's pages by what they are, never by their place:
// the registry alone decides the tab order.

#include "shell/main_window.h"
#include "widgets/window_page.h"

#include <QList>
#include <QString>
#include <QTabWidget>

namespace iw::test
{

// The place of the registry entry whose View menu item is `viewItem`; -1 when
// there is none.
inline int entryIndex(const QList<PageEntry>& pages, const QString& viewItem)
{
    for (int i = 0; i < pages.size(); ++i) {
        if (pages.at(i).viewItem == viewItem)
            return int(i);
    }
    return -1;
}

// The window's page of class P and its place; nullptr and -1 when it has none.
template <typename P> P* pageOf(const MainWindow& window)
{
    for (int i = 0; i < window.tabMain()->count(); ++i) {
        if (auto* page = qobject_cast<P*>(window.page(i)))
            return page;
    }
    return nullptr;
}

template <typename P> int pageIndex(const MainWindow& window)
{
    for (int i = 0; i < window.tabMain()->count(); ++i) {
        if (qobject_cast<P*>(window.page(i)))
            return i;
    }
    return -1;
}

// Turns the window to its page of class P; that page, or nullptr.
template <typename P> P* turnTo(MainWindow& window)
{
    const int index = pageIndex<P>(window);
    if (index < 0)
        return nullptr;
    window.tabMain()->setCurrentIndex(index);
    return qobject_cast<P*>(window.page(index));
}

} // namespace iw::test
