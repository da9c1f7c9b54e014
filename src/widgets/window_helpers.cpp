/*
 * Helpers that size, centre and animate top-level windows, with distances given in twips and
 * turned into pixels through the widget's logical resolution. The two closing effects,
 * FoldAwayForm and SlideAwayForm, move or resize the window step by step and call drawNow after
 * each step so that each step is painted before the next. FoldAwayForm hides the window at the
 * end; SlideAwayForm only moves it.
 */
#include "widgets/window_helpers.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace iw
{

namespace
{

// At 96 logical dpi, 1440 twips are 96 pixels, so 7500 twips come to 500 pixels.
constexpr int TwipsPerInch = 1440;

// Lets the window system show the window at its new place; typing waits.
void drawNow()
{
    // User input is left queued, so clicks and keys made during an effect are handled only after
    // it ends.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

} // namespace

void resizeWithinScreen(QWidget* window, QSize wanted)
{
    // A window that is not yet on a screen is measured against the primary screen; with no screen
    // at all, only the minimum below applies.
    const QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (screen)
        wanted = wanted.boundedTo(screen->availableGeometry().size() * 9 / 10);
    // The layout's minimum size hint is applied last, so it wins over the screen cap.
    window->resize(wanted.expandedTo(window->minimumSizeHint()));
}

int twipsToPixelsX(int twips, const QWidget* widget)
{
    return qRound(double(twips) * widget->logicalDpiX() / TwipsPerInch);
}

int twipsToPixelsY(int twips, const QWidget* widget)
{
    return qRound(double(twips) * widget->logicalDpiY() / TwipsPerInch);
}

int pixelsToTwipsX(int pixels, const QWidget* widget)
{
    return qRound(double(pixels) * TwipsPerInch / widget->logicalDpiX());
}

int pixelsToTwipsY(int pixels, const QWidget* widget)
{
    return qRound(double(pixels) * TwipsPerInch / widget->logicalDpiY());
}

QSize twipsToPixels(int widthTwips, int heightTwips, const QWidget* widget)
{
    return {twipsToPixelsX(widthTwips, widget), twipsToPixelsY(heightTwips, widget)};
}

void CentreForm(QWidget* window)
{
    const QScreen* screen = window->screen();
    if (!screen)
        return;
    // The whole screen is used, not the part left free by task bars. With a 1920-pixel-wide screen
    // and an 800-pixel frame, x becomes 560.
    const QRect area = screen->geometry();
    const QSize size = window->frameGeometry().size();
    window->move(area.x() + (area.width() - size.width()) / 2,
                 area.y() + (area.height() - size.height()) / 2);
}

void FoldAwayForm(int left, int top, QWidget* window)
{
    // The window may be of fixed size or held by its layout; it is closing anyway.
    window->setMinimumSize(1, 1);
    window->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    const int height = window->height();
    // 7500 twips gives a step of 100 twips; after 74 steps the width is 100 twips, and then the
    // window is hidden.
    int width = 7500;
    window->resize(twipsToPixelsX(width, window), height);
    const int step = width / 75;
    for (int i = 0; i < 74; ++i) {
        width -= step;
        // The position is set again at every step, so the window stays at (left, top) while it
        // narrows.
        window->move(twipsToPixelsX(left, window), twipsToPixelsY(top, window));
        window->resize(twipsToPixelsX(width, window), height);
        drawNow();
    }
    window->hide();
}

void SlideAwayForm(QWidget* window)
{
    int top = pixelsToTwipsY(window->y(), window);
    do {
        // Starting from a top of 0, the window moves 28 times: the top ends at 8400 twips, the
        // first value above 8200.
        top += 300;
        window->move(window->x(), twipsToPixelsY(top, window));
        drawNow();
    } while (top <= 8200);
}

} // namespace iw
