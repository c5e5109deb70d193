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

    // The records so far and the text after the last line end as one more record.
    RecordList finish() {
        if (!partial_.isEmpty())
            lines_.append(std::exchange(partial_, QByteArray()));
        return std::move(lines_);
    }

    // Only the records whose line end arrived.
    RecordList wholeRecords() {
        partial_.clear();
        return std::move(lines_);
    }

    qsizetype count() const { return lines_.size(); }

private:
    RecordList lines_;
    QByteArray partial_;
    bool pendingCr_ = false;
};

// Inflates one whole zlib stream and splits it into lines while it inflates, so that the whole
// text never has to be held at once. Stops at the limits. On every outcome `lines` holds what is
// sound: all records, the whole records of a stream cut short, or none.
ListDamage InflateLines(const QByteArray& packed, const ListLimits& limits, RecordList& lines) {
    lines.clear();
    z_stream stream{};
    if (inflateInit(&stream) != Z_OK)
        return ListDamage::Corrupt;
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
            return ListDamage::Corrupt;
        const qsizetype produced = chunk.size() - stream.avail_out;
        total += produced;
        if (total > limits.maxTextBytes)
            return ListDamage::TooLarge;
        splitter.feed(chunk.constData(), produced);
        if (splitter.count() > limits.maxRecords)
            return ListDamage::TooLarge;
        if (result == Z_STREAM_END)
            break;
        // No progress is possible: the input ended before the stream did. What inflated so far
        // is the file's own text; its last line may be cut.
        if (result == Z_BUF_ERROR && stream.avail_in == 0 && inputLeft == 0) {
            lines = splitter.wholeRecords();
            return ListDamage::Truncated;
        }
    }
    lines = splitter.finish();
    if (lines.size() > limits.maxRecords) {
        lines.clear();
        return ListDamage::TooLarge;
    }
    return ListDamage::None;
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

// The text goes to zlib a record at a time, through a small staging buffer: a long list never
// needs its whole text in memory beside its records.
bool EncodeList(const RecordList& list, QByteArray& packed) {
    if (list.isEmpty()) {
        packed.clear();
        return true;
    }
    z_stream stream{};
    if (deflateInit(&stream, kCompressionLevel) != Z_OK)
        return false;
    const auto end = qScopeGuard([&stream] { deflateEnd(&stream); });
    QByteArray out;
    constexpr qsizetype kStage = 1 << 16;
    QByteArray stage;
    stage.reserve(kStage + 2);
    // Compresses what is staged; with `finish`, ends the stream.
    const auto pump = [&](bool finish) {
        stream.next_in = reinterpret_cast<Bytef*>(stage.data());
        stream.avail_in = static_cast<uInt>(stage.size());
        for (;;) {
            const qsizetype before = out.size();
            out.resize(before + kStage);
            stream.next_out = reinterpret_cast<Bytef*>(out.data() + before);
            stream.avail_out = static_cast<uInt>(kStage);
            const int result = deflate(&stream, finish ? Z_FINISH : Z_NO_FLUSH);
            out.resize(before + kStage - stream.avail_out);
            if (result == Z_STREAM_END)
                return true;
            if (result != Z_OK && result != Z_BUF_ERROR)
                return false;
            if (!finish && stream.avail_in == 0)
                break;
        }
        stage.clear();
        return true;
    };
    for (const QByteArray& record : list) {
        // A record longer than the stage goes in pieces.
        for (qsizetype from = 0; from < record.size(); from += kStage) {
            stage.append(record.constData() + from, std::min(kStage, record.size() - from));
            if (stage.size() >= kStage && !pump(false))
                return false;
        }
        stage.append("\r\n", 2);
        if (stage.size() >= kStage && !pump(false))
            return false;
    }
    if (!pump(true))
        return false;
    packed = std::move(out);
    return true;
}

bool DecodeList(const QByteArray& packed, RecordList& list, qint64 maxTextBytes) {
    if (packed.isEmpty()) {
        list.clear();
        return true;
    }
    RecordList lines;
    ListLimits limits;
    limits.maxTextBytes = maxTextBytes;
    if (InflateLines(packed, limits, lines) != ListDamage::None)
        return false;
    list = std::move(lines);
    return true;
}

ListDamage DecodeListKeepingWholeRecords(const QByteArray& packed, RecordList& list,
                                         const ListLimits& limits) {
    list.clear();
    if (packed.isEmpty())
        return ListDamage::None;
    RecordList lines;
    const ListDamage damage = InflateLines(packed, limits, lines);
    if (damage == ListDamage::None || damage == ListDamage::Truncated)
        list = std::move(lines);
    return damage;
}

} // namespace lumora
