/*
 * Computes thumbnail sizes, the frame's place, the preview filter and the printed rectangle from
 * plain numbers, keeping no state. The track bar's size goes through the same rule as a typed
 * width. Fractions are cut off, and sizes are held at 1 or more before they reach the window.
 */
#include "workbench/images/thumbnailgeometry.h"

#include "common/imageresample.h"

#include <algorithm>
#include <cmath>

namespace lumora {

namespace {

int Trunc(double value) {
    return static_cast<int>(std::trunc(value));
}

} // namespace

double ThumbnailAspect(QSize full) {
    const double aspect =
        full.height() < 1 ? full.width() : static_cast<double>(full.width()) / full.height();
    return aspect == 0 ? 1 : aspect;
}

QSize ThumbnailSizeForTrackBar(int maximum, int position, double aspect) {
    // With maximum 1200, position 800 and aspect 1.5 the width is 400 and the height 266, cut from
    // 266.67. At the far right the width comes to 0 and is raised to 1.
    return ThumbnailSizeForWidth(maximum - position, aspect);
}

QSize ThumbnailSizeForWidth(int width, double aspect) {
    return {std::max(width, 1), std::max(Trunc(width / aspect), 1)};
}

QSize ThumbnailSizeForHeight(int height, double aspect) {
    return {std::max(Trunc(height * aspect), 1), std::max(height, 1)};
}

QPoint ThumbnailFramePosition(QSize areaSize, int bottomPanelHeight, QSize frame) {
    const int half = bottomPanelHeight / 2;
    // A 400 x 300 frame in a 600 x 460 area with a 59-pixel panel lands at left 100 and top 80 -
    // 29 = 51.
    const int left = (areaSize.width() - frame.width()) / 2;
    const int top =
        half == 2 ? areaSize.height() - frame.height() : (areaSize.height() - frame.height()) / 2 - half;
    return {std::max(left, 0), std::max(top, 0)};
}

QSize ThumbnailPreviewSize(QSize frame) {
    return {std::max(frame.width() - 2, 1), std::max(frame.height() - 2, 1)};
}

PreviewFilter PreviewFilterFor(QSize preview, double aspect) {
    // Multiplied in 64 bits, so that large dimensions cannot overflow. A 398 x 298 preview has
    // 118,604 pixels and gets the 3 x 3 mean of the double picture.
    const qint64 area = qint64(preview.width()) * preview.height();
    if (area < 60'000)
        return {kResampleMean3x3, false};
    if (area < 90'000)
        return {kResampleMean2x2, false};
    if (area < 160'000)
        return {kResampleMean3x3, true};
    if (area <= 750'000)
        return aspect > 0.9 && aspect <= 1.1 ? PreviewFilter{kResampleNearest, false}
                                             : PreviewFilter{kResampleMean2x2, true};
    return {kResampleNearest, true};
}

QRect PrintedPictureRect(QSize picture, QSize page, QSize printerDpi, QSize screenDpi) {
    const int pageWidth = std::max(page.width(), 1);
    const int pageHeight = std::max(page.height(), 1);
    const int screenX = screenDpi.width() == 0 ? 1 : screenDpi.width();
    const int screenY = screenDpi.height() == 0 ? 1 : screenDpi.height();
    int width = Trunc(static_cast<double>(picture.width()) * printerDpi.width() / screenX);
    int height = Trunc(static_cast<double>(picture.height()) * printerDpi.height() / screenY);
    const auto fitWidth = [&] {
        if (width > pageWidth) {
            height = Trunc(height / (static_cast<float>(width) / static_cast<float>(pageWidth)));
            width = pageWidth;
        }
    };
    // For example, 5000 x 3750 on a 4000 x 2000 page becomes 4000 x 3000 by width, then 2666 x
    // 2000 by height, and is centred at left 667, top 0.
    fitWidth();
    if (height > pageHeight) {
        width = Trunc(width / (static_cast<float>(height) / static_cast<float>(pageHeight)));
        height = pageHeight;
    }
    fitWidth();
    const int left = width < pageWidth ? (pageWidth - width) / 2 : 0;
    const int top = height < pageHeight ? (pageHeight - height) / 2 : 0;
    return {left, top, width, height};
}

} // namespace lumora
