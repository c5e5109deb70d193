#pragma once

#include "workbench/history/capturelisting.h"

#include <QImage>
#include <QString>

// What the history window shows of two captures of a URL, made on a worker thread: both
// screenshots, the newer one with the earlier one laid over it and the changed regions outlined,
// and the text diff with its added and removed lines coloured.
namespace lumora {

struct CaptureComparison {
    QImage before;
    QImage after;
    QImage overlay;
    CaptureChange change;
    QString diffHtml; // "The texts are the same." when they are
};

CaptureComparison CompareCaptures(const ListedCapture& older, const ListedCapture& newer);

// The unified diff as HTML: added lines green, removed ones red, hunk lines grey.
QString DiffAsHtml(const QByteArray& unifiedDiff);

} // namespace lumora
