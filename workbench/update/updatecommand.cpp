/*
 * Checks that a project's folders exist, then fills a load command from one URL row and the
 * settings; a second function reads a URL's stored outcome digit.
 */
#include "workbench/update/updatecommand.h"

#include "common/fixedtext.h"
#include "workbench/store/records.h"

#include <QDir>
#include <QFile>
#include <QStringList>

namespace lumora {

std::optional<LoadCommand> UpdateCommandFor(const QString& projectFolder, const QByteArray& urlRow,
                                            const Settings& settings) {
    if (projectFolder.isEmpty())
        return std::nullopt;
    const QStringList folders = {projectFolder, projectFolder + QStringLiteral("/Icon"),
                                 projectFolder + QStringLiteral("/Screenshot"),
                                 projectFolder + QStringLiteral("/Data")};
    for (const QString& folder : folders) {
        // The project folder comes first in the list. A failure further down leaves the folders
        // already made in place.
        if (!QDir(folder).exists() && !QDir().mkpath(folder))
            return std::nullopt;
    }
    LoadCommand command;
    command.url = TrimValue(ReadUrlRowField(urlRow, UrlRowField::Url));
    if (settings.useProxy) {
        command.proxyUser = settings.proxyUser.toUtf8();
        command.proxyPassword = settings.proxyPassw.toUtf8();
    }
    command.projectFolder = QFile::encodeName(projectFolder);
    command.urlKey = TrimValue(ReadUrlRowField(urlRow, UrlRowField::Key));
    // A "0" in place of a format name marks the picture as switched off; the screenshot width and
    // height are filled in either way.
    command.screenshotFormat = settings.createScr ? "PNG" : "0";
    command.screenshotWidth = QByteArray::number(settings.scrWidth);
    command.screenshotHeight = QByteArray::number(settings.scrHeight);
    command.thumbnailFormat = settings.createThumb ? "JPG" : "0";
    return command;
}

bool UpdateEndedOk(const QByteArray& urlRecordOrRow) {
    // Only the digit 7 counts as Ok, so 0 to 6 all give false.
    return ReadUrlFlag(urlRecordOrRow, UrlFlag::OutcomeDigit) == '7';
}

} // namespace lumora
