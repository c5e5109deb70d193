/*
 * Runs the desktop install script as a real process and checks the files it leaves. Every run gets
 * a data folder inside the test's temporary folder, so nothing reaches the user's own menu or
 * icons. One test installs an entry with its icons and removes them again; the other passes
 * programs the script must refuse and expects exit code 1 with no entry written.
 */
#include "tests/support/tempfolder.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <gtest/gtest.h>

namespace lumora {
namespace {

using namespace Qt::Literals::StringLiterals;

constexpr int kSizes[] = {16, 22, 24, 32, 48, 64, 128, 256};

class InstallDesktop : public ::testing::Test {
protected:
    // Runs the script with the data folder of the test; its exit code.
    int run(const QStringList& arguments) {
        QProcess script;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // Set in a copy of the environment that only the script receives; the test process keeps
        // its own.
        environment.insert(u"XDG_DATA_HOME"_s, data);
        script.setProcessEnvironment(environment);
        // Adjacent literals are joined before the suffix applies, so the folder macro becomes part
        // of one UTF-16 string.
        script.start(u"" LUMORA_SOURCE_DIR "/scripts/install-desktop.sh"_s, arguments);
        EXPECT_TRUE(script.waitForFinished(60000));
        // Both streams are kept, so failure messages show the errors and a test can search them.
        output = script.readAllStandardOutput() + script.readAllStandardError();
        return script.exitCode();
    }
    QString program(const QString& name) {
        const QString path = folder.write(name, "#!/bin/sh\n");
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return path;
    }
    QStringList filesUnder(const QString& path) const {
        QStringList files;
        QDirIterator it(path, QDir::Files, QDirIterator::Subdirectories);
        // Cuts off the folder and the slash after it. The iterator promises no order, hence the
        // sort below.
        while (it.hasNext())
            files.append(it.next().mid(path.size() + 1));
        files.sort();
        return files;
    }

    test::TempFolder folder;
    // Must stay declared after `folder`, because members are initialised in the order of their
    // declaration.
    QString data = folder.file(u"data"_s);
    QByteArray output;
};

TEST_F(InstallDesktop, InstallsTheEntryAndIconsForTheUserAndRemovesThemAgain) {
    // The blank in the folder name is deliberate: Exec must quote the path, while TryExec holds it
    // bare.
    const QString kvt = program(u"my programs/kvt"_s);
    // An entry the script did not install, which has to survive the removal.
    folder.write(u"data/applications/someone-else.desktop"_s, "[Desktop Entry]\n");
    ASSERT_EQ(run({kvt}), 0) << output.toStdString();

    const QByteArray entry = test::ReadAll(data + u"/applications/varnel-lumora.desktop"_s);
    EXPECT_TRUE(entry.startsWith("[Desktop Entry]\n"));
    EXPECT_TRUE(entry.contains(QByteArray("\nExec=\"" + kvt.toUtf8() + "\"\n"))) << entry.toStdString();
    EXPECT_TRUE(entry.contains(QByteArray("\nTryExec=" + kvt.toUtf8() + "\n")));
    EXPECT_TRUE(entry.contains("\nIcon=varnel-lumora\n"));
    EXPECT_TRUE(entry.contains("\nName=Varnel Lumora\n"));
    for (int size : kSizes) {
        const QImage icon(data + u"/icons/hicolor/%1x%1/apps/varnel-lumora.png"_s.arg(size));
        // An icon that is missing or unreadable loads as a null image of size 0 x 0, so this
        // catches that as well.
        EXPECT_EQ(icon.size(), QSize(size, size)) << size;
    }

    ASSERT_EQ(run({u"--remove"_s}), 0) << output.toStdString();
    // Only files are listed, so empty folders left behind do not count.
    EXPECT_EQ(filesUnder(data), QStringList{u"applications/someone-else.desktop"_s})
        << "only what the script installed goes";
}

TEST_F(InstallDesktop, RefusesWhatCannotBeStartedOrNamed) {
    EXPECT_EQ(run({folder.file(u"missing/kvt"_s)}), 1);
    // This program exists and can be executed; it is the $ in its path that makes the script
    // refuse it.
    EXPECT_EQ(run({program(u"cost$HOME/kvt"_s)}), 1);
    EXPECT_TRUE(output.contains("cannot be named")) << output.toStdString();
    EXPECT_FALSE(QFile::exists(data + u"/applications/varnel-lumora.desktop"_s));
}

} // namespace
} // namespace lumora
