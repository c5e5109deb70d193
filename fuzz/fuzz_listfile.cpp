// Feeds arbitrary bytes to the list file decoder, as if they were the content of projects.dat or
// urls.dat, and to the line splitter.
#include "workbench/store/listcodec.h"

#include <cstddef>
#include <cstdint>
#include <zlib.h>

namespace {

bool HoldsLineEnd(const lumora::RecordList& list) {
    for (const QByteArray& record : list) {
        if (record.contains('\r') || record.contains('\n'))
            return true;
    }
    return false;
}

// What zlib alone makes of the bytes: true with the text when they begin with one whole stream
// that inflates to at most maxTextBytes.
bool ZlibText(const QByteArray& bytes, qint64 maxTextBytes, QByteArray& text) {
    z_stream stream{};
    if (inflateInit(&stream) != Z_OK)
        return false;
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.constData()));
    stream.avail_in = static_cast<uInt>(bytes.size());
    char chunk[65536];
    int result = Z_OK;
    while (result == Z_OK && text.size() <= maxTextBytes) {
        stream.next_out = reinterpret_cast<Bytef*>(chunk);
        stream.avail_out = sizeof chunk;
        result = inflate(&stream, Z_NO_FLUSH);
        text.append(chunk, static_cast<qsizetype>(sizeof chunk - stream.avail_out));
    }
    inflateEnd(&stream);
    return result == Z_STREAM_END && text.size() <= maxTextBytes;
}

// How many records the text splits into, counted without making them.
qsizetype RecordCount(const QByteArray& text) {
    qsizetype count = 0;
    qsizetype afterLastEnd = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] != '\r' && text[i] != '\n')
            continue;
        ++count;
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
            ++i;
        afterLastEnd = i + 1;
    }
    return afterLastEnd < text.size() ? count + 1 : count;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));

    // Lines of plain text: records never hold a line end and survive being written out again.
    const lumora::RecordList lines = lumora::SplitLines(bytes);
    if (HoldsLineEnd(lines) || lumora::SplitLines(lumora::ListText(lines)) != lines)
        __builtin_trap();

    // A file's bytes, under the limits the workbench loads with: a failure keeps the list, a
    // success gives records that save and load unchanged.
    const lumora::ListLimits limits;
    const lumora::RecordList before{QByteArrayLiteral("before")};
    lumora::RecordList list = before;
    const bool decoded = lumora::DecodeList(bytes, list, limits.maxTextBytes);
    // The codec reads exactly the files zlib reads, with the same records.
    QByteArray zlibText;
    const bool zlibRead = bytes.isEmpty() || ZlibText(bytes, limits.maxTextBytes, zlibText);
    const bool withinRecords = zlibRead && RecordCount(zlibText) <= limits.maxRecords;
    if (decoded != withinRecords || (decoded && lumora::SplitLines(zlibText) != list))
        __builtin_trap();
    if (!decoded) {
        if (list != before)
            __builtin_trap();
        // What a damaged file still holds is whole records within the limits, or nothing.
        lumora::RecordList kept;
        const lumora::ListDamage damage = lumora::DecodeListKeepingWholeRecords(bytes, kept, limits);
        if (damage == lumora::ListDamage::None || HoldsLineEnd(kept) || kept.size() > limits.maxRecords ||
            (damage != lumora::ListDamage::Truncated && !kept.isEmpty()))
            __builtin_trap();
        return 0;
    }
    if (HoldsLineEnd(list) || list.size() > limits.maxRecords)
        __builtin_trap();
    QByteArray packed;
    lumora::RecordList again;
    if (!lumora::EncodeList(list, packed) || !lumora::DecodeList(packed, again) || again != list)
        __builtin_trap();
    return 0;
}
