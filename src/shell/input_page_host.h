#pragma once

#include <functional>

class QWidget;

namespace iw
{

struct Session;

// The Collection Input page as the main window holds it.
struct InputPageHost {
    QWidget* widget = nullptr;
    // What the page does each time it is turned to.
    std::function<void()> enterPage;
    // Fills the page's name lists from the open library, each on its own.
    std::function<void()> fillNameLists;
};

// Builds the page. `isShown` tells it whether it is the page on show;
// `exitRequested` is what its Exit button does.
InputPageHost createInputPage(Session& session, QWidget* parent, std::function<bool()> isShown,
                              std::function<void()> exitRequested);

} // namespace iw
