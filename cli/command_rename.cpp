// lumora rename: a project's title (and description), as the window's Rename Project sets them.
#include "cli/commands.h"
#include "cli/jsonlines.h"
#include "common/fixedtext.h"
#include "workbench/store/listfile.h"
#include "workbench/store/records.h"

#include <QFileInfo>

namespace lumora::cli {

int RunRename(CliSession& s) {
    const QByteArray title = s.options().arguments.at(1).trimmed().toUtf8();
    if (title.isEmpty()) {
        s.error(QStringLiteral("a project needs a title"));
        return kExitUsage;
    }
    if (const int status = s.openNamedProject(CliSession::ProjectAccess::Record); status != kExitOk)
        return status;
    const qsizetype position = s.projectPosition();
    // The fields cut the texts to their widths (128 and 256) on a character boundary.
    WriteProjectField(s.catalogue(), position, title, ProjectField::Title);
    if (s.options().hasDescription)
        WriteProjectField(s.catalogue(), position, s.options().description.trimmed().toUtf8(),
                          ProjectField::Description);
    if (!s.saveCatalogue())
        return kExitFailed;
    const QByteArray& record = s.catalogue()[position];
    // As in the window, a title another project has is taken; only its number names it then.
    const QByteArray stored = TrimValue(ReadProjectField(record, ProjectField::Title));
    for (qsizetype i = 0; i < s.catalogue().size(); ++i) {
        if (i != position && TrimValue(ReadProjectField(s.catalogue()[i], ProjectField::Title)) == stored) {
            s.warning(QStringLiteral("another project is titled \"%1\" too: name this one by its number, %2")
                          .arg(QString::fromUtf8(stored), QString::fromLatin1(s.projectFolderName())));
            break;
        }
    }
    if (s.options().json) {
        UrlList urls;
        const QString urlsFile = s.projectFolder() + QStringLiteral("/urls.dat");
        const bool readable = !QFileInfo::exists(urlsFile) || LoadList(urlsFile, urls);
        s.streams().writeJson(ProjectLine(s.options().command, record, readable ? urls.size() : -1));
    } else {
        s.streams().writeText(
            QStringLiteral("%1\t%2\n")
                .arg(QString::fromLatin1(s.projectFolderName()), QString::fromUtf8(stored)));
    }
    return kExitOk;
}

} // namespace lumora::cli
