#include "workbench/store/listcodec.h"

#define ZLIB_CONST
#include <QScopeGuard>
#include <algorithm>
#include <limits>
#include <utility>
#include <zlib.h>

namespace lumora {

namespace {

constexpr int kCompressionLevel = 6;
constexpr qsizetype kInflateChunk = 64 * 1024;

// Inflates one whole zlib stream into text, refusing to grow it beyond maxTextBytes.
bool Inflate(const QByteArray& packed, qint64 maxTextBytes, QByteArray& text) {
    z_stream stream{};
    if (inflateInit(&stream) != Z_OK)
        return false;
    const auto cleanup = qScopeGuard([&stream] { inflateEnd(&stream); });

    // avail_in is 32 bits wide: a larger input is handed over in slices.
    const char* nextInput = packed.constData();
    qint64 inputLeft = packed.size();
    QByteArray chunk(kInflateChunk, Qt::Uninitialized);
    QByteArray out;
    for (;;) {
        if (stream.avail_in == 0 && inputLeft > 0) {
            const auto slice =
                static_cast<uInt>(std::min<qint64>(inputLeft, std::numeric_limits<uInt>::max()));
            stream.next_in = reinterpret_cast<const Bytef*>(nextInput);
            stream.avail_in = slice;
            nextInput += slice;
            inputLeft -= slice;
        }
        stream.next_out = reinterpret_cast<Bytef*>(chunk.data());
        stream.avail_out = static_cast<uInt>(chunk.size());
        const int result = inflate(&stream, Z_NO_FLUSH);
        if (result != Z_OK && result != Z_STREAM_END && result != Z_BUF_ERROR)
            return false;
        const qsizetype produced = chunk.size() - stream.avail_out;
        if (out.size() + produced > maxTextBytes)
            return false;
        out.append(chunk.constData(), produced);
        if (result == Z_STREAM_END)
            break;
        // No progress is possible: the input ended before the stream did.
        if (result == Z_BUF_ERROR && stream.avail_in == 0 && inputLeft == 0)
            return false;
    }
    text = std::move(out);
    return true;
}

} // namespace

QByteArray ListText(const RecordList& list) {
    qsizetype size = 0;
    for (const QByteArray& record : list)
        size += record.size() + 2;
    QByteArray text;
    text.reserve(size);
    for (const QByteArray& record : list) {
        text += record;
        text += "\r\n";
    }
    return text;
}

RecordList SplitLines(const QByteArray& text) {
    RecordList lines;
    qsizetype lineStart = 0;
    qsizetype i = 0;
    while (i < text.size()) {
        const char c = text[i];
        if (c != '\r' && c != '\n') {
            ++i;
            continue;
        }
        lines.append(text.mid(lineStart, i - lineStart));
        if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
            ++i;
        lineStart = ++i;
    }
    if (lineStart < text.size())
        lines.append(text.mid(lineStart));
    return lines;
}

bool EncodeList(const RecordList& list, QByteArray& packed) {
    const QByteArray text = ListText(list);
    if (text.isEmpty()) {
        packed.clear();
        return true;
    }
    uLongf packedSize = compressBound(static_cast<uLong>(text.size()));
    QByteArray out(static_cast<qsizetype>(packedSize), Qt::Uninitialized);
    const int result = compress2(reinterpret_cast<Bytef*>(out.data()), &packedSize,
                                 reinterpret_cast<const Bytef*>(text.constData()),
                                 static_cast<uLong>(text.size()), kCompressionLevel);
    if (result != Z_OK)
        return false;
    out.truncate(static_cast<qsizetype>(packedSize));
    packed = out;
    return true;
}

bool DecodeList(const QByteArray& packed, RecordList& list, qint64 maxTextBytes) {
    if (packed.isEmpty()) {
        list.clear();
        return true;
    }
    QByteArray text;
    if (!Inflate(packed, maxTextBytes, text))
        return false;
    list = SplitLines(text);
    return true;
}

} // namespace lumora
