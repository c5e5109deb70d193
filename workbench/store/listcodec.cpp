#include "workbench/store/listcodec.h"

#include "workbench/store/piecedeflate.h"

#define ZLIB_CONST
#include <QScopeGuard>
#include <algorithm>
#include <cstring>
#include <libdeflate.h>
#include <limits>
#include <memory>
#include <new>
#include <utility>
#include <vector>
#include <zlib.h>

namespace lumora {

namespace {

constexpr qsizetype kInflateChunk = 256 * 1024;
// A save compresses the text in pieces of about this size, several at once.
constexpr qsizetype kSavePiece = qsizetype(4) << 20;
// The whole text is inflated into one buffer, whose size the stream does not tell: the first guess
// is this many times the stream's size (records are mostly padding, their text shrinks to about a
// hundredth), then it grows. Pages of the guess that the text does not reach are never touched.
constexpr qint64 kFirstGuessRatio = 128;
constexpr qint64 kSmallestGuess = 64 * 1024;
constexpr qint64 kGuessGrowth = 4;

struct FreeDecompressor {
    void operator()(libdeflate_decompressor* decompressor) const {
        libdeflate_free_decompressor(decompressor);
    }
};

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

// Inflates one zlib stream piece by piece with zlib and splits it into lines while it inflates.
// Stops at the limits. On every outcome `lines` holds what is sound: all records, the whole records
// of a stream cut short, or none. This is the path for files that do not inflate whole: it tells
// the kinds of damage apart and keeps what arrived.
ListDamage InflateLinesPieceByPiece(const QByteArray& packed, const ListLimits& limits, RecordList& lines) {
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

// Inflates one whole zlib stream into `text` in one go; bytes after the stream's end are ignored.
// False when the stream is damaged, cut short or inflates to more than maxTextBytes.
bool InflateWhole(const QByteArray& packed, qint64 maxTextBytes, QByteArray& text) {
    const std::unique_ptr<libdeflate_decompressor, FreeDecompressor> decompressor(
        libdeflate_alloc_decompressor());
    if (!decompressor)
        return false;
    const qint64 limit = std::max<qint64>(maxTextBytes, 0);
    qint64 capacity = std::min(std::max(packed.size() * kFirstGuessRatio, kSmallestGuess), limit);
    for (;;) {
        // A guess the machine cannot give leaves the file to the reader that needs only pieces.
        QByteArray out;
        try {
            out = QByteArray(static_cast<qsizetype>(capacity), Qt::Uninitialized);
        } catch (const std::bad_alloc&) {
            return false;
        }
        size_t consumed = 0;
        size_t produced = 0;
        const libdeflate_result result = libdeflate_zlib_decompress_ex(
            decompressor.get(), packed.constData(), static_cast<size_t>(packed.size()), out.data(),
            static_cast<size_t>(out.size()), &consumed, &produced);
        if (result == LIBDEFLATE_SUCCESS) {
            out.resize(static_cast<qsizetype>(produced));
            text = std::move(out);
            return true;
        }
        if (result != LIBDEFLATE_INSUFFICIENT_SPACE || capacity >= limit)
            return false;
        capacity = std::min(capacity * kGuessGrowth, limit);
    }
}

// Inflates a whole stream at once and splits the text into lines; anything else goes the way of
// InflateLinesPieceByPiece. Only one copy of the text is held, beside the records cut from it.
ListDamage InflateLines(const QByteArray& packed, const ListLimits& limits, RecordList& lines) {
    lines.clear();
    QByteArray text;
    if (!InflateWhole(packed, limits.maxTextBytes, text))
        return InflateLinesPieceByPiece(packed, limits, lines);
    // Cut piece by piece, so that a text of nothing but line ends stops at the record limit.
    LineSplitter splitter;
    for (qsizetype at = 0; at < text.size(); at += kInflateChunk) {
        splitter.feed(text.constData() + at, std::min(kInflateChunk, text.size() - at));
        if (splitter.count() > limits.maxRecords)
            return ListDamage::TooLarge;
    }
    text = QByteArray();
    RecordList all = splitter.finish();
    if (all.size() > limits.maxRecords)
        return ListDamage::TooLarge;
    lines = std::move(all);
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

bool EncodeList(const RecordList& list, QByteArray& packed, int level, int threads) {
    if (list.isEmpty()) {
        packed.clear();
        return true;
    }
    // The pieces: runs of whole records of about kSavePiece bytes of text.
    std::vector<qsizetype> starts{0};
    qsizetype bytes = 0;
    for (qsizetype i = 0; i < list.size(); ++i) {
        if (bytes >= kSavePiece) {
            starts.push_back(i);
            bytes = 0;
        }
        bytes += list[i].size() + 2;
    }
    starts.push_back(list.size());
    const auto writePiece = [&list, &starts](std::size_t piece, std::vector<char>& text) {
        const qsizetype first = starts[piece];
        const qsizetype end = starts[piece + 1];
        std::size_t size = 0;
        for (qsizetype i = first; i < end; ++i)
            size += std::size_t(list[i].size()) + 2;
        text.resize(size);
        char* at = text.data();
        for (qsizetype i = first; i < end; ++i) {
            const QByteArray& record = list[i];
            std::memcpy(at, record.constData(), std::size_t(record.size()));
            at += record.size();
            *at++ = '\r';
            *at++ = '\n';
        }
    };
    return DeflatePieces(starts.size() - 1, writePiece, level, threads > 0 ? threads : CompressionThreads(),
                         packed);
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
