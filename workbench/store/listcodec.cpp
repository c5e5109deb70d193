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
constexpr qsizetype kInflateChunk = 256 * 1024;

// Cuts text into records as it arrives, at CR LF, CR or LF. A CR at the end of one piece and an LF
// at the start of the next are one line end.
class LineSplitter {
public:
    void feed(const char* data, qsizetype size) {
        const char* const end = data + size;
        if (pendingCr_ && data < end && *data == '\n')
            ++data;
        pendingCr_ = false;
        while (data < end) {
            const char* lineEnd = data;
            while (lineEnd < end && *lineEnd != '\r' && *lineEnd != '\n')
                ++lineEnd;
            if (lineEnd == end) {
                partial_.append(data, end - data);
                return;
            }
            if (partial_.isEmpty()) {
                lines_.append(QByteArray(data, lineEnd - data));
            } else {
                partial_.append(data, lineEnd - data);
                lines_.append(std::exchange(partial_, QByteArray()));
            }
            data = lineEnd + 1;
            if (*lineEnd == '\r') {
                if (data == end)
                    pendingCr_ = true;
                else if (*data == '\n')
                    ++data;
            }
        }
    }

    RecordList finish() {
        if (!partial_.isEmpty())
            lines_.append(std::exchange(partial_, QByteArray()));
        return std::move(lines_);
    }

private:
    RecordList lines_;
    QByteArray partial_;
    bool pendingCr_ = false;
};

// Inflates one whole zlib stream and splits it into lines while it inflates, so that the whole
// text never has to be held at once. Refuses text beyond maxTextBytes.
bool InflateLines(const QByteArray& packed, qint64 maxTextBytes, RecordList& lines) {
    z_stream stream{};
    if (inflateInit(&stream) != Z_OK)
        return false;
    const auto cleanup = qScopeGuard([&stream] { inflateEnd(&stream); });

    // avail_in is 32 bits wide: a larger input is handed over in slices.
    const char* nextInput = packed.constData();
    qint64 inputLeft = packed.size();
    QByteArray chunk(kInflateChunk, Qt::Uninitialized);
    LineSplitter splitter;
    qint64 total = 0;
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
        total += produced;
        if (total > maxTextBytes)
            return false;
        splitter.feed(chunk.constData(), produced);
        if (result == Z_STREAM_END)
            break;
        // No progress is possible: the input ended before the stream did.
        if (result == Z_BUF_ERROR && stream.avail_in == 0 && inputLeft == 0)
            return false;
    }
    lines = splitter.finish();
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
    LineSplitter splitter;
    splitter.feed(text.constData(), text.size());
    return splitter.finish();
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
    RecordList lines;
    if (!InflateLines(packed, maxTextBytes, lines))
        return false;
    list = std::move(lines);
    return true;
}

} // namespace lumora
