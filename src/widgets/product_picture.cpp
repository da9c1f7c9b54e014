/*
 * Paints two vector pictures with QPainter, each drawn in a fixed design box of units that
 * inDesignBox scales uniformly and centres in the target rectangle. The product picture fills the
 * whole area with a gradient sky and a dot screen. Inside the design box it then draws a glow, a
 * fan of three comic covers built by paintFan and paintCover, the program's name, a rule and two
 * lines of text. The calendar picture draws a page with a grid of days and a rising arrow.
 * PictureWidget picks one picture by its kind and paints it over its whole rect on each paint
 * event, and each routine saves and restores the painter around its changes.
 */
#include "widgets/product_picture.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <algorithm>
#include <cmath>

namespace iw
{

namespace
{

const QColor Night(0x10, 0x2a, 0x43);
const QColor Dusk(0x1f, 0x45, 0x68);
const QColor Paper(0xfb, 0xf6, 0xe9);
const QColor Ink(0x1b, 0x1b, 0x2f);
const QColor Gold(0xe9, 0xc4, 0x6a);
const QColor Sun(0xff, 0xd1, 0x66);
const QColor Crimson(0xd6, 0x28, 0x28);
const QColor Teal(0x2a, 0x9d, 0x8f);
const QColor Sky(0xa8, 0xda, 0xdc);

// Draws `design` (a picture made in a box of designSize units) into `area`,
// uniformly scaled and centred.
template <typename Draw>
void inDesignBox(QPainter& p, const QRectF& area, QSizeF designSize, Draw draw)
{
    // The smaller ratio keeps the whole design visible. A 760 by 300 design in a 760 by 150 area
    // scales by 0.5 and is shifted 190 units right to centre its 380-unit width.
    const qreal scale =
        std::min(area.width() / designSize.width(), area.height() / designSize.height());
    p.save();
    p.translate(area.center().x() - designSize.width() * scale / 2,
                area.center().y() - designSize.height() * scale / 2);
    p.scale(scale, scale);
    draw();
    p.restore();
}

QPolygonF starburst(QPointF centre, qreal outer, qreal inner, int points)
{
    QPolygonF star;
    // The star has 2 * points vertices that alternate between the outer and inner radius, each a
    // step of pi/points apart. The first vertex sits straight above the centre, because y grows
    // downward.
    for (int i = 0; i < points * 2; ++i) {
        const qreal radius = (i % 2 == 0) ? outer : inner;
        const qreal angle = M_PI * i / points - M_PI / 2;
        star << centre + QPointF(radius * std::cos(angle), radius * std::sin(angle));
    }
    return star;
}

// One comic book cover, 120 x 170 units around the origin.
void paintCover(QPainter& p, const QColor& colour, int variant)
{
    const QRectF book(-60, -85, 120, 170);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 90));
    // The shadow is the same rounded rect offset 6 right and 7 down. It is drawn first so the
    // paper covers all of it but one edge.
    p.drawRoundedRect(book.translated(6, 7), 4, 4);
    p.setBrush(Paper);
    p.drawRoundedRect(book, 4, 4);

    const QRectF art = book.adjusted(6, 6, -6, -6);
    p.setBrush(colour);
    p.drawRect(art);

    // Halftone dots, as printed comics have them.
    p.save();
    p.setClipRect(art);
    p.setBrush(colour.darker(125));
    // Each dot's radius is 0.6 plus 2.6 times its depth into the art as a fraction of the art's
    // height. Every other row is offset by half the 9-unit spacing, to the left where y is
    // negative because % keeps the sign.
    for (qreal y = art.top() + 40; y < art.bottom(); y += 9) {
        for (qreal x = art.left() + 4; x < art.right(); x += 9) {
            const qreal r = 0.6 + (y - art.top()) / art.height() * 2.6;
            p.drawEllipse(QPointF(x + (int(y) % 2) * 4.5, y), r, r);
        }
    }
    p.restore();

    // Masthead with its title lines.
    const QRectF band(art.left(), art.top(), art.width(), 30);
    p.setBrush(Ink);
    p.drawRect(band);
    p.setBrush(Paper);
    p.drawRect(QRectF(band.left() + 8, band.top() + 8, 62, 7));
    p.setBrush(Gold);
    p.drawRect(QRectF(band.left() + 8, band.top() + 19, 38, 4));
    p.drawEllipse(QPointF(band.right() - 16, band.center().y()), 9, 9);

    // This outline pen strokes each variant's main shape. Variants 0 and 2 drop it for their small
    // details.
    p.setPen(QPen(Ink, 2.5));
    if (variant == 0) {
        p.setBrush(Sun);
        p.drawPolygon(starburst(QPointF(0, 28), 40, 22, 11));
        p.setPen(Qt::NoPen);
        p.setBrush(Crimson.darker(120));
        p.drawRoundedRect(QRectF(-5, 8, 10, 28), 4, 4);
        p.drawEllipse(QPointF(0, 44), 5.5, 5.5);
    } else if (variant == 1) {
        p.setBrush(Paper);
        p.drawEllipse(QPointF(0, 30), 30, 30);
        QPolygonF bolt;
        bolt << QPointF(6, 4) << QPointF(-12, 34) << QPointF(0, 34) << QPointF(-6, 56)
             << QPointF(14, 24) << QPointF(2, 24) << QPointF(10, 4);
        p.setBrush(Sun);
        p.drawPolygon(bolt);
    } else {
        // Any variant other than 0 or 1 draws the speech bubble. simplified() merges the tail into
        // the bubble, so the pen traces one outline rather than the seam between them.
        p.setBrush(Paper);
        QPainterPath bubble;
        bubble.addRoundedRect(QRectF(-38, 0, 76, 42), 18, 18);
        QPolygonF tail;
        tail << QPointF(-12, 40) << QPointF(-24, 60) << QPointF(2, 41);
        bubble.addPolygon(tail);
        p.drawPath(bubble.simplified());
        p.setPen(Qt::NoPen);
        p.setBrush(Ink);
        for (int i = 0; i < 3; ++i)
            p.drawEllipse(QPointF(-14 + i * 14, 21), 4, 4);
    }
}

// Three covers fanned out, in a box of 300 x 240 units.
void paintFan(QPainter& p)
{
    struct Placed {
        QPointF at;
        qreal angle;
        QColor colour;
        int variant;
    };
    // The centre book is listed last so it is painted over the two side books. The angles are in
    // degrees.
    const Placed books[] = {{{95, 128}, -17, Teal, 1},
                            {{205, 128}, 13, Gold.darker(108), 2},
                            {{150, 116}, -3, Crimson, 0}};
    for (const Placed& b : books) {
        p.save();
        p.translate(b.at);
        p.rotate(b.angle);
        paintCover(p, b.colour, b.variant);
        p.restore();
    }
}

} // namespace

void paintProductPicture(QPainter& p, const QRectF& area)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    // Clipping to the area keeps the dots and the scaled design from spilling outside it.
    p.setClipRect(area);

    QLinearGradient sky(area.topLeft(), area.bottomLeft());
    sky.setColorAt(0, Night);
    sky.setColorAt(1, Dusk);
    p.fillRect(area, sky);

    // A screen of dots that grows toward the right edge.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, 16));
    // The dot spacing follows the area's height but never drops below 6. Each dot's radius grows
    // from 0 at the left edge toward 0.42 of the spacing at the right, so a 280-high area gives a
    // spacing of 10 and radii nearing 4.2.
    const qreal spacing = std::max<qreal>(6, area.height() / 28);
    for (qreal y = area.top() + spacing / 2; y < area.bottom(); y += spacing) {
        for (qreal x = area.left() + spacing / 2; x < area.right(); x += spacing) {
            const qreal r = spacing * 0.42 * (x - area.left()) / area.width();
            p.drawEllipse(QPointF(x, y), r, r);
        }
    }

    inDesignBox(p, area, QSizeF(760, 300), [&] {
        QRadialGradient glow(QPointF(170, 150), 170);
        glow.setColorAt(0, QColor(255, 209, 102, 70));
        glow.setColorAt(1, QColor(255, 209, 102, 0));
        // The pen is still NoPen from the dots, so the glow, the name and its shadow are filled
        // without an outline.
        p.setBrush(glow);
        p.drawEllipse(QPointF(170, 150), 170, 170);

        p.save();
        p.translate(20, 30);
        paintFan(p);
        p.restore();

        // The name fills the space beside the books, whatever the font's widths.
        QFont title(QStringLiteral("DejaVu Serif"));
        title.setBold(true);
        title.setPixelSize(78);
        // The name must fit between x 338 and the rule's end at 722. If it is wider, the pixel
        // size shrinks in proportion: a 480-unit width gives int(78 * 384 / 480) = 62.
        const qreal room = 722 - 338;
        const qreal width = QFontMetricsF(title).horizontalAdvance(QStringLiteral("Inkwarden"));
        if (width > room)
            title.setPixelSize(int(78 * room / width));
        QPainterPath name;
        name.addText(QPointF(338, 150), title, QStringLiteral("Inkwarden"));
        p.setBrush(QColor(0x0b, 0x1d, 0x2e));
        // The shadow copy, offset 4 units down and right, is painted before the name so the name
        // covers it.
        p.drawPath(name.translated(4, 4));
        p.setBrush(Paper);
        p.drawPath(name);

        p.setPen(QPen(Gold, 3, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(342, 174), QPointF(722, 174));

        QFont sub(QStringLiteral("DejaVu Sans"));
        sub.setBold(true);
        sub.setPixelSize(25);
        sub.setLetterSpacing(QFont::AbsoluteSpacing, 7);
        p.setFont(sub);
        p.setPen(Gold);
        p.drawText(QPointF(342, 212), QStringLiteral("LIBRARY SYSTEM"));

        QFont line(QStringLiteral("DejaVu Sans"));
        line.setItalic(true);
        line.setPixelSize(17);
        p.setFont(line);
        p.setPen(Sky);
        p.drawText(QPointF(343, 248),
                   QStringLiteral("Every issue of your collection, in its place."));
    });
    p.restore();
}

void paintCalendar(QPainter& p, const QRectF& area)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    inDesignBox(p, area, QSizeF(240, 240), [&] {
        const QRectF page(30, 40, 180, 170);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0, 0, 0, 70));
        p.drawRoundedRect(page.translated(5, 6), 10, 10);
        p.setBrush(Paper);
        p.drawRoundedRect(page, 10, 10);
        QPainterPath top;
        top.addRoundedRect(QRectF(page.left(), page.top(), page.width(), 42), 10, 10);
        // This rect covers the band's lower 22 units and squares its bottom corners, so the band
        // meets the page body in a straight line.
        top.addRect(QRectF(page.left(), page.top() + 20, page.width(), 22));
        p.setBrush(Crimson);
        p.drawPath(top.simplified());
        p.setBrush(Ink);
        for (qreal x : {80.0, 160.0}) {
            p.drawRoundedRect(QRectF(x - 6, page.top() - 14, 12, 30), 6, 6);
        }
        // The days of the month; the day of the last price update stands out.
        for (int row = 0; row < 4; ++row) {
            for (int col = 0; col < 5; ++col) {
                const QRectF day(page.left() + 16 + col * 31, page.top() + 56 + row * 27, 24, 19);
                // One cell, in the third row and fourth column, is filled with Sun; the other 19
                // share a pale fill.
                const bool marked = row == 2 && col == 3;
                p.setBrush(marked ? Sun : QColor(0xd9, 0xe2, 0xec));
                p.drawRoundedRect(day, 4, 4);
            }
        }
        p.setPen(QPen(Teal, 7, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(Qt::NoBrush);
        QPolygonF rise;
        // The arrow runs past the page's right edge toward the corner of the design box. Its head
        // is a filled triangle drawn after the pen is dropped.
        rise << QPointF(150, 215) << QPointF(175, 188) << QPointF(192, 200) << QPointF(222, 160);
        p.drawPolyline(rise);
        p.setPen(Qt::NoPen);
        p.setBrush(Teal);
        QPolygonF head;
        head << QPointF(230, 148) << QPointF(208, 156) << QPointF(226, 172);
        p.drawPolygon(head);
    });
    p.restore();
}

PictureWidget::PictureWidget(Kind kind, QWidget* parent) : QWidget(parent), m_kind(kind) {}

void PictureWidget::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // Any kind other than Product paints the calendar.
    if (m_kind == Kind::Product)
        paintProductPicture(painter, rect());
    else
        paintCalendar(painter, rect());
}

} // namespace iw
