#pragma once

#include "common/apppaths.h"
#include "workbench/dialogs/desktopdialogs.h"
#include "workbench/store/listcodec.h"

#include <QUrl>
#include <functional>

class QDialog;

namespace lumora {

class UserMessages;

// What the main window needs from outside: where its files are, how it talks to the user and how it
// hands a file or address to the desktop. Tests pass their own; the functions left empty do what
// the desktop program does.
struct WorkbenchServices {
    AppPaths paths;
    UserMessages* messages = nullptr;
    QString secretKeyFile;
    std::function<bool(const QUrl&)> openUrl;
    // Shows a modal dialog and returns when it has closed; tests answer it in place.
    std::function<void(QDialog&)> runModal;
    // Looks up the program the desktop opens files of an extension with and calls back with its
    // full path, or empty text; the call back may come later, through the event loop. Empty: the
    // desktop is asked by a ProgramLookup of the window.
    std::function<void(const QString& extension, std::function<void(const QString& program)> found)>
        findProgram;
    // Opens the target with the program, or with the desktop's default action when it is empty.
    std::function<void(const QString& program, const QString& target)> openWith;
    // Shows an address in the review view; empty: the embedded browser does. Tests record it.
    std::function<void(const QUrl&)> showReview;
    // The file and print dialogs; empty: the desktop's own.
    DesktopDialogs dialogs;
    // What a list may hold and still be opened: no command saves a larger one. Tests lower them.
    ListLimits listLimits;
    // A header click or an import sorts a URL list of at least this many rows off the window's
    // thread; a shorter one is sorted at once. Tests lower it.
    qsizetype backgroundSortRows = 20000;
    // A URL command has a list of at least this many records saved off the window's thread; a
    // shorter one is written at once. Every list goes off it; a benchmark raises it to compare.
    qsizetype backgroundSaveRows = 0;
};

} // namespace lumora
