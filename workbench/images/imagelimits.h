#pragma once

#include <QSize>
#include <QString>

namespace lumora {

// The largest picture the screenshot commands, the thumbnail window and the image files handle:
// 64 mebipixels, as much as Qt's image readers decode by default (256 MiB at four bytes a pixel).
// A page screenshot of 1024 x 8,000 pixels is far below it; one of 8,192 x 30,000 is refused with a
// message before any memory is taken for it.
inline constexpr qint64 kMaxImagePixels = qint64(64) * 1024 * 1024;

// The widest and tallest picture each format can hold.
inline constexpr int kMaxGifSide = 65535;
inline constexpr int kMaxJpegSide = 65500;

inline bool IsTooLargeImage(QSize size) {
    return qint64(size.width()) * size.height() > kMaxImagePixels;
}

// "The picture is too large: 8192 x 30000 pixels; at most 67,108,864 pixels can be handled."
QString TooLargeImageText(QSize size);

} // namespace lumora
