#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

namespace lumora {

// How each row of a PNG is filtered before compression (the PNG filter types); Adaptive picks,
// row by row, the type whose output has the smallest sum of magnitudes, as most encoders do.
enum class PngFilter { None = 0, Sub = 1, Up = 2, Average = 3, Paeth = 4, Adaptive = 5 };

// The defaults are chosen by measurement on the worker's screenshots (bench_captureencoders):
// Paeth rows at level 6 write an 800x600 page in about a third of the time of Qt's writer, about
// 8% smaller, and one with a photograph in about half the time, 2% larger.
struct PngSettings {
    PngFilter filter = PngFilter::Paeth;
    int level = 6; // libdeflate's compression level, 1 to 12
};

// The image as a PNG file's bytes: 8-bit RGB, not interlaced, one zlib stream (libdeflate) in one
// IDAT chunk. Images with an alpha channel lose it, as in a screenshot. Empty for a null image.
QByteArray EncodePng(const QImage& image, const PngSettings& settings = {});

// Writes the image as a PNG file: complete, or not there at all. Images larger than
// kMaxOneGoPngPixels, which the one-go encoder would hold twice over in memory, are written by
// Qt's streaming writer instead.
inline constexpr qint64 kMaxOneGoPngPixels = 16 * 1024 * 1024;
bool WritePngFile(const QImage& image, const QString& path, const PngSettings& settings = {});

} // namespace lumora
