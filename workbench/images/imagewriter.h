#pragma once

#include "workbench/images/imagefiletypes.h"

#include <QImage>
#include <QString>

// Writing a bitmap as a file of one of the five types. No window is needed: the workbench's Save
// As and any command-line export go through the same functions.
namespace lumora {

// Writes the image at its own size as 24-bit pixels:
// - BMP: 24 bits per pixel (Qt's writer);
// - EMF: an enhanced metafile of the image's size holding the image drawn at 0,0 (EncodeEmf);
// - GIF: 256 colours chosen for the image, with dithering (EncodeGif);
// - JPEG: quality 80, in colour (Qt's writer);
// - PNG: Qt's writer with its default compression.
// The file appears only when it is complete (ReplacingFile): after a failure the path holds what it
// held before. False with a sentence for the user in *error: no image, an image too large, a name,
// folder or disk that refuses the file, or an encoder that failed.
bool WriteImageFile(const QImage& image, const QString& path, ImageFileType type, QString* error = nullptr);

// The same, with the type taken from the path's extension; an unknown extension writes nothing and
// says which extensions are known.
bool WriteImageFile(const QImage& image, const QString& path, QString* error = nullptr);

} // namespace lumora
