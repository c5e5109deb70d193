#pragma once

#include "common/timestamp.h"
#include "workbench/urls/urlfiles.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QRect>
#include <QSize>
#include <QString>

// The history of one URL: History/<record key>/ in the project folder holds a folder for each
// earlier capture that differed from the one after it, and index.json, which lists them, oldest
// first, with their capture values and the change to the capture that replaced them.
namespace lumora {

// How a capture differs from the one before it.
struct CaptureChange {
    qint64 textAdded = 0;
    qint64 textRemoved = 0;
    double imageChange = 0; // fraction of the screenshot's pixels, 0 to 1
    QList<QRect> regions;   // the changed parts of the newer screenshot
    QSize imageSize;        // of the newer screenshot, which the regions lie in; empty without one

    bool operator==(const CaptureChange&) const = default;
};

struct KeptCapture {
    QString folder;      // name of its folder under History/<key>/
    QByteArray captured; // the record's capture time stamp, MM/DD/YYYY hh:mm:ss
    QByteArray status;   // HTTP status
    QByteArray title;
    QByteArray sizes; // the record's header values (content length, protocol, charset, last modified)
    QByteArray hash;  // hex SHA-256 over its files
    qint64 bytes = 0; // of its files
    // The capture that replaced it: its time stamp and the change to it.
    QByteArray replacedBy;
    CaptureChange change;
};

struct HistoryIndex {
    QList<KeptCapture> captures; // oldest first
};

inline constexpr char kHistoryFolder[] = "History";
inline constexpr char kHistoryIndexFile[] = "index.json";

// projectFolder/History, projectFolder/History/<key>: empty when the key is not a record key.
// (UrlHistoryFolder, in urlfiles.h, gives projectFolder/History/<key>.)
QString HistoryRoot(const QString& projectFolder);

enum class IndexRead {
    Read,    // the file was there and sound
    Missing, // no history yet: an empty index
    Damaged, // not an index: it was renamed aside (to *renamedTo) and an empty index stands in
};

// Reads History/<key>/index.json. A damaged file is renamed to index.json.damaged (or .damaged2
// and on), so that what it held can still be looked at; the capture folders stay where they are.
IndexRead ReadHistoryIndex(const QString& urlFolder, HistoryIndex& index, QString* renamedTo = nullptr);
// Writes it complete or not at all.
bool WriteHistoryIndex(const QString& urlFolder, const HistoryIndex& index);

// The name of a kept capture's folder: its capture time as YYYYMMDD-hhmmss.
QString CaptureFolderName(const QByteArray& stamp);

} // namespace lumora
