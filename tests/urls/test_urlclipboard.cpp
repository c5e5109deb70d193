#include "tests/support/recordfixtures.h"
#include "tests/support/tempfolder.h"
#include "workbench/urls/urlclipboard.h"
#include "workbench/urls/urlfiles.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace lumora {
namespace {

class UrlClipboardTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (const UrlFileKind& kind : kUrlFiles)
            folder.write(QStringLiteral("project/") + QLatin1String(kind.folder) + QLatin1Char('/') +
                             QString::fromLatin1(key) + QLatin1String(kind.extension),
                         QByteArray(kind.extension));
    }
    QString project() const { return folder.file(QStringLiteral("project")); }
    QString clip() const { return folder.file(QStringLiteral("TMP/Clip")); }

    test::TempFolder folder;
    QByteArray key = test::FixtureKey(7);
};

TEST_F(UrlClipboardTest, CopyKeepsTheFilesCutMovesThem) {
    const UrlClipboard clipboard(clip());
    clipboard.clear();
    EXPECT_FALSE(clipboard.isFull());
    clipboard.takeFiles(project(), key, false);
    for (const UrlFileKind& kind : kUrlFiles) {
        EXPECT_TRUE(QFile::exists(UrlFilePath(project(), key, kind)));
        EXPECT_EQ(test::ReadAll(ClipFilePath(clip(), key, kind)), QByteArray(kind.extension));
    }
    clipboard.clear();
    EXPECT_TRUE(QDir(clip()).isEmpty());
    clipboard.takeFiles(project(), key, true);
    for (const UrlFileKind& kind : kUrlFiles) {
        EXPECT_FALSE(QFile::exists(UrlFilePath(project(), key, kind)));
        EXPECT_TRUE(QFile::exists(ClipFilePath(clip(), key, kind)));
    }

    // Pasting copies them back under a new key; the clip keeps them for the next paste.
    const QByteArray newKey = test::FixtureKey(8);
    clipboard.giveFiles(key, project(), newKey);
    for (const UrlFileKind& kind : kUrlFiles) {
        EXPECT_EQ(test::ReadAll(UrlFilePath(project(), newKey, kind)), QByteArray(kind.extension));
        EXPECT_TRUE(QFile::exists(ClipFilePath(clip(), key, kind)));
    }
}

TEST_F(UrlClipboardTest, RecordsGoToClipDatOnePerLine) {
    const UrlClipboard clipboard(clip());
    clipboard.clear();
    ASSERT_TRUE(clipboard.writeRecords({"first", "second"}));
    EXPECT_TRUE(clipboard.isFull());
    EXPECT_EQ(test::ReadAll(clipboard.recordsFile()), QByteArray("first\r\nsecond\r\n"));
    EXPECT_EQ(clipboard.readRecords(), RecordList({"first", "second"}));
    // A clip.dat beyond the limit reads as nothing.
    EXPECT_TRUE(clipboard.readRecords(5).isEmpty());
}

TEST_F(UrlClipboardTest, DamagedKeysTouchNoFiles) {
    const UrlClipboard clipboard(clip());
    clipboard.clear();
    folder.write(QStringLiteral("TMP/victim.png"), "keep me");
    clipboard.giveFiles("../victim", project(), test::FixtureKey(9));
    clipboard.takeFiles(project(), "../../victim", true);
    EXPECT_EQ(test::ReadAll(folder.file(QStringLiteral("TMP/victim.png"))), QByteArray("keep me"));
    EXPECT_TRUE(QDir(clip()).isEmpty());
}

} // namespace
} // namespace lumora
