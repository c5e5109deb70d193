#pragma once

#include <QIODevice>
#include <QImage>
#include <QString>

namespace lumora {

// The reference device of the metafiles written here: 96 pixels per inch.
inline constexpr int kEmfPixelsPerInch = 96;

// Writes an enhanced metafile of the image's size that holds the image drawn at 0,0: a header
// record, one STRETCHDIBITS record with the pixels as a 24-bit bottom-up device-independent bitmap,
// and the end-of-file record, as the published EMF format lays them out. libuemf makes the records;
// the bytes go to the device here. False with the reason in *error.
bool EncodeEmf(const QImage& image, QIODevice& device, QString* error);

} // namespace lumora
