/*
 * Exercises the clipboard that carries URL records and their files between projects, using real
 * folders on disk. The tests clear the clipboard, fill it from a project or write records
 * directly, and then look at both the files and what the clipboard reports. They also make filling
 * fail, and feed in keys that would lead out of the folders, to see that nothing else is touched.
 * Files are compared by content and by inode, which tells a link from a copy.
 */
#include "tests/support/filesizelimit.h"
#include "tests/support/recordfixtures.h"
#include "tests/support/tempfolder.h"
#include "workbench/urls/urlclipboard.h"
#include "workbench/urls/urlfiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace lumora {
namespace {

// GoogleTest builds a new fixture for each test, so every one starts with its own temporary folder
// and an untouched project holding the files of a single record.
class UrlClipboardTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Each file contains its own extension. A file that ends up under the wrong kind is
        // therefore caught by its content, not just by its presence.
        for (const UrlFileKind& kind : kUrlFiles)
            folder.write(QStringLiteral("project/") + QLatin1String(kind.folder) + QLatin1Char('/') +
                             QString::fromLatin1(key) + QLatin1String(kind.extension),
                         QByteArray(kind.extension));
    }
    QString project() const { return folder.file(QStringLiteral("project")); }
    QString clip() const { return folder.file(QStringLiteral("TMP/Clip")); }
    // Carries the same key as the files made in SetUp, which is how filling finds them.
    QByteArray record() const { return test::MakeUrlRecord({key, "http://seven.test/", "Seven", "200"}); }

    // Two paths with the same inode on one file system are the same file, so equality proves a
    // hard link. A failed stat gives 0, and two missing files would then look linked; the callers
    // read both files first for that reason.
    static ino_t Inode(const QString& path) {
        struct stat info {};
        return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_ino : 0;
    }

    test::TempFolder folder;
    QByteArray key = test::FixtureKey(7);
};

// Copy and cut both leave the project's files in place: a cut removes them itself, once its
// records are out of the project. A cut links, a copy copies.
TEST_F(UrlClipboardTest, FillPutsRecordsAndFilesThereAndLeavesTheProjectAsItWas) {
    const UrlClipboard clipboard(clip());
    // Clearing at the start of each round keeps the first round's copies from being mistaken for
    // the second's links. The linking round comes last, so the paste further down starts from
    // linked files.
    for (bool link : {false, true}) {
        ASSERT_TRUE(clipboard.clear());
        EXPECT_FALSE(clipboard.isFull());
        QString error;
        ASSERT_TRUE(clipboard.fill(project(), {record()}, link, &error)) << error.toStdString();
        EXPECT_TRUE(clipboard.isFull());
        EXPECT_EQ(clipboard.readRecords(), RecordList{record()});
        for (const UrlFileKind& kind : kUrlFiles) {
            const QString original = UrlFilePath(project(), key, kind);
            const QString clipped = ClipFilePath(clip(), key, kind);
            EXPECT_EQ(test::ReadAll(original), QByteArray(kind.extension));
            EXPECT_EQ(test::ReadAll(clipped), QByteArray(kind.extension));
            EXPECT_EQ(Inode(original) == Inode(clipped), link) << kind.extension;
        }
    }

    // Pasting copies them back under a new key; the clip keeps them for the next paste.
    const QByteArray newKey = test::FixtureKey(8);
    // The arguments are the key in the clipboard, the project to paste into and the new key there.
    clipboard.giveFiles(key, project(), newKey);
    for (const UrlFileKind& kind : kUrlFiles) {
        EXPECT_EQ(test::ReadAll(UrlFilePath(project(), newKey, kind)), QByteArray(kind.extension));
        EXPECT_TRUE(QFile::exists(ClipFilePath(clip(), key, kind)));
    }
}

TEST_F(UrlClipboardTest, FillThatFailsSaysWhatAndLeavesTheClipboardEmpty) {
    const UrlClipboard clipboard(clip());
    {
        // The folder cannot be made: a file is in its place.
        folder.write(QStringLiteral("TMP/Clip"), "in the way");
        // Clearing fails as well, since the folder cannot be put where the file stands.
        EXPECT_FALSE(clipboard.clear());
        QString error;
        EXPECT_FALSE(clipboard.fill(project(), {record()}, true, &error));
        EXPECT_TRUE(error.contains(QStringLiteral("Clip"))) << error.toStdString();
        EXPECT_FALSE(clipboard.isFull());
        // Frees the path again, or the second half would fail for the first half's reason.
        QFile::remove(clip());
    }
    {
        // A file cannot be copied whole (a full disk, as far as the copy can tell).
        folder.write(QStringLiteral("project/Screenshot/") + QString::fromLatin1(key) +
                         QStringLiteral(".png"),
                     QByteArray(64 * 1024, 'p'));
        ASSERT_TRUE(clipboard.clear());
        QString error;
        {
            // The limit of 8 KiB makes writing the 64 KiB screenshot fail part of the way through.
            // Filling has to copy here, because a link writes no data and would succeed. The inner
            // scope lifts the limit before the test goes on.
            const test::FileSizeLimit limit(8 * 1024);
            ASSERT_TRUE(limit.active());
            EXPECT_FALSE(clipboard.fill(project(), {record()}, false, &error));
        }
        EXPECT_TRUE(error.contains(QStringLiteral(".png"))) << error.toStdString();
        EXPECT_FALSE(clipboard.isFull());
        EXPECT_TRUE(QDir(clip()).isEmpty()) << "nothing half-clipped stays";
        // The project's own file keeps its full size. The index relies on the screenshot being the
        // second entry of kUrlFiles.
        EXPECT_EQ(QFileInfo(UrlFilePath(project(), key, kUrlFiles[1])).size(), 64 * 1024);
    }
}

TEST_F(UrlClipboardTest, RecordsGoToClipDatOnePerLine) {
    const UrlClipboard clipboard(clip());
    clipboard.clear();
    ASSERT_TRUE(clipboard.writeRecords({"first", "second"}));
    EXPECT_TRUE(clipboard.isFull());
    // The last record is closed by CR LF too, which makes 7 + 8 = 15 bytes, well above the limit
    // of 5 used below.
    EXPECT_EQ(test::ReadAll(clipboard.recordsFile()), QByteArray("first\r\nsecond\r\n"));
    EXPECT_EQ(clipboard.readRecords(), RecordList({"first", "second"}));
    // A clip.dat beyond the limit reads as nothing.
    EXPECT_TRUE(clipboard.readRecords(5).isEmpty());
}

TEST_F(UrlClipboardTest, DamagedKeysTouchNoFiles) {
    const UrlClipboard clipboard(clip());
    clipboard.clear();
    // From TMP/Clip a key of ../victim leads to this file once an extension is added, so using the
    // key unchecked as a file name would reach it.
    folder.write(QStringLiteral("TMP/victim.png"), "keep me");
    folder.write(QStringLiteral("victim.png"), "keep me too");
    clipboard.giveFiles("../victim", project(), test::FixtureKey(9));
    // A damaged key is no reason to fail: the record is still clipped, just without files, as the
    // lone clip.dat shows below. The caller may pass no place for an error text.
    ASSERT_TRUE(clipboard.fill(
        project(), {test::MakeUrlRecord({"../../victim.......", "http://x.test/", "", ""})}, true, nullptr));
    EXPECT_EQ(test::ReadAll(folder.file(QStringLiteral("TMP/victim.png"))), QByteArray("keep me"));
    EXPECT_EQ(test::ReadAll(folder.file(QStringLiteral("victim.png"))), QByteArray("keep me too"));
    EXPECT_EQ(QDir(clip()).entryList(QDir::Files), QStringList{QStringLiteral("clip.dat")});
}

} // namespace
} // namespace lumora
