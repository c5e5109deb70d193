/*
 * Finds where two screenshots differ and how much of the picture that is. CompareScreenshots
 * compares pixel by pixel, marks the 16-pixel cells that hold a change, turns runs of marked cells
 * into boxes, lets MergeRegions join them, and last shrinks each box to its changed pixels. The
 * share of changed pixels is counted before the merging, so it does not depend on how the boxes
 * are joined. OutlineRegions draws such regions onto a copy of a picture.
 */
#include "workbench/history/image/screenshotchange.h"

#include <QPainter>
#include <algorithm>
#include <cstdlib>
#include <vector>

namespace lumora {

namespace {

// Changed pixels are gathered in cells of this size before they become rectangles.
constexpr int kCell = 16;

// One channel beyond the tolerance is enough, and a difference equal to it still counts as the
// same: with a tolerance of 8, 100 and 108 match but 100 and 109 differ. Alpha is ignored.
bool Differs(QRgb a, QRgb b, int tolerance) {
    return std::abs(qRed(a) - qRed(b)) > tolerance || std::abs(qGreen(a) - qGreen(b)) > tolerance ||
           std::abs(qBlue(a) - qBlue(b)) > tolerance;
}

// Rectangles that touch or lie within a cell of each other become one; then the pair whose union
// grows least is merged until at most kMostRegions are left.
QList<QRect> MergeRegions(QList<QRect> boxes) {
    bool merged = true;
    while (merged) {
        merged = false;
        // The search starts over after each merge, because the larger box may now reach one that
        // was passed before.
        for (qsizetype i = 0; i < boxes.size() && !merged; ++i) {
            for (qsizetype j = i + 1; j < boxes.size() && !merged; ++j) {
                // A box over pixels 0 to 15 is widened to 31, so one that starts at 16 joins it
                // and one that starts at 32 does not. Boxes that touch at a corner join too.
                if (boxes[i].adjusted(-kCell, -kCell, kCell, kCell).intersects(boxes[j])) {
                    boxes[i] = boxes[i].united(boxes[j]);
                    boxes.removeAt(j);
                    merged = true;
                }
            }
        }
    }
    while (boxes.size() > kMostRegions) {
        qsizetype bestI = 0, bestJ = 1;
        qint64 bestGrowth = -1;
        for (qsizetype i = 0; i < boxes.size(); ++i) {
            for (qsizetype j = i + 1; j < boxes.size(); ++j) {
                const QRect u = boxes[i].united(boxes[j]);
                // The area the union covers beyond the two boxes. Two 16 x 16 boxes in one row, at
                // x 0 and 48, have a union of 64 x 16 = 1024, so it grows by 1024 - 512 = 512. The
                // products are 64-bit because a long page could overflow an int.
                const qint64 growth = qint64(u.width()) * u.height() -
                                      qint64(boxes[i].width()) * boxes[i].height() -
                                      qint64(boxes[j].width()) * boxes[j].height();
                if (bestGrowth < 0 || growth < bestGrowth) {
                    bestGrowth = growth;
                    bestI = i;
                    bestJ = j;
                }
            }
        }
        boxes[bestI] = boxes[bestI].united(boxes[bestJ]);
        // bestJ is greater than bestI, so the removal does not shift the united box.
        boxes.removeAt(bestJ);
    }
    std::sort(boxes.begin(), boxes.end(),
              [](const QRect& a, const QRect& b) { return a.y() != b.y() ? a.y() < b.y() : a.x() < b.x(); });
    return boxes;
}

} // namespace

CaptureChange CompareScreenshots(const QImage& before, const QImage& after, int tolerance) {
    CaptureChange change;
    // With neither picture there is nothing to measure, and returning here also keeps the division
    // below from dividing by zero.
    if (before.isNull() && after.isNull())
        return change;
    const QImage a = before.convertToFormat(QImage::Format_RGB32);
    const QImage b = after.convertToFormat(QImage::Format_RGB32);
    const int width = std::max(a.width(), b.width());
    const int height = std::max(a.height(), b.height());
    // Rounds up so that a partly filled cell at the edge counts: a width of 100 gives 115 / 16 = 7
    // cells.
    const int cellsX = (width + kCell - 1) / kCell;
    const int cellsY = (height + kCell - 1) / kCell;
    std::vector<char> changedCell(size_t(cellsX) * size_t(cellsY), 0);
    qint64 changed = 0;
    const auto changedAt = [&](int x, int y) {
        // A pixel that just one picture has counts as changed: when a page of 1000 rows gains 100
        // at the same width and is otherwise equal, the share is 100 / 1100, about 0.09. If one
        // picture is missing, the share is 1. The test must come before the rows are read, which
        // would otherwise run past their end.
        if (y >= a.height() || y >= b.height() || x >= a.width() || x >= b.width())
            return true;
        return Differs(reinterpret_cast<const QRgb*>(a.constScanLine(y))[x],
                       reinterpret_cast<const QRgb*>(b.constScanLine(y))[x], tolerance);
    };
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            if (!changedAt(x, y))
                continue;
            ++changed;
            changedCell[size_t(y / kCell) * size_t(cellsX) + size_t(x / kCell)] = 1;
        }
    }
    change.imageChange = double(changed) / (double(width) * double(height));
    change.imageSize = b.isNull() ? QSize() : b.size();
    // Each run of changed cells in a row of cells is a box; MergeRegions joins neighbours.
    QList<QRect> boxes;
    for (int cy = 0; cy < cellsY; ++cy) {
        for (int cx = 0; cx < cellsX;) {
            if (!changedCell[size_t(cy) * size_t(cellsX) + size_t(cx)]) {
                ++cx;
                continue;
            }
            const int start = cx;
            while (cx < cellsX && changedCell[size_t(cy) * size_t(cellsX) + size_t(cx)])
                ++cx;
            // The cut matters at the right and bottom edges: at a width of 100, the last cell
            // spans 96 to 111 and is trimmed to 96 to 99.
            boxes.append(QRect(start * kCell, cy * kCell, (cx - start) * kCell, kCell)
                             .intersected(QRect(0, 0, width, height)));
        }
    }
    // The cells round a region up to 16 pixels: each shrinks to the changed pixels in it.
    for (const QRect& region : MergeRegions(boxes)) {
        // The bounds start inside out, so the first changed pixel sets all four. QRect's right and
        // bottom are the last pixels inside, hence the +1 here and the <= in the loops.
        int left = region.right() + 1, top = region.bottom() + 1, right = -1, bottom = -1;
        for (int y = region.top(); y <= region.bottom(); ++y) {
            for (int x = region.left(); x <= region.right(); ++x) {
                if (changedAt(x, y)) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                }
            }
        }
        if (right >= 0)
            change.regions.append(QRect(QPoint(left, top), QPoint(right, bottom)));
    }
    return change;
}

CaptureChange MeasureScreenshotChange(const QString& beforeFile, const QString& afterFile) {
    // A file that cannot be loaded gives a null image and counts as a missing picture.
    return CompareScreenshots(QImage(beforeFile), QImage(afterFile));
}

QImage OutlineRegions(const QImage& image, const QList<QRect>& regions) {
    QImage outlined = image.convertToFormat(QImage::Format_RGB32);
    QPainter painter(&outlined);
    painter.setPen(QPen(QColor(220, 0, 0), 2));
    painter.setBrush(Qt::NoBrush);
    for (const QRect& region : regions)
        painter.drawRect(region.adjusted(1, 1, -1, -1));
    // Ended before the return, so that no painter is still active on the image handed out.
    painter.end();
    return outlined;
}

} // namespace lumora
