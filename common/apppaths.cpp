/*
 * Takes the program folder from the running executable, then lets the install mark and write
 * access decide whether the data stays beside it.
 */
#include "common/apppaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <unistd.h>

namespace lumora {

AppPaths AppPaths::Locate() {
    QString program = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
    if (program.isEmpty())
        program = QCoreApplication::applicationFilePath();
    const QString folder = QFileInfo(program).absolutePath();
    return {folder, DataFolderFor(folder)};
}

QString AppPaths::DataFolderFor(const QString& programFolder) {
    if (!QFileInfo::exists(InstalledMarkFor(programFolder)) &&
        ::access(QFile::encodeName(programFolder).constData(), W_OK) == 0)
        return programFolder;
    QString base = qEnvironmentVariable("XDG_DATA_HOME");
    // A relative value such as "data" counts as unset, so the result does not depend on the
    // working directory.
    if (base.isEmpty() || !QDir::isAbsolutePath(base))
        base = QDir::homePath() + QStringLiteral("/.local/share");
    return QDir::cleanPath(base + QStringLiteral("/varnel-lumora"));
}

} // namespace lumora
