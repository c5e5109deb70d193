#include "common/pngencoder.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>
#include <gtest/gtest.h>
#include <random>
#include <zlib.h>

namespace lumora {
namespace {

// A picture with flat areas, gradients and noise, so that every filter type has work to do.
QImage Picture(int width, int height, unsigned seed) {
    QImage image(width, height, QImage::Format_RGB888);
    std::mt19937 random(seed);
    for (int y = 0; y < height; ++y) {
        uchar* line = image.scanLine(y);
        for (int x = 0; x < width; ++x) {
            const bool noisy = (x / 7 + y / 5) % 3 == 0;
            line[3 * x] = uchar(noisy ? random() : x * 3);
            line[3 * x + 1] = uchar(noisy ? random() : y * 5);
            line[3 * x + 2] = uchar(noisy ? random() : 200);
        }
    }
    return image;
}

// Walks the chunks with zlib's CRC: each is whole and its CRC is right; answers their types.
QList<QByteArray> ChunkTypes(const QByteArray& png) {
    QList<QByteArray> types;
    if (!png.startsWith(QByteArray("\x89PNG\r\n\x1a\n", 8)))
        return types;
    qsizetype at = 8;
    while (at + 12 <= png.size()) {
        const quint32 length = qFromBigEndian<quint32>(png.constData() + at);
        if (at + 12 + qsizetype(length) > png.size())
            return {};
        const auto* typeAndData = reinterpret_cast<const Bytef*>(png.constData() + at + 4);
        const quint32 crc = quint32(crc32(0, typeAndData, uInt(length + 4)));
        if (crc != qFromBigEndian<quint32>(png.constData() + at + 8 + length))
            return {};
        types << png.mid(at + 4, 4);
        at += 12 + qsizetype(length);
    }
    return at == png.size() ? types : QList<QByteArray>();
}

TEST(PngEncoder, everyFilterAndLevelGivesTheSamePixelsInAWellFormedFile) {
    const QSize sizes[] = {{1, 1}, {2, 1}, {1, 3}, {5, 7}, {250, 187}, {800, 600}};
    const std::pair<PngFilter, const char*> filters[] = {
        {PngFilter::None, "none"},   {PngFilter::Sub, "sub"},     {PngFilter::Up, "up"},
        {PngFilter::Average, "avg"}, {PngFilter::Paeth, "paeth"}, {PngFilter::Adaptive, "adaptive"}};
    for (const QSize size : sizes) {
        const QImage picture =
            Picture(size.width(), size.height(), unsigned(size.width() * 31 + size.height()));
        for (const auto& [filter, name] : filters) {
            for (int level : {1, 6, 12}) {
                SCOPED_TRACE(testing::Message()
                             << size.width() << "x" << size.height() << " " << name << " " << level);
                const QByteArray png = EncodePng(picture, PngSettings{filter, level});
                EXPECT_EQ(ChunkTypes(png), (QList<QByteArray>{"IHDR", "IDAT", "IEND"}));
                QImage decoded;
                ASSERT_TRUE(decoded.loadFromData(png, "PNG"));
                EXPECT_EQ(decoded.convertToFormat(QImage::Format_RGB888), picture);
            }
        }
    }
}

TEST(PngEncoder, anImageOfAnyFormatIsWrittenAsItsColours) {
    QImage argb(9, 4, QImage::Format_ARGB32_Premultiplied);
    argb.fill(QColor(10, 120, 250));
    argb.setPixelColor(3, 2, QColor(255, 0, 0));
    QImage decoded;
    ASSERT_TRUE(decoded.loadFromData(EncodePng(argb), "PNG"));
    EXPECT_EQ(decoded.convertToFormat(QImage::Format_RGB888), argb.convertToFormat(QImage::Format_RGB888));
    EXPECT_TRUE(EncodePng(QImage()).isEmpty());
}

TEST(PngEncoder, aFileIsWrittenWholeOrNotAtAll) {
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("shot.png"));
    const QImage picture = Picture(64, 48, 7);
    ASSERT_TRUE(WritePngFile(picture, path));
    EXPECT_EQ(QImage(path).convertToFormat(QImage::Format_RGB888), picture);
    EXPECT_FALSE(WritePngFile(QImage(), folder.filePath(QStringLiteral("none.png"))));
    EXPECT_FALSE(QFile::exists(folder.filePath(QStringLiteral("none.png"))));
    EXPECT_FALSE(WritePngFile(picture, folder.filePath(QStringLiteral("missing/shot.png"))));
}

} // namespace
} // namespace lumora
