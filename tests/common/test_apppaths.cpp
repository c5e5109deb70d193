#include "common/apppaths.h"
#include "tests/support/scopedenv.h"
#include "tests/support/tempfolder.h"

#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace lumora {
namespace {

using test::ScopedEnv;

TEST(AppPaths, WritableProgramFolderKeepsTheData) {
    test::TempFolder folder;
    EXPECT_EQ(AppPaths::DataFolderFor(folder.path()), folder.path());
}

TEST(AppPaths, OtherwiseTheDataGoToTheUsersDataFolder) {
    // This folder does not exist and so cannot take the data, which forces the second choice.
    const QString unusable = QStringLiteral("/nonexistent/lumora/program");
    {
        ScopedEnv xdg("XDG_DATA_HOME", "/srv/data");
        EXPECT_EQ(AppPaths::DataFolderFor(unusable), QStringLiteral("/srv/data/varnel-lumora"));
    }
    {
        // A relative XDG_DATA_HOME is invalid and ignored.
        ScopedEnv xdg("XDG_DATA_HOME", "relative/data");
        EXPECT_EQ(AppPaths::DataFolderFor(unusable),
                  QDir::homePath() + QStringLiteral("/.local/share/varnel-lumora"));
    }
}

TEST(AppPaths, AnInstalledProgramFolderNeverKeepsTheData) {
    test::TempFolder folder;
    folder.write(QStringLiteral("installed.txt"), "installed\n");
    ScopedEnv xdg("XDG_DATA_HOME", "/srv/data");
    EXPECT_EQ(AppPaths::DataFolderFor(folder.path()), QStringLiteral("/srv/data/varnel-lumora"));
}

TEST(AppPaths, FilesLieWhereBothProgramsLookForThem) {
    // The two different roots show where each path belongs: help file and worker under the program
    // folder, the rest under the data folder.
    const AppPaths paths{QStringLiteral("/opt/lumora"), QStringLiteral("/home/u/data")};
    EXPECT_EQ(paths.projectsFile(), QStringLiteral("/home/u/data/Projects/projects.dat"));
    EXPECT_EQ(paths.clipFile(), QStringLiteral("/home/u/data/TMP/Clip/clip.dat"));
    EXPECT_EQ(paths.settingsFile(), QStringLiteral("/home/u/data/kvt.ini"));
    EXPECT_EQ(paths.instanceLockFile(), QStringLiteral("/home/u/data/SHE4.zw069en5w8a.lock"));
    EXPECT_EQ(paths.helpFile(), QStringLiteral("/opt/lumora/kvthelp.html"));
    EXPECT_EQ(paths.workerProgram(), QStringLiteral("/opt/lumora/qzupdate"));
}

TEST(AppPaths, LocateFindsTheRunningProgramsFolder) {
    const AppPaths paths = AppPaths::Locate();
    // The test binary must be named test_common, because it looks for itself in the folder found.
    EXPECT_TRUE(QFileInfo::exists(paths.programFolder + QStringLiteral("/test_common")));
}

} // namespace
} // namespace lumora
