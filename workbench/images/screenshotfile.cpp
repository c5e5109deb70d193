/*
 * Loads a screenshot in steps that go from cheap to costly: the file's presence, the size in its
 * header, the pixel limit, then decoding and conversion to 24-bit. The work is done in a local
 * picture that is moved to the caller's only at the end, and each failure leaves through one
 * helper that fills in the error text.
 */
#include "workbench/images/screenshotfile.h"

#include "workbench/images/imagelimits.h"

#include <QDir>
#include <QFileInfo>
#include <QImageReader>

namespace lumora {

namespace {

bool Fail(QString* error, const QString& text) {
    if (error)
        *error = text;
    return false;
}

} // namespace

bool ReadScreenshot(const QString& path, QImage& image, QString* error) {
    const QString shown = QDir::toNativeSeparators(path);
    if (path.isEmpty() || !QFileInfo(path).isFile())
        return Fail(error, u"The screenshot file is missing: " + shown);
    QImageReader reader(path, "png");
    const QSize size = reader.size();
    if (!size.isValid())
        return Fail(error, u"The screenshot file cannot be read as a PNG picture: " + shown);
    if (IsTooLargeImage(size))
        return Fail(error, TooLargeImageText(size));
    // Room for the pixels at four bytes each, whatever Qt's default limit is.
    reader.setAllocationLimit(static_cast<int>(kMaxImagePixels * 4 / (1024 * 1024)) + 1);
    QImage read;
    // The decoded size must match the header's, since the limit check relied on that.
    if (!reader.read(&read) || read.size() != size)
        return Fail(error, u"The screenshot file is damaged: " + shown + u" (" + reader.errorString() + u")");
    read.convertTo(QImage::Format_RGB888);
    if (read.isNull())
        return Fail(error, QStringLiteral("Not enough memory for the screenshot."));
    image = std::move(read);
    return true;
}

} // namespace lumora
