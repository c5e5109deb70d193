/*
 * Numbers projects, turns folder numbers into names and paths, and creates new projects. Creation
 * picks a number above those in the catalogue, moves past names already taken on disk, makes the
 * folders and only then builds and appends the record. The catalogue is changed in memory alone.
 */
#include "workbench/store/catalogue.h"

#include "common/fixedtext.h"
#include "common/recordkey.h"
#include "common/timestamp.h"
#include "workbench/store/records.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>

namespace lumora {

namespace {

// The number in a Folder field; anything but plain digits counts as 0.
qint64 FolderNumber(const QByteArray& folderField) {
    const QByteArray digits = TrimValue(folderField);
    // Checked by hand because toLongLong would also take a sign; a run of digits too long for 64
    // bits still ends as 0 below.
    if (digits.isEmpty() ||
        !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return 0;
    bool isNumber = false;
    const qint64 number = digits.toLongLong(&isNumber);
    return isNumber ? number : 0;
}

// A dangling symbolic link occupies its name as well.
bool NameIsTaken(const QString& path) {
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

bool MakeProjectFolders(const QString& projectFolder) {
    QDir dir;
    bool made = true;
    for (const QString& sub :
         {QString(), QStringLiteral("/Icon"), QStringLiteral("/Screenshot"), QStringLiteral("/Data")}) {
        // The empty entry comes first and names the project folder itself, since mkdir does not
        // create missing parents. Its result is ignored because it also fails for an existing
        // folder; what counts is that a folder is there afterwards.
        const QString folder = projectFolder + sub;
        dir.mkdir(folder);
        made = made && QFileInfo(folder).isDir();
    }
    return made;
}

QByteArray NewProjectRecord(const QByteArray& key, const QString& folderName, const QByteArray& title,
                            const QByteArray& description) {
    // Fields have no separators, so each part must keep its exact width and place.
    const QByteArray record = QByteArrayLiteral("00000000") + key + folderName.toLatin1() + NewTimeStamp() +
                              QByteArray(19, ' ') + QByteArray(100, ' ') + QByteArray(100, ' ') +
                              FitField(title, 128) + FitField(description, 256);
    return OneLine(record);
}

} // namespace

qint64 NextProjectNumber(const ProjectCatalogue& catalogue) {
    // Without this an empty catalogue would give 1, the same as one whose only project is 0.
    if (catalogue.isEmpty())
        return 0;
    qint64 largest = 0;
    for (const QByteArray& record : catalogue)
        largest = std::max(largest, FolderNumber(ReadProjectField(record, ProjectField::Folder)));
    return largest + 1;
}

QString ProjectFolderName(qint64 number) {
    // 42 becomes 00000042; a number of more than 8 digits is not cut.
    return QStringLiteral("%1").arg(number, 8, 10, QLatin1Char('0'));
}

QString ProjectFolderPath(const QString& projectsFolder, const QByteArray& record) {
    const QByteArray folder = ReadProjectField(record, ProjectField::Folder);
    // The raw field is tested without trimming, so spaces, dots or slashes give an empty path.
    const bool digits = folder.size() == 8 && std::all_of(folder.begin(), folder.end(),
                                                          [](char c) { return c >= '0' && c <= '9'; });
    return digits ? projectsFolder + u'/' + QString::fromLatin1(folder) : QString();
}

QByteArray CreateProject(ProjectCatalogue& catalogue, const QString& projectsFolder, const QByteArray& title,
                         const QByteArray& description, UserMessages& messages) {
    qint64 number = NextProjectNumber(catalogue);
    // Folders may exist without a record: if the largest recorded number is 7 and 00000008 is
    // taken, the project gets 9.
    while (NameIsTaken(projectsFolder + u'/' + ProjectFolderName(number)))
        ++number;
    const QString folderName = ProjectFolderName(number);

    if (MakeProjectFolders(projectsFolder + u'/' + folderName)) {
        const QByteArray key = NewRecordKey();
        const QByteArray record = NewProjectRecord(key, folderName, title, description);
        // A part of unexpected width would shift the fields after it, so such a record is not
        // appended and the call ends in the error below.
        if (record.size() == kProjectRecordLength) {
            catalogue.append(record);
            return key;
        }
    }
    messages.error(QStringLiteral("Error!    "));
    return {};
}

} // namespace lumora
