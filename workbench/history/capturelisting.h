#pragma once

#include "workbench/history/capturekeeper.h"

#include <QList>
#include <optional>

// The captures of one URL as the history window, `lumora history` and `lumora diff` show them:
// the current one first, then the kept earlier ones, newest first.
namespace lumora {

struct ListedCapture {
    bool current = false;
    QString folder; // the kept capture's folder name; empty for the current capture
    CaptureValues values;
    qint64 bytes = 0;
    // The change from the capture before it; none for the oldest.
    std::optional<CaptureChange> change;
    QString textFile;
    QString screenshotFile;
    QString thumbnailFile;
};

// A damaged index is renamed aside (its name in *problem) and the current capture is listed alone.
QList<ListedCapture> ListCaptures(const QString& projectFolder, const QByteArray& urlRecord,
                                  QString* problem = nullptr);

// The listed capture whose time (ISO 8601, or the record's stamp) is `time`, or the newest one at
// or before it; `fallback` when time is empty, -1 when none answers.
qsizetype FindCapture(const QList<ListedCapture>& captures, const QString& time, qsizetype fallback);

} // namespace lumora
