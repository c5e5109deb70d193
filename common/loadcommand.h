#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <array>

// The load command that hands one URL to a worker: nine text fields, each followed by the bytes
// 0x01 0x07 (the last one too), with no other framing.
namespace lumora {

inline constexpr char kCommandSeparator[] = "\x01\x07";
inline constexpr qsizetype kCommandSeparatorWidth = 2;

// The values are those of a worker that has not received a command yet.
struct LoadCommand {
    QByteArray url;
    QByteArray proxyUser;
    QByteArray proxyPassword;
    QByteArray projectFolder; // full path, no trailing "/"
    QByteArray urlKey;        // the URL's record key; the worker names its files after it
    QByteArray screenshotFormat;
    QByteArray screenshotWidth = "1024";
    QByteArray screenshotHeight = "768";
    QByteArray thumbnailFormat = "0";

    bool operator==(const LoadCommand&) const = default;
};

// The fields in command order.
inline constexpr std::array<QByteArray LoadCommand::*, 9> kLoadCommandFields = {
    &LoadCommand::url,
    &LoadCommand::proxyUser,
    &LoadCommand::proxyPassword,
    &LoadCommand::projectFolder,
    &LoadCommand::urlKey,
    &LoadCommand::screenshotFormat,
    &LoadCommand::screenshotWidth,
    &LoadCommand::screenshotHeight,
    &LoadCommand::thumbnailFormat,
};

// The command text. Empty when a field holds the separator itself, which would shift every later
// field on the worker's side.
QByteArray EncodeLoadCommand(const LoadCommand& command);

// Reads a command text into an existing command: field 1 is the text before the first separator,
// each further field the text between the previous separator and the next. When a separator is
// missing, that field and all later ones keep their values; text after the ninth is ignored.
void DecodeLoadCommand(QByteArrayView text, LoadCommand& command);

// True when the folder is an existing folder strictly inside projectsFolder once both are resolved
// (symlinks followed, "." and ".." applied). Relative paths are refused.
bool IsFolderInsideProjects(const QString& folder, const QString& projectsFolder);

// A worker writes files only for a command whose UrlKey is a record key and whose ProjectFolder is
// a folder inside the data folder's Projects folder.
bool IsSafeLoadCommand(const LoadCommand& command, const QString& projectsFolder);

} // namespace lumora
