// The pictures of the thumbnail window's buttons.
#include "workbench/window/iconpainting.h"
#include "workbench/window/icons.h"

namespace lumora::icons {

using painting::Outline;
using painting::Page;
using painting::Painted;

QIcon OpenPicture() {
    return Painted([](QPainter& p) {
        Page(p, QRectF(1.5, 2.5, 13, 11));
        // Areas inside the frame are filled without a pen, since an outline would spill over the
        // frame's own line.
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0x8c, 0xc8, 0xf0));
        p.drawRect(QRectF(2, 3, 12, 6));
        p.setBrush(QColor(0x3f, 0x9a, 0x3a));
        // The first peak, at y 7, rises into the sky, which ends at 9, and the second just touches
        // it. The hills must follow the sky to cover it.
        p.drawPolygon(
            QPolygonF({QPointF(2, 13), QPointF(6.5, 7), QPointF(10, 11), QPointF(12, 9), QPointF(14, 13)}));
        p.setBrush(QColor(0xf6, 0xcd, 0x3b));
        p.drawEllipse(QPointF(11, 5.5), 1.6, 1.6);
    });
}

QIcon Print() {
    return Painted([](QPainter& p) {
        // Painted from back to front: the sheet going in, the printer's body over its lower edge,
        // then the printed sheet in front of the body.
        Page(p, QRectF(4.5, 1.5, 7, 5));
        p.setPen(Outline(QColor(0x40, 0x48, 0x50)));
        p.setBrush(QColor(0xb8, 0xc0, 0xc8));
        p.drawRoundedRect(QRectF(1.5, 6.5, 13, 6), 1.5, 1.5);
        Page(p, QRectF(4.5, 10.5, 7, 4));
        // An outline 1.2 wide would swallow a lamp with a radius of 0.9.
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0x2e, 0xa0, 0x4a));
        p.drawEllipse(QPointF(12.3, 8.6), 0.9, 0.9);
    });
}

QIcon SaveToFile() {
    return Painted([](QPainter& p) {
        p.setPen(Outline(QColor(0x1d, 0x3f, 0x7c)));
        p.setBrush(QColor(0x3c, 0x6d, 0xc9));
        p.drawRoundedRect(QRectF(1.5, 1.5, 13, 13), 1.5, 1.5);
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::white);
        p.drawRect(QRectF(4, 2, 8, 5));
        p.setBrush(QColor(0xd8, 0xdc, 0xe0));
        p.drawRect(QRectF(4, 9.5, 8, 4.5));
        // The dark slot lies on the white patch and has to be drawn after it.
        p.setBrush(QColor(0x1d, 0x3f, 0x7c));
        p.drawRect(QRectF(9, 3, 2, 3));
    });
}

} // namespace lumora::icons
