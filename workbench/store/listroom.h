#pragma once

#include "workbench/store/listcodec.h"

#include <QString>

// The size a list may grow to: a list is saved only while a load would take it back whole.
namespace lumora {

// The text size of a list on disk: every record and its CR LF.
qint64 ListTextBytes(const RecordList& list);

// True when a load within the limits takes the list back whole.
bool ListWithinLimits(const RecordList& list, const ListLimits& limits = {});

// The limits as the user reads them: "at most 1024 MiB of records (8000000 records)".
QString ListLimitText(const ListLimits& limits = {});

// What the user is told when an addition is refused: the limits, and that nothing was added.
QString ListFullMessage(const ListLimits& limits = {});

// What may still be added to a list before it passes the limits.
class ListRoom {
public:
    explicit ListRoom(const RecordList& list, const ListLimits& limits = {});
    // Takes room for one more record of this many bytes; false, and nothing taken, when it would
    // not fit.
    bool take(qint64 recordBytes);
    // The most records of at least this many bytes each that still fit.
    qsizetype recordsLeft(qint64 minimumRecordBytes) const;
    const ListLimits& limits() const { return limits_; }

private:
    ListLimits limits_;
    qsizetype records_;
    qint64 bytes_;
};

} // namespace lumora
