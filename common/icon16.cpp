#include "common/icon16.h"

#include "common/imageresample.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <algorithm>
#include <optional>

namespace lumora {

namespace {

constexpr int kIconSide = 16;
constexpr qsizetype kIcoHeaderBytes = 6;
constexpr qsizetype kIcoEntryBytes = 16;
constexpr qsizetype kBmpInfoHeaderBytes = 40;
constexpr qsizetype kPngHeaderBytes = 24; // signature, IHDR length and type, width, height

// One image of an ICO file with the size it really decodes to, which is not always the size its
// directory entry declares: an entry's 0 means "ask the image", and an embedded PNG carries its own.
struct IcoImage {
    int index = 0;
    int width = 0;
    int height = 0;
    int bits = 0;
    bool png = false;
    qsizetype offset = 0;
    qsizetype size = 0;
};

// Reads an unsigned number of `bytes` bytes at `at`; 0 when it does not lie inside the data.
quint32 ReadNumber(const QByteArray& data, qsizetype at, int bytes, bool bigEndian) {
    if (at < 0 || at + bytes > data.size())
        return 0;
    quint32 value = 0;
    for (int i = 0; i < bytes; ++i) {
        const int shift = 8 * (bigEndian ? bytes - 1 - i : i);
        value |= static_cast<quint32>(static_cast<uchar>(data[at + i])) << shift;
    }
    return value;
}

quint16 Le16(const QByteArray& data, qsizetype at) {
    return static_cast<quint16>(ReadNumber(data, at, 2, false));
}

quint32 Le32(const QByteArray& data, qsizetype at) {
    return ReadNumber(data, at, 4, false);
}

quint32 Be32(const QByteArray& data, qsizetype at) {
    return ReadNumber(data, at, 4, true);
}

bool SizeAllowed(quint32 width, quint32 height) {
    return width >= 1 && height >= 1 && width <= kMaxIconSide && height <= kMaxIconSide;
}

bool IsIco(const QByteArray& data) {
    return data.size() >= kIcoHeaderBytes && Le16(data, 0) == 0 && Le16(data, 2) == 1;
}

bool IsPng(const QByteArray& data, qsizetype at) {
    static const QByteArray signature("\x89PNG\r\n\x1a\n", 8);
    return data.mid(at, 8) == signature;
}

// The images of an ICO whose data lie inside the file and whose real size is within the limit.
std::vector<IcoImage> LoadableIcoImages(const QByteArray& data) {
    std::vector<IcoImage> images;
    const int count = Le16(data, 4);
    for (int i = 0; i < count; ++i) {
        const qsizetype entry = kIcoHeaderBytes + i * kIcoEntryBytes;
        if (entry + kIcoEntryBytes > data.size())
            break;
        IcoImage image;
        image.index = i;
        image.bits = Le16(data, entry + 6);
        image.size = Le32(data, entry + 8);
        image.offset = Le32(data, entry + 12);
        if (image.offset > data.size() || image.size > data.size() - image.offset)
            continue;
        quint32 width = 0;
        quint32 height = 0;
        if (IsPng(data, image.offset)) {
            if (image.size < kPngHeaderBytes)
                continue;
            image.png = true;
            image.bits = 32;
            width = Be32(data, image.offset + 16);
            height = Be32(data, image.offset + 20);
        } else {
            if (image.size < kBmpInfoHeaderBytes)
                continue;
            // The ICO reader takes the entry's width and height and asks the bitmap header only for a
            // 0 there; the bitmap's height counts the colour rows and the mask rows.
            const quint8 entryWidth = static_cast<quint8>(data[entry]);
            const quint8 entryHeight = static_cast<quint8>(data[entry + 1]);
            width = entryWidth != 0 ? entryWidth : Le32(data, image.offset + 4);
            height = entryHeight != 0 ? entryHeight : Le32(data, image.offset + 8) / 2;
            if (image.bits == 0)
                image.bits = Le16(data, image.offset + 14);
        }
        if (!SizeAllowed(width, height))
            continue;
        image.width = static_cast<int>(width);
        image.height = static_cast<int>(height);
        images.push_back(image);
    }
    return images;
}

// The 16 x 16 image with the most colours, else the largest image (by area, then colours).
std::optional<IcoImage> PreferredIcoImage(const std::vector<IcoImage>& images) {
    auto isIconSized = [](const IcoImage& i) {
        return i.width == kIconSide && i.height == kIconSide;
    };
    auto worse = [&](const IcoImage& a, const IcoImage& b) {
        if (isIconSized(a) != isIconSized(b))
            return isIconSized(b);
        const qint64 areaA = static_cast<qint64>(a.width) * a.height;
        const qint64 areaB = static_cast<qint64>(b.width) * b.height;
        if (areaA != areaB)
            return areaA < areaB;
        return a.bits < b.bits;
    };
    const auto best = std::max_element(images.begin(), images.end(), worse);
    if (best == images.end())
        return std::nullopt;
    return *best;
}

// Decodes with the reader after it has told the image's size: nothing beyond the limit is decoded.
QImage ReadWithinLimit(QImageReader& reader) {
    const QSize size = reader.size();
    if (!size.isValid() ||
        !SizeAllowed(static_cast<quint32>(size.width()), static_cast<quint32>(size.height())))
        return {};
    QImage image;
    if (!reader.read(&image) ||
        !SizeAllowed(static_cast<quint32>(image.width()), static_cast<quint32>(image.height())))
        return {};
    return image;
}

// A PNG, BMP, GIF or JPEG image, told apart by its content.
QImage DecodeSingleImage(const QByteArray& data) {
    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    static const QList<QByteArray> accepted{"png", "bmp", "gif", "jpeg"};
    if (!accepted.contains(reader.format()))
        return {};
    return ReadWithinLimit(reader);
}

QImage DecodeIco(const QByteArray& data) {
    const std::optional<IcoImage> chosen = PreferredIcoImage(LoadableIcoImages(data));
    if (!chosen)
        return {};
    // An embedded PNG is read on its own, so that the PNG reader reports its real size.
    if (chosen->png) {
        QImage image = DecodeSingleImage(data.mid(chosen->offset, chosen->size));
        if (image.size() != QSize(chosen->width, chosen->height))
            return {};
        return image;
    }
    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "ico");
    if (!reader.jumpToImage(chosen->index))
        return {};
    return ReadWithinLimit(reader);
}

QImage DecodeIconFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxIconFileBytes)
        return {};
    const QByteArray data = file.read(kMaxIconFileBytes);
    return IsIco(data) ? DecodeIco(data) : DecodeSingleImage(data);
}

// The icon laid over white at (left, top) of a white canvas: with premultiplied alpha, a channel over
// white is the channel plus the part of white that shows through, 255 - alpha.
QImage OverWhite(const QImage& icon, QSize canvasSize, int left, int top) {
    const QImage premultiplied = icon.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QImage canvas(canvasSize, QImage::Format_RGB888);
    canvas.fill(Qt::white);
    for (int y = 0; y < premultiplied.height(); ++y) {
        const QRgb* in = reinterpret_cast<const QRgb*>(premultiplied.constScanLine(y));
        uchar* out = canvas.scanLine(top + y) + left * 3;
        for (int x = 0; x < premultiplied.width(); ++x) {
            const int seeThrough = 255 - qAlpha(in[x]);
            *out++ = static_cast<uchar>(std::min(255, qRed(in[x]) + seeThrough));
            *out++ = static_cast<uchar>(std::min(255, qGreen(in[x]) + seeThrough));
            *out++ = static_cast<uchar>(std::min(255, qBlue(in[x]) + seeThrough));
        }
    }
    return canvas;
}

QImage SixteenBySixteen(const QImage& icon) {
    const QSize canvasSize(std::max(icon.width(), kIconSide), std::max(icon.height(), kIconSide));
    const QImage canvas = OverWhite(icon, canvasSize, (canvasSize.width() - icon.width()) / 2,
                                    (canvasSize.height() - icon.height()) / 2);
    if (canvasSize == QSize(kIconSide, kIconSide))
        return canvas;
    QImage reduced(kIconSide, kIconSide, QImage::Format_RGB888);
    ReduceImage(canvas, reduced);
    return reduced;
}

} // namespace

bool LoadIcon16(const QString& path, QImage& target) {
    target = QImage();
    if (!QFileInfo(path).isFile())
        return false;
    const QImage icon = DecodeIconFile(path);
    if (icon.isNull()) {
        QFile::remove(path);
        return false;
    }
    target = SixteenBySixteen(icon);
    return true;
}

} // namespace lumora
