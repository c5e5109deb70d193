#pragma once

#include "workbench/store/listcodec.h"
#include "workbench/store/recordlist.h"
#include "workbench/store/savegate.h"

#include <QDateTime>
#include <QString>

// Loading and saving projects.dat and urls.dat. Every command that changes a list saves it at
// once; loads and saves run on the user-interface thread, but for the coalesced saves of an update
// run (coalescedsave.h).
namespace lumora {

// Compresses the list, takes the gate (false after 5 seconds of waiting) and replaces the file
// atomically: the new content goes to a temporary file in the same folder, is flushed to disk and
// renamed over the old file. A list beyond the limits that a load accepts (ListWithinLimits) is
// never written. Any failure reports false, says why in `error` and leaves the old file whole.
bool SaveList(const QString& path, const RecordList& list, SaveGate& gate, QString* error = nullptr,
              const ListLimits& limits = {});

// Replaces the list with the file's records. A 0-byte file is an empty list. A file that is
// missing, unreadable, too large or not one complete zlib stream leaves the list as it was and
// gives false.
bool LoadList(const QString& path, RecordList& list, const ListLimits& limits = {});

// How OpenList found a list file.
struct ListOpening {
    enum class Outcome {
        Loaded,  // a whole list
        Created, // there was none: an empty file was made (or could not be, silently)
        Damaged, // see damagedCopy and reason
    };
    Outcome outcome = Outcome::Loaded;
    // Where the damaged file now lies; empty when it could not be moved aside, in which case the
    // file is still in its place and nothing may be saved over it.
    QString damagedCopy;
    QString reason; // what is wrong with the file (and why it could not be moved)
    qsizetype recovered = 0;

    bool damaged() const { return outcome == Outcome::Damaged; }
};

// What the user is told about a damaged list file: where it now lies and how many records were
// read from it, or that it was left in its place and nothing will be saved over it.
QString DamagedListText(const QString& path, const ListOpening& opening);

// Where a damaged list file is kept: "<name>.damaged-YYYYMMDD-HHMMSS" in its folder, with "-2",
// "-3", ... appended when that name is taken.
QString DamagedCopyPath(const QString& path, const QDateTime& when);

// Clears the list and fills it from the file; a missing file is created empty. A file that cannot
// be read whole (unreadable, damaged, cut short, beyond the limits) is never lost: it is renamed
// aside (DamagedCopyPath), the list keeps the whole records a stream cut short still holds, and the
// file is written anew with them. When the damaged file cannot be renamed, it stays as it is.
ListOpening OpenList(const QString& path, RecordList& list, SaveGate& gate, const ListLimits& limits = {});

} // namespace lumora
