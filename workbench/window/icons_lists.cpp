/*
 * Makes the pictures of the list rows and the URL toolbar, many of them from a few shared shapes:
 * a page with a dot, a page with a sign in its corner and a column of tick boxes. Some row
 * pictures are borrowed from the tray frames and the main toolbar, so a change to those shows in
 * the lists as well. The helpers capture their colour, sign or flags by value and leave the
 * rendering in both sizes to Painted.
 */
#include "workbench/window/iconpainting.h"
#include "workbench/window/icons.h"

#include <array>

// The pictures of the two lists and of the URL toolbar.
namespace lumora::icons {

using painting::Outline;
using painting::Page;
using painting::Painted;

QIcon Project() {
    return TrayFrame(0);
}

QIcon ProjectBeingUpdated() {
    // The list is disabled while the update runs; the picture keeps its colour all the same.
    const QIcon green = TrayFrame(1);
    QIcon icon;
    // The two sizes that Painted draws.
    for (const int size : {16, 32}) {
        icon.addPixmap(green.pixmap(size), QIcon::Normal);
        // Without a pixmap of its own for the disabled state, Qt would derive a greyed one from
        // the normal picture.
        icon.addPixmap(green.pixmap(size), QIcon::Disabled);
    }
    return icon;
}

namespace {

QIcon PageWithDot(const QColor& dot) {
    return Painted([dot](QPainter& p) {
        Page(p, QRectF(2.5, 1.5, 10, 13));
        // The rim is a darker shade of the dot, so callers choose just one colour.
        p.setPen(Outline(dot.darker(140)));
        p.setBrush(dot);
        // The dot spans 6 to 13 across and so juts out slightly over the page's right edge at
        // 12.5.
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
        // A narrow ellipse of the globe's full height reads as a meridian, as the line before it
        // reads as the equator.
        p.drawEllipse(centre, 1.8, 4);
    });
}

// The toolbar's picture for updating a project, so both places show an update alike.
QIcon Updating() {
    return UpdateProject();
}

QIcon Probing() {
    return Search();
}

namespace {

// A page picture with a small sign in its corner, for the URL toolbar.
QIcon PageWithSign(const std::function<void(QPainter&)>& sign) {
    // The routine runs once per size, so a sign has to draw the same thing each time it is called.
    return Painted([sign](QPainter& p) {
        Page(p, QRectF(1.5, 1.5, 10, 12));
        p.setPen(Outline(QColor(0x8c, 0xa0, 0xb4), 1));
        for (qreal y : {4.5, 7.0, 9.5})
            p.drawLine(QPointF(3.5, y), QPointF(9.5, y));
        // The sign comes last to lie over the page and its text lines. The thin grey pen is still
        // set here, so each sign chooses its own.
        sign(p);
    });
}

// Both strokes are 6.5 long and cross at 12, 11.75, which keeps the plus even.
void PlusSign(QPainter& p, const QColor& colour) {
    p.setPen(Outline(colour, 2.2));
    p.drawLine(QPointF(12, 8.5), QPointF(12, 15));
    p.drawLine(QPointF(8.75, 11.75), QPointF(15.25, 11.75));
}

// The diagonals of a square from 9.5 to 14.5, so they cross at 12, 12.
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
        // The white cross has to follow the red disc, which would otherwise cover it.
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
        // No fill, so the handles are open rings and the blade ends behind them stay visible.
        p.setBrush(Qt::NoBrush);
        p.setPen(Outline(QColor(0xc6, 0x2f, 0x3a), 1.6));
        p.drawEllipse(QPointF(4.5, 12), 2.5, 2.5);
        p.drawEllipse(QPointF(11.5, 12), 2.5, 2.5);
    });
}

QIcon Copy() {
    return Painted([](QPainter& p) {
        Page(p, QRectF(1.5, 1.5, 8, 10));
        // Page fills with white, so this second sheet hides a corner of the first and seems to lie
        // in front.
        Page(p, QRectF(6.5, 4.5, 8, 10));
    });
}

QIcon Paste() {
    return Painted([](QPainter& p) {
        p.setPen(Outline(QColor(0x7a, 0x55, 0x20)));
        p.setBrush(QColor(0xd9, 0xa8, 0x5b));
        p.drawRoundedRect(QRectF(2.5, 2.5, 9, 12), 1.5, 1.5);
        p.setBrush(QColor(0xb0, 0xb8, 0xc0));
        // The clip is drawn over the board's top edge, and the sheet after it over the board's
        // lower right.
        p.drawRect(QRectF(5, 1.5, 4, 2.5));
        Page(p, QRectF(7.5, 6.5, 7, 8.5));
    });
}

namespace {

// Three rows from top to bottom, each a box with a line standing for its text; flag i decides
// whether row i has a tick.
QIcon Checkboxes(const std::array<bool, 3>& ticked) {
    return Painted([ticked](QPainter& p) {
        for (int i = 0; i < 3; ++i) {
            // Rows start at 1.5, 6.5 and 11.5; with boxes 4 high, the last one ends at 15.5,
            // inside the grid.
            const qreal y = 1.5 + i * 5;
            p.setPen(Outline(QColor(0x50, 0x60, 0x70), 1));
            p.setBrush(Qt::white);
            p.drawRect(QRectF(1.5, y, 4, 4));
            p.drawLine(QPointF(7.5, y + 2), QPointF(14.5, y + 2));
            if (ticked[static_cast<std::size_t>(i)]) {
                p.setPen(Outline(QColor(0x1f, 0x8a, 0x2e), 1.4));
                // A short stroke down and a longer one up share the point 3.5, y + 3.3, so the
                // tick has no gap.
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
    // The mixed pattern tells this picture from the two above, where the boxes are all alike.
    return Checkboxes({true, false, true});
}

QIcon CheckUrl() {
    return Painted([](QPainter& p) {
        p.setPen(Outline(QColor(0x1d, 0x4f, 0x9c), 1.2));
        p.setBrush(QColor(0x8c, 0xc4, 0xf2));
        p.drawEllipse(QPointF(7, 7), 5.5, 5.5);
        p.drawLine(QPointF(1.5, 7), QPointF(12.5, 7));
        p.drawEllipse(QPointF(7, 7), 2.5, 5.5);
        // The green tick is drawn over the globe's lower right in two strokes that meet at 11.5,
        // 14.5.
        p.setPen(Outline(QColor(0x1f, 0x8a, 0x2e), 2.2));
        p.drawLine(QPointF(9.5, 12.5), QPointF(11.5, 14.5));
        p.drawLine(QPointF(11.5, 14.5), QPointF(15, 9.5));
    });
}

} // namespace lumora::icons
