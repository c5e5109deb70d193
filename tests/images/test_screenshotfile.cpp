/*
 * Checks that ReadScreenshot turns a PNG with an alpha channel into an RGB888 image of the same
 * size and colour, and that bad input is refused with a fitting message while the caller's image
 * stays as it was. Each test writes its inputs into a TempFolder of its own. The refusals run as
 * one table, so that a new kind of bad file needs just one more row.
 */
#include "tests/images/testimages.h"
#include "tests/support/tempfolder.h"
#include "workbench/images/screenshotfile.h"

#include <QBuffer>
#include <gtest/gtest.h>

namespace lumora::test {
namespace {

TEST(ReadScreenshot, aPngBecomesA24BitBitmapOfItsSize) {
    TempFolder folder;
    QImage withAlpha(30, 20, QImage::Format_ARGB32);
    withAlpha.fill(qRgba(10, 120, 230, 255));
    const QString path = folder.file(QStringLiteral("K.png"));
    ASSERT_TRUE(withAlpha.save(path, "PNG"));
    QImage image;
    ASSERT_TRUE(ReadScreenshot(path, image));
    EXPECT_EQ(image.format(), QImage::Format_RGB888);
    EXPECT_EQ(image.size(), QSize(30, 20));
    EXPECT_EQ(image.pixel(29, 19), qRgb(10, 120, 230));
}

TEST(ReadScreenshot, unreadableFilesAreExplainedAndLeaveTheImageAlone) {
    TempFolder folder;
    QByteArray png;
    {
        QImage picture = Gradient(200, 100);
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        ASSERT_TRUE(picture.save(&buffer, "PNG"));
    }
    const struct {
        const char* name;
        QByteArray bytes; // empty: no file at all
        const char* message;
    } cases[] = {
        {"missing", {}, "The screenshot file is missing: "},
        {"not a picture", "<html>not a picture</html>",
         "The screenshot file cannot be read as a PNG picture: "},
        {"cut short", png.left(png.size() / 2), "The screenshot file is damaged: "},
        // Refused from its header: the pixels would take nearly a gigabyte.
        {"too large", PngHeaderOnly(8192, 30000),
         "The picture is too large: 8192 x 30000 pixels; at most 67,108,864 pixels can be handled."},
    };
    for (const auto& c : cases) {
        // Empty bytes choose a path that is not written, so the first row meets an absent file and
        // not an empty one.
        const QString path = c.bytes.isEmpty() ? folder.file(QStringLiteral("missing.png"))
                                               : folder.write(QString::fromLatin1(c.name) + u".png", c.bytes);
        // The image starts as a known 3 x 3 red picture, so a failed read that cleared, resized or
        // partly filled it would show in the comparison.
        QImage image(3, 3, QImage::Format_RGB888);
        image.fill(Qt::red);
        const QImage before = image;
        QString error;
        EXPECT_FALSE(ReadScreenshot(path, image, &error)) << c.name;
        EXPECT_TRUE(error.startsWith(QString::fromUtf8(c.message))) << c.name << ": " << error.toStdString();
        EXPECT_EQ(image, before) << c.name;
    }
}

} // namespace
} // namespace lumora::test
