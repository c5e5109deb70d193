#pragma once

#include <QImage>

namespace lumora {

// Peak signal-to-noise ratio of `image` against `reference` over the red, green and blue channels,
// in decibels: 10 log10(255^2 / mean squared error). Infinity for identical pixels, 0 when the sizes
// differ or either image is empty. The higher, the closer.
double PeakSignalToNoise(const QImage& reference, const QImage& image);

} // namespace lumora
