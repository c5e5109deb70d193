#pragma once

#include <QImage>
#include <QString>

// The 16 x 16 site icon that the URL list shows beside each address.
namespace lumora {

// Icons larger than this in either direction are not loaded (a few kilobytes on screen, but an icon
// file may declare any size and would be decoded in full). Files larger than kMaxIconFileBytes are not
// read at all.
constexpr int kMaxIconSide = 1024;
constexpr qint64 kMaxIconFileBytes = 8 * 1024 * 1024;

// Loads the icon file at path into target as a 16 x 16 Format_RGB888 image whose transparent parts are
// white, the list's background. The target is made null first.
//
// The file is read by its content, not its name: sites serve PNG, BMP, GIF and JPEG data as
// favicon.ico, and those load as well. From an ICO file the 16 x 16 image is taken (the one with the
// most colours when there are several), otherwise the largest image not above kMaxIconSide. A 16 x 16
// image is used as it is; a larger one is reduced with ReduceImage; a smaller one is centred on white
// (and reduced as well when it is larger in the other direction).
//
// A missing path gives false and nothing else. A file that cannot be loaded (unreadable, empty, not an
// image, truncated, too large) is deleted, so that the list stops trying it, and gives false.
bool LoadIcon16(const QString& path, QImage& target);

} // namespace lumora
