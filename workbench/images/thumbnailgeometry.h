#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

// The arithmetic of the thumbnail window and of printing a picture: sizes from the track bar and
// the two number boxes, where the frame goes, which fast filter draws the preview, and where a
// picture lands on a printed page. Plain functions, so that tests need no window.
namespace lumora {

// W / H of the full picture; W when H is below 1, and 1 instead of 0.
double ThumbnailAspect(QSize full);

// The thumbnail's size for a track bar position: w = maximum - position, h = trunc(w / aspect),
// each at least 1. Moving the slider to the right makes the thumbnail smaller.
QSize ThumbnailSizeForTrackBar(int maximum, int position, double aspect);
// The same from a width typed into the width box (h = trunc(w / aspect)) or a height typed into the
// height box (w = trunc(h * aspect)); each at least 1.
QSize ThumbnailSizeForWidth(int width, double aspect);
QSize ThumbnailSizeForHeight(int height, double aspect);

// The frame's top-left corner in an area of areaSize with a bottom panel of bottomPanelHeight:
// centred across, and centred upwards by half the bottom panel (when that half is exactly 2, the
// frame sits at the bottom instead); never left of or above 0.
QPoint ThumbnailFramePosition(QSize areaSize, int bottomPanelHeight, QSize frame);

// The picture inside the frame: the frame less its one-pixel border, never smaller than 1 x 1.
QSize ThumbnailPreviewSize(QSize frame);

// Which of the fast filters (kResampleMean3x3, kResampleMean2x2, kResampleNearest) draws a preview
// of this size, and whether it reads the double-size picture instead of the full one.
struct PreviewFilter {
    int mode = 0;
    bool fromDouble = false;

    bool operator==(const PreviewFilter&) const = default;
};
PreviewFilter PreviewFilterFor(QSize preview, double aspect);

// Where a picture of `picture` screen pixels lands on a printable page of `page` printer pixels:
// scaled from the screen's resolution to the printer's (a screen resolution of 0 counts as 1), made
// to fit the page with its proportions (in single precision, width first, then height, then width
// once more) and centred.
QRect PrintedPictureRect(QSize picture, QSize page, QSize printerDpi, QSize screenDpi);

} // namespace lumora
