/*
 * Saves and restores the main window's normal rectangle and maximised flag under five keys of the
 * settings group. readWindowPlacement and writeWindowPlacement move a WindowPlacement to and from
 * the settings. restoreWindowPlacement reads it and checks it against the screens' free areas with
 * placeOnScreens, falling back to the first size centred. saveWindowPlacement records the window
 * for the next start.
 */
#include "shell/window_placement.h"

#include "library/library_files.h"
#include "widgets/window_helpers.h"

#include <QGuiApplication>
#include <QScreen>
#include <QSettings>
#include <QWidget>

namespace iw
{

namespace
{

QString key(const char* name)
{
    return QLatin1String(SettingsGroup) + QLatin1Char('/') + QLatin1String(name);
}

// The rectangle's x, y, width and height are read and written in this order, and both loops depend
// on it.
const char* const Keys[] = {"WindowLeft", "WindowTop", "WindowWidth", "WindowHeight"};

} // namespace

std::optional<WindowPlacement> readWindowPlacement(const QSettings& settings)
{
    int values[4];
    for (int n = 0; n < 4; ++n) {
        bool ok = false;
        values[n] = settings.value(key(Keys[n])).toInt(&ok);
        if (!ok)
            return std::nullopt; // never saved, or not a number: the first-start size
    }
    WindowPlacement placement;
    placement.normal = QRect(values[0], values[1], values[2], values[3]);
    // A missing flag reads as false, so the window comes back not maximised.
    placement.maximised = settings.value(key("WindowMaximized")).toBool();
    return placement;
}

void writeWindowPlacement(QSettings& settings, const WindowPlacement& placement)
{
    const int values[4] = {placement.normal.x(), placement.normal.y(), placement.normal.width(),
                           placement.normal.height()};
    for (int n = 0; n < 4; ++n)
        settings.setValue(key(Keys[n]), values[n]);
    settings.setValue(key("WindowMaximized"), placement.maximised);
}

std::optional<QRect> placeOnScreens(const QRect& saved, const QList<QRect>& screens,
                                    const QSize& least)
{
    if (saved.isEmpty())
        return std::nullopt;
    // The top-left is kept and the size is only ever grown: a saved (100, 100, 600×400) with a
    // least size of 800×600 becomes (100, 100, 800×600), which must then fit wholly on one screen.
    const QRect wanted(saved.topLeft(), saved.size().expandedTo(least));
    for (const QRect& screen : screens) {
        if (screen.contains(wanted))
            return wanted;
    }
    return std::nullopt;
}

void restoreWindowPlacement(QWidget* window, const QSettings& settings, const QSize& firstSize)
{
    // This is set first, so neither setGeometry nor resize can leave the window smaller than the
    // first size.
    window->setMinimumSize(firstSize);
    const std::optional<WindowPlacement> saved = readWindowPlacement(settings);
    QList<QRect> screens;
    if (const QScreen* primary = QGuiApplication::primaryScreen())
        screens << primary->availableGeometry();
    for (const QScreen* screen : QGuiApplication::screens())
        screens << screen->availableGeometry();
    const std::optional<QRect> place =
        saved ? placeOnScreens(saved->normal, screens, firstSize) : std::nullopt;
    if (place) {
        window->setGeometry(*place);
    } else {
        window->resize(firstSize);
        CentreForm(window);
    }
    // Maximising comes after the geometry, so the restored or centred rectangle is where the
    // window returns when unmaximised; the flag holds even when the saved place was rejected.
    if (saved && saved->maximised)
        window->setWindowState(window->windowState() | Qt::WindowMaximized);
}

void saveWindowPlacement(const QWidget* window, QSettings& settings)
{
    const bool maximised = window->isMaximized();
    // A maximised window keeps the place it returns to.
    QRect normal = maximised ? window->normalGeometry() : window->geometry();
    // When the window reports no normal geometry, its current one is kept instead.
    if (normal.isEmpty())
        normal = window->geometry();
    writeWindowPlacement(settings, {normal, maximised});
}

} // namespace iw
