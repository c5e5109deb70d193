/*
 * Computes the pictures and files that image tests feed in, and reads GIF files back through
 * giflib. Quarters and Gradient derive each pixel from its position, so the expected colour is
 * known anywhere. PngHeaderOnly joins its file from chunks built by Chunk, with no image library
 * involved.
 */
#include "tests/images/testimages.h"

#include <QFile>
#include <QtEndian>
#include <gif_lib.h>
#include <zlib.h>

namespace lumora::test {

// The table is indexed unchecked, so quarter must be 0 to 3.
QRgb QuarterColour(int quarter) {
    static const QRgb kColours[4] = {qRgb(200, 30, 40), qRgb(20, 180, 60), qRgb(30, 60, 210),
                                     qRgb(240, 220, 30)};
    return kColours[quarter];
}

QImage Quarters(int width, int height) {
    QImage image(width, height, QImage::Format_RGB888);
    // The halves come from integer division: at width 5, columns 0 and 1 are left and 2 to 4 are
    // right. A lower row adds 2 and a right column adds 1.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, QuarterColour((y < height / 2 ? 0 : 2) + (x < width / 2 ? 0 : 1)));
    return image;
}

QImage Gradient(int width, int height) {
    QImage image(width, height, QImage::Format_RGB888);
    for (int y = 0; y < height; ++y) {
        uchar* row = image.scanLine(y);
        for (int x = 0; x < width; ++x) {
            // At x = 3, y = 0 the sum is 1, which is odd, so blue becomes 128 + 3 + 12 = 143.
            const int stripe = (x / 3 + y / 5) % 2 ? 12 : 0;
            // A divisor of at least 1 keeps a picture of one column or row from dividing by zero.
            row[3 * x] = static_cast<uchar>(255 * x / std::max(width - 1, 1));
            row[3 * x + 1] = static_cast<uchar>(255 * y / std::max(height - 1, 1));
            row[3 * x + 2] = static_cast<uchar>(std::min(255, 128 + (x + y) % 100 + stripe));
        }
    }
    return image;
}

QImage ReadGifWithGiflib(const QString& path) {
    int error = 0;
    GifFileType* gif = DGifOpenFileName(QFile::encodeName(path).constData(), &error);
    if (!gif)
        return {};
    QImage image;
    if (DGifSlurp(gif) == GIF_OK && gif->ImageCount == 1) {
        const SavedImage& saved = gif->SavedImages[0];
        const ColorMapObject* map = saved.ImageDesc.ColorMap ? saved.ImageDesc.ColorMap : gif->SColorMap;
        const int width = saved.ImageDesc.Width;
        const int height = saved.ImageDesc.Height;
        // Only a picture that covers the whole GIF screen is taken, so no offset or background has
        // to be handled.
        if (map && width == gif->SWidth && height == gif->SHeight) {
            image = QImage(width, height, QImage::Format_RGB888);
            for (int y = 0; y < height; ++y)
                for (int x = 0; x < width; ++x) {
                    const int index = saved.RasterBits[y * width + x];
                    // An index beyond the colour map falls back to colour 0 and does not read past
                    // the table.
                    const GifColorType c = map->Colors[index < map->ColorCount ? index : 0];
                    image.setPixel(x, y, qRgb(c.Red, c.Green, c.Blue));
                }
        }
    }
    // Closing frees the raster and the colour maps, so the pixels are copied before this.
    DGifCloseFile(gif, &error);
    return image;
}

namespace {

QByteArray Chunk(const char* type, const QByteArray& data) {
    QByteArray chunk(4, '\0');
    qToBigEndian<quint32>(static_cast<quint32>(data.size()), chunk.data());
    // The checksum covers the type and the data but not the length, so these two are joined first.
    const QByteArray typed = QByteArray(type, 4) + data;
    chunk += typed;
    QByteArray crc(4, '\0');
    qToBigEndian<quint32>(static_cast<quint32>(crc32(0, reinterpret_cast<const Bytef*>(typed.constData()),
                                                     static_cast<uInt>(typed.size()))),
                          crc.data());
    return chunk + crc;
}

} // namespace

QByteArray PngHeaderOnly(int width, int height) {
    QByteArray header(13, '\0');
    qToBigEndian<quint32>(static_cast<quint32>(width), header.data());
    qToBigEndian<quint32>(static_cast<quint32>(height), header.data() + 4);
    header[8] = 8; // bits per channel
    header[9] = 2; // red, green, blue
    // Readers learn the size from the header and stop at the first data chunk; this one holds an
    // empty compressed stream.
    const QByteArray data = QByteArray::fromHex("78da030000000001");
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + Chunk("IHDR", header) + Chunk("IDAT", data) +
           Chunk("IEND", {});
}

} // namespace lumora::test
