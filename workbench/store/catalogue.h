#pragma once

#include "common/usermessages.h"
#include "workbench/store/recordlist.h"

#include <QByteArray>
#include <QString>

// The project catalogue: numbering and creating projects. The caller saves the catalogue and
// refreshes the project list afterwards.
namespace lumora {

// One more than the largest number in any record's Folder field; a field that is not a number
// counts as 0. An empty catalogue starts at 0.
qint64 NextProjectNumber(const ProjectCatalogue& catalogue);

// The folder name of a project number: 8 digits with leading zeros.
QString ProjectFolderName(qint64 number);

// The folder of a catalogue record under projectsFolder, or an empty text when its Folder field is
// not exactly 8 digits: a damaged record never names a path outside the projects folder.
QString ProjectFolderPath(const QString& projectsFolder, const QByteArray& record);

// Creates the next free project folder under projectsFolder with its Icon, Screenshot and Data
// folders, appends the new record to the catalogue and returns its key. On failure it shows
// "Error!    " and returns an empty key; folders already made stay, the catalogue is unchanged.
QByteArray CreateProject(ProjectCatalogue& catalogue, const QString& projectsFolder, const QByteArray& title,
                         const QByteArray& description, UserMessages& messages);

} // namespace lumora
