#pragma once

#include "workbench/history/historyindex.h"

#include <QImage>
#include <QString>

// The image change between two screenshots: the fraction of pixels that differ beyond a small
// tolerance, and the changed parts as a few rectangles of the newer screenshot.
namespace lumora {

// A channel that moves by at most this much is the same pixel (JPEG noise, anti-aliasing).
inline constexpr int kPixelTolerance = 24;
// The changed parts are merged into at most this many rectangles.
inline constexpr int kMostRegions = 8;

// Pixels outside the smaller image count as changed. Two null images are unchanged; one null
// image against a real one is changed everywhere.
CaptureChange CompareScreenshots(const QImage& before, const QImage& after, int tolerance = kPixelTolerance);

// Reads both files; a missing file is a null image.
CaptureChange MeasureScreenshotChange(const QString& beforeFile, const QString& afterFile);

// The image with each region outlined in red, two pixels wide.
QImage OutlineRegions(const QImage& image, const QList<QRect>& regions);

} // namespace lumora
