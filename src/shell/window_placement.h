#pragma once

#include <QList>
#include <QRect>

#include <optional>

class QSettings;
class QWidget;

namespace iw
{

// Where the main window stood when it was last closed: its size and place
// while not maximised, and whether it was maximised. Kept per user beside the
// other settings, in device-independent pixels.
struct WindowPlacement {
    QRect normal;
    bool maximised = false;
};

std::optional<WindowPlacement> readWindowPlacement(const QSettings& settings);
void writeWindowPlacement(QSettings& settings, const WindowPlacement& placement);

// Where a window last at `saved` goes on screens whose free areas are
// `screens` (the primary one first): at its place when that lies wholly on
// one of them; otherwise nothing, and the window takes its first-start size,
// centred. A window never comes back smaller than `least`.
std::optional<QRect> placeOnScreens(const QRect& saved, const QList<QRect>& screens,
                                    const QSize& least);

// Shows `window` where it was last closed, else at `firstSize` centred on its
// screen; `firstSize` is also its smallest size.
void restoreWindowPlacement(QWidget* window, const QSettings& settings, const QSize& firstSize);
// Keeps where `window` stands for the next start.
void saveWindowPlacement(const QWidget* window, QSettings& settings);

} // namespace iw
