// Feeds arbitrary bytes to the list file decoder, as if they were the content of projects.dat or
// urls.dat, and to the line splitter.
#include "workbench/store/listcodec.h"

#include <cstddef>
#include <cstdint>

namespace {

bool HoldsLineEnd(const lumora::RecordList& list) {
    for (const QByteArray& record : list) {
        if (record.contains('\r') || record.contains('\n'))
            return true;
    }
    return false;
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
    if (!lumora::DecodeList(bytes, list, limits.maxTextBytes)) {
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
