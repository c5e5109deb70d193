#pragma once

#include <QByteArray>
#include <zlib.h>

namespace lumora::test {

// The text of a zlib stream as zlib itself inflates it, expected to be textSize bytes long: one
// byte more is given, so that a longer text shows. A stream zlib refuses gives "(not inflated)".
inline QByteArray ZlibInflate(const QByteArray& stream, qsizetype textSize) {
    QByteArray text(textSize + 1, Qt::Uninitialized);
    uLongf size = uLongf(text.size());
    if (uncompress(reinterpret_cast<Bytef*>(text.data()), &size,
                   reinterpret_cast<const Bytef*>(stream.constData()), uLong(stream.size())) != Z_OK)
        return "(not inflated)";
    text.truncate(qsizetype(size));
    return text;
}

} // namespace lumora::test
