// lumora delete: a project and its folder, as the window's Delete Project removes them.
#include "cli/commands.h"
#include "cli/jsonlines.h"
#include "common/fixedtext.h"
#include "workbench/store/foldertree.h"
#include "workbench/store/listfile.h"
#include "workbench/store/records.h"

#include <QDir>
#include <QFileInfo>

namespace lumora::cli {

// Deletes one project in a fixed order: its record, title and folder are read, its URLs counted,
// the folder tree removed, then the record taken out of the catalogue and the catalogue saved. A
// step that fails returns before the next one, so the closing line is written only after the
// catalogue was saved.
int RunDelete(CliSession& s) {
    if (const int status = s.openNamedProject(CliSession::ProjectAccess::Record); status != kExitOk)
        return status;
    const QByteArray record = s.projectRecord();
    const QString title = s.projectTitle();
    const QString folder = s.projectFolder();
    // With an empty path the list below would be looked for at "/urls.dat", outside any project,
    // so this ends before anything is touched.
    if (folder.isEmpty()) {
        s.error(
            QStringLiteral("the record of project \"%1\" is damaged: it names no folder; nothing was deleted")
                .arg(title));
        return kExitFailed;
    }
    // Counted while the file still exists, and only for the JSON line: no file gives 0, a list
    // that fails to load gives -1 and does not stop the deletion.
    UrlList urls;
    const QString urlsFile = folder + QStringLiteral("/urls.dat");
    const bool readable = !QFileInfo::exists(urlsFile) || LoadList(urlsFile, urls);
    // The record goes only once its folder is gone: a folder that stays keeps its project.
    if (!DeleteFolderTree(folder)) {
        s.error(
            QStringLiteral("unable to delete the folder %1 of project \"%2\" (files in use, or no right to "
                           "delete them); the project stays")
                .arg(QDir::toNativeSeparators(folder), title));
        return kExitFailed;
    }
    s.catalogue().removeAt(s.projectPosition());
    if (!s.saveCatalogue())
        return kExitFailed;
    if (s.options().json)
        s.streams().writeJson(ProjectLine(s.options().command, record, readable ? urls.size() : -1));
    else
        s.streams().writeText(
            QStringLiteral("delete: project %1 \"%2\" deleted\n")
                .arg(QString::fromLatin1(TrimValue(ReadProjectField(record, ProjectField::Folder))), title));
    return kExitOk;
}

} // namespace lumora::cli
