#pragma once

#include <QByteArray>
#include <QString>
#include <array>

// The files a URL owns in its project folder, all named after its record key: the site icon, the
// screenshot and thumbnail, and the page's data files.
namespace lumora {

struct UrlFileKind {
    const char* folder;    // sub-folder of the project folder
    const char* extension; // with its dot
};

// In the order every command handles them.
inline constexpr std::array<UrlFileKind, 7> kUrlFiles{{
    {"Icon", ".ico"},
    {"Screenshot", ".png"},
    {"Screenshot", ".jpg"},
    {"Data", ".htm"},
    {"Data", ".txt"},
    {"Data", ".dh"},
    {"Data", ".dt"},
}};

// projectFolder/<folder>/<key><extension>. Empty when the key is not a record key: a damaged record
// never names a file outside the project folder.
QString UrlFilePath(const QString& projectFolder, const QByteArray& key, const UrlFileKind& kind);

// The same file in the URL clipboard folder, which keeps all files side by side: folder/<key><extension>.
QString ClipFilePath(const QString& clipFolder, const QByteArray& key, const UrlFileKind& kind);

// Deletes the seven files of the key where they exist, and the URL's history folder.
void DeleteUrlFiles(const QString& projectFolder, const QByteArray& key);

// The folder of the URL's earlier captures: projectFolder/History/<key>. Empty when the key is not
// a record key.
QString UrlHistoryFolder(const QString& projectFolder, const QByteArray& key);
// The same folder in the URL clipboard: folder/History/<key>.
QString ClipHistoryFolder(const QString& clipFolder, const QByteArray& key);

} // namespace lumora
