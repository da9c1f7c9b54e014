#pragma once

#include <QSize>

class QWidget;

namespace iw
{

// Window sizes and positions are kept in twips (1/1440 inch) and turned into
// pixels with the screen's logical resolution.
int twipsToPixelsX(int twips, const QWidget* widget);
int twipsToPixelsY(int twips, const QWidget* widget);
int pixelsToTwipsX(int pixels, const QWidget* widget);
int pixelsToTwipsY(int pixels, const QWidget* widget);
QSize twipsToPixels(int widthTwips, int heightTwips, const QWidget* widget);

// Gives a resizable window the size it would like, as far as nine tenths of
// its screen allow (a large scale leaves few pixels), never below what its
// layout needs.
void resizeWithinScreen(QWidget* window, QSize wanted);

// Places a window in the middle of its screen.
void CentreForm(QWidget* window);

// Closing effect: the window, placed at (left, top) twips, is made 7500 twips
// wide, narrows in 74 steps of a seventy-fifth of that, and is hidden.
void FoldAwayForm(int left, int top, QWidget* window);

// Closing effect: the window drops 300 twips at a time until its top is below
// 8200 twips (at least once), drawn at each place.
void SlideAwayForm(QWidget* window);

} // namespace iw
