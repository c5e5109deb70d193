#pragma once

#include <QString>

// Removing folders with everything in them: project folders, TMP at close and TMP/Clip before a
// new clip. Symbolic links are removed as links; their targets are never touched. The functions
// touch no Qt object but files, so they may run on any thread: the window runs them with
// RunInBackground (backgroundtask.h) and stays responsive meanwhile.
namespace lumora {

// Deletes the folder and its content. Read-only files and folders are made writable first; a
// failing entry does not stop the rest, and a second, plain recursive attempt follows when the
// folder is still there. True when the folder no longer exists (also when it never did).
bool DeleteFolderTree(const QString& path);

// Deletes everything inside the folder and keeps the folder itself.
void EmptyFolder(const QString& path);

} // namespace lumora
