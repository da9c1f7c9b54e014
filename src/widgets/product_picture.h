#pragma once

#include <QWidget>

class QPainter;
class QRectF;

namespace iw
{

// The program's artwork, drawn rather than shipped as image files so that it
// stays sharp at any screen resolution.

// The wide product picture: a fan of comic books beside the program's name.
void paintProductPicture(QPainter& painter, const QRectF& area);
// A small emblem: a calendar page with a rising price line.
void paintCalendar(QPainter& painter, const QRectF& area);

// A widget that shows one of the pictures, scaled to its size.
class PictureWidget : public QWidget
{
public:
    enum class Kind { Product, Calendar };
    explicit PictureWidget(Kind kind, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Kind m_kind;
};

} // namespace iw
