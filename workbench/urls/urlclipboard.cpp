#include "workbench/urls/urlclipboard.h"

#include "workbench/store/foldertree.h"
#include "workbench/store/listcodec.h"
#include "workbench/urls/urlfiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace lumora {

namespace {

// Puts a copy of `from` at `to`, replacing what is there. A missing source is skipped.
void CopyReplacing(const QString& from, const QString& to) {
    if (from.isEmpty() || to.isEmpty() || !QFile::exists(from))
        return;
    QFile::remove(to);
    QFile::copy(from, to);
}

void MoveReplacing(const QString& from, const QString& to) {
    if (from.isEmpty() || to.isEmpty() || !QFile::exists(from))
        return;
    QFile::remove(to);
    if (!QFile::rename(from, to) && QFile::copy(from, to))
        QFile::remove(from);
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

void UrlClipboard::clear() const {
    if (QFileInfo(folder_).isDir())
        EmptyFolder(folder_);
    else
        QDir().mkpath(folder_);
}

void UrlClipboard::takeFiles(const QString& projectFolder, const QByteArray& key, bool move) const {
    for (const UrlFileKind& kind : kUrlFiles) {
        const QString from = UrlFilePath(projectFolder, key, kind);
        const QString to = ClipFilePath(folder_, key, kind);
        if (move)
            MoveReplacing(from, to);
        else
            CopyReplacing(from, to);
    }
}

bool UrlClipboard::writeRecords(const RecordList& records) const {
    QSaveFile file(recordsFile());
    if (!file.open(QIODevice::WriteOnly))
        return false;
    const QByteArray text = ListText(records);
    if (file.write(text) != text.size())
        return false;
    return file.commit();
}

RecordList UrlClipboard::readRecords(qint64 maxBytes) const {
    QFile file(recordsFile());
    if (!file.open(QIODevice::ReadOnly) || file.size() > maxBytes)
        return {};
    return SplitLines(file.read(maxBytes));
}

void UrlClipboard::giveFiles(const QByteArray& oldKey, const QString& projectFolder,
                             const QByteArray& newKey) const {
    for (const UrlFileKind& kind : kUrlFiles)
        CopyReplacing(ClipFilePath(folder_, oldKey, kind), UrlFilePath(projectFolder, newKey, kind));
}

} // namespace lumora
