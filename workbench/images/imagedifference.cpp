/*
 * Scores how close an image is to a reference by averaging the squared byte differences of their
 * 24-bit copies.
 */
#include "workbench/images/imagedifference.h"

#include <cmath>
#include <limits>

namespace lumora {

double PeakSignalToNoise(const QImage& reference, const QImage& image) {
    // A null image measures 0 x 0, so the size comparison catches it too.
    if (reference.isNull() || reference.size() != image.size())
        return 0;
    const QImage a = reference.convertToFormat(QImage::Format_RGB888);
    const QImage b = image.convertToFormat(QImage::Format_RGB888);
    double squares = 0;
    for (int y = 0; y < a.height(); ++y) {
        const uchar* pa = a.constScanLine(y);
        const uchar* pb = b.constScanLine(y);
        for (int i = 0; i < a.width() * 3; ++i) {
            const double d = double(pa[i]) - double(pb[i]);
            squares += d * d;
        }
    }
    if (squares == 0)
        return std::numeric_limits<double>::infinity();
    // If every byte is off by 5, the mean square is 25 and the result about 34.15 dB.
    const double meanSquare = squares / (double(a.width()) * a.height() * 3);
    return 10 * std::log10(255.0 * 255.0 / meanSquare);
}

} // namespace lumora
