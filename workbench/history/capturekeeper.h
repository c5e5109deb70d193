#pragma once

#include "workbench/history/historyindex.h"

#include <QByteArray>
#include <QString>
#include <functional>

// Keeping a URL's earlier capture when an update replaces it. Before the worker writes, the
// current files are set aside under History/<key>/.pending as hard links (no bytes are copied, and
// the worker's new files replace the names, not the contents). Once the new capture is merged,
// the two are compared by the hashes of their files: an unchanged page leaves nothing behind; a
// changed one keeps the earlier capture in a folder of its own, listed in the URL's index with the
// change measures.
namespace lumora {

// A capture's values as its record holds them.
struct CaptureValues {
    QByteArray captured;
    QByteArray status;
    QByteArray title;
    QByteArray sizes;
};
CaptureValues CaptureValuesOf(const QByteArray& urlRecord);

// Measures the image change between two screenshot files (either may be missing).
using ImageMeasure = std::function<CaptureChange(const QString& before, const QString& after)>;

inline constexpr char kPendingFolder[] = ".pending";

// Sets the URL's current files aside; false when it has none (a URL never captured). `captured`
// is the record's capture time stamp, kept beside them: files an earlier run set aside for the
// same stamp, whose merge never came (a stop, a crash), are still the capture the record describes
// and stay set aside in place of the current files, which that run's worker may have replaced.
bool SetAsidePreviousCapture(const QString& projectFolder, const QByteArray& key, const QByteArray& captured);

struct KeepOutcome {
    bool compared = false; // an earlier capture had been set aside
    bool changed = false;  // it differed from the new one
    bool kept = false;     // a folder was added to the history
    QString folder;        // its name
    CaptureChange change;  // 0 and 0 when unchanged
    QString problem;       // a damaged index renamed aside, a folder that could not be made
    bool failed = false;   // something could not be written: the earlier capture or the index
};

// Compares the set-aside capture with the new one and keeps it when it differs, then trims the
// URL's history to maxCaptures folders (the oldest go first). maxCaptures 0 keeps nothing.
KeepOutcome KeepPreviousCapture(const QString& projectFolder, const QByteArray& key,
                                const CaptureValues& previous, const CaptureValues& current, int maxCaptures,
                                const ImageMeasure& measure);

// The files of the current capture of a URL, or of one kept capture folder: screenshot, text, ...
QString CurrentCaptureFile(const QString& projectFolder, const QByteArray& key, const char* folder,
                           const char* extension);
// In a kept capture's folder: <folder in lower case><extension> (screenshot.png, data.txt).
QString KeptCaptureFile(const QString& captureFolder, const char* folder, const char* extension);

// Removes the oldest kept captures of the whole project until their files take at most maxBytes.
// Answers how many were removed; a damaged index it renamed aside is told in *problems.
int EnforceProjectLimit(const QString& projectFolder, qint64 maxBytes, QStringList* problems = nullptr);

// The hex SHA-256 over a capture's files, each with its place in the list and its size.
QByteArray HashOfFiles(const QStringList& files);

} // namespace lumora
