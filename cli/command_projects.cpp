// lumora projects and lumora new: the catalogue.
#include "cli/commands.h"
#include "cli/jsonlines.h"
#include "common/fixedtext.h"
#include "workbench/rows/projectrows.h"
#include "workbench/store/catalogue.h"
#include "workbench/store/listfile.h"
#include "workbench/store/records.h"

#include <QFileInfo>

namespace lumora::cli {

namespace {

// Lists the projects of the catalogue and adds new ones to it. RunProjects builds and sorts rows
// from the catalogue, then loads each project's URL list just to count it. RunNew checks the
// title, creates the project and saves the catalogue before printing the new record. Both print
// fields through this helper, which trims the stored value and decodes it as UTF-8.
QString Field(const QByteArray& record, ProjectField field) {
    return QString::fromUtf8(TrimValue(ReadProjectField(record, field)));
}

} // namespace

int RunProjects(CliSession& s) {
    if (const int status = s.openDataFolder(); status != kExitOk)
        return status;
    if (const int status = s.loadCatalogue(false); status != kExitOk)
        return status;
    ProjectRows rows;
    RebuildProjectRows(s.catalogue(), rows);
    const WindowSettings& w = s.settings().window;
    // The order follows the column and direction kept in the window's settings; a caption that
    // matches no column leaves the rows as they were built.
    const ProjectColumn column = ProjectColumnFromCaption(w.sortColPreview);
    if (column != ProjectColumn::None)
        SortProjectRows(rows, column, w.sortPlusPreview != 0);
    int status = kExitOk;
    for (const QByteArray& row : rows) {
        // Once the output is lost, loading more lists would serve no one; the status found so far
        // is returned.
        if (s.streams().outLost())
            break;
        // A row begins with the project's record, so the cut yields what ReadProjectField and
        // ProjectLine expect.
        const QByteArray record = row.left(kProjectRecordLength);
        const QString folder = ProjectFolderPath(s.paths().projectsFolder(), record);
        UrlList urls;
        qint64 count = 0;
        const QString urlsFile = folder + QStringLiteral("/urls.dat");
        // A project without a urls.dat is not damaged and counts 0; only a missing folder name or
        // a file that fails to load gives -1. The listing goes on after a damaged project, but the
        // command ends as failed.
        if (folder.isEmpty() || (QFileInfo::exists(urlsFile) && !LoadList(urlsFile, urls))) {
            count = -1; // damaged: kvt keeps a copy when it opens the project
            status = kExitFailed;
        } else {
            count = urls.size();
        }
        if (s.options().json) {
            s.streams().writeJson(ProjectLine(s.options().command, record, count));
            continue;
        }
        const QString updated = Field(record, ProjectField::Updated);
        s.streams().writeText(QStringLiteral("%1\t%2\t%3\t%4\t%5\n")
                                  .arg(Field(record, ProjectField::Folder),
                                       Field(record, ProjectField::Title),
                                       count < 0 ? QStringLiteral("damaged") : QString::number(count),
                                       Field(record, ProjectField::Created),
                                       updated.isEmpty() ? QStringLiteral("never") : updated));
    }
    return status;
}

int RunNew(CliSession& s) {
    const QByteArray title = TrimValue(s.options().arguments.first().toUtf8());
    if (title.isEmpty()) {
        s.error(QStringLiteral("a project needs a title"));
        return kExitUsage;
    }
    if (const int status = s.openDataFolder(true); status != kExitOk)
        return status;
    // The lock comes before the catalogue is loaded, so the title check and the save work on a
    // list read while it is held.
    if (const int status = s.lock(); status != kExitOk)
        return status;
    if (const int status = s.loadCatalogue(true); status != kExitOk)
        return status;
    // Titles are compared in the form the field stores, cut to 128 bytes: two longer titles that
    // differ only after the cut count as the same. Without the cut, the second would pass as new
    // and be stored as a twin.
    for (const QByteArray& record : s.catalogue()) {
        if (TrimValue(ReadProjectField(record, ProjectField::Title)) ==
            TrimValue(FitField(OneLine(title), 128))) {
            s.error(QStringLiteral("Project already exists! (%1)").arg(QString::fromUtf8(title)));
            return kExitUsage;
        }
    }
    // An empty key means the project was not created, and the catalogue is then left unsaved.
    const QByteArray key = CreateProject(s.catalogue(), s.paths().projectsFolder(), title,
                                         s.options().description.trimmed().toUtf8(), s.messages());
    if (key.isEmpty())
        return kExitFailed;
    if (!s.saveCatalogue())
        return kExitFailed;
    // This relies on CreateProject having put the new record at the end of the catalogue. The
    // count is 0 because a new project has no URLs yet.
    const QByteArray& record = s.catalogue().last();
    if (s.options().json)
        s.streams().writeJson(ProjectLine(s.options().command, record, 0));
    else
        s.streams().writeText(
            QStringLiteral("%1\t%2\n")
                .arg(Field(record, ProjectField::Folder), Field(record, ProjectField::Title)));
    return kExitOk;
}

} // namespace lumora::cli
