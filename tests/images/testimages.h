#pragma once

#include "tests/support/printbytes.h"

#include <QByteArray>
#include <QImage>
#include <QString>

// Pictures the image tests write and read back.
namespace lumora::test {

// Four solid quarters of different colours, the right and lower ones one pixel larger, so that a
// flip, a mirror or swapped red and blue show at once. Four colours fit any palette exactly.
QImage Quarters(int width, int height);
// The colour of a quarter: 0 top left, 1 top right, 2 bottom left, 3 bottom right.
QRgb QuarterColour(int quarter);

// Smooth colour gradients with fine stripes: many colours, as on a page screenshot.
QImage Gradient(int width, int height);

// The first picture of a GIF file decoded by giflib, as 24-bit pixels; null when giflib cannot
// read it or it does not hold exactly one picture.
QImage ReadGifWithGiflib(const QString& path);

// A PNG file's signature and header chunk for a picture of this size, and its end chunk: enough
// for a reader to learn the size, with no pixels at all.
QByteArray PngHeaderOnly(int width, int height);

} // namespace lumora::test
