#pragma once

#include "workbench/store/recordlist.h"

#include <QByteArray>

// The bytes of projects.dat and urls.dat: the list's text (every record followed by CR LF)
// compressed as one zlib stream at level 6. An empty list is stored as zero bytes.
namespace lumora {

inline constexpr qint64 kDefaultListByteLimit = qint64(1) << 30; // 1 GiB

// Every record followed by CR LF, the last one too.
QByteArray ListText(const RecordList& list);

// Splits text into records at CR LF, CR or LF; a final line end adds no empty record.
RecordList SplitLines(const QByteArray& text);

// The file bytes of a list: empty for an empty list. False when zlib fails.
bool EncodeList(const RecordList& list, QByteArray& packed);

// Inflates the file bytes as one zlib stream, which must end properly (bytes after its end are
// ignored), and replaces the list with its lines. Zero bytes give an empty list. A damaged or
// truncated stream, or one that inflates to more than maxTextBytes, leaves the list as it was and
// gives false.
bool DecodeList(const QByteArray& packed, RecordList& list, qint64 maxTextBytes = kDefaultListByteLimit);

} // namespace lumora
