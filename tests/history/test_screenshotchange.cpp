/*
 * Checks the comparison of two screenshots on small drawn pictures: the share of pixels that
 * changed, the rectangles that cover them and the outlines drawn on those. The pictures start from
 * an even light ground with boxes of known size painted on it, so the expected shares can be
 * worked out by hand.
 */
#include "workbench/history/image/screenshotchange.h"

#include <QPainter>
#include <gtest/gtest.h>

namespace lumora {
namespace {

QImage Page(QSize size = {400, 300}) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(QColor(250, 250, 250));
    return image;
}

QImage WithBox(QImage image, QRect box, QColor colour = Qt::black) {
    QPainter painter(&image);
    painter.fillRect(box, colour);
    return image;
}

// One region has to hold the whole box; a box split between two regions does not count as covered.
bool Covers(const QList<QRect>& regions, QRect box) {
    for (const QRect& region : regions) {
        if (region.contains(box))
            return true;
    }
    return false;
}

TEST(ScreenshotChangeTest, TheSamePictureIsUnchanged) {
    const CaptureChange change = CompareScreenshots(Page(), Page());
    EXPECT_EQ(change.imageChange, 0.0);
    EXPECT_TRUE(change.regions.isEmpty());
    EXPECT_EQ(CompareScreenshots(QImage(), QImage()), CaptureChange{});
}

TEST(ScreenshotChangeTest, DifferencesWithinTheToleranceDoNotCount) {
    QImage noisy = Page();
    // A difference of exactly kPixelTolerance in one channel is still ignored. One step more
    // counts, and then a single pixel gives 1 / 120,000.
    noisy.setPixelColor(10, 10, QColor(250 - kPixelTolerance, 250, 250));
    EXPECT_EQ(CompareScreenshots(Page(), noisy).imageChange, 0.0);
    noisy.setPixelColor(10, 10, QColor(250 - kPixelTolerance - 1, 250, 250));
    const CaptureChange change = CompareScreenshots(Page(), noisy);
    EXPECT_DOUBLE_EQ(change.imageChange, 1.0 / (400 * 300));
    ASSERT_EQ(change.regions.size(), 1);
    EXPECT_TRUE(change.regions[0].contains(10, 10));
}

TEST(ScreenshotChangeTest, AChangedBoxGivesItsShareAndARegionAroundIt) {
    const QRect box(100, 50, 80, 40);
    const CaptureChange change = CompareScreenshots(Page(), WithBox(Page(), box));
    // 3,200 of 120,000 pixels, about 0.027: the share counts the changed pixels themselves, not
    // the larger region around them.
    EXPECT_DOUBLE_EQ(change.imageChange, double(80 * 40) / (400 * 300));
    ASSERT_EQ(change.regions.size(), 1);
    EXPECT_TRUE(change.regions[0].contains(box));
    // Not much more than the box: cells of 16 pixels round it up.
    EXPECT_LE(change.regions[0].width(), 80 + 32);
    EXPECT_LE(change.regions[0].height(), 40 + 32);
}

TEST(ScreenshotChangeTest, FarApartChangesStaySeparateAndManyAreMergedIntoAFew) {
    QImage two = WithBox(WithBox(Page(), {10, 10, 20, 20}), {300, 200, 30, 30});
    const CaptureChange apart = CompareScreenshots(Page(), two);
    ASSERT_EQ(apart.regions.size(), 2);
    EXPECT_TRUE(Covers(apart.regions, {10, 10, 20, 20}));
    EXPECT_TRUE(Covers(apart.regions, {300, 200, 30, 30}));

    QImage scattered = Page();
    QList<QRect> dots;
    // Thirty dots in six columns and five rows, the last at 330, 242 and so still inside the
    // picture.
    for (int y = 0; y < 5; ++y) {
        for (int x = 0; x < 6; ++x) {
            dots.append(QRect(10 + x * 64, 10 + y * 58, 4, 4));
            scattered = WithBox(scattered, dots.last());
        }
    }
    const CaptureChange many = CompareScreenshots(Page(), scattered);
    EXPECT_LE(many.regions.size(), kMostRegions);
    // Merging may make the regions larger, but it must not lose a dot.
    for (const QRect& dot : std::as_const(dots))
        EXPECT_TRUE(Covers(many.regions, dot)) << dot.x() << "," << dot.y();
}

TEST(ScreenshotChangeTest, APageThatGrewCountsTheNewPartAsChanged) {
    const CaptureChange change = CompareScreenshots(Page({400, 300}), Page({400, 600}));
    // The share is taken of the larger picture: 300 new rows out of 600.
    EXPECT_DOUBLE_EQ(change.imageChange, 0.5);
    ASSERT_EQ(change.regions.size(), 1);
    // The region starts exactly at the old lower edge, although 300 is no multiple of the 16-pixel
    // cells.
    EXPECT_EQ(change.regions[0], QRect(0, 300, 400, 300));
    // A screenshot that is missing on one side is changed everywhere.
    EXPECT_DOUBLE_EQ(CompareScreenshots(QImage(), Page()).imageChange, 1.0);
}

TEST(ScreenshotChangeTest, OutliningDrawsOnTheRegionsEdgesOnly) {
    const QImage outlined = OutlineRegions(Page(), {QRect(100, 100, 50, 50)});
    EXPECT_EQ(outlined.size(), QSize(400, 300));
    // The three points lie on the left edge, in the middle of the region and outside it; only the
    // first may change colour.
    EXPECT_EQ(outlined.pixelColor(101, 120), QColor(220, 0, 0));
    EXPECT_EQ(outlined.pixelColor(125, 125), QColor(250, 250, 250));
    EXPECT_EQ(outlined.pixelColor(50, 50), QColor(250, 250, 250));
}

} // namespace
} // namespace lumora
