#include "workbench/urls/urlfiles.h"

#include "common/recordkey.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringBuilder>

namespace lumora {

QString UrlFilePath(const QString& projectFolder, const QByteArray& key, const UrlFileKind& kind) {
    if (!IsRecordKey(key) || projectFolder.isEmpty())
        return {};
    return projectFolder % QLatin1Char('/') % QLatin1String(kind.folder) % QLatin1Char('/') %
           QString::fromLatin1(key) % QLatin1String(kind.extension);
}

QString ClipFilePath(const QString& clipFolder, const QByteArray& key, const UrlFileKind& kind) {
    if (!IsRecordKey(key) || clipFolder.isEmpty())
        return {};
    // Dropping the sub-folder causes no clashes, because no two entries of kUrlFiles share an
    // extension.
    return clipFolder % QLatin1Char('/') % QString::fromLatin1(key) % QLatin1String(kind.extension);
}

void DeleteUrlFiles(const QString& projectFolder, const QByteArray& key) {
    for (const UrlFileKind& kind : kUrlFiles) {
        const QString path = UrlFilePath(projectFolder, key, kind);
        if (!path.isEmpty())
            QFile::remove(path);
    }
    const QString history = UrlHistoryFolder(projectFolder, key);
    if (!history.isEmpty() && QFileInfo::exists(history))
        QDir(history).removeRecursively();
}

QString UrlHistoryFolder(const QString& projectFolder, const QByteArray& key) {
    if (!IsRecordKey(key) || projectFolder.isEmpty())
        return {};
    return projectFolder % QStringLiteral("/History/") % QString::fromLatin1(key);
}

QString ClipHistoryFolder(const QString& clipFolder, const QByteArray& key) {
    return UrlHistoryFolder(clipFolder, key);
}

} // namespace lumora
