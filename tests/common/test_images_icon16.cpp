/*
 * Builds image files in memory and checks what LoadIcon16 makes of them: a 16 x 16 RGB image, or
 * false and a null target. ICO files are put together byte by byte, so that a test can misdeclare
 * or damage a single field. BitmapPart and PngPart make the images, IcoFile sets the directory in
 * front of them, and LoadedIcon saves the bytes to a temporary folder and loads them. The file on
 * disk matters too: it stays after a success and is deleted when its content cannot be used.
 */
#include "common/icon16.h"
#include "common/imageresample.h"
#include "tests/support/tempfolder.h"

#include <QBuffer>
#include <QFileInfo>
#include <QStringBuilder>
#include <gtest/gtest.h>
#include <vector>

namespace lumora {
namespace {

// Appends the low bytes of the value, lowest first, as ICO and BMP headers need them: 40 in four
// bytes becomes 28 00 00 00.
void AppendLe(QByteArray& bytes, quint32 value, int size) {
    for (int i = 0; i < size; ++i)
        bytes.append(static_cast<char>((value >> (8 * i)) & 0xFF));
}

// Opaque colours that differ from pixel to pixel.
QImage Pattern(int width, int height) {
    QImage image(width, height, QImage::Format_ARGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, qRgb(x * 7 % 256, y * 5 % 256, (x * 3 + y * 11) % 256));
    return image;
}

QImage Solid(int width, int height, QRgb colour) {
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(colour);
    return image;
}

// A failed save is reported as a test failure, but the bytes written so far are still returned.
QByteArray Encoded(const QImage& image, const char* format) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(image.save(&buffer, format));
    return bytes;
}

// The bitmap of an ICO image: 32-bit colour rows and the 1-bit mask rows, both bottom up, under a
// header whose height counts both.
QByteArray IcoBitmap(const QImage& image) {
    const int width = image.width();
    const int height = image.height();
    // Mask rows are padded to whole 32-bit words: width 16 gives 47 / 32 * 4 = 4 bytes, and width
    // 48 gives 79 / 32 * 4 = 8.
    const int maskRowBytes = (width + 31) / 32 * 4;
    QByteArray bytes;
    // The header adds up to the 40 bytes it declares: three fields of four bytes, two of two, and
    // six zeros of four.
    for (quint32 field : {40u, static_cast<quint32>(width), static_cast<quint32>(2 * height)})
        AppendLe(bytes, field, 4);
    AppendLe(bytes, 1, 2);
    AppendLe(bytes, 32, 2);
    for (int i = 0; i < 6; ++i)
        AppendLe(bytes, 0, 4);
    for (int y = height - 1; y >= 0; --y)
        for (int x = 0; x < width; ++x) {
            // The format stores blue first and alpha last.
            const QRgb p = image.pixel(x, y);
            for (int channel : {qBlue(p), qGreen(p), qRed(p), qAlpha(p)})
                bytes.append(static_cast<char>(channel));
        }
    for (int y = height - 1; y >= 0; --y) {
        QByteArray row(maskRowBytes, '\0');
        // The leftmost pixel takes the highest bit of its byte, so x = 10 sets 0x80 >> 2 = 0x20 in
        // byte 1. Only fully transparent pixels are masked; partial transparency is carried by
        // alpha alone.
        for (int x = 0; x < width; ++x)
            if (qAlpha(image.pixel(x, y)) == 0)
                row[x / 8] = static_cast<char>(row[x / 8] | (0x80 >> (x % 8)));
        bytes.append(row);
    }
    return bytes;
}

// One image of an ICO file with what the directory says about it. The declared size and depth are
// kept apart from the payload, so that a test can make the two disagree.
struct IcoPart {
    QByteArray payload;
    int width; // as the directory declares it; 256 and more are written as 0
    int height;
    int bits = 32;
};

IcoPart BitmapPart(const QImage& image) {
    return {IcoBitmap(image), image.width(), image.height()};
}

IcoPart PngPart(const QImage& image) {
    return {Encoded(image, "PNG"), image.width(), image.height()};
}

// Writes a 6-byte header, a 16-byte entry for each part and then the payloads. With two parts the
// first payload starts at 6 + 32 = 38.
QByteArray IcoFile(const std::vector<IcoPart>& parts) {
    QByteArray bytes;
    AppendLe(bytes, 0, 2);
    AppendLe(bytes, 1, 2);
    AppendLe(bytes, static_cast<quint32>(parts.size()), 2);
    quint32 offset = static_cast<quint32>(6 + 16 * parts.size());
    for (const IcoPart& part : parts) {
        bytes.append(static_cast<char>(part.width < 256 ? part.width : 0));
        bytes.append(static_cast<char>(part.height < 256 ? part.height : 0));
        bytes.append('\0');
        bytes.append('\0');
        AppendLe(bytes, 1, 2);
        AppendLe(bytes, static_cast<quint32>(part.bits), 2);
        AppendLe(bytes, static_cast<quint32>(part.payload.size()), 4);
        AppendLe(bytes, offset, 4);
        // The next payload starts where this one ends, so the loop below must write them in the
        // same order.
        offset += static_cast<quint32>(part.payload.size());
    }
    for (const IcoPart& part : parts)
        bytes.append(part.payload);
    return bytes;
}

// Drops alpha without blending, so a test with transparent pixels has to set their expected
// colours itself.
QImage Rgb(const QImage& image) {
    return image.convertToFormat(QImage::Format_RGB888);
}

// The expected picture comes from calling ReduceImage directly; a comparison with it shows that
// the loader reaches the same result from the encoded file.
QImage Reduced16(const QImage& image) {
    QImage reduced(16, 16, QImage::Format_RGB888);
    EXPECT_TRUE(ReduceImage(Rgb(image), reduced));
    return reduced;
}

// The sizes are compared first, so that no pixel is read outside the actual image. The mask leaves
// out alpha, and the first differing pixel ends the comparison.
void ExpectSameRgb(const QImage& actual, const QImage& expected) {
    ASSERT_EQ(actual.size(), expected.size());
    for (int y = 0; y < expected.height(); ++y)
        for (int x = 0; x < expected.width(); ++x)
            ASSERT_EQ(actual.pixel(x, y) & 0xFFFFFF, expected.pixel(x, y) & 0xFFFFFF)
                << "pixel " << x << "," << y;
}

// Loads the bytes saved as an icon file and expects success, the file kept and a 16 x 16 result.
QImage LoadedIcon(const QByteArray& bytes) {
    const test::TempFolder folder;
    const QString path = folder.write(QStringLiteral("Icon/key.ico"), bytes);
    QImage target;
    EXPECT_TRUE(LoadIcon16(path, target));
    EXPECT_TRUE(QFileInfo::exists(path));
    EXPECT_EQ(target.size(), QSize(16, 16));
    EXPECT_EQ(target.format(), QImage::Format_RGB888);
    return target;
}

TEST(LoadIcon16, SixteenBySixteenIcoIsDrawnOverWhite) {
    QImage icon = Pattern(16, 16);
    icon.setPixel(0, 0, qRgba(255, 0, 0, 0));    // transparent: the white background shows
    icon.setPixel(1, 0, qRgba(0, 0, 0, 128));    // half transparent black: grey
    icon.setPixel(2, 0, qRgba(255, 255, 0, 64)); // red and green stay full, blue is white's share
    QImage expected = Rgb(icon);
    expected.setPixel(0, 0, qRgb(255, 255, 255));
    // White keeps the share that alpha leaves: 255 - 128 = 127 here, and 255 - 64 = 191 for blue
    // in the next pixel.
    expected.setPixel(1, 0, qRgb(127, 127, 127));
    expected.setPixel(2, 0, qRgb(255, 255, 191));
    // Bitmap and PNG payloads must give the same pixels.
    ExpectSameRgb(LoadedIcon(IcoFile({BitmapPart(icon)})), expected);
    ExpectSameRgb(LoadedIcon(IcoFile({PngPart(icon)})), expected);
}

TEST(LoadIcon16, LargerIcoIsTheAreaAverageOfIt) {
    const QImage icon = Pattern(32, 32);
    ExpectSameRgb(LoadedIcon(IcoFile({BitmapPart(icon)})), Reduced16(icon));
    ExpectSameRgb(LoadedIcon(IcoFile({PngPart(icon)})), Reduced16(icon));
}

TEST(LoadIcon16, PicksTheSixteenBySixteenImageElseTheLargest) {
    // Solid colours survive any scaling, so the colour of the result tells which image was picked.
    const QRgb red = qRgb(200, 0, 0), green = qRgb(0, 200, 0), blue = qRgb(0, 0, 200);
    struct Case {
        const char* name;
        std::vector<IcoPart> parts;
        QRgb expected;
    };
    // Only the directory says 4 bits, while the bitmap itself still holds 32, so the choice has to
    // follow the directory. This part is also listed first, so taking the first 16 x 16 image
    // would fail.
    IcoPart fewColours = BitmapPart(Solid(16, 16, blue));
    fewColours.bits = 4;
    // In the last case the 2000 x 2000 image comes first and is the largest, yet the 32 x 32 one
    // must win. The directory can only declare the big one as 0.
    const Case cases[] = {
        {"16 among larger ones",
         {BitmapPart(Solid(32, 32, red)), BitmapPart(Solid(16, 16, green)), PngPart(Solid(48, 48, blue))},
         green},
        {"the 16 with more colours", {fewColours, BitmapPart(Solid(16, 16, green))}, green},
        {"no 16: the largest", {BitmapPart(Solid(24, 24, red)), BitmapPart(Solid(48, 48, blue))}, blue},
        {"no 16: the largest within the limit",
         {PngPart(Solid(2000, 2000, red)), PngPart(Solid(32, 32, blue))},
         blue},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ExpectSameRgb(LoadedIcon(IcoFile(c.parts)), Solid(16, 16, c.expected));
    }
}

// Sites answer favicon.ico with whatever they have.
TEST(LoadIcon16, OtherFormatsUnderTheIcoName) {
    QImage transparentCorner = Pattern(16, 16);
    transparentCorner.setPixel(15, 15, qRgba(0, 0, 0, 0));
    QImage expectedCorner = Rgb(transparentCorner);
    expectedCorner.setPixel(15, 15, qRgb(255, 255, 255));

    // One red pixel: a 1 x 1 screen with a two-colour table and the LZW codes clear, 0, end.
    const QByteArray redPixelGif = QByteArray::fromHex("474946383961010001008000"
                                                       "00ff000000000021f90400000000002c"
                                                       "00000000010001000002024401003b");
    QImage centredRed = Solid(16, 16, qRgb(255, 255, 255));
    // The margin is (16 - 1) / 2 = 7 in whole numbers, so the odd pixel of space falls to the
    // right and below.
    centredRed.setPixel(7, 7, qRgb(255, 0, 0));

    struct Case {
        const char* name;
        QByteArray bytes;
        QImage expected;
    };
    const Case cases[] = {
        {"png with transparency", Encoded(transparentCorner, "PNG"), expectedCorner},
        {"bmp 32 x 32", Encoded(Pattern(32, 32), "BMP"), Reduced16(Pattern(32, 32))},
        {"gif smaller than 16: centred", redPixelGif, centredRed},
        {"png at the size limit", Encoded(Solid(kMaxIconSide, 16, qRgb(10, 20, 30)), "PNG"),
         Solid(16, 16, qRgb(10, 20, 30))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ExpectSameRgb(LoadedIcon(c.bytes), c.expected);
    }
}

// JPEG is lossy: a plain colour comes back within a few steps.
TEST(LoadIcon16, JpegUnderTheIcoName) {
    const QImage icon = LoadedIcon(Encoded(Solid(32, 32, qRgb(40, 120, 200)), "JPEG"));
    for (int y = 0; y < icon.height(); ++y)
        for (int x = 0; x < icon.width(); ++x) {
            const QRgb p = icon.pixel(x, y);
            ASSERT_NEAR(qRed(p), 40, 4) << x << "," << y;
            ASSERT_NEAR(qGreen(p), 120, 4) << x << "," << y;
            ASSERT_NEAR(qBlue(p), 200, 4) << x << "," << y;
        }
}

TEST(LoadIcon16, MissingFileGivesFalseAndCreatesNothing) {
    const test::TempFolder folder;
    const QString path = folder.file(QStringLiteral("missing.ico"));
    // Starts as a valid image, so that a null target afterwards proves the failed load cleared it.
    QImage target(5, 5, QImage::Format_RGB888);
    EXPECT_FALSE(LoadIcon16(path, target));
    EXPECT_TRUE(target.isNull());
    EXPECT_FALSE(QFileInfo::exists(path));
}

// Makes an ICO whose bitmap declares 30000 x 30000 pixels, the height doubled to 60000 to count
// the mask rows. At four bytes a pixel the colours alone would need 3.6 billion bytes. Of the
// zeros appended, 24 complete the 40-byte header and only 64 follow as data.
QByteArray HugeDeclaredBitmap() {
    QByteArray header;
    for (quint32 field : {40u, 30000u, 60000u})
        AppendLe(header, field, 4);
    AppendLe(header, 1, 2);
    AppendLe(header, 32, 2);
    header.append(QByteArray(24 + 64, '\0'));
    return IcoFile({{header, 0, 0}});
}

TEST(LoadIcon16, FilesThatCannotBeLoadedAreDeleted) {
    const QByteArray goodIco = IcoFile({BitmapPart(Pattern(32, 32))});
    // The first 22 bytes are the header and one entry. Byte 4 is the low byte of the image count,
    // so the file now promises three entries, which would need 6 + 48 = 54 bytes.
    QByteArray directoryPastTheEnd = goodIco.left(22);
    directoryPastTheEnd[4] = 3;
    QByteArray entryPastTheEnd = goodIco;
    // The offset fills bytes 18 to 21, lowest first, so this moves the payload about 2 GB past the
    // start.
    entryPastTheEnd[21] = 0x7F; // the offset's high byte
    IcoPart headerOnly = BitmapPart(Pattern(16, 16));
    // Keeps the bitmap header and none of its rows.
    headerOnly.payload.truncate(40);

    struct Case {
        const char* name;
        QByteArray bytes;
    };
    // The oversized file begins with a complete PNG, so only its length can be the reason to
    // refuse it. The PNG one pixel too wide is the counterpart of the one at exactly kMaxIconSide,
    // which has to load.
    const Case cases[] = {
        {"empty", {}},
        {"text", "<html><body>404 Not Found</body></html>"},
        {"garbage after an ico signature",
         QByteArray::fromHex("00000100ffff3c3c3c3c3c3c3c3c3c3c3c3c3c3c3c3c")},
        {"truncated ico", goodIco.left(goodIco.size() / 2)},
        {"directory past the end", directoryPastTheEnd},
        {"entry past the end", entryPastTheEnd},
        {"bitmap rows missing", IcoFile({headerOnly})},
        {"truncated png", Encoded(Pattern(16, 16), "PNG").left(60)},
        {"bitmap declaring 30000 x 30000", HugeDeclaredBitmap()},
        {"embedded png of 2000 x 2000", IcoFile({PngPart(Solid(2000, 2000, qRgb(1, 2, 3)))})},
        {"file above the size limit", Encoded(Pattern(16, 16), "PNG") + QByteArray(kMaxIconFileBytes, '\0')},
        {"png wider than the limit", Encoded(Solid(kMaxIconSide + 1, 16, qRgb(1, 2, 3)), "PNG")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new folder for each case keeps a file left by one from affecting the next.
        const test::TempFolder folder;
        const QString path = folder.write(QStringLiteral("key.ico"), c.bytes);
        QImage target(16, 16, QImage::Format_RGB888);
        EXPECT_FALSE(LoadIcon16(path, target));
        EXPECT_TRUE(target.isNull());
        EXPECT_FALSE(QFileInfo::exists(path));
    }
}

} // namespace
} // namespace lumora
