#include "common/pngencoder.h"

#include <QSaveFile>
#include <QtEndian>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <libdeflate.h>
#include <memory>
#include <vector>

namespace lumora {

namespace {

constexpr int kBytesPerPixel = 3;

void AppendChunk(QByteArray& file, const char type[4], const uchar* data, size_t size) {
    uchar length[4];
    qToBigEndian(quint32(size), length);
    file.append(reinterpret_cast<const char*>(length), 4);
    const qsizetype start = file.size();
    file.append(type, 4);
    file.append(reinterpret_cast<const char*>(data), qsizetype(size));
    const quint32 crc = libdeflate_crc32(0, file.constData() + start, size_t(file.size() - start));
    uchar crcBytes[4];
    qToBigEndian(crc, crcBytes);
    file.append(reinterpret_cast<const char*>(crcBytes), 4);
}

uchar Paeth(int left, int up, int upLeft) {
    const int estimate = left + up - upLeft;
    const int toLeft = std::abs(estimate - left);
    const int toUp = std::abs(estimate - up);
    const int toUpLeft = std::abs(estimate - upLeft);
    if (toLeft <= toUp && toLeft <= toUpLeft)
        return uchar(left);
    return uchar(toUp <= toUpLeft ? up : upLeft);
}

// Filters one row of `bytes` bytes; `previous` is the row above (a row of zeros for the first
// row). One loop per filter type, so that the compiler can vectorise the simple ones.
void FilterRow(PngFilter filter, const uchar* row, const uchar* previous, int bytes, uchar* out) {
    constexpr int b = kBytesPerPixel;
    const int first = std::min(b, bytes);
    switch (filter) {
    case PngFilter::None:
    case PngFilter::Adaptive:
        std::memcpy(out, row, size_t(bytes));
        break;
    case PngFilter::Sub:
        std::memcpy(out, row, size_t(first));
        for (int i = b; i < bytes; ++i)
            out[i] = uchar(row[i] - row[i - b]);
        break;
    case PngFilter::Up:
        for (int i = 0; i < bytes; ++i)
            out[i] = uchar(row[i] - previous[i]);
        break;
    case PngFilter::Average:
        for (int i = 0; i < first; ++i)
            out[i] = uchar(row[i] - previous[i] / 2);
        for (int i = b; i < bytes; ++i)
            out[i] = uchar(row[i] - (row[i - b] + previous[i]) / 2);
        break;
    case PngFilter::Paeth:
        for (int i = 0; i < first; ++i)
            out[i] = uchar(row[i] - previous[i]);
        for (int i = b; i < bytes; ++i)
            out[i] = uchar(row[i] - Paeth(row[i - b], previous[i], previous[i - b]));
        break;
    }
}

quint64 MagnitudeSum(const uchar* data, int bytes) {
    quint64 sum = 0;
    for (int i = 0; i < bytes; ++i)
        sum += quint64(data[i] < 128 ? data[i] : 256 - data[i]);
    return sum;
}

} // namespace

QByteArray EncodePng(const QImage& image, const PngSettings& settings) {
    if (image.isNull())
        return {};
    const QImage pixels = image.convertToFormat(QImage::Format_RGB888);
    const int width = pixels.width();
    const int height = pixels.height();
    const int rowBytes = width * kBytesPerPixel;
    const size_t filteredSize = size_t(height) * size_t(rowBytes + 1);
    std::vector<uchar> filtered(filteredSize);
    std::vector<uchar> trial(settings.filter == PngFilter::Adaptive ? size_t(rowBytes) : 0);
    const std::vector<uchar> zeros(size_t(rowBytes), 0);
    for (int y = 0; y < height; ++y) {
        const uchar* row = pixels.constScanLine(y);
        const uchar* previous = y > 0 ? pixels.constScanLine(y - 1) : zeros.data();
        uchar* out = filtered.data() + size_t(y) * size_t(rowBytes + 1);
        PngFilter chosen = settings.filter;
        if (chosen == PngFilter::Adaptive) {
            quint64 best = ~quint64(0);
            for (PngFilter candidate :
                 {PngFilter::None, PngFilter::Sub, PngFilter::Up, PngFilter::Average, PngFilter::Paeth}) {
                FilterRow(candidate, row, previous, rowBytes, trial.data());
                const quint64 sum = MagnitudeSum(trial.data(), rowBytes);
                if (sum < best) {
                    best = sum;
                    chosen = candidate;
                }
            }
        }
        out[0] = uchar(chosen);
        FilterRow(chosen, row, previous, rowBytes, out + 1);
    }

    const std::unique_ptr<libdeflate_compressor, decltype(&libdeflate_free_compressor)> compressor(
        libdeflate_alloc_compressor(std::clamp(settings.level, 1, 12)), &libdeflate_free_compressor);
    if (!compressor)
        return {};
    std::vector<uchar> compressed(libdeflate_zlib_compress_bound(compressor.get(), filteredSize));
    const size_t compressedSize = libdeflate_zlib_compress(compressor.get(), filtered.data(), filteredSize,
                                                           compressed.data(), compressed.size());
    if (compressedSize == 0)
        return {};

    QByteArray file("\x89PNG\r\n\x1a\n", 8);
    uchar header[13];
    qToBigEndian(quint32(width), header);
    qToBigEndian(quint32(height), header + 4);
    header[8] = 8;  // bits per sample
    header[9] = 2;  // colour type: RGB
    header[10] = 0; // deflate
    header[11] = 0; // the filters above
    header[12] = 0; // not interlaced
    AppendChunk(file, "IHDR", header, sizeof header);
    AppendChunk(file, "IDAT", compressed.data(), compressedSize);
    AppendChunk(file, "IEND", nullptr, 0);
    return file;
}

bool WritePngFile(const QImage& image, const QString& path, const PngSettings& settings) {
    if (image.isNull())
        return false;
    if (qint64(image.width()) * image.height() > kMaxOneGoPngPixels)
        return image.save(path, "PNG");
    const QByteArray bytes = EncodePng(image, settings);
    if (bytes.isEmpty())
        return false;
    QSaveFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit();
}

} // namespace lumora
