#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>
#include <functional>

// The desktop's own ways of opening an address: the program registered for a file type, and the
// default handler of an address.
namespace lumora {

// Answers the desktop entry name ("firefox.desktop") registered as the default for a MIME type,
// or empty text.
using DefaultEntryQuery = std::function<QString(const QString& mimeType)>;

// Runs `xdg-mime query default <mimeType>` directly (no shell) and waits at most a few seconds.
QString QueryXdgMimeDefault(const QString& mimeType);

// The folders that hold "applications/": $XDG_DATA_HOME (default ~/.local/share), then each
// folder of $XDG_DATA_DIRS (default /usr/local/share:/usr/share). Relative entries are ignored.
QStringList DesktopDataFolders();

// The program of an Exec= value: its first word, unquoted by the desktop entry rules. Empty when
// the value starts with nothing usable.
QString ExecProgram(const QString& execValue);

// Finds the desktop entry by its name under <folder>/applications of each folder in order (an
// entry "vendor-app.desktop" may also lie at vendor/app.desktop), reads the Exec= key of its
// [Desktop Entry] group and returns the full path of its program, or empty text.
QString DesktopEntryProgram(const QString& entryName, const QStringList& dataFolders);

// The MIME type the desktop gives files with the extension (without its dot), or empty text when
// it knows none.
QString MimeTypeOfExtension(const QString& extension);

// Full path of the program that opens files with the extension (without its dot), or empty text.
// It waits for xdg-mime: a window asks through ProgramLookup instead.
QString FindAssociatedProgram(const QString& extension);
QString FindAssociatedProgram(const QString& extension, const DefaultEntryQuery& queryDefault,
                              const QStringList& dataFolders);

// Starts a program without waiting for it and without a shell; true when it started.
using DetachedStarter = std::function<bool(const QString& program, const QStringList& arguments)>;
// Hands an address to the desktop's default handler; true when it was accepted.
using UrlOpener = std::function<bool(const QUrl& url)>;

// Opens the target (an address or a file path). With no program the desktop opens it with its
// default handler; with a program, that program is started with the target as its one and only
// argument, so no character of the target is ever read by a shell. An empty target, or one that
// begins with "-", opens nothing: a program would take such an argument as an option.
void OpenWithShell(const QString& program, const QString& target);
void OpenWithShell(const QString& program, const QString& target, const DetachedStarter& start,
                   const UrlOpener& openUrl);

} // namespace lumora
