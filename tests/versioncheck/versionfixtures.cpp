/*
 * Runs the version list tool in a temporary folder and returns the bytes of the file it wrote.
 */
#include "tests/versioncheck/versionfixtures.h"

#include "tests/support/tempfolder.h"

#include <QProcess>
#include <gtest/gtest.h>

namespace lumora::test {

QByteArray VersionListFromTool(const QStringList& entries) {
    TempFolder folder;
    const QString output = folder.file(QStringLiteral("verdatae.dat"));
    QProcess tool;
    tool.start(QStringLiteral(VERSIONLIST_TOOL), QStringList{output} + entries);
    // The exit code means something only after a normal exit, so waiting and exit status are
    // tested first.
    if (!tool.waitForFinished(10000) || tool.exitStatus() != QProcess::NormalExit || tool.exitCode() != 0) {
        ADD_FAILURE() << "lumora-versionlist failed: " << tool.readAllStandardError().toStdString();
        return {};
    }
    return ReadAll(output);
}

} // namespace lumora::test
