#pragma once

#include <QByteArray>
#include <QString>

namespace lumora {

// True when the answer to a site's icon address is an image worth keeping as its icon: the
// bytes begin as an ICO, PNG, GIF, JPEG or BMP file does (the header fields that follow the
// signature of ICO and BMP must make sense too), and the content type, when the server named
// one, does not call it a page (HTML or XHTML). An error page that the server answers with
// status 200 is therefore never taken for an icon, whatever its text holds; an image served as
// text/plain, as old servers do with .ico files, still is.
bool IsSiteIconImage(const QByteArray& bytes, const QByteArray& contentType);

// Deletes a downloaded icon file unless IsSiteIconImage takes its bytes for an icon; a file that
// cannot be read is deleted as well.
void DropUnlessSiteIcon(const QString& fileName, const QByteArray& contentType);

} // namespace lumora
