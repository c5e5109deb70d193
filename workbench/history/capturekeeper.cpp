/*
 * Moves a URL's earlier capture through its stages on disk: set aside before an update, then
 * dropped or kept once the new capture is there, and finally removed when a limit is reached.
 * SetAsidePreviousCapture fills the pending folder, and KeepPreviousCapture later consumes it,
 * turning it into a kept folder by a rename. Both work from the same ordered list of file kinds,
 * so a file's place in one list matches its place in the other. The index of each URL lists its
 * kept folders oldest first, and both trimming functions rely on that order.
 */
#include "workbench/history/capturekeeper.h"

#include "common/fixedtext.h"
#include "common/timestamp.h"
#include "workbench/history/linediff.h"
#include "workbench/store/records.h"
#include "workbench/urls/urlfiles.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <unistd.h>

namespace lumora {

namespace {

// 64 MiB. ReadText answers a larger file as empty, so its line counts come out as if it had no
// text; HashOfFiles has no such limit and still notices that it changed.
constexpr qint64 kMostTextBytes = qint64(64) << 20;

QString PendingFolder(const QString& urlFolder) {
    return urlFolder + u'/' + QLatin1String(kPendingFolder);
}

// The record's capture time stamp when the files were set aside.
QString PendingStampFile(const QString& pending) {
    return pending + u"/.captured";
}

// Empty when the stamp is missing, unreadable or longer than 64 bytes. The caller compares it only
// with a non-empty stamp, so an empty answer never counts as a match.
QByteArray PendingStamp(const QString& pending) {
    QFile file(PendingStampFile(pending));
    if (!file.open(QIODevice::ReadOnly) || file.size() > 64)
        return {};
    return file.readAll();
}

bool WritePendingStamp(const QString& pending, const QByteArray& captured) {
    QFile file(PendingStampFile(pending));
    return file.open(QIODevice::WriteOnly) && file.write(captured) == captured.size();
}

// The set-aside or kept files of a capture lie side by side, named after their kind and not after
// the key, so that a pasted URL's history needs no renaming: screenshot.png, data.txt, ...
QStringList CaptureFiles(const QString& folder) {
    QStringList files;
    for (const UrlFileKind& kind : kUrlFiles)
        files.append(KeptCaptureFile(folder, kind.folder, kind.extension));
    return files;
}

// Must run through kUrlFiles in the same order as CaptureFiles: the two lists are paired by index
// when files are set aside, and their hashes are compared.
QStringList CurrentFiles(const QString& projectFolder, const QByteArray& key) {
    QStringList files;
    for (const UrlFileKind& kind : kUrlFiles)
        files.append(UrlFilePath(projectFolder, key, kind));
    return files;
}

// A hard link cannot cross file systems, and some do not support it at all; the copy covers those
// cases.
bool LinkOrCopy(const QString& from, const QString& to) {
    if (::link(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0)
        return true;
    return QFile::copy(from, to);
}

QByteArray ReadText(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > kMostTextBytes)
        return {};
    return file.readAll();
}

qint64 BytesOf(const QStringList& files) {
    qint64 bytes = 0;
    for (const QString& file : files)
        bytes += QFileInfo(file).size();
    return bytes;
}

// rmdir refuses a folder that still holds something, and that refusal is the test. Callers
// therefore go from the inner folder outwards.
void RemoveIfEmpty(const QString& folder) {
    QDir().rmdir(folder);
}

// For a taken name "A" it tries "A-2", then "A-3", until one is free.
QString UniqueFolderName(const QString& urlFolder, const QString& name) {
    QString candidate = name;
    for (int n = 2; QFileInfo::exists(urlFolder + u'/' + candidate); ++n)
        candidate = name + u'-' + QString::number(n);
    return candidate;
}

// With 12 captures and a limit of 10 the first two go. The index is changed in memory only; the
// caller writes it.
void TrimToCount(const QString& urlFolder, HistoryIndex& index, int maxCaptures) {
    while (index.captures.size() > std::max(0, maxCaptures)) {
        QDir(urlFolder + u'/' + index.captures.first().folder).removeRecursively();
        index.captures.removeFirst();
    }
}

CaptureChange MeasureChange(const QString& pending, const QString& projectFolder, const QByteArray& key,
                            const ImageMeasure& measure) {
    CaptureChange change;
    const LineChanges lines =
        CountLineChanges(ReadText(KeptCaptureFile(pending, "Data", ".txt")),
                         ReadText(CurrentCaptureFile(projectFolder, key, "Data", ".txt")));
    // Only the image values are taken from the measure, as the text counts come from the line
    // comparison. Without a measure they keep their defaults.
    if (measure) {
        const CaptureChange image = measure(KeptCaptureFile(pending, "Screenshot", ".png"),
                                            CurrentCaptureFile(projectFolder, key, "Screenshot", ".png"));
        change.imageChange = image.imageChange;
        change.regions = image.regions;
        change.imageSize = image.imageSize;
    }
    change.textAdded = lines.added;
    change.textRemoved = lines.removed;
    return change;
}

} // namespace

CaptureValues CaptureValuesOf(const QByteArray& urlRecord) {
    return CaptureValues{
        TrimValue(ReadUrlField(urlRecord, UrlField::Captured)),
        TrimValue(ReadUrlField(urlRecord, UrlField::HttpStatus)),
        TrimValue(ReadUrlField(urlRecord, UrlField::PageTitle)),
        TrimValue(ReadUrlField(urlRecord, UrlField::HeaderInfo)),
    };
}

QString CurrentCaptureFile(const QString& projectFolder, const QByteArray& key, const char* folder,
                           const char* extension) {
    return UrlFilePath(projectFolder, key, UrlFileKind{folder, extension});
}

QString KeptCaptureFile(const QString& captureFolder, const char* folder, const char* extension) {
    return captureFolder + u'/' + QString::fromLatin1(folder).toLower() + QLatin1String(extension);
}

// Each file adds its place, a colon, its size and its bytes: "hello" in place 0 adds "0:5hello". A
// file that cannot be opened adds a marker starting with a zero byte, which no size can start
// with, so missing and empty files hash differently. The marker's length is given because its zero
// byte would otherwise end it at once.
QByteArray HashOfFiles(const QStringList& files) {
    QCryptographicHash hash(QCryptographicHash::Sha256);
    for (qsizetype n = 0; n < files.size(); ++n) {
        QFile file(files[n]);
        hash.addData(QByteArray(QByteArray::number(n) + ':'));
        if (!file.open(QIODevice::ReadOnly)) {
            hash.addData(QByteArrayView("\0missing", 8));
            continue;
        }
        hash.addData(QByteArray::number(file.size()));
        hash.addData(&file);
    }
    return hash.result().toHex();
}

bool SetAsidePreviousCapture(const QString& projectFolder, const QByteArray& key,
                             const QByteArray& captured) {
    const QString urlFolder = UrlHistoryFolder(projectFolder, key);
    if (urlFolder.isEmpty())
        return false;
    const QString pending = PendingFolder(urlFolder);
    if (QFileInfo::exists(pending)) {
        // A run that ended before its merge: the record still describes what it set aside.
        if (!captured.isEmpty() && PendingStamp(pending) == captured)
            return true;
        // Otherwise the record moved on; what is left here is not the capture it describes.
        QDir(pending).removeRecursively();
    }
    const QStringList current = CurrentFiles(projectFolder, key);
    const QStringList aside = CaptureFiles(pending);
    bool any = false;
    for (qsizetype n = 0; n < current.size(); ++n) {
        if (!QFileInfo::exists(current[n]))
            continue;
        // The folder is made at the first file that exists, so a URL without any files gets none.
        if (!any && !QDir().mkpath(pending))
            return false;
        // The call stands left of the || on purpose: the other way round, the first success would
        // skip every later file.
        any = LinkOrCopy(current[n], aside[n]) || any;
    }
    // A partly written stamp is removed. Without a stamp the next run cannot match this folder and
    // sets the current files aside afresh.
    if (any && !WritePendingStamp(pending, captured))
        QFile::remove(PendingStampFile(pending));
    if (!any) {
        RemoveIfEmpty(pending);
        RemoveIfEmpty(urlFolder);
        RemoveIfEmpty(HistoryRoot(projectFolder));
    }
    return any;
}

KeepOutcome KeepPreviousCapture(const QString& projectFolder, const QByteArray& key,
                                const CaptureValues& previous, const CaptureValues& current, int maxCaptures,
                                const ImageMeasure& measure) {
    KeepOutcome outcome;
    const QString urlFolder = UrlHistoryFolder(projectFolder, key);
    if (urlFolder.isEmpty())
        return outcome;
    const QString pending = PendingFolder(urlFolder);
    if (!QFileInfo(pending).isDir())
        return outcome;
    outcome.compared = true;
    // The stamp belongs to the pending state only and must not move into the kept folder with the
    // rename below.
    QFile::remove(PendingStampFile(pending));
    const QStringList asideFiles = CaptureFiles(pending);
    const QByteArray asideHash = HashOfFiles(asideFiles);
    if (asideHash == HashOfFiles(CurrentFiles(projectFolder, key))) {
        QDir(pending).removeRecursively();
        RemoveIfEmpty(urlFolder);
        RemoveIfEmpty(HistoryRoot(projectFolder));
        return outcome;
    }
    outcome.changed = true;
    outcome.change = MeasureChange(pending, projectFolder, key, measure);

    HistoryIndex index;
    QString renamedTo;
    if (ReadHistoryIndex(urlFolder, index, &renamedTo) == IndexRead::Damaged)
        outcome.problem = QStringLiteral("The history index of %1 was damaged; it was renamed to %2.")
                              .arg(QString::fromLatin1(key), renamedTo);
    // Only the newest kept capture is looked at. A page going from A to B and back to A is kept
    // again when that second A is replaced, because the last entry is then B.
    const bool alreadyKept = !index.captures.isEmpty() && index.captures.last().hash == asideHash;
    if (maxCaptures <= 0 || alreadyKept) {
        QDir(pending).removeRecursively();
    } else {
        KeptCapture kept;
        kept.folder = UniqueFolderName(urlFolder, CaptureFolderName(previous.captured));
        // Source and target share a parent folder, so this moves a name and no contents. If it
        // fails, the set-aside files are given up and the index stays as it was on disk.
        if (!QDir().rename(pending, urlFolder + u'/' + kept.folder)) {
            QDir(pending).removeRecursively();
            outcome.problem =
                QStringLiteral("The earlier capture of %1 could not be kept.").arg(QString::fromLatin1(key));
            outcome.failed = true;
            return outcome;
        }
        kept.captured = previous.captured;
        kept.status = previous.status;
        kept.title = previous.title;
        kept.sizes = previous.sizes;
        kept.hash = asideHash;
        // Measured after the rename, since these paths did not exist before it and missing files
        // count as 0 bytes.
        kept.bytes = BytesOf(CaptureFiles(urlFolder + u'/' + kept.folder));
        kept.replacedBy = current.captured;
        kept.change = outcome.change;
        index.captures.append(kept);
        outcome.kept = true;
        outcome.folder = kept.folder;
    }
    TrimToCount(urlFolder, index, maxCaptures);
    // An empty history leaves no index or folder behind. When a damaged index was renamed aside,
    // its folder stays in use and a new index is written even if empty.
    if (index.captures.isEmpty() && renamedTo.isEmpty()) {
        QFile::remove(urlFolder + u'/' + QLatin1String(kHistoryIndexFile));
        RemoveIfEmpty(urlFolder);
        RemoveIfEmpty(HistoryRoot(projectFolder));
    } else if (!WriteHistoryIndex(urlFolder, index)) {
        outcome.problem =
            QStringLiteral("The history index of %1 could not be written.").arg(QString::fromLatin1(key));
        outcome.failed = true;
    }
    return outcome;
}

// Adds up the sizes noted in the indexes, then removes across all URLs by capture time. With a
// limit of 100 and captures of 60, 50 and 40, oldest first, the total of 150 drops to 90 after the
// first removal and the answer is 1.
int EnforceProjectLimit(const QString& projectFolder, qint64 maxBytes, QStringList* problems) {
    struct Entry {
        QString urlFolder;
        QByteArray captured;
        qint64 bytes;
    };
    QList<Entry> entries;
    qint64 total = 0;
    const QString root = HistoryRoot(projectFolder);
    const QStringList keys = QDir(root).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& key : keys) {
        HistoryIndex index;
        QString renamedTo;
        const IndexRead read = ReadHistoryIndex(root + u'/' + key, index, &renamedTo);
        if (read == IndexRead::Damaged && problems)
            problems->append(QStringLiteral("The history index of %1 was damaged; it was renamed to %2.")
                                 .arg(key, renamedTo));
        if (read != IndexRead::Read)
            continue;
        for (const KeptCapture& capture : std::as_const(index.captures)) {
            entries.append({root + u'/' + key, TimeStampSortKey(capture.captured), capture.bytes});
            total += capture.bytes;
        }
    }
    if (total <= maxBytes)
        return 0;
    std::sort(entries.begin(), entries.end(),
              [](const Entry& a, const Entry& b) { return a.captured < b.captured; });
    int removed = 0;
    for (const Entry& entry : std::as_const(entries)) {
        if (total <= maxBytes)
            break;
        HistoryIndex index;
        // Read again each time, because an earlier round may already have shortened this URL's
        // index.
        if (ReadHistoryIndex(entry.urlFolder, index) != IndexRead::Read || index.captures.isEmpty())
            continue;
        // A URL's captures are oldest first: its oldest is the one this entry stands for.
        const KeptCapture oldest = index.captures.takeFirst();
        QDir(entry.urlFolder + u'/' + oldest.folder).removeRecursively();
        WriteHistoryIndex(entry.urlFolder, index);
        total -= oldest.bytes;
        ++removed;
    }
    return removed;
}

} // namespace lumora
