/*
 * Checks how the two [History] values are read from INI text and how they survive a write. The
 * first test hands text straight to ReadSettings; the second goes through a file on disk, where it
 * reads, changes two values, writes and reads again. Both build a secret store in a temporary
 * folder of their own, because the reading and writing calls take one.
 */
#include "tests/support/tempfolder.h"
#include "workbench/store/inifile.h"
#include "workbench/store/secretstore.h"
#include "workbench/store/settings.h"

#include <gtest/gtest.h>

namespace lumora {
namespace {

TEST(HistorySettings, TheHistorySectionFallsBackToItsDefaultsOutsideItsRange) {
    test::TempFolder folder;
    const SecretStore secrets(folder.file(QStringLiteral("secret.key")));
    struct Case {
        const char* text;
        int captures;
        int mib;
    };
    // The lower ends differ: Captures=0 is kept as it stands, while ProjectMiB=0 falls back to
    // 1024. A word in place of a number, such as "many", falls back like a number out of range.
    const Case cases[] = {
        {"", 10, 1024},
        {"[History]\nCaptures=0\nProjectMiB=1\n", 0, 1},
        {"[History]\nCaptures=3\nProjectMiB=50\n", 3, 50},
        {"[History]\nCaptures=-1\nProjectMiB=0\n", 10, 1024},
        {"[History]\nCaptures=1001\nProjectMiB=many\n", 10, 1024},
    };
    for (const Case& c : cases) {
        const Settings s = ReadSettings(IniFile::FromText(c.text), QSize(1024, 768), secrets);
        EXPECT_EQ(s.historyCaptures, c.captures) << c.text;
        EXPECT_EQ(s.historyMiB, c.mib) << c.text;
    }
}

TEST(HistorySettings, TheOptionsWriteKeepsTheHistorySection) {
    test::TempFolder folder;
    const SecretStore secrets(folder.file(QStringLiteral("secret.key")));
    const QString ini = folder.write(QStringLiteral("kvt.ini"), "[Window]\nSH=300\n");
    Settings s = ReadSettings(ini, QSize(1024, 768), secrets);
    s.historyCaptures = 0;
    s.historyMiB = 64;
    ASSERT_TRUE(WriteProgramSettings(ini, s, secrets));
    const Settings read = ReadSettings(ini, QSize(1024, 768), secrets);
    EXPECT_EQ(read.historyCaptures, 0);
    EXPECT_EQ(read.historyMiB, 64);
    EXPECT_EQ(read.window.sh, 300) << "the other sections stay";
}

} // namespace
} // namespace lumora
