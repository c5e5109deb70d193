/*
 * Reduces an image to at most 256 colours and writes it as a GIF with one picture. EncodeGif
 * checks the size, makes a 24-bit copy, lets libimagequant choose a palette and turn the pixels
 * into palette indices, then passes both to WriteGif, which drives giflib. The quantizer reads its
 * pixels from the copy through a callback, so the copy must live as long as the quantizer's image.
 * Library objects sit in unique_ptrs with matching deleters, so an early return frees them.
 */
#include "workbench/images/gifencoder.h"

#include "workbench/images/imagelimits.h"

#include <gif_lib.h>
#include <libimagequant.h>
#include <memory>
#include <vector>

namespace lumora {

namespace {

struct LiqAttrDeleter {
    void operator()(liq_attr* p) const { liq_attr_destroy(p); }
};
struct LiqImageDeleter {
    void operator()(liq_image* p) const { liq_image_destroy(p); }
};
struct LiqResultDeleter {
    void operator()(liq_result* p) const { liq_result_destroy(p); }
};
struct GifMapDeleter {
    void operator()(ColorMapObject* p) const { GifFreeMapObject(p); }
};

// libimagequant asks for the pixels row by row (possibly from several threads at once), so the
// image needs no RGBA copy.
void RgbaRow(liq_color rowOut[], int row, int width, void* userInfo) {
    // The step of 3 bytes holds only for Format_RGB888, which EncodeGif makes sure of.
    // constScanLine never detaches the image, so parallel calls can share it.
    const auto* image = static_cast<const QImage*>(userInfo);
    const uchar* in = image->constScanLine(row);
    for (int x = 0; x < width; ++x, in += 3)
        rowOut[x] = liq_color{in[0], in[1], in[2], 255};
}

int WriteToDevice(GifFileType* gif, const GifByteType* data, int length) {
    // EGifOpen stored the device as UserData. The returned count is how giflib learns that the
    // device refused bytes.
    auto* device = static_cast<QIODevice*>(gif->UserData);
    return static_cast<int>(device->write(reinterpret_cast<const char*>(data), length));
}

// The palette's size as a GIF colour table takes it: a power of two from 2 to 256.
int TableSize(unsigned int colours) {
    // 1 colour gives 2, 5 give 8 and 200 give 256.
    int size = 2;
    while (size < static_cast<int>(colours))
        size *= 2;
    return size;
}

// Returns false so that a caller can report and leave in one statement. error is written unchecked
// and must not be null.
bool Fail(QString* error, const QString& text) {
    *error = text;
    return false;
}

// Writes the screen, one image of the whole size and its rows; closes the file in every case.
bool WriteGif(QIODevice& device, int width, int height, const ColorMapObject& map,
              const std::vector<unsigned char>& pixels, QString* error) {
    int status = 0;
    GifFileType* gif = EGifOpen(&device, WriteToDevice, &status);
    // Without a writer there is no gif->Error to read, so the reason comes from status.
    if (!gif)
        return Fail(error, u"GIF writer: " + QString::fromUtf8(GifErrorString(status)));
    // The palette goes in as the global table and the image brings none of its own (nullptr). It
    // is not interlaced, so the rows follow from top to bottom.
    bool ok = EGifPutScreenDesc(gif, width, height, 8, 0, &map) == GIF_OK &&
              EGifPutImageDesc(gif, 0, 0, width, height, false, nullptr) == GIF_OK;
    for (int y = 0; ok && y < height; ++y) {
        // giflib takes a non-const row; the memory behind it is EncodeGif's own non-const vector.
        auto* row =
            const_cast<GifPixelType*>(pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(width));
        ok = EGifPutLine(gif, row, width) == GIF_OK;
    }
    // Must be read before closing, which frees gif.
    const int putError = ok ? 0 : gif->Error;
    // Closing writes the trailer and frees the writer, also after an error.
    const bool closed = EGifCloseFile(gif, &status) == GIF_OK;
    // The first error is reported ahead of a closing error, which may only be its consequence.
    if (!ok)
        return Fail(error, u"GIF writer: " + QString::fromUtf8(GifErrorString(putError)));
    if (!closed)
        return Fail(error, u"GIF writer: " + QString::fromUtf8(GifErrorString(status)));
    return true;
}

} // namespace

bool EncodeGif(const QImage& image, QIODevice& device, QString* error, const GifSettings& settings) {
    if (image.isNull())
        return Fail(error, QStringLiteral("There is no picture to save."));
    // GIF stores each side in 16 bits: 65,535 fits, 65,536 does not.
    if (image.width() > kMaxGifSide || image.height() > kMaxGifSide)
        return Fail(error, QStringLiteral("A GIF file holds at most 65,535 pixels in width and height."));
    const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
    const int width = rgb.width();
    const int height = rgb.height();

    std::unique_ptr<liq_attr, LiqAttrDeleter> attr(liq_attr_create());
    if (!attr)
        return Fail(error, QStringLiteral("Not enough memory to choose the GIF colours."));
    liq_set_speed(attr.get(), settings.speed);
    // The const_cast only fits the void* parameter; RgbaRow casts back to const. The final 0 asks
    // for the default gamma.
    std::unique_ptr<liq_image, LiqImageDeleter> input(
        liq_image_create_custom(attr.get(), RgbaRow, const_cast<QImage*>(&rgb), width, height, 0));
    if (!input)
        return Fail(error, QStringLiteral("The picture cannot be reduced to GIF colours."));
    liq_result* quantized = nullptr;
    if (liq_image_quantize(input.get(), attr.get(), &quantized) != LIQ_OK)
        return Fail(error, QStringLiteral("The GIF colours could not be chosen."));
    std::unique_ptr<liq_result, LiqResultDeleter> result(quantized);
    // Has to be set before the remapping, which does the dithering.
    liq_set_dithering_level(result.get(), settings.dithering);

    // Widening before multiplying keeps the product out of int arithmetic.
    std::vector<unsigned char> pixels(static_cast<size_t>(width) * static_cast<size_t>(height));
    if (liq_write_remapped_image(result.get(), input.get(), pixels.data(), pixels.size()) != LIQ_OK)
        return Fail(error, QStringLiteral("The picture could not be mapped onto the GIF colours."));

    // Read after the remapping, because libimagequant may still adjust the palette during it.
    const liq_palette* palette = liq_get_palette(result.get());
    const int tableSize = TableSize(palette->count);
    // Entries beyond the palette stay black and no pixel refers to them: 200 colours leave 56 such
    // entries in a table of 256.
    std::vector<GifColorType> colours(static_cast<size_t>(tableSize), GifColorType{0, 0, 0});
    for (unsigned int i = 0; i < palette->count; ++i)
        colours[i] = GifColorType{palette->entries[i].r, palette->entries[i].g, palette->entries[i].b};
    std::unique_ptr<ColorMapObject, GifMapDeleter> map(GifMakeMapObject(tableSize, colours.data()));
    if (!map)
        return Fail(error, QStringLiteral("Not enough memory for the GIF colour table."));
    return WriteGif(device, width, height, *map, pixels, error);
}

} // namespace lumora
