// lumora diff: the text difference of two captures of one URL, and its changed regions.
#include "cli/commands.h"
#include "cli/historyurl.h"
#include "common/fixedtext.h"
#include "workbench/history/image/screenshotchange.h"
#include "workbench/history/linediff.h"
#include "workbench/store/records.h"

#include <QFile>
#include <QImage>
#include <QSaveFile>

namespace lumora::cli {

namespace {

// Compares two captures of one URL: their text files go through a unified line diff written to the
// output and, when an image file is asked for, the newer screenshot is saved with its changed
// regions outlined. RunDiff picks both captures from a single list and passes them to the helpers
// older first. A text file that cannot be opened counts as empty text, so it does not end the
// command.
QByteArray ReadText(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QByteArray Label(const QByteArray& key, const ListedCapture& capture) {
    return key + ' ' + IsoTimeOfStamp(capture.values.captured).toLatin1();
}

// Returns false only after the reason was reported, so the caller just sets the exit status.
bool WriteOutlined(CliSession& s, const ListedCapture& older, const ListedCapture& newer) {
    const QImage after(newer.screenshotFile);
    if (after.isNull()) {
        s.error(QStringLiteral("the newer capture has no screenshot to outline"));
        return false;
    }
    const CaptureChange change = CompareScreenshots(QImage(older.screenshotFile), after);
    QSaveFile file(s.options().imageFile);
    // The order matters: QSaveFile writes to a temporary file and replaces the target only in
    // commit(), so a failed open or encoding leaves an existing image as it was.
    if (!file.open(QIODevice::WriteOnly) || !OutlineRegions(after, change.regions).save(&file, "PNG") ||
        !file.commit()) {
        s.error(QStringLiteral("unable to write %1: %2").arg(s.options().imageFile, file.errorString()));
        return false;
    }
    return true;
}

} // namespace

int RunDiff(CliSession& s) {
    int status = kExitOk;
    const QByteArray* named = OpenNamedUrl(s, status);
    if (!named)
        return status;
    const QList<ListedCapture> captures = CapturesOf(s, *named);
    // Newest first: by default the current capture against the one before it.
    const qsizetype newer = FindCapture(captures, s.options().exportFolder, 0);
    // The search starts one past the newer capture, so the two are never the same: with newer at 0
    // it begins at 1. A newer of -1 is passed on as -1, as newer + 1 would otherwise search from
    // the top.
    const qsizetype older = newer < 0 ? -1 : FindCapture(captures, s.options().from, newer + 1);
    if (newer < 0 || older < 0) {
        s.error(captures.size() < 2
                    ? QStringLiteral("the URL has no earlier capture to compare with")
                    : QStringLiteral("no capture of the URL was taken at or before that time"));
        return kExitUsage;
    }
    const QByteArray key = TrimValue(ReadUrlField(*named, UrlField::Key));
    const QByteArray diff =
        UnifiedLineDiff(ReadText(captures[older].textFile), ReadText(captures[newer].textFile),
                        Label(key, captures[older]), Label(key, captures[newer]));
    // The text goes out before the image is tried, so a failed image changes the exit status but
    // not the diff.
    s.streams().writeOut(diff);
    if (!s.options().imageFile.isEmpty() && !WriteOutlined(s, captures[older], captures[newer]))
        return kExitFailed;
    return kExitOk;
}

} // namespace lumora::cli
