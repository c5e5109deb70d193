/*
 * Tests how a URL's earlier capture is set aside, compared with the new one and, when text or
 * image differ, kept in the project's history with an index entry. A test writes a first capture
 * and then calls update(), which sets the old files aside before it writes new ones, because
 * writing removes what is in place. The stamp made from count_ ties files set aside to the capture
 * the record describes. Later tests cover the limits on the history, damaged indexes, deletion and
 * the clipboard.
 */
#include "tests/support/recordfixtures.h"
#include "tests/support/tempfolder.h"
#include "workbench/history/capturekeeper.h"
#include "workbench/history/image/screenshotchange.h"
#include "workbench/urls/urlclipboard.h"
#include "workbench/urls/urlfiles.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

namespace lumora {
namespace {

// A project folder with one URL whose files a fake worker writes as the real one does: it removes
// each earlier file and writes a new one.
class CaptureKeeperTest : public ::testing::Test {
protected:
    QString project() const { return folder.file(QStringLiteral("project")); }
    QString history() const { return UrlHistoryFolder(project(), key); }

    // Returns void because ASSERT_TRUE leaves the function with a plain return. A failed open ends
    // only this helper, and the test that called it runs on.
    void capture(const QByteArray& text, QRect box = {}) {
        QImage screenshot(320, 240, QImage::Format_RGB32);
        screenshot.fill(Qt::white);
        if (!box.isNull()) {
            // The painter lives only in this block, so it has finished with the image before the
            // image is saved below.
            QPainter painter(&screenshot);
            painter.fillRect(box, Qt::blue);
        }
        for (const UrlFileKind& kind : kUrlFiles) {
            const QString path = UrlFilePath(project(), key, kind);
            QDir().mkpath(QFileInfo(path).path());
            QFile::remove(path);
            if (QByteArray(kind.extension) == ".png") {
                screenshot.save(path, "PNG");
                continue;
            }
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            // The text file gets the given text and the others their own extension, so a test can
            // tell which file it reads back: the .htm file holds ".htm".
            file.write(QByteArray(kind.extension) == ".txt" ? text : QByteArray(kind.extension));
        }
    }

    // One update of the URL: its files set aside, the new capture written, the two compared.
    KeepOutcome update(const QByteArray& text, QRect box = {}, int maxCaptures = 10) {
        // The stamp is still that of the old capture, as in the record. It decides whether files
        // left over from an earlier run are used or replaced.
        SetAsidePreviousCapture(project(), key, stamp(count_));
        capture(text, box);
        // The title differs at every update, "Title 0" then "Title 1", even when text and image
        // stay equal. A new title alone must not count as a change.
        const CaptureValues previous{stamp(count_), "200", "Title " + QByteArray::number(count_), "1234"};
        ++count_;
        const CaptureValues current{stamp(count_), "200", "Title " + QByteArray::number(count_), "1234"};
        return KeepPreviousCapture(project(), key, previous, current, maxCaptures, MeasureScreenshotChange);
    }
    // Month first: stamp(0) is 01/04/2027 10:10:00, the fourth of January. Starting the minutes at
    // 10 gives two digits without padding, and n from 0 to 49 gives valid times.
    static QByteArray stamp(int n) { return "01/04/2027 10:" + QByteArray::number(10 + n) + ":00"; }

    qint64 bytesUnder(const QString& path) const {
        qint64 bytes = 0;
        // Hidden files count too, so a leftover dot file in a capture's folder would show up as
        // extra bytes.
        QDirIterator it(path, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext())
            bytes += QFileInfo(it.next()).size();
        return bytes;
    }

    HistoryIndex index() const {
        HistoryIndex read;
        EXPECT_EQ(ReadHistoryIndex(history(), read), IndexRead::Read);
        return read;
    }

    test::TempFolder folder;
    QByteArray key = test::FixtureKey(3);
    // The number of the capture the record describes, raised by update(). GoogleTest builds a new
    // fixture for each test, so it starts at 0 again.
    int count_ = 0;
};

TEST_F(CaptureKeeperTest, AnUnchangedPageLeavesNothingBehind) {
    capture("one\ntwo\n");
    const KeepOutcome outcome = update("one\ntwo\n");
    EXPECT_TRUE(outcome.compared);
    EXPECT_FALSE(outcome.changed);
    EXPECT_FALSE(outcome.kept);
    EXPECT_EQ(outcome.change, CaptureChange{});
    EXPECT_FALSE(QFileInfo::exists(HistoryRoot(project()))) << "no bytes added for an unchanged page";
}

TEST_F(CaptureKeeperTest, AURLNeverCapturedHasNothingToCompare) {
    EXPECT_FALSE(SetAsidePreviousCapture(project(), key, {}));
    capture("first\n");
    const KeepOutcome outcome = KeepPreviousCapture(project(), key, {}, {}, 10, MeasureScreenshotChange);
    EXPECT_FALSE(outcome.compared);
    EXPECT_FALSE(QFileInfo::exists(history()));
}

// A run stopped or killed after its worker wrote new files but before the merge: the record still
// holds the earlier capture's values, and so must the next update's kept folder.
TEST_F(CaptureKeeperTest, FilesSetAsideByARunThatNeverMergedStandForTheRecordsCapture) {
    capture("first\n");
    ASSERT_TRUE(SetAsidePreviousCapture(project(), key, stamp(0)));
    capture("written by the stopped worker\n");

    // count_ is still 0, so update() passes stamp(0) again. That matches the files already set
    // aside, so they stay and the stopped worker's files are not taken for the earlier capture.
    const KeepOutcome outcome = update("second\n");
    ASSERT_TRUE(outcome.kept) << outcome.problem.toStdString();
    const QString kept = history() + u'/' + outcome.folder;
    EXPECT_EQ(test::ReadAll(KeptCaptureFile(kept, "Data", ".txt")), "first\n");
    EXPECT_EQ(outcome.change.textRemoved, 1);
    EXPECT_FALSE(QFileInfo::exists(kept + u"/.captured"));
}

// A run killed after its merge (the record saved with the new stamp) but before the comparison:
// what it set aside is older than the record, and the next update sets the current files aside.
TEST_F(CaptureKeeperTest, FilesSetAsideBeforeAMergedCaptureAreNotTakenForIt) {
    capture("first\n");
    ASSERT_TRUE(SetAsidePreviousCapture(project(), key, stamp(0)));
    capture("second\n");
    count_ = 1; // the merge gave the record stamp(1)

    // update() now passes stamp(1), which differs from the stamp(0) of the files set aside, so
    // "first" gives way to "second".
    const KeepOutcome outcome = update("third\n");
    ASSERT_TRUE(outcome.kept) << outcome.problem.toStdString();
    EXPECT_EQ(test::ReadAll(KeptCaptureFile(history() + u'/' + outcome.folder, "Data", ".txt")), "second\n");
}

TEST_F(CaptureKeeperTest, AChangedTextKeepsTheEarlierCaptureWithItsValuesAndMeasures) {
    capture("one\ntwo\nthree\n");
    const KeepOutcome outcome = update("one\n2\nthree\nfour\n");
    ASSERT_TRUE(outcome.kept) << outcome.problem.toStdString();
    // Line by line, "2" and "four" are new and "two" is gone, while "one" and "three" stay.
    EXPECT_EQ(outcome.change.textAdded, 2);
    EXPECT_EQ(outcome.change.textRemoved, 1);
    EXPECT_EQ(outcome.change.imageChange, 0.0);
    EXPECT_TRUE(outcome.change.regions.isEmpty());

    const HistoryIndex kept = index();
    ASSERT_EQ(kept.captures.size(), 1);
    const KeptCapture& earlier = kept.captures[0];
    // Made from stamp(0): 01/04/2027 10:10:00 becomes 20270104-101000, year first, so that names
    // sort by time.
    EXPECT_EQ(earlier.folder, QStringLiteral("20270104-101000"));
    EXPECT_EQ(earlier.captured, stamp(0));
    EXPECT_EQ(earlier.replacedBy, stamp(1));
    EXPECT_EQ(earlier.title, "Title 0");
    EXPECT_EQ(earlier.status, "200");
    EXPECT_EQ(earlier.change, outcome.change);
    const QString capture = history() + u'/' + earlier.folder;
    EXPECT_EQ(test::ReadAll(KeptCaptureFile(capture, "Data", ".txt")), "one\ntwo\nthree\n");
    EXPECT_EQ(test::ReadAll(KeptCaptureFile(capture, "Data", ".htm")), ".htm");
    EXPECT_FALSE(QImage(KeptCaptureFile(capture, "Screenshot", ".png")).isNull());
    EXPECT_EQ(earlier.bytes, bytesUnder(capture));
    EXPECT_FALSE(QFileInfo::exists(history() + QStringLiteral("/.pending")));
    // The current files are the new capture's, as before.
    EXPECT_EQ(test::ReadAll(UrlFilePath(project(), key, {"Data", ".txt"})), "one\n2\nthree\nfour\n");
}

TEST_F(CaptureKeeperTest, AChangedImageOnlyGivesNoTextChangeAndTheChangedRegion) {
    capture("same\n");
    const QRect box(40, 60, 50, 30);
    const KeepOutcome outcome = update("same\n", box);
    ASSERT_TRUE(outcome.kept);
    EXPECT_EQ(outcome.change.textAdded, 0);
    EXPECT_EQ(outcome.change.textRemoved, 0);
    // Each pixel of the blue box differs from white: 1500 of 76800, or 0.01953125.
    EXPECT_DOUBLE_EQ(outcome.change.imageChange, double(50 * 30) / (320 * 240));
    ASSERT_EQ(outcome.change.regions.size(), 1);
    // The region may be larger than the box, so the test asks only that it covers it.
    EXPECT_TRUE(outcome.change.regions[0].contains(box));
}

TEST_F(CaptureKeeperTest, OnlyTheNewestCapturesAreKept) {
    capture("v0\n");
    // The updates keep v0 to v4 with stamps 0 to 4, and v5 stays current. With a limit of 3 the
    // index ends with stamps 2, 3 and 4, oldest first.
    for (int n = 1; n <= 5; ++n)
        ASSERT_TRUE(update("v" + QByteArray::number(n) + "\n", {}, 3).kept);
    const HistoryIndex kept = index();
    ASSERT_EQ(kept.captures.size(), 3);
    EXPECT_EQ(kept.captures[0].captured, stamp(2));
    EXPECT_EQ(kept.captures[2].captured, stamp(4));
    const QStringList folders = QDir(history()).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    EXPECT_EQ(folders.size(), 3) << folders.join(u' ').toStdString();
    for (const KeptCapture& capture : kept.captures)
        EXPECT_TRUE(folders.contains(capture.folder));

    // No history at all: the change is still measured, nothing is kept.
    const KeepOutcome off = update("v6\n", {}, 0);
    EXPECT_TRUE(off.changed);
    EXPECT_FALSE(off.kept);
    EXPECT_EQ(off.change.textAdded, 1);
    // A limit of 0 also removes the captures kept under the earlier limit, along with the history
    // folder itself.
    EXPECT_FALSE(QFileInfo::exists(history()));
}

TEST_F(CaptureKeeperTest, TheProjectLimitRemovesTheOldestCapturesFirst) {
    capture("v0\n");
    for (int n = 1; n <= 4; ++n)
        ASSERT_TRUE(update("v" + QByteArray::number(n) + "\n").kept);
    const HistoryIndex before = index();
    ASSERT_EQ(before.captures.size(), 4);
    // The captures differ in just one digit of their text, so the size of the first stands for
    // each of the four.
    const qint64 one = before.captures[0].bytes;
    EXPECT_EQ(EnforceProjectLimit(project(), 4 * one), 0);
    // Room for two and a half captures: dropping one leaves three, still too much, and dropping
    // two leaves two. The return value is the number removed.
    EXPECT_EQ(EnforceProjectLimit(project(), 2 * one + one / 2), 2);
    const HistoryIndex after = index();
    ASSERT_EQ(after.captures.size(), 2);
    EXPECT_EQ(after.captures[0].captured, before.captures[2].captured);
    EXPECT_FALSE(QFileInfo::exists(history() + u'/' + before.captures[0].folder));
    EXPECT_TRUE(QFileInfo::exists(history() + u'/' + before.captures[3].folder));
}

// The project limit reads every URL's index: one it finds damaged is renamed aside and told too,
// and the others are still trimmed.
TEST_F(CaptureKeeperTest, TheProjectLimitTellsADamagedIndexItRenamesAside) {
    capture("v0\n");
    ASSERT_TRUE(update("v1\n").kept);
    const QString other = UrlHistoryFolder(project(), test::FixtureKey(4));
    ASSERT_TRUE(QDir().mkpath(other));
    QFile file(other + QStringLiteral("/index.json"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("{not json");
    file.close();

    QStringList problems;
    // A limit of 0 removes the one capture of the readable index. The damaged one adds a problem
    // but nothing to the count.
    EXPECT_EQ(EnforceProjectLimit(project(), 0, &problems), 1);
    ASSERT_EQ(problems.size(), 1);
    EXPECT_TRUE(problems[0].contains(other + QStringLiteral("/index.json.damaged")))
        << problems[0].toStdString();
    EXPECT_EQ(test::ReadAll(other + QStringLiteral("/index.json.damaged")), "{not json");
}

TEST_F(CaptureKeeperTest, ADamagedIndexIsRenamedAsideAndToldAndTheCapturesStay) {
    capture("v0\n");
    ASSERT_TRUE(update("v1\n").kept);
    const QString firstFolder = history() + u'/' + index().captures[0].folder;
    const QString indexFile = history() + QStringLiteral("/index.json");
    // The first case is well-formed JSON whose one capture names a folder outside the history, and
    // still no entry of it may come through. The last is an empty file, which counts as damaged
    // and not as a history without captures.
    for (const QByteArray& damage : {QByteArray("{\"version\":1,\"captures\":[{\"folder\":\"../../x\"}]}"),
                                     QByteArray("{not json"), QByteArray()}) {
        QFile file(indexFile);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(damage);
        file.close();
        HistoryIndex read;
        QString renamed;
        EXPECT_EQ(ReadHistoryIndex(history(), read, &renamed), IndexRead::Damaged) << damage.constData();
        EXPECT_TRUE(read.captures.isEmpty());
        EXPECT_EQ(test::ReadAll(renamed), damage);
        // Frees the .damaged name for the next round. The index itself is gone by now, renamed,
        // and the next open creates it anew.
        QFile::remove(renamed);
    }

    QFile file(indexFile);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("garbage");
    file.close();
    // A damaged index does not stop the update: the capture is kept, and problem tells of the
    // rename although kept is true.
    const KeepOutcome outcome = update("v2\n");
    EXPECT_TRUE(outcome.kept);
    EXPECT_TRUE(outcome.problem.contains(QStringLiteral("index.json.damaged")))
        << outcome.problem.toStdString();
    EXPECT_EQ(test::ReadAll(indexFile + QStringLiteral(".damaged")), "garbage");
    EXPECT_TRUE(QFileInfo(firstFolder).isDir()) << "the capture the damaged index listed is still there";
    // The new index starts from nothing and lists only the capture just kept. The older folder is
    // on disk but no longer in the index.
    EXPECT_EQ(index().captures.size(), 1);
}

TEST_F(CaptureKeeperTest, ADeletedURLTakesItsHistoryWithIt) {
    capture("v0\n");
    ASSERT_TRUE(update("v1\n").kept);
    const QByteArray other = test::FixtureKey(4);
    QDir().mkpath(UrlHistoryFolder(project(), other));
    DeleteUrlFiles(project(), key);
    EXPECT_FALSE(QFileInfo::exists(history()));
    EXPECT_FALSE(QFileInfo::exists(UrlFilePath(project(), key, {"Data", ".txt"})));
    EXPECT_TRUE(QFileInfo::exists(UrlHistoryFolder(project(), other)));
}

TEST_F(CaptureKeeperTest, CutAndPasteCarryTheHistoryToAnotherProjectUnderTheNewKey) {
    capture("v0\n");
    ASSERT_TRUE(update("v1\n").kept);
    ASSERT_TRUE(update("v2\n").kept);
    const HistoryIndex kept = index();
    const UrlClipboard clipboard(folder.file(QStringLiteral("TMP/Clip")));
    ASSERT_TRUE(clipboard.clear());
    const QByteArray record = test::MakeUrlRecord({key, "http://three.test/", "Three", "200"});
    QString error;
    ASSERT_TRUE(clipboard.fill(project(), {record}, true, &error)) << error.toStdString();
    // The cut removes the URL from its project afterwards.
    DeleteUrlFiles(project(), key);

    const QString target = folder.file(QStringLiteral("target"));
    const QByteArray newKey = test::FixtureKey(9);
    // The project's own files are deleted by now, so these can only come from what fill() put in
    // the clipboard folder.
    clipboard.giveFiles(key, target, newKey);
    HistoryIndex pasted;
    ASSERT_EQ(ReadHistoryIndex(UrlHistoryFolder(target, newKey), pasted), IndexRead::Read);
    ASSERT_EQ(pasted.captures.size(), 2);
    for (qsizetype n = 0; n < 2; ++n) {
        // Hash and order survive the new key. The two updates kept v0 and v1, so entry n holds "v"
        // plus n; v2 was the current text.
        EXPECT_EQ(pasted.captures[n].hash, kept.captures[n].hash);
        const QString capture = UrlHistoryFolder(target, newKey) + u'/' + pasted.captures[n].folder;
        EXPECT_EQ(test::ReadAll(KeptCaptureFile(capture, "Data", ".txt")),
                  "v" + QByteArray::number(n) + "\n");
    }
}

} // namespace
} // namespace lumora
