/*
 * Measures a list as it would lie on disk and tallies what may still be added. ListRoom counts the
 * starting list once; after that take() changes only its own totals, so it does not see later
 * changes to the list itself.
 */
#include "workbench/store/listroom.h"

#include <algorithm>

namespace lumora {

namespace {

constexpr qint64 kLineEnd = 2; // CR LF

} // namespace

qint64 ListTextBytes(const RecordList& list) {
    qint64 bytes = 0;
    for (const QByteArray& record : list)
        bytes += record.size() + kLineEnd;
    return bytes;
}

bool ListWithinLimits(const RecordList& list, const ListLimits& limits) {
    return list.size() <= limits.maxRecords && ListTextBytes(list) <= limits.maxTextBytes;
}

QString ListLimitText(const ListLimits& limits) {
    return QStringLiteral("at most %1 MiB of records (%2 records)")
        .arg(limits.maxTextBytes >> 20)
        .arg(limits.maxRecords);
}

QString ListFullMessage(const ListLimits& limits) {
    return QStringLiteral("Nothing was added: the project's URL list may hold ") + ListLimitText(limits) +
           QStringLiteral(", and these URLs would take it beyond that.     ");
}

ListRoom::ListRoom(const RecordList& list, const ListLimits& limits)
    : limits_(limits), records_(list.size()), bytes_(ListTextBytes(list)) {
}

// Both limits are tested before either total moves, so a refusal leaves the tally as it was.
bool ListRoom::take(qint64 recordBytes) {
    if (records_ + 1 > limits_.maxRecords || bytes_ + recordBytes + kLineEnd > limits_.maxTextBytes)
        return false;
    ++records_;
    bytes_ += recordBytes + kLineEnd;
    return true;
}

// With 100 bytes left and a minimum of 18, 100 / (18 + 2) gives 5, cut to the record places left.
// A list already past a limit gives 0.
qsizetype ListRoom::recordsLeft(qint64 minimumRecordBytes) const {
    const qint64 byBytes = std::max<qint64>(0, limits_.maxTextBytes - bytes_) /
                           std::max<qint64>(1, minimumRecordBytes + kLineEnd);
    return qsizetype(std::clamp<qint64>(byBytes, 0, std::max<qint64>(0, limits_.maxRecords - records_)));
}

} // namespace lumora
