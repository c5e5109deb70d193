/*
 * Lists a URL's captures newest first and finds one of them by time. ListCaptures builds the first
 * entry from the URL record, then walks the history index backwards, since the index is stored
 * oldest first. The index keeps with each capture the change to the one that replaced it, while a
 * listed capture carries the change from the one before it, so changes move one place towards the
 * newer entry. FindCapture relies on the resulting order and returns a position in that list.
 */
#include "workbench/history/capturelisting.h"

#include "common/fixedtext.h"
#include "common/timestamp.h"
#include "workbench/store/records.h"

#include <QDateTime>
#include <QFileInfo>

namespace lumora {

namespace {

QString ExistingOrEmpty(const QString& path) {
    return QFileInfo::exists(path) ? path : QString();
}

} // namespace

QList<ListedCapture> ListCaptures(const QString& projectFolder, const QByteArray& urlRecord,
                                  QString* problem) {
    const QByteArray key = TrimValue(ReadUrlField(urlRecord, UrlField::Key));
    QList<ListedCapture> listed;
    ListedCapture current;
    current.current = true;
    current.values = CaptureValuesOf(urlRecord);
    current.textFile = ExistingOrEmpty(CurrentCaptureFile(projectFolder, key, "Data", ".txt"));
    current.screenshotFile = ExistingOrEmpty(CurrentCaptureFile(projectFolder, key, "Screenshot", ".png"));
    current.thumbnailFile = ExistingOrEmpty(CurrentCaptureFile(projectFolder, key, "Screenshot", ".jpg"));
    // A file that is not there has an empty path and adds 0; the thumbnail is left out of the sum.
    for (const QString& file : {current.textFile, current.screenshotFile})
        current.bytes += QFileInfo(file).size();
    listed.append(current);

    HistoryIndex index;
    QString renamedTo;
    const QString urlFolder = UrlHistoryFolder(projectFolder, key);
    // The read comes before the test of problem, so the index is loaded even when the caller wants
    // no message.
    if (!urlFolder.isEmpty() && ReadHistoryIndex(urlFolder, index, &renamedTo) == IndexRead::Damaged &&
        problem)
        *problem = QStringLiteral("The history index of %1 was damaged; it was renamed to %2.")
                       .arg(QString::fromLatin1(key), renamedTo);
    if (!index.captures.isEmpty())
        listed[0].change = index.captures.last().change;
    for (qsizetype n = index.captures.size() - 1; n >= 0; --n) {
        const KeptCapture& kept = index.captures[n];
        ListedCapture entry;
        entry.folder = kept.folder;
        entry.values = CaptureValues{kept.captured, kept.status, kept.title, kept.sizes};
        entry.bytes = kept.bytes;
        // With A, B, C in the index, the current capture shows C's change, C shows B's, B shows
        // A's, and A has none.
        if (n > 0)
            entry.change = index.captures[n - 1].change;
        const QString folder = urlFolder + u'/' + kept.folder;
        entry.textFile = ExistingOrEmpty(KeptCaptureFile(folder, "Data", ".txt"));
        entry.screenshotFile = ExistingOrEmpty(KeptCaptureFile(folder, "Screenshot", ".png"));
        entry.thumbnailFile = ExistingOrEmpty(KeptCaptureFile(folder, "Screenshot", ".jpg"));
        listed.append(entry);
    }
    return listed;
}

qsizetype FindCapture(const QList<ListedCapture>& captures, const QString& time, qsizetype fallback) {
    if (time.isEmpty())
        return fallback < captures.size() ? fallback : -1;
    QDateTime wanted = QDateTime::fromString(time, Qt::ISODate);
    if (!wanted.isValid())
        wanted = QDateTime::fromString(time, u"MM/dd/yyyy HH:mm:ss");
    if (!wanted.isValid())
        return -1;
    // Newest first: the first one at or before the time.
    for (qsizetype n = 0; n < captures.size(); ++n) {
        // Stamps are read as local time and compared as instants. With captures at 12:00, 10:00
        // and 08:00, a wanted 11:00 gives 1 and 07:00 gives -1.
        const QDateTime at =
            QDateTime::fromString(QString::fromLatin1(captures[n].values.captured), u"MM/dd/yyyy HH:mm:ss");
        if (at.isValid() && at <= wanted)
            return n;
    }
    return -1;
}

} // namespace lumora
