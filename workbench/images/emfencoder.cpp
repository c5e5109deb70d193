// libuemf's declarations stay inside this file: they bring many short global names.
#include "workbench/images/emfencoder.h"

#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <uemf.h>
#include <vector>

namespace lumora {

namespace {

// The reference device: 1920 x 1440 pixels at 96 pixels per inch are exactly 508 x 381 mm.
constexpr int kDeviceWidth = 1920;
constexpr int kDeviceHeight = 1440;
constexpr int kDeviceWidthMm = 508;
constexpr int kDeviceHeightMm = 381;
// 96 pixels per inch in pixels per metre, as bitmap headers give it.
constexpr int kPixelsPerMetre = 3780;

struct FreeDeleter {
    void operator()(void* p) const { std::free(p); }
};
using Record = std::unique_ptr<char, FreeDeleter>;

uint32_t RecordSize(const Record& record) {
    return reinterpret_cast<const U_EMR*>(record.get())->nSize;
}

// The rows of the image as a bottom-up 24-bit DIB: blue, green, red, each row padded to 4 bytes.
std::vector<char> DibPixels(const QImage& rgb, uint32_t stride) {
    std::vector<char> pixels(static_cast<size_t>(stride) * static_cast<size_t>(rgb.height()), 0);
    for (int y = 0; y < rgb.height(); ++y) {
        const uchar* in = rgb.constScanLine(y);
        char* out = pixels.data() + static_cast<size_t>(rgb.height() - 1 - y) * stride;
        for (int x = 0; x < rgb.width(); ++x, in += 3, out += 3) {
            out[0] = static_cast<char>(in[2]);
            out[1] = static_cast<char>(in[1]);
            out[2] = static_cast<char>(in[0]);
        }
    }
    return pixels;
}

bool Fail(QString* error, const QString& text) {
    *error = text;
    return false;
}

} // namespace

bool EncodeEmf(const QImage& image, QIODevice& device, QString* error) {
    if (image.isNull())
        return Fail(error, QStringLiteral("There is no picture to save."));
    const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
    const int width = rgb.width();
    const int height = rgb.height();
    const uint32_t stride = (static_cast<uint32_t>(width) * 3 + 3) & ~3u;
    // Every record size is a 32-bit number.
    if (static_cast<quint64>(stride) * static_cast<quint64>(height) >
        std::numeric_limits<uint32_t>::max() / 2)
        return Fail(error, QStringLiteral("The picture is too large for an enhanced metafile."));

    const U_RECTL bounds = rectl_set(pointl_set(0, 0), pointl_set(width - 1, height - 1));
    // The frame in hundredths of a millimetre on the 96-pixel-per-inch reference device.
    const auto hundredthsMm = [](int pixels) {
        return static_cast<int32_t>(static_cast<qint64>(pixels) * 2540 / kEmfPixelsPerInch);
    };
    const U_RECTL frame =
        rectl_set(pointl_set(0, 0), pointl_set(hundredthsMm(width) - 1, hundredthsMm(height) - 1));
    Record header(U_EMRHEADER_set(bounds, frame, nullptr, 0, nullptr, sizel_set(kDeviceWidth, kDeviceHeight),
                                  sizel_set(kDeviceWidthMm, kDeviceHeightMm), 0));

    std::vector<char> pixels = DibPixels(rgb, stride);
    const uint32_t imageBytes = static_cast<uint32_t>(pixels.size());
    const U_BITMAPINFOHEADER bitmapHeader = bitmapinfoheader_set(
        width, height, 1, U_BCBM_COLOR24, U_BI_RGB, imageBytes, kPixelsPerMetre, kPixelsPerMetre, 0, 0);
    std::unique_ptr<U_BITMAPINFO, FreeDeleter> bitmapInfo(bitmapinfo_set(bitmapHeader, nullptr));
    Record picture;
    if (bitmapInfo) {
        picture.reset(U_EMRSTRETCHDIBITS_set(bounds, pointl_set(0, 0), pointl_set(width, height),
                                             pointl_set(0, 0), pointl_set(width, height), U_DIB_RGB_COLORS,
                                             U_SRCCOPY, bitmapInfo.get(), imageBytes, pixels.data()));
    }
    std::vector<char>().swap(pixels);

    // libuemf counts the end record's last field from what its tracker holds; an empty tracker
    // makes it the record's own size, as the format asks.
    EMFTRACK tracker;
    std::memset(&tracker, 0, sizeof tracker);
    Record end(U_EMREOF_set(0, nullptr, &tracker));
    if (!header || !picture || !end)
        return Fail(error, QStringLiteral("Not enough memory for the enhanced metafile."));

    auto* head = reinterpret_cast<U_EMRHEADER*>(header.get());
    const quint64 total = quint64(RecordSize(header)) + RecordSize(picture) + RecordSize(end);
    if (total > std::numeric_limits<uint32_t>::max())
        return Fail(error, QStringLiteral("The picture is too large for an enhanced metafile."));
    head->nBytes = static_cast<uint32_t>(total);
    head->nRecords = 3;
    // Handle 0 is reserved; the metafile creates no objects of its own.
    head->nHandles = 1;
    head->nPalEntries = 0;

    for (const Record* record : {&header, &picture, &end}) {
        const qint64 size = RecordSize(*record);
        if (device.write(record->get(), size) != size)
            return Fail(error, u"The enhanced metafile could not be written: " + device.errorString());
    }
    return true;
}

} // namespace lumora
