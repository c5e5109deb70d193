#pragma once

#include <QIcon>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <functional>

// What the workbench's pictures are drawn with.
namespace lumora::icons::painting {

// Draws one 16 x 16 picture (and a sharp 32 x 32 one for high-density screens).
inline QIcon Painted(const std::function<void(QPainter&)>& draw) {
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

inline QPen Outline(const QColor& color, qreal width = 1.2) {
    return QPen(color, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

inline void Page(QPainter& p, const QRectF& r) {
    p.setPen(Outline(QColor(0x50, 0x60, 0x70)));
    p.setBrush(Qt::white);
    p.drawRect(r);
}

} // namespace lumora::icons::painting
