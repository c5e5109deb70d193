#include "workbench/urls/urlclipboard.h"

#include "common/fixedtext.h"
#include "workbench/store/foldertree.h"
#include "workbench/store/listcodec.h"
#include "workbench/store/records.h"
#include "workbench/urls/urlfiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <unistd.h>

namespace lumora {

namespace {

// Puts a copy of `from` at `to`, replacing what is there. A missing source is skipped.
void CopyReplacing(const QString& from, const QString& to) {
    // Tested before the removal below, so a missing source leaves a file already at the target in
    // place.
    if (from.isEmpty() || to.isEmpty() || !QFile::exists(from))
        return;
    // QFile::copy does not overwrite, so the old file has to go first.
    QFile::remove(to);
    QFile::copy(from, to);
}

// Puts the file at `to`, as a hard link when allowed and wanted, otherwise as a copy. True when
// there was nothing to put or it is there now.
bool PutFile(const QString& from, const QString& to, bool link, QString* error) {
    if (from.isEmpty() || !QFileInfo(from).isFile())
        return true;
    // A hard link fails across file systems, for example; the copy below then takes over.
    if (link && ::link(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0)
        return true;
    QFile source(from);
    if (source.copy(to))
        return true;
    *error = QStringLiteral("\"%1\": %2").arg(QDir::toNativeSeparators(to), source.errorString());
    return false;
}

// Puts a folder and everything in it at `to`, file by file as PutFile does. A missing source is
// skipped.
bool PutFolder(const QString& from, const QString& to, bool link, QString* error) {
    if (from.isEmpty() || !QFileInfo(from).isDir())
        return true;
    if (!QDir().mkpath(to)) {
        *error = QStringLiteral("the folder \"%1\" cannot be made").arg(QDir::toNativeSeparators(to));
        return false;
    }
    const QFileInfoList entries =
        QDir(from).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    for (const QFileInfo& entry : entries) {
        const QString target = to + u'/' + entry.fileName();
        const bool put = entry.isDir() ? PutFolder(entry.filePath(), target, link, error)
                                       : PutFile(entry.filePath(), target, link, error);
        if (!put)
            return false;
    }
    return true;
}

// The clipped history folder of a URL, copied into place under its new key.
void GiveHistory(const QString& from, const QString& to) {
    if (from.isEmpty() || to.isEmpty() || !QFileInfo(from).isDir())
        return;
    if (QFileInfo::exists(to))
        QDir(to).removeRecursively();
    QString ignored;
    // Copies: the clipboard lasts until the program ends and may be pasted again.
    PutFolder(from, to, false, &ignored);
}

} // namespace

UrlClipboard::UrlClipboard(QString folder) : folder_(std::move(folder)) {
}

QString UrlClipboard::recordsFile() const {
    return folder_ + QStringLiteral("/clip.dat");
}

bool UrlClipboard::isFull() const {
    return QFile::exists(recordsFile());
}

bool UrlClipboard::clear() const {
    if (QFileInfo(folder_).isDir())
        EmptyFolder(folder_);
    else
        QDir().mkpath(folder_);
    // Tells only that the folder exists; whether it is really empty is checked by fill().
    return QFileInfo(folder_).isDir();
}

bool UrlClipboard::fill(const QString& projectFolder, const RecordList& records, bool linkFiles,
                        QString* error) const {
    QString failure;
    if (!QFileInfo(folder_).isDir() ||
        !QDir(folder_).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden))
        failure = QStringLiteral("the folder \"%1\" cannot be made or emptied")
                      .arg(QDir::toNativeSeparators(folder_));
    for (qsizetype i = 0; failure.isEmpty() && i < records.size(); ++i) {
        const QByteArray key = TrimValue(ReadUrlField(records[i], UrlField::Key));
        for (const UrlFileKind& kind : kUrlFiles) {
            if (!PutFile(UrlFilePath(projectFolder, key, kind), ClipFilePath(folder_, key, kind), linkFiles,
                         &failure))
                break;
        }
        if (failure.isEmpty())
            PutFolder(UrlHistoryFolder(projectFolder, key), ClipHistoryFolder(folder_, key), linkFiles,
                      &failure);
    }
    if (failure.isEmpty() && writeRecords(records, &failure))
        return true;
    if (QFileInfo(folder_).isDir())
        EmptyFolder(folder_);
    if (error)
        *error = failure;
    return false;
}

bool UrlClipboard::writeRecords(const RecordList& records, QString* error) const {
    // QSaveFile writes to a temporary file and renames it on commit, so a short write never leaves
    // a half-written records file that would pass for a full clipboard.
    QSaveFile file(recordsFile());
    const QByteArray text = ListText(records);
    if (file.open(QIODevice::WriteOnly) && file.write(text) == text.size() && file.commit())
        return true;
    if (error)
        *error =
            QStringLiteral("\"%1\": %2").arg(QDir::toNativeSeparators(recordsFile()), file.errorString());
    return false;
}

RecordList UrlClipboard::readRecords(qint64 maxBytes) const {
    QFile file(recordsFile());
    // A file over the limit gives an empty list, just as a missing one does.
    if (!file.open(QIODevice::ReadOnly) || file.size() > maxBytes)
        return {};
    return SplitLines(file.read(maxBytes));
}

void UrlClipboard::giveFiles(const QByteArray& oldKey, const QString& projectFolder,
                             const QByteArray& newKey) const {
    for (const UrlFileKind& kind : kUrlFiles)
        CopyReplacing(ClipFilePath(folder_, oldKey, kind), UrlFilePath(projectFolder, newKey, kind));
    GiveHistory(ClipHistoryFolder(folder_, oldKey), UrlHistoryFolder(projectFolder, newKey));
}

} // namespace lumora
