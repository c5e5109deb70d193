#include "common/imageresample.h"
#include "workbench/images/thumbnailgeometry.h"

#include <gtest/gtest.h>

namespace lumora {
namespace {

constexpr double k4to3 = 1024.0 / 768.0;

TEST(ThumbnailGeometry, sizesFollowTheTrackBarAndTheBoxesWithTheScreenshotsProportions) {
    EXPECT_EQ(ThumbnailAspect(QSize(1024, 768)), k4to3);
    EXPECT_EQ(ThumbnailAspect(QSize(300, 0)), 300.0);
    EXPECT_EQ(ThumbnailAspect(QSize(0, 50)), 1.0);

    const struct {
        int position;
        QSize size;
    } track[] = {
        {1024 * 2 / 3, {342, 256}}, // the window opens at about a third of the full width
        {1024, {1, 1}},             // fully right: the smallest
        {1, {1023, 767}},           // fully left: one pixel short of the full width
        {1022, {2, 1}},
    };
    for (const auto& t : track)
        EXPECT_EQ(ThumbnailSizeForTrackBar(1024, t.position, k4to3), t.size) << t.position;

    EXPECT_EQ(ThumbnailSizeForWidth(500, k4to3), QSize(500, 375));
    EXPECT_EQ(ThumbnailSizeForWidth(1, k4to3), QSize(1, 1));
    EXPECT_EQ(ThumbnailSizeForHeight(100, k4to3), QSize(133, 100));
    EXPECT_EQ(ThumbnailSizeForHeight(100, 1024.0 / 8000.0), QSize(12, 100));
    EXPECT_EQ(ThumbnailSizeForHeight(1, 1024.0 / 8000.0), QSize(1, 1));
}

TEST(ThumbnailGeometry, theFrameIsCentredAboveTheBottomPanel) {
    EXPECT_EQ(ThumbnailFramePosition(QSize(569, 430), 59, QSize(342, 256)), QPoint(113, 58));
    // Larger than the area: the frame starts at the top left and the area scrolls.
    EXPECT_EQ(ThumbnailFramePosition(QSize(569, 430), 59, QSize(1024, 768)), QPoint(0, 0));
    // A bottom panel of 4 or 5 pixels puts the frame at the bottom.
    EXPECT_EQ(ThumbnailFramePosition(QSize(400, 300), 5, QSize(100, 50)), QPoint(150, 250));
    EXPECT_EQ(ThumbnailPreviewSize(QSize(342, 256)), QSize(340, 254));
    EXPECT_EQ(ThumbnailPreviewSize(QSize(2, 1)), QSize(1, 1));
}

TEST(ThumbnailGeometry, thePreviewFilterDependsOnItsAreaAndAspect) {
    const struct {
        QSize preview;
        double aspect;
        PreviewFilter filter;
    } cases[] = {
        {{299, 200}, k4to3, {kResampleMean3x3, false}}, // 59,800
        {{300, 200}, k4to3, {kResampleMean2x2, false}}, // 60,000
        {{449, 200}, k4to3, {kResampleMean2x2, false}}, // 89,800
        {{450, 200}, k4to3, {kResampleMean3x3, true}},  // 90,000
        {{400, 399}, k4to3, {kResampleMean3x3, true}},  // 159,600
        {{400, 400}, k4to3, {kResampleMean2x2, true}},  // 160,000
        {{400, 400}, 1.0, {kResampleNearest, false}},
        {{400, 400}, 1.1, {kResampleNearest, false}},
        {{400, 400}, 0.9, {kResampleMean2x2, true}},
        {{1000, 750}, 1.0, {kResampleNearest, false}}, // 750,000
        {{1000, 751}, k4to3, {kResampleNearest, true}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PreviewFilterFor(c.preview, c.aspect), c.filter)
            << c.preview.width() << "x" << c.preview.height();
}

TEST(ThumbnailGeometry, aPrintedPictureKeepsItsPaperSizeOrShrinksToThePageCentred) {
    const QSize screen(96, 96);
    const QSize printer(600, 600);
    const QSize a4(4960, 7016); // printable A4 at 600 pixels per inch
    // 480 x 360 screen pixels are 5 x 3.75 inches: 3000 x 2250 printer pixels, centred.
    EXPECT_EQ(PrintedPictureRect(QSize(480, 360), a4, printer, screen), QRect(980, 2383, 3000, 2250));
    // Wider than the page (6400 x 4800 on paper): the page's width, the height in proportion.
    const QSize narrow(3200, 7016);
    EXPECT_EQ(PrintedPictureRect(QSize(1024, 768), narrow, printer, screen), QRect(0, 2308, 3200, 2400));
    // Still taller than the page after that: the page's height, the width in proportion.
    EXPECT_EQ(PrintedPictureRect(QSize(1024, 8000), narrow, printer, screen), QRect(1151, 0, 898, 7016));
    // A screen resolution of 0 counts as 1.
    EXPECT_EQ(PrintedPictureRect(QSize(10, 10), QSize(100, 100), QSize(1, 1), QSize(0, 0)),
              QRect(45, 45, 10, 10));
}

} // namespace
} // namespace lumora
