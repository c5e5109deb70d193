#pragma once

#include <QImage>
#include <QString>

namespace lumora {

// Reads a screenshot file (PNG) into a 24-bit bitmap (Format_RGB888) of the same size. False, with
// the image untouched and a sentence for the user in *error, when the file is missing, is not a PNG
// picture that can be decoded (damaged or cut short), or is larger than kMaxImagePixels; a picture
// that is too large is refused from its header, before its pixels are decoded.
bool ReadScreenshot(const QString& path, QImage& image, QString* error = nullptr);

} // namespace lumora
