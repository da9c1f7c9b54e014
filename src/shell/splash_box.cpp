/*
 * Shows the splash window: a fixed-size frameless window painted with the product picture inside a
 * two-pixel coloured frame.
 */
#include "shell/splash_box.h"

#include "widgets/product_picture.h"
#include "widgets/window_helpers.h"

#include <QPainter>

namespace iw
{

SplashWindow::SplashWindow(QWidget* parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("Splash"));
    setFixedSize(twipsToPixels(9375, 3795, this));
}

void SplashWindow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paintProductPicture(painter, rect());
    painter.setPen(QPen(QColor(0xe9, 0xc4, 0x6a), 2));
    painter.setBrush(Qt::NoBrush);
    // The one-pixel inset keeps the whole two-pixel pen inside the widget instead of half of it
    // clipped at the edge.
    painter.drawRect(QRectF(rect()).adjusted(1, 1, -1, -1));
}

} // namespace iw
