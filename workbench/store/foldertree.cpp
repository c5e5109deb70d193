#include "workbench/store/foldertree.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace lumora {

namespace {

constexpr QFileDevice::Permissions kOwnerAll =
    QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;

bool IsPresent(const QString& path) {
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

// True when path is folder itself or lies inside it.
bool IsWithin(const QString& path, const QString& folder) {
    return path == folder || path.startsWith(folder + u'/') || folder == u'/';
}

enum class Destination { Folder, Parent };

// A process whose working directory lies in a folder being removed would keep it alive as a
// deleted, unusable directory: move it to the folder (when only its content goes) or to its parent.
void LeaveIfInside(const QString& folder, Destination destination) {
    const QString current = QDir::current().canonicalPath();
    const QString canonicalFolder = QFileInfo(folder).canonicalFilePath();
    if (current.isEmpty() || canonicalFolder.isEmpty() || !IsWithin(current, canonicalFolder))
        return;
    if (destination == Destination::Folder) {
        if (current != canonicalFolder)
            QDir::setCurrent(canonicalFolder);
        return;
    }
    QDir::setCurrent(QFileInfo(canonicalFolder).path());
}

void RemoveContent(const QString& folder) {
    // The folder must be writable for its entries to go.
    QFile::setPermissions(folder, QFile::permissions(folder) | kOwnerAll);
    const QFileInfoList entries =
        QDir(folder).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo& entry : entries) {
        const QString path = entry.filePath();
        if (entry.isSymLink()) {
            QFile::remove(path); // the link only; changing its permissions would change the target's
        } else if (entry.isDir()) {
            RemoveContent(path);
            QDir().rmdir(path);
        } else {
            QFile::setPermissions(path, entry.permissions() | QFileDevice::WriteOwner);
            QFile::remove(path);
        }
    }
}

} // namespace

bool DeleteFolderTree(const QString& path) {
    const QFileInfo info(path);
    if (!IsPresent(path))
        return true;
    if (info.isSymLink() || !info.isDir()) {
        QFile::remove(path);
        return !IsPresent(path);
    }
    LeaveIfInside(path, Destination::Parent);
    RemoveContent(path);
    QDir().rmdir(path);
    if (IsPresent(path))
        QDir(path).removeRecursively();
    return !IsPresent(path);
}

void EmptyFolder(const QString& path) {
    const QFileInfo info(path);
    if (info.isSymLink() || !info.isDir())
        return;
    LeaveIfInside(path, Destination::Folder);
    RemoveContent(path);
}

} // namespace lumora
