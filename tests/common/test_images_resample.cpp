#include "common/imageresample.h"

#include <gtest/gtest.h>
#include <vector>

namespace lumora {
namespace {

// A grey bitmap, row by row: every channel of a pixel holds the same value.
QImage Gray(int width, int height, const std::vector<int>& values) {
    EXPECT_EQ(values.size(), static_cast<size_t>(width) * height);
    QImage image(width, height, QImage::Format_RGB888);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const int v = values[static_cast<size_t>(y) * width + x];
            image.setPixel(x, y, qRgb(v, v, v));
        }
    return image;
}

std::vector<int> GrayValues(const QImage& image) {
    EXPECT_EQ(image.format(), QImage::Format_RGB888);
    std::vector<int> values;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            EXPECT_TRUE(qRed(p) == qGreen(p) && qGreen(p) == qBlue(p)) << "pixel " << x << "," << y;
            values.push_back(qRed(p));
        }
    return values;
}

struct ResampleCase {
    const char* name;
    int mode; // 0: ReduceImage
    int sourceWidth;
    int sourceHeight;
    std::vector<int> source;
    int targetWidth;
    int targetHeight;
    std::vector<int> expected;
};

std::vector<int> TenRowsPlusColumn(int width, int height) {
    std::vector<int> values;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            values.push_back(10 * y + x);
    return values;
}

TEST(Resample, HandComputedTargets) {
    const ResampleCase cases[] = {
        // Same size: groups of one pixel, each one column (row) to the left (above), the first kept twice.
        {"reduce same size row", 0, 3, 1, {10, 20, 30}, 3, 1, {10, 10, 20}},
        {"reduce same size square", 0, 3, 3, {1, 2, 3, 4, 5, 6, 7, 8, 9}, 3, 3, {1, 1, 2, 1, 1, 2, 4, 4, 5}},
        // ex = 0.5: groups {0,1} and {2,3}; columns 4 and 5 fall into no group. Halves go up.
        {"reduce halves round up", 0, 6, 1, {0, 1, 2, 3, 250, 250}, 2, 1, {1, 3}},
        // ex = 3/11: groups {0..2} and {3..6}; 1.67 goes up, 5.25 goes down; 7..10 left out.
        {"reduce thirds and quarters", 0, 11, 1, {1, 2, 2, 5, 5, 5, 6, 200, 200, 200, 200}, 2, 1, {2, 5}},
        // ex = 4/7: columns {0}, {1,2}, {3,4}; ey = 3/5: rows {0}, {1,2}.
        {"reduce 7x5 to 3x2", 0, 7, 5, TenRowsPlusColumn(7, 5), 3, 2, {0, 2, 4, 15, 17, 19}},
        {"nearest 3x3 centre", kResampleNearest, 3, 3, {1, 2, 3, 4, 5, 6, 7, 8, 9}, 1, 1, {5}},
        {"nearest stays inside the border",
         kResampleNearest,
         3,
         3,
         {1, 2, 3, 4, 5, 6, 7, 8, 9},
         3,
         3,
         {5, 5, 5, 5, 5, 5, 5, 5, 5}},
        // rx = 1.25: 0, 1.25, 2.5 -> 3 (half up), 3.75 -> 4 kept at 3 = W - 2.
        {"nearest rounds half up", kResampleNearest, 5, 3, TenRowsPlusColumn(5, 3), 4, 1, {11, 11, 13, 13}},
        {"nearest 6x4", kResampleNearest, 6, 4, TenRowsPlusColumn(6, 4), 3, 2, {11, 12, 14, 21, 22, 24}},
        {"mean 3x3 drops the fraction", kResampleMean3x3, 3, 3, {1, 2, 3, 4, 5, 6, 7, 8, 8}, 1, 1, {4}},
        {"mean 3x3 positions",
         kResampleMean3x3,
         6,
         4,
         TenRowsPlusColumn(6, 4),
         3,
         2,
         {11, 12, 14, 21, 22, 24}},
        {"mean 2x2 drops the fraction", kResampleMean2x2, 3, 3, {1, 2, 3, 4, 5, 6, 7, 8, 11}, 1, 1, {7}},
        // The 2 x 2 mean of 10r + c from (c, r) is 10r + c + 5.5.
        {"mean 2x2 positions",
         kResampleMean2x2,
         6,
         4,
         TenRowsPlusColumn(6, 4),
         3,
         2,
         {16, 17, 19, 26, 27, 29}},
    };
    for (const ResampleCase& c : cases) {
        SCOPED_TRACE(c.name);
        const QImage source = Gray(c.sourceWidth, c.sourceHeight, c.source);
        QImage target(c.targetWidth, c.targetHeight, QImage::Format_RGB888);
        target.fill(Qt::black);
        const bool done = c.mode == 0 ? ReduceImage(source, target) : ResampleFast(c.mode, source, target);
        ASSERT_TRUE(done);
        EXPECT_EQ(target.size(), QSize(c.targetWidth, c.targetHeight));
        EXPECT_EQ(GrayValues(target), c.expected);
    }
}

TEST(Resample, RefusalsLeaveTheTargetAsItWas) {
    struct Refusal {
        const char* name;
        bool reduce; // ReduceImage, else ResampleFast with the mode
        int mode;
        QSize source;
        QSize target;
    };
    const Refusal cases[] = {
        {"reduce onto a wider target", true, 0, {4, 4}, {5, 4}},
        {"reduce onto a taller target", true, 0, {4, 4}, {4, 5}},
        {"fast onto a wider target", false, kResampleNearest, {4, 4}, {5, 1}},
        {"fast onto a taller target", false, kResampleMean3x3, {4, 4}, {1, 5}},
        {"fast from a source 2 wide", false, kResampleNearest, {2, 5}, {1, 1}},
        {"fast from a source 2 high", false, kResampleMean2x2, {5, 2}, {1, 1}},
        {"fast mode 0", false, 0, {8, 8}, {2, 2}},
        {"fast mode 4", false, 4, {8, 8}, {2, 2}},
    };
    for (const Refusal& c : cases) {
        SCOPED_TRACE(c.name);
        QImage source(c.source, QImage::Format_RGB888);
        source.fill(Qt::white);
        QImage target(c.target, QImage::Format_ARGB32);
        target.fill(qRgba(1, 2, 3, 4));
        const QImage before = target.copy();
        const bool done = c.reduce ? ReduceImage(source, target) : ResampleFast(c.mode, source, target);
        EXPECT_FALSE(done);
        EXPECT_EQ(target.format(), QImage::Format_ARGB32);
        EXPECT_EQ(target, before);
    }
}

// Each channel of a source in another format reduces on its own, exactly like a grey image of it.
TEST(Resample, ChannelsAreIndependentAndFormatsAreConverted) {
    const int width = 7;
    const int height = 5;
    std::vector<int> reds, greens, blues;
    QImage source(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            reds.push_back(10 * y + x);
            greens.push_back(255 - 7 * x * y);
            blues.push_back((x * 37 + y * 11) % 256);
            source.setPixel(x, y, qRgb(reds.back(), greens.back(), blues.back()));
        }
    for (int mode : {0, kResampleMean3x3, kResampleMean2x2, kResampleNearest}) {
        SCOPED_TRACE(mode);
        auto run = [&](const QImage& from) {
            QImage target(3, 2, QImage::Format_ARGB32);
            const bool done = mode == 0 ? ReduceImage(from, target) : ResampleFast(mode, from, target);
            EXPECT_TRUE(done);
            EXPECT_EQ(target.size(), QSize(3, 2));
            EXPECT_EQ(target.format(), QImage::Format_RGB888);
            return target;
        };
        const QImage colour = run(source);
        const std::vector<int> expectedReds = GrayValues(run(Gray(width, height, reds)));
        const std::vector<int> expectedGreens = GrayValues(run(Gray(width, height, greens)));
        const std::vector<int> expectedBlues = GrayValues(run(Gray(width, height, blues)));
        for (int i = 0; i < 6; ++i) {
            const QRgb p = colour.pixel(i % 3, i / 3);
            const size_t at = static_cast<size_t>(i);
            EXPECT_EQ(qRed(p), expectedReds[at]) << "pixel " << i;
            EXPECT_EQ(qGreen(p), expectedGreens[at]) << "pixel " << i;
            EXPECT_EQ(qBlue(p), expectedBlues[at]) << "pixel " << i;
        }
    }
}

TEST(Resample, FastFiltersTurnANullTargetIntoOnePixel) {
    QImage target;
    ASSERT_TRUE(ResampleFast(kResampleNearest, Gray(3, 3, {1, 2, 3, 4, 5, 6, 7, 8, 9}), target));
    EXPECT_EQ(GrayValues(target), std::vector<int>{5});
}

// The screenshot onto the thumbnail: source column c belongs to target column x when
// floor(1024 x / 129) <= c < floor(1024 (x + 1) / 129), rows likewise with 768 / 97.
TEST(Resample, ScreenshotToThumbnailGroups) {
    const int sourceWidth = 1024, sourceHeight = 768, width = 128, height = 96;
    auto starts = [](int source, int target) {
        std::vector<int> s;
        for (int i = 0; i <= target; ++i)
            s.push_back(i * source / (target + 1));
        return s; // s[target] is one past the last source line used
    };
    const std::vector<int> columnStarts = starts(sourceWidth, width);
    const std::vector<int> rowStarts = starts(sourceHeight, height);
    ASSERT_EQ(columnStarts[width], 1016);
    ASSERT_EQ(rowStarts[height], 760);

    // Red marks the first column of every group, green the first row, blue everything left out.
    std::vector<bool> isColumnStart(sourceWidth), isRowStart(sourceHeight);
    for (int x = 0; x < width; ++x)
        isColumnStart[static_cast<size_t>(columnStarts[static_cast<size_t>(x)])] = true;
    for (int y = 0; y < height; ++y)
        isRowStart[static_cast<size_t>(rowStarts[static_cast<size_t>(y)])] = true;
    QImage source(sourceWidth, sourceHeight, QImage::Format_RGB888);
    for (int r = 0; r < sourceHeight; ++r)
        for (int c = 0; c < sourceWidth; ++c) {
            const bool leftOut = c >= columnStarts[width] || r >= rowStarts[height];
            source.setPixel(c, r,
                            qRgb(isColumnStart[static_cast<size_t>(c)] ? 255 : 0,
                                 isRowStart[static_cast<size_t>(r)] ? 255 : 0, leftOut ? 255 : 0));
        }

    QImage target(width, height, QImage::Format_RGB888);
    ASSERT_TRUE(ReduceImage(source, target));
    // One marked line in a group of n gives 255 / n: 36 for 7, 32 for 8.
    auto markValue = [](int groupSize) {
        return groupSize == 7 ? 36 : groupSize == 8 ? 32 : -1;
    };
    int groupsOfSeven = 0, groupsOfEight = 0;
    for (int x = 0; x < width; ++x) {
        const int columns = columnStarts[static_cast<size_t>(x) + 1] - columnStarts[static_cast<size_t>(x)];
        (columns == 7 ? groupsOfSeven : groupsOfEight) += 1;
        for (int y = 0; y < height; ++y) {
            const int rows = rowStarts[static_cast<size_t>(y) + 1] - rowStarts[static_cast<size_t>(y)];
            const QRgb p = target.pixel(x, y);
            ASSERT_EQ(qRed(p), markValue(columns)) << x << "," << y;
            ASSERT_EQ(qGreen(p), markValue(rows)) << x << "," << y;
            ASSERT_EQ(qBlue(p), 0) << x << "," << y;
        }
    }
    EXPECT_GT(groupsOfSeven, 0);
    EXPECT_GT(groupsOfEight, 0);
    EXPECT_EQ(groupsOfSeven + groupsOfEight, width);
}

} // namespace
} // namespace lumora
