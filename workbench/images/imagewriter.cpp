/*
 * Checks a picture against the size limits, converts it to 24-bit RGB and writes it in the chosen
 * format through WriteReplacing. Encode picks Qt's writer or one of the project's own encoders,
 * all of which write to the device they are given. The overload without a type finds it from the
 * extension and then joins the same path.
 */
#include "workbench/images/imagewriter.h"

#include "workbench/images/emfencoder.h"
#include "workbench/images/gifencoder.h"
#include "workbench/images/imagelimits.h"
#include "workbench/images/replacingfile.h"

#include <QFileInfo>
#include <QImageWriter>
#include <QLocale>

namespace lumora {

namespace {

constexpr int kJpegQuality = 80;

bool WriteWithQt(const QImage& image, QIODevice& device, const char* format, int quality, QString* error) {
    QImageWriter writer(&device, format);
    // A negative quality leaves the format's default in place, as BMP and PNG use it.
    if (quality >= 0)
        writer.setQuality(quality);
    if (writer.write(image))
        return true;
    *error = u"The image could not be encoded: " + writer.errorString();
    return false;
}

bool Encode(const QImage& rgb, QIODevice& device, ImageFileType type, QString* error) {
    switch (type) {
    case ImageFileType::Bmp:
        return WriteWithQt(rgb, device, "bmp", -1, error);
    case ImageFileType::Emf:
        return EncodeEmf(rgb, device, error);
    case ImageFileType::Gif:
        return EncodeGif(rgb, device, error);
    case ImageFileType::Jpeg:
        return WriteWithQt(rgb, device, "jpeg", kJpegQuality, error);
    case ImageFileType::Png:
        return WriteWithQt(rgb, device, "png", -1, error);
    }
    // Reached only by a value outside the enum. The switch has no default case, so compilers can
    // warn when a new type is not handled.
    return false;
}

// Callers of WriteImageFile may pass a null error. The encoders write theirs unchecked, which
// works because WriteReplacing hands them a string of its own.
void SetError(QString* error, const QString& text) {
    if (error)
        *error = text;
}

} // namespace

QString TooLargeImageText(QSize size) {
    // A fixed locale gives "67,108,864" whatever the user's language.
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    return u"The picture is too large: " + QString::number(size.width()) + u" x " +
           QString::number(size.height()) + u" pixels; at most " + english.toString(kMaxImagePixels) +
           u" pixels can be handled.";
}

bool WriteImageFile(const QImage& image, const QString& path, ImageFileType type, QString* error) {
    if (image.isNull()) {
        SetError(error, QStringLiteral("There is no picture to save."));
        return false;
    }
    if (IsTooLargeImage(image.size())) {
        SetError(error, TooLargeImageText(image.size()));
        return false;
    }
    // The pixel limit does not cover this: 70,000 x 100 is only 7 million pixels, yet too wide for
    // a GIF. Checking before WriteReplacing means no temporary file is made for it.
    if (type == ImageFileType::Gif && (image.width() > kMaxGifSide || image.height() > kMaxGifSide)) {
        SetError(error, QStringLiteral("A GIF file holds at most 65,535 pixels in width and height."));
        return false;
    }
    if (type == ImageFileType::Jpeg && (image.width() > kMaxJpegSide || image.height() > kMaxJpegSide)) {
        SetError(error, QStringLiteral("A JPEG file holds at most 65,500 pixels in width and height."));
        return false;
    }
    // RGB888 has no alpha channel, so transparency is not carried into any of the formats.
    const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
    // Capturing by reference works because WriteReplacing calls the lambda before it returns.
    return WriteReplacing(
        path, [&](QIODevice& device, QString* encodeError) { return Encode(rgb, device, type, encodeError); },
        error);
}

bool WriteImageFile(const QImage& image, const QString& path, QString* error) {
    const std::optional<ImageFileType> type = ImageFileTypeOfPath(path);
    if (!type) {
        SetError(error, u"The file type is unknown: " + QFileInfo(path).fileName() +
                            u". Use one of .bmp, .emf, .gif, .jpg and .png.");
        return false;
    }
    return WriteImageFile(image, path, *type, error);
}

} // namespace lumora
