/*
 * Draws the main toolbar's pictures and the program's diamond with QPainter. The toolbar functions
 * hand a drawing routine to Painted, which runs it once per pixel size, so coordinates are on a 16
 * x 16 grid with y growing downwards. Later shapes cover earlier ones, which makes the order of
 * the calls part of each picture. The diamond serves both the tray frames and the application
 * icon, and the latter is rendered at its own list of sizes.
 */
#include "workbench/window/icons.h"

#include "workbench/window/iconpainting.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <array>
#include <functional>

namespace lumora::icons {

using painting::Outline;
using painting::Page;
using painting::Painted;

QIcon NewProject() {
    return Painted([](QPainter& p) {
        p.setPen(Outline(QColor(0x9a, 0x6b, 0x10)));
        p.setBrush(QColor(0xf6, 0xcd, 0x5b));
        QPainterPath folder;
        folder.moveTo(1.5, 4.5);
        folder.lineTo(6, 4.5);
        folder.lineTo(7.5, 6);
        folder.lineTo(13.5, 6);
        folder.lineTo(13.5, 13.5);
        folder.lineTo(1.5, 13.5);
        folder.closeSubpath();
        p.drawPath(folder);
        // The plus comes after the folder so that it lies over the folder's upper right corner.
        p.setPen(Outline(QColor(0x1f, 0x8a, 0x2e), 2));
        p.drawLine(QPointF(12, 1.5), QPointF(12, 7.5));
        p.drawLine(QPointF(9, 4.5), QPointF(15, 4.5));
    });
}

QIcon Search() {
    return Painted([](QPainter& p) {
        p.setPen(Outline(QColor(0x30, 0x40, 0x60), 1.6));
        p.setBrush(QColor(0xcf, 0xe6, 0xff));
        p.drawEllipse(QRectF(1.5, 1.5, 9, 9));
        p.setPen(Outline(QColor(0x30, 0x40, 0x60), 2.6));
        // The handle starts 4.95 units from the lens centre, within the ring's stroke (radius 4.5,
        // pen 1.6), so no gap shows between them.
        p.drawLine(QPointF(9.5, 9.5), QPointF(14.5, 14.5));
    });
}

QIcon UpdateProject() {
    return Painted([](QPainter& p) {
        p.setPen(Outline(QColor(0x1f, 0x8a, 0x2e), 2));
        p.setBrush(Qt::NoBrush);
        // drawArc takes sixteenths of a degree, anticlockwise from three o'clock: this arc runs
        // from 30 to 180 degrees and the next from 210 to 360.
        p.drawArc(QRectF(2.5, 2.5, 11, 11), 30 * 16, 150 * 16);
        p.drawArc(QRectF(2.5, 2.5, 11, 11), 210 * 16, 150 * 16);
        p.setBrush(QColor(0x1f, 0x8a, 0x2e));
        p.setPen(Qt::NoPen);
        p.drawPolygon(QPolygonF({QPointF(10, 1), QPointF(15, 3.5), QPointF(10.5, 6.5)}));
        p.drawPolygon(QPolygonF({QPointF(6, 15), QPointF(1, 12.5), QPointF(5.5, 9.5)}));
    });
}

QIcon Options() {
    return Painted([](QPainter& p) {
        p.setPen(Outline(QColor(0x50, 0x58, 0x60), 2.4));
        // Four strokes through the centre, 45 degrees apart, end in eight teeth. save and restore
        // keep one turn from adding to the next.
        for (int i = 0; i < 4; ++i) {
            p.save();
            p.translate(8, 8);
            p.rotate(45.0 * i);
            p.drawLine(QPointF(-6.5, 0), QPointF(6.5, 0));
            p.restore();
        }
        p.setPen(Outline(QColor(0x50, 0x58, 0x60), 1.2));
        p.setBrush(QColor(0xd8, 0xdc, 0xe0));
        p.drawEllipse(QPointF(8, 8), 4.5, 4.5);
        // The small white disc on the grey one makes the hole of the wheel.
        p.setBrush(Qt::white);
        p.drawEllipse(QPointF(8, 8), 1.8, 1.8);
    });
}

QIcon Help() {
    return Painted([](QPainter& p) {
        p.setPen(Outline(QColor(0x1d, 0x4f, 0x9c)));
        p.setBrush(QColor(0x3c, 0x7d, 0xd9));
        p.drawEllipse(QRectF(1, 1, 14, 14));
        QFont font = p.font();
        // A pixel size is scaled along with the painter, so the sign keeps its share of the disc
        // in both sizes; points would depend on the screen's resolution.
        font.setPixelSize(11);
        font.setBold(true);
        p.setFont(font);
        p.setPen(Qt::white);
        p.drawText(QRectF(1, 1, 14, 14), Qt::AlignCenter, QStringLiteral("?"));
    });
}

QIcon ShowHideProjects() {
    return Painted([](QPainter& p) {
        Page(p, QRectF(1.5, 1.5, 13, 13));
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0x3c, 0x7d, 0xd9));
        p.drawRect(QRectF(2, 9, 12, 5));
        p.setPen(Outline(Qt::white, 1));
        p.drawLine(QPointF(3.5, 11.5), QPointF(12.5, 11.5));
    });
}

QIcon UrlManager() {
    return Painted([](QPainter& p) {
        Page(p, QRectF(1.5, 1.5, 13, 13));
        p.setPen(Outline(QColor(0x3c, 0x7d, 0xd9), 1.4));
        for (qreal y : {4.5, 7.5, 10.5, 13.0})
            p.drawLine(QPointF(3.5, y), QPointF(12.5, y));
    });
}

QIcon Review() {
    return Painted([](QPainter& p) {
        Page(p, QRectF(1.5, 1.5, 13, 13));
        // Without a pen the tiles keep their exact size, and the gaps between them stay visible.
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0x7f, 0xb8, 0x6a));
        p.drawRect(QRectF(3, 3, 5, 4));
        p.drawRect(QRectF(9, 3, 4, 4));
        p.drawRect(QRectF(3, 9, 5, 4));
        p.drawRect(QRectF(9, 9, 4, 4));
    });
}

namespace {

// The diamond of the program: its window, its tray icon and its desktop entry.
const QColor kDiamondBlue(0x3c, 0x7d, 0xd9);

// The rim is derived from the fill, darkened by a factor of 1.5, so a single colour decides how a
// diamond looks.
void Diamond(QPainter& p, const QColor& color) {
    p.setPen(Outline(color.darker(150)));
    p.setBrush(color);
    p.drawPolygon(QPolygonF({QPointF(8, 1), QPointF(15, 8), QPointF(8, 15), QPointF(1, 8)}));
}

} // namespace

QImage ApplicationImage(int size) {
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage has undefined pixels, and the corners around the diamond must be transparent.
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // Maps the 16-unit grid to the wanted size: at 48 the factor is 3, and the diamond's top
    // corner at 8, 1 lands on 24, 3.
    p.scale(size / 16.0, size / 16.0);
    Diamond(p, kDiamondBlue);
    return image;
}

QIcon Application() {
    QIcon icon;
    // Each size is drawn afresh, so Qt has an exact picture for these sizes and need not scale
    // another one.
    for (int size : kApplicationIconSizes)
        icon.addPixmap(QPixmap::fromImage(ApplicationImage(size)));
    return icon;
}

QIcon TrayFrame(int frame) {
    static const QColor kColors[kTrayFrameCount] = {kDiamondBlue, QColor(0x2e, 0xa0, 0x4a),
                                                    QColor(0xe8, 0xb4, 0x1c), QColor(0xe0, 0x6a, 0x1b),
                                                    QColor(0xc6, 0x2f, 0x3a)};
    // Wraps any frame number into 0 to 4. The added count is for negative ones: -1 % 5 is -1 in
    // C++, which becomes 4; 7 becomes 2.
    const QColor color = kColors[((frame % kTrayFrameCount) + kTrayFrameCount) % kTrayFrameCount];
    return Painted([color](QPainter& p) { Diamond(p, color); });
}

} // namespace lumora::icons
