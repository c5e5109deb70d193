#pragma once

#include "workbench/store/recordlist.h"

#include <QByteArray>

// The bytes of projects.dat and urls.dat: the list's text (every record followed by CR LF)
// compressed as one zlib stream. An empty list is stored as zero bytes.
namespace lumora {

// libdeflate's level for the list files: chosen with bench_listcodec as the fastest save whose files
// are at most a quarter larger than zlib's level 6 makes them.
inline constexpr int kListCompressionLevel = 6;

inline constexpr qint64 kDefaultListByteLimit = qint64(1) << 30; // 1 GiB
// Every record costs memory beyond its bytes, an empty one too: a small file of nothing but line
// ends must not become a billion records.
inline constexpr qsizetype kDefaultListRecordLimit = 8'000'000;

// Memory guards for loading: a larger file is refused unread, and inflating stops and fails once
// the text would grow beyond maxTextBytes or split into more than maxRecords records.
struct ListLimits {
    qint64 maxFileBytes = kDefaultListByteLimit;
    qint64 maxTextBytes = kDefaultListByteLimit;
    qsizetype maxRecords = kDefaultListRecordLimit;
};

// What a list file's bytes hold beyond (or instead of) a whole list.
enum class ListDamage {
    None,      // one whole zlib stream within the limits
    Truncated, // the stream stops before its end: the records that arrived whole are sound
    Corrupt,   // not a zlib stream, or one with bad data or a bad checksum
    TooLarge,  // beyond the limits
};

// Every record followed by CR LF, the last one too.
QByteArray ListText(const RecordList& list);

// Splits text into records at CR LF, CR or LF; a final line end adds no empty record.
RecordList SplitLines(const QByteArray& text);

// The file bytes of a list: empty for an empty list. The text is made and compressed in pieces of
// a few MiB on `threads` threads (0: CompressionThreads()), so it is never held whole; the bytes
// are the same whatever the number of threads. False when the compressor fails or memory runs out.
bool EncodeList(const RecordList& list, QByteArray& packed, int level = kListCompressionLevel,
                int threads = 0);

// Inflates the file bytes as one zlib stream, which must end properly (bytes after its end are
// ignored), and replaces the list with its lines. Zero bytes give an empty list. A damaged or
// truncated stream, or one that inflates to more than maxTextBytes, leaves the list as it was and
// gives false.
bool DecodeList(const QByteArray& packed, RecordList& list, qint64 maxTextBytes = kDefaultListByteLimit);

// Decodes as much as is sound: the whole list when the bytes are whole; for a stream that stops
// before its end, every record whose line end arrived; nothing otherwise. The list is replaced in
// every case.
ListDamage DecodeListKeepingWholeRecords(const QByteArray& packed, RecordList& list,
                                         const ListLimits& limits = {});

} // namespace lumora
