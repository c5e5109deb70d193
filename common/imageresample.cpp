/*
 * Shrinks images by two routes that share one plan: work out the source positions for each target
 * column and row first, then combine pixels channel by channel. ReduceImage averages whole groups
 * from AreaGroups, so its cost grows with the source; ResampleFast reads a fixed neighbourhood
 * around the positions from FastCentres, so its cost grows with the target. Both finish their size
 * checks before they touch the target.
 */
#include "common/imageresample.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace lumora {

namespace {

constexpr int kChannels = 3;

// The source pixels [first, last] of one target column or row of the area average.
struct Span {
    int first = 0;
    int last = 0;
    // A group that came out empty still divides by one.
    int divisor() const { return std::max(last - first + 1, 1); }
};

int TruncToInt(double value) {
    return static_cast<int>(std::trunc(value));
}

// Needs a sourceSize of at least 1, or the clamp below would have an upper bound under its lower
// one. ReduceImage ensures it by refusing a source smaller than the target and returning early for
// an empty target.
std::vector<Span> AreaGroups(int targetSize, int sourceSize) {
    // Target pixels per source pixel, with the extra 1 in the numerator. 8 pixels onto 3 give 4 /
    // 8 = 0.5 and the groups 0-1, 2-3 and 4-5; pixels 6 and 7 are not used.
    double factor = static_cast<double>(targetSize + 1) / (sourceSize == 0 ? 1 : sourceSize);
    if (factor == 0)
        factor = 1;
    std::vector<Span> groups(static_cast<size_t>(targetSize));
    for (int i = 0; i < targetSize; ++i) {
        Span& g = groups[static_cast<size_t>(i)];
        // Clamped so that rounding at the far edge can never reach outside the source.
        g.first = std::clamp(TruncToInt(i / factor), 0, sourceSize - 1);
        // One less than the untruncated start of the next group. With 4 pixels onto 4 the factor
        // is 1.25, so the first group ends at 0.8 - 1 = -0.2, which truncates to 0; the four
        // groups are then pixels 0, 0, 1 and 2.
        g.last = std::clamp(TruncToInt((i + 1) / factor - 1), 0, sourceSize - 1);
    }
    return groups;
}

int RoundHalfUp(double value) {
    return static_cast<int>(std::floor(value + 0.5));
}

// The source position of each target column or row of the fast filters, one pixel inside the border.
std::vector<int> FastCentres(int targetSize, int sourceSize) {
    const double ratio = std::max(1.0, static_cast<double>(sourceSize) / targetSize);
    std::vector<int> centres(static_cast<size_t>(targetSize));
    // 10 pixels onto 4 have the ratio 2.5: the positions 0, 2.5, 5 and 7.5 round to 0, 3, 5 and 8,
    // and the clamp to 1..8 moves the first to 1. The range is valid from 3 source pixels on,
    // which ResampleFast checks beforehand.
    for (int i = 0; i < targetSize; ++i)
        centres[static_cast<size_t>(i)] = std::clamp(RoundHalfUp(i * ratio), 1, sourceSize - 2);
    return centres;
}

void MakeRgb888(QImage& image) {
    if (image.format() != QImage::Format_RGB888)
        image.convertTo(QImage::Format_RGB888);
}

} // namespace

bool ReduceImage(const QImage& source, QImage& target) {
    const int sourceWidth = source.width();
    const int sourceHeight = source.height();
    const int width = target.width();
    const int height = target.height();
    if (sourceWidth < width || sourceHeight < height)
        return false;
    if (width == 0 || height == 0)
        return true;
    // This image holds its own reference to the pixels. If the target shares them with the source,
    // scanLine detaches the target before writing, so the averages still read the unchanged
    // source.
    const QImage rgb = source.convertToFormat(QImage::Format_RGB888);
    MakeRgb888(target);

    const std::vector<Span> columns = AreaGroups(width, sourceWidth);
    const std::vector<Span> rows = AreaGroups(height, sourceHeight);
    for (int y = 0; y < height; ++y) {
        const Span& rowGroup = rows[static_cast<size_t>(y)];
        uchar* out = target.scanLine(y);
        for (int x = 0; x < width; ++x) {
            const Span& columnGroup = columns[static_cast<size_t>(x)];
            quint64 sums[kChannels] = {};
            for (int row = rowGroup.first; row <= rowGroup.last; ++row) {
                const uchar* in = rgb.constScanLine(row);
                // Counts bytes, not pixels, within one row. Rows are fetched one by one with
                // constScanLine because QImage may pad each of them.
                for (int i = columnGroup.first * kChannels; i < (columnGroup.last + 1) * kChannels;
                     i += kChannels) {
                    sums[0] += in[i];
                    sums[1] += in[i + 1];
                    sums[2] += in[i + 2];
                }
            }
            // The exact mean, rounded half up: floor(sum / n + 1/2) = (2 sum + n) div 2n.
            const quint64 n = static_cast<quint64>(columnGroup.divisor()) * rowGroup.divisor();
            // A sum of 5 over 2 pixels gives (10 + 2) / 4 = 3, the mean 2.5 rounded up; a sum of 4
            // over 3 gives (8 + 3) / 6 = 1.
            for (int c = 0; c < kChannels; ++c)
                out[x * kChannels + c] = static_cast<uchar>((2 * sums[c] + n) / (2 * n));
        }
    }
    return true;
}

bool ResampleFast(int mode, const QImage& source, QImage& target) {
    if (mode != kResampleMean3x3 && mode != kResampleMean2x2 && mode != kResampleNearest)
        return false;
    const int sourceWidth = source.width();
    const int sourceHeight = source.height();
    if (sourceWidth < target.width() || sourceHeight < target.height())
        return false;
    if (sourceWidth < 3 || sourceHeight < 3)
        return false;
    // Reached after every refusal, so replacing a null target here cannot alter one for which
    // false is returned.
    const int width = std::max(target.width(), 1);
    const int height = std::max(target.height(), 1);
    const QImage rgb = source.convertToFormat(QImage::Format_RGB888);
    if (target.size() != QSize(width, height))
        target = QImage(width, height, QImage::Format_RGB888);
    MakeRgb888(target);

    const std::vector<int> centreColumns = FastCentres(width, sourceWidth);
    const std::vector<int> centreRows = FastCentres(height, sourceHeight);
    for (int y = 0; y < height; ++y) {
        const int sy = centreRows[static_cast<size_t>(y)];
        const uchar* above = rgb.constScanLine(sy - 1);
        const uchar* middle = rgb.constScanLine(sy);
        const uchar* below = rgb.constScanLine(sy + 1);
        uchar* out = target.scanLine(y);
        for (int x = 0; x < width; ++x) {
            const int at = centreColumns[static_cast<size_t>(x)] * kChannels;
            // Walks the three channel bytes of the centre pixel. The same channel of the left or
            // right neighbour lies kChannels bytes away, and the clamped centres keep these reads
            // inside the row.
            for (int c = at; c < at + kChannels; ++c) {
                int value = middle[c];
                if (mode == kResampleMean3x3) {
                    const int left = c - kChannels;
                    const int right = c + kChannels;
                    value = (above[left] + above[c] + above[right] + middle[left] + middle[c] +
                             middle[right] + below[left] + below[c] + below[right]) /
                            9;
                } else if (mode == kResampleMean2x2) {
                    const int right = c + kChannels;
                    value = (middle[c] + middle[right] + below[c] + below[right]) / 4;
                }
                out[x * kChannels + c - at] = static_cast<uchar>(value);
            }
        }
    }
    return true;
}

} // namespace lumora
