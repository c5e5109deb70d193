#include "workbench/window/icons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <array>
#include <functional>

namespace lumora::icons {

namespace {

// Draws one 16 x 16 picture (and a sharp 32 x 32 one for high-density screens).
QIcon Painted(const std::function<void(QPainter&)>& draw) {
    QIcon icon;
    for (int scale : {1, 2}) {
        QPixmap pixmap(16 * scale, 16 * scale);
        pixmap.fill(Qt::transparent);
        QPainter p(&pixmap);
        p.setRenderHint(QPainter::Antialiasing);
        p.scale(scale, scale);
        draw(p);
        p.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

QPen Outline(const QColor& color, qreal width = 1.2) {
    return QPen(color, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

void Page(QPainter& p, const QRectF& r) {
    p.setPen(Outline(QColor(0x50, 0x60, 0x70)));
    p.setBrush(Qt::white);
    p.drawRect(r);
}

} // namespace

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
        p.drawLine(QPointF(9.5, 9.5), QPointF(14.5, 14.5));
    });
}

QIcon UpdateProject() {
    return Painted([](QPainter& p) {
        p.setPen(Outline(QColor(0x1f, 0x8a, 0x2e), 2));
        p.setBrush(Qt::NoBrush);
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
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0x7f, 0xb8, 0x6a));
        p.drawRect(QRectF(3, 3, 5, 4));
        p.drawRect(QRectF(9, 3, 4, 4));
        p.drawRect(QRectF(3, 9, 5, 4));
        p.drawRect(QRectF(9, 9, 4, 4));
    });
}

QIcon Application() {
    return Painted([](QPainter& p) {
        p.setPen(Outline(QColor(0x1d, 0x4f, 0x9c)));
        p.setBrush(QColor(0x3c, 0x7d, 0xd9));
        p.drawRoundedRect(QRectF(1, 1, 14, 14), 3, 3);
        p.setBrush(Qt::white);
        p.setPen(Qt::NoPen);
        p.drawRect(QRectF(3.5, 4, 9, 2));
        p.drawRect(QRectF(3.5, 7.5, 9, 2));
        p.drawRect(QRectF(3.5, 11, 6, 2));
    });
}

QIcon Project() {
    return TrayFrame(0);
}

namespace {

QIcon PageWithDot(const QColor& dot) {
    return Painted([dot](QPainter& p) {
        Page(p, QRectF(2.5, 1.5, 10, 13));
        p.setPen(Outline(dot.darker(140)));
        p.setBrush(dot);
        p.drawEllipse(QPointF(9.5, 10.5), 3.5, 3.5);
    });
}

} // namespace

QIcon PageNeverProbed() {
    return PageWithDot(QColor(0xa8, 0xa8, 0xa8));
}

QIcon PageFailed() {
    return PageWithDot(QColor(0xd8, 0x2c, 0x2c));
}

QIcon PageReached() {
    return Painted([](QPainter& p) {
        Page(p, QRectF(2.5, 1.5, 10, 13));
        p.setPen(Outline(QColor(0x1d, 0x4f, 0x9c), 1));
        p.setBrush(QColor(0x8c, 0xc4, 0xf2));
        const QPointF centre(9.5, 10.5);
        p.drawEllipse(centre, 4, 4);
        p.drawLine(QPointF(5.5, 10.5), QPointF(13.5, 10.5));
        p.drawEllipse(centre, 1.8, 4);
    });
}

QIcon Updating() {
    return UpdateProject();
}

QIcon Probing() {
    return Search();
}

namespace {

// A page picture with a small sign in its corner, for the URL toolbar.
QIcon PageWithSign(const std::function<void(QPainter&)>& sign) {
    return Painted([sign](QPainter& p) {
        Page(p, QRectF(1.5, 1.5, 10, 12));
        p.setPen(Outline(QColor(0x8c, 0xa0, 0xb4), 1));
        for (qreal y : {4.5, 7.0, 9.5})
            p.drawLine(QPointF(3.5, y), QPointF(9.5, y));
        sign(p);
    });
}

void PlusSign(QPainter& p, const QColor& colour) {
    p.setPen(Outline(colour, 2.2));
    p.drawLine(QPointF(12, 8.5), QPointF(12, 15));
    p.drawLine(QPointF(8.75, 11.75), QPointF(15.25, 11.75));
}

void CrossSign(QPainter& p, const QColor& colour) {
    p.setPen(Outline(colour, 2.2));
    p.drawLine(QPointF(9.5, 9.5), QPointF(14.5, 14.5));
    p.drawLine(QPointF(14.5, 9.5), QPointF(9.5, 14.5));
}

} // namespace

QIcon NewUrl() {
    return PageWithSign([](QPainter& p) { PlusSign(p, QColor(0x1f, 0x8a, 0x2e)); });
}

QIcon DeleteSelected() {
    return PageWithSign([](QPainter& p) { CrossSign(p, QColor(0xc6, 0x2f, 0x3a)); });
}

QIcon DeleteFailed() {
    return PageWithSign([](QPainter& p) {
        p.setPen(Outline(QColor(0x90, 0x20, 0x20)));
        p.setBrush(QColor(0xd8, 0x2c, 0x2c));
        p.drawEllipse(QPointF(12, 12), 3.5, 3.5);
        p.setPen(Outline(Qt::white, 1.4));
        p.drawLine(QPointF(10.5, 10.5), QPointF(13.5, 13.5));
        p.drawLine(QPointF(13.5, 10.5), QPointF(10.5, 13.5));
    });
}

QIcon Cut() {
    return Painted([](QPainter& p) {
        p.setPen(Outline(QColor(0x50, 0x58, 0x60), 1.4));
        p.drawLine(QPointF(5, 1.5), QPointF(10.5, 10));
        p.drawLine(QPointF(11, 1.5), QPointF(5.5, 10));
        p.setBrush(Qt::NoBrush);
        p.setPen(Outline(QColor(0xc6, 0x2f, 0x3a), 1.6));
        p.drawEllipse(QPointF(4.5, 12), 2.5, 2.5);
        p.drawEllipse(QPointF(11.5, 12), 2.5, 2.5);
    });
}

QIcon Copy() {
    return Painted([](QPainter& p) {
        Page(p, QRectF(1.5, 1.5, 8, 10));
        Page(p, QRectF(6.5, 4.5, 8, 10));
    });
}

QIcon Paste() {
    return Painted([](QPainter& p) {
        p.setPen(Outline(QColor(0x7a, 0x55, 0x20)));
        p.setBrush(QColor(0xd9, 0xa8, 0x5b));
        p.drawRoundedRect(QRectF(2.5, 2.5, 9, 12), 1.5, 1.5);
        p.setBrush(QColor(0xb0, 0xb8, 0xc0));
        p.drawRect(QRectF(5, 1.5, 4, 2.5));
        Page(p, QRectF(7.5, 6.5, 7, 8.5));
    });
}

namespace {

QIcon Checkboxes(const std::array<bool, 3>& ticked) {
    return Painted([ticked](QPainter& p) {
        for (int i = 0; i < 3; ++i) {
            const qreal y = 1.5 + i * 5;
            p.setPen(Outline(QColor(0x50, 0x60, 0x70), 1));
            p.setBrush(Qt::white);
            p.drawRect(QRectF(1.5, y, 4, 4));
            p.drawLine(QPointF(7.5, y + 2), QPointF(14.5, y + 2));
            if (ticked[static_cast<std::size_t>(i)]) {
                p.setPen(Outline(QColor(0x1f, 0x8a, 0x2e), 1.4));
                p.drawLine(QPointF(2.3, y + 2), QPointF(3.5, y + 3.3));
                p.drawLine(QPointF(3.5, y + 3.3), QPointF(5.5, y + 0.3));
            }
        }
    });
}

} // namespace

QIcon SelectAll() {
    return Checkboxes({true, true, true});
}

QIcon DeselectAll() {
    return Checkboxes({false, false, false});
}

QIcon InvertSelection() {
    return Checkboxes({true, false, true});
}

QIcon CheckUrl() {
    return Painted([](QPainter& p) {
        p.setPen(Outline(QColor(0x1d, 0x4f, 0x9c), 1.2));
        p.setBrush(QColor(0x8c, 0xc4, 0xf2));
        p.drawEllipse(QPointF(7, 7), 5.5, 5.5);
        p.drawLine(QPointF(1.5, 7), QPointF(12.5, 7));
        p.drawEllipse(QPointF(7, 7), 2.5, 5.5);
        p.setPen(Outline(QColor(0x1f, 0x8a, 0x2e), 2.2));
        p.drawLine(QPointF(9.5, 12.5), QPointF(11.5, 14.5));
        p.drawLine(QPointF(11.5, 14.5), QPointF(15, 9.5));
    });
}

QIcon TrayFrame(int frame) {
    static const QColor kColors[kTrayFrameCount] = {QColor(0x3c, 0x7d, 0xd9), QColor(0x2e, 0xa0, 0x4a),
                                                    QColor(0xe8, 0xb4, 0x1c), QColor(0xe0, 0x6a, 0x1b),
                                                    QColor(0xc6, 0x2f, 0x3a)};
    const QColor color = kColors[((frame % kTrayFrameCount) + kTrayFrameCount) % kTrayFrameCount];
    return Painted([color](QPainter& p) {
        p.setPen(Outline(color.darker(150)));
        p.setBrush(color);
        p.drawPolygon(QPolygonF({QPointF(8, 1), QPointF(15, 8), QPointF(8, 15), QPointF(1, 8)}));
    });
}

} // namespace lumora::icons
