#pragma once

#include <QIODevice>
#include <QImage>
#include <QString>

namespace lumora {

// How libimagequant works: speed 1 (slowest, best palette) to 10 (fastest), and the strength of
// the dithering from 0 (none) to 1 (full Floyd-Steinberg).
struct GifSettings {
    int speed = 4;
    float dithering = 1.0f;
};

// Writes the image as one GIF picture of its size: libimagequant chooses a palette of at most 256
// colours for it and maps the pixels onto it with Floyd-Steinberg dithering; giflib writes the file.
// False with the reason in *error (the image is empty or larger than 65,535 pixels a side, the
// palette could not be made, or the device refused the bytes).
bool EncodeGif(const QImage& image, QIODevice& device, QString* error, const GifSettings& settings = {});

} // namespace lumora
