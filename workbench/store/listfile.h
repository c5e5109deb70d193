#pragma once

#include "workbench/store/listcodec.h"
#include "workbench/store/recordlist.h"
#include "workbench/store/savegate.h"

#include <QString>

// Loading and saving projects.dat and urls.dat. Every command that changes a list saves it at
// once; loads and saves run on the user-interface thread.
namespace lumora {

// Memory guards for loading: a larger file is refused unread, and inflating stops and fails once
// the text would grow beyond maxTextBytes.
struct ListLimits {
    qint64 maxFileBytes = kDefaultListByteLimit;
    qint64 maxTextBytes = kDefaultListByteLimit;
};

// Compresses the list, takes the gate (false after 5 seconds of waiting) and replaces the file
// atomically: the new content goes to a temporary file in the same folder, is flushed to disk and
// renamed over the old file. Any failure reports false and leaves the old file whole.
bool SaveList(const QString& path, const RecordList& list, SaveGate& gate);

// Replaces the list with the file's records. A 0-byte file is an empty list. A file that is
// missing, unreadable, too large or not one complete zlib stream leaves the list as it was and
// gives false.
bool LoadList(const QString& path, RecordList& list, const ListLimits& limits = {});

// Clears the list, then loads it when the file exists and otherwise creates an empty (0-byte)
// file. Neither a damaged file nor a failing create is reported: the list simply stays empty.
void LoadOrCreateList(const QString& path, RecordList& list, SaveGate& gate);

} // namespace lumora
