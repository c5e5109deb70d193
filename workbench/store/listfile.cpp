#include "workbench/store/listfile.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <fcntl.h>
#include <unistd.h>

namespace lumora {

namespace {

constexpr qint64 kReadChunk = 1 << 20;

// Makes a rename inside the folder durable. QSaveFile syncs the file's data before its rename,
// but not the folder entry that the rename changes.
void SyncFolder(const QString& folder) {
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

bool ReplaceFile(const QString& path, const QByteArray& bytes) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // Leaving without commit() discards the temporary file and keeps the old one.
    if (file.write(bytes) != bytes.size())
        return false;
    if (!file.commit())
        return false;
    SyncFolder(QFileInfo(path).absolutePath());
    return true;
}

// Reads the whole file in slices, so that neither a lying size nor an endless device can make it
// allocate more than the limit.
bool ReadLimited(const QString& path, qint64 maxBytes, QByteArray& bytes) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > maxBytes)
        return false;
    QByteArray content;
    content.reserve(file.size());
    for (;;) {
        const qsizetype before = content.size();
        content.resize(before + kReadChunk);
        const qint64 got = file.read(content.data() + before, kReadChunk);
        if (got < 0)
            return false;
        content.resize(before + got);
        if (content.size() > maxBytes)
            return false;
        if (got == 0)
            break;
    }
    bytes = std::move(content);
    return true;
}

} // namespace

bool SaveList(const QString& path, const RecordList& list, SaveGate& gate) {
    QByteArray packed;
    if (!EncodeList(list, packed))
        return false;
    const SaveGateHold hold(gate);
    if (!hold.taken())
        return false;
    return ReplaceFile(path, packed);
}

bool LoadList(const QString& path, RecordList& list, const ListLimits& limits) {
    QByteArray packed;
    if (!ReadLimited(path, limits.maxFileBytes, packed))
        return false;
    return DecodeList(packed, list, limits.maxTextBytes);
}

void LoadOrCreateList(const QString& path, RecordList& list, SaveGate& gate) {
    list.clear();
    if (QFileInfo::exists(path))
        LoadList(path, list);
    else
        SaveList(path, {}, gate);
}

} // namespace lumora
