#include "worker/siteicon.h"

#include <QFile>
#include <QtEndian>

namespace lumora {

namespace {

// The longest icon answer the worker downloads; a longer file is no icon of ours.
constexpr qint64 kMaxReadBytes = 4 * 1024 * 1024;

quint32 Le16(const QByteArray& bytes, qsizetype at) {
    return qFromLittleEndian<quint16>(bytes.constData() + at);
}

quint32 Le32(const QByteArray& bytes, qsizetype at) {
    return qFromLittleEndian<quint32>(bytes.constData() + at);
}

// An icon directory: reserved 0, type 1, at least one image, and room for every entry.
bool IsIco(const QByteArray& bytes) {
    if (bytes.size() < 6 || !bytes.startsWith(QByteArray("\x00\x00\x01\x00", 4)))
        return false;
    const quint32 count = Le16(bytes, 4);
    return count > 0 && bytes.size() >= 6 + 16 * qsizetype(count);
}

// A bitmap file header followed by one of the known bitmap information headers.
bool IsBmp(const QByteArray& bytes) {
    if (bytes.size() < 26 || !bytes.startsWith("BM"))
        return false;
    switch (Le32(bytes, 14)) {
    case 12:
    case 16:
    case 40:
    case 52:
    case 56:
    case 64:
    case 108:
    case 124:
        return true;
    default:
        return false;
    }
}

bool HasImageSignature(const QByteArray& bytes) {
    return bytes.startsWith("\x89PNG\r\n\x1a\n") || bytes.startsWith("GIF87a") ||
           bytes.startsWith("GIF89a") || bytes.startsWith("\xFF\xD8\xFF") || IsIco(bytes) || IsBmp(bytes);
}

bool NamesAPage(const QByteArray& contentType) {
    const QByteArray mediaType = contentType.split(';').first().trimmed().toLower();
    return mediaType == "text/html" || mediaType == "application/xhtml+xml";
}

} // namespace

bool IsSiteIconImage(const QByteArray& bytes, const QByteArray& contentType) {
    return HasImageSignature(bytes) && !NamesAPage(contentType);
}

void DropUnlessSiteIcon(const QString& fileName, const QByteArray& contentType) {
    QFile file(fileName);
    const bool icon =
        file.open(QIODevice::ReadOnly) && IsSiteIconImage(file.read(kMaxReadBytes), contentType);
    file.close();
    if (!icon)
        file.remove();
}

} // namespace lumora
