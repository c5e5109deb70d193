/*
 * Checks how new captures are compared with the ones they replace, and what a run leaves behind:
 * its record of changes, its changes page and the kept captures. A test attaches a CaptureHistory
 * to a host's callbacks, hands a row over, writes the new text, merges the row and lets the
 * history settle; the results are read only after that. The hosts are driven directly, so no
 * worker or network is involved. The last test joins ready-made records and touches no files.
 */
#include "common/fixedtext.h"
#include "tests/support/recordfixtures.h"
#include "tests/support/tempfolder.h"
#include "workbench/history/capturehistory.h"
#include "workbench/history/changespage.h"
#include "workbench/history/image/screenshotchange.h"
#include "workbench/store/records.h"
#include "workbench/update/updaterun.h"
#include "workbench/urls/urlfiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace lumora {
namespace {

// A run's host as the window and lumora build it, driven by hand: the hand-over, the worker's new
// files, the merge.
class CaptureHistoryTest : public ::testing::Test {
protected:
    // Two URLs captured on 01/03/2027, one second apart, each with its text file on disk as an
    // earlier run would have left it.
    void SetUp() override {
        for (int n = 0; n < 2; ++n) {
            list.append(
                test::MakeUrlRecord({test::FixtureKey(n + 1), "http://page.test/" + QByteArray::number(n),
                                     "Page", "200", "01/02/2020 10:00:00", "01/03/2027 10:00:00", '7'}));
            WriteUrlField(list, n, "01/03/2027 10:00:0" + QByteArray::number(n), UrlField::Captured);
            write(n, "text of page " + QByteArray::number(n) + "\r\n");
        }
        // The host's own steps are set before AttachHistory, so a test can see that attaching the
        // history does not displace them.
        host.handedOver = [this](qsizetype row) {
            handed.append(row);
        };
        // Moves the capture time on by one day, as a new capture would. The old and the new time
        // then differ, and a test can tell which of them was used.
        host.merge = [this](qsizetype row, const QByteArray&) {
            WriteUrlField(list, row, "01/04/2027 10:00:0" + QByteArray::number(row), UrlField::Captured);
        };
    }
    QString project() const { return folder.file(QStringLiteral("project")); }
    QByteArray key(int n) const { return test::FixtureKey(n + 1); }
    void write(int n, const QByteArray& text) const {
        const QString path = UrlFilePath(project(), key(n), {"Data", ".txt"});
        QDir().mkpath(QFileInfo(path).path());
        // There is nothing to remove at the first write, so the result is ignored. Later the new
        // text goes into a new file instead of over the old one.
        QFile::remove(path);
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    }
    // One URL of the run: handed over, captured anew, merged.
    void capture(int n, const QByteArray& text) {
        // The order matters: the old text must still be on disk at the hand-over, and the new one
        // must be there before the merge.
        host.handedOver(n);
        write(n, text);
        host.merge(n, {});
    }
    // Ends the run and waits up to 30 seconds for the comparisons. qWaitFor keeps the event loop
    // going meanwhile, so queued signals can arrive.
    static void Settle(CaptureHistory& history) {
        history.finish();
        ASSERT_TRUE(QTest::qWaitFor([&] { return history.settledNow(); }, 30000));
    }

    test::TempFolder folder;
    UrlList list;
    UpdateRunHost host;
    QList<qsizetype> handed;
};

TEST_F(CaptureHistoryTest, TheHostKeepsChangedPagesAndTheRunEndsWithItsRecordAndPage) {
    CaptureHistory history(project(), {}, MeasureScreenshotChange);
    // The record is looked up when the history asks for it, so it shows the list as it stands at
    // that moment.
    AttachHistory(host, history, [this](qsizetype row) { return list[row]; });
    // Set up before the first capture, so that no signal is missed.
    QSignalSpy compared(&history, &CaptureHistory::compared);
    capture(0, "text of page 0\r\na new line\r\n");
    capture(1, "text of page 1\r\n");
    EXPECT_EQ(handed, (QList<qsizetype>{0, 1})) << "the window's own steps still run";
    ASSERT_NO_FATAL_FAILURE(Settle(history));

    ASSERT_EQ(compared.size(), 2);
    for (const QList<QVariant>& signal : compared) {
        const bool changed = signal[1].toBool();
        const CaptureChange change = signal[2].value<CaptureChange>();
        // Each signal is matched by its key, so the test does not rely on the order in which the
        // comparisons end. Only page 0 has a new line; page 1 was written again with the same
        // text.
        EXPECT_EQ(changed, signal[0].toByteArray() == key(0));
        EXPECT_EQ(change.textAdded, changed ? 1 : 0);
        EXPECT_EQ(change.textRemoved, 0);
    }
    const UpdateChanges changes = ReadUpdateChanges(project());
    EXPECT_EQ(changes.compared, 2);
    ASSERT_EQ(changes.changed.size(), 1);
    EXPECT_EQ(changes.changed[0].key, key(0));
    EXPECT_EQ(changes.changed[0].url, "http://page.test/0");
    EXPECT_EQ(changes.changed[0].captured, "01/04/2027 10:00:00");
    // The change carries the time of the new capture, but the kept folder is named after the one
    // it replaced: 01/03/2027 10:00:00 becomes 20270103-100000.
    EXPECT_EQ(changes.changed[0].keptFolder, QStringLiteral("20270103-100000"));
    EXPECT_TRUE(QFileInfo(UrlHistoryFolder(project(), key(0)) + u"/20270103-100000").isDir());
    // An unchanged page keeps no earlier capture, not even an empty folder.
    EXPECT_FALSE(QFileInfo::exists(UrlHistoryFolder(project(), key(1))));
    const QByteArray page = test::ReadAll(ChangesPagePath(project()));
    EXPECT_TRUE(page.contains("http://page.test/0"));
    EXPECT_FALSE(page.contains("http://page.test/1"));
    EXPECT_TRUE(page.contains("<span class=\"add\">+a new line</span>")) << page.toStdString();

    // The next run changes nothing: its page says so.
    CaptureHistory again(project(), {}, MeasureScreenshotChange);
    // A host of its own, because the first one is still attached to the first history.
    UpdateRunHost second;
    second.handedOver = [](qsizetype) {
    };
    second.merge = [](qsizetype, const QByteArray&) {
    };
    AttachHistory(second, again, [this](qsizetype row) { return list[row]; });
    second.handedOver(0);
    second.merge(0, {});
    ASSERT_NO_FATAL_FAILURE(Settle(again));
    // The record is that of the latest run, so the page changed in the run before is no longer in
    // it.
    EXPECT_TRUE(ReadUpdateChanges(project()).changed.isEmpty());
    EXPECT_TRUE(test::ReadAll(ChangesPagePath(project())).contains("<p>No page changed</p>"));
}

// A run with the history off compares nothing: neither lumora changes nor the marks may take the
// changes of the run before it for its own.
TEST_F(CaptureHistoryTest, ARunWithTheHistoryOffLeavesNoEarlierRunsChangesStanding) {
    {
        // The block ends this history before the next one begins, as between two runs. The host
        // stays attached to it and must not be used after the block.
        CaptureHistory history(project(), {}, MeasureScreenshotChange);
        AttachHistory(host, history, [this](qsizetype row) { return list[row]; });
        capture(0, "text of page 0\r\na new line\r\n");
        ASSERT_NO_FATAL_FAILURE(Settle(history));
        ASSERT_EQ(ReadUpdateChanges(project()).changed.size(), 1);
    }
    // A first limit of 0 turns the history off.
    CaptureHistory off(project(), HistoryLimits{0, qint64(1) << 20}, MeasureScreenshotChange);
    UpdateRunHost second;
    second.handedOver = [](qsizetype) {
    };
    second.merge = [](qsizetype, const QByteArray&) {
    };
    AttachHistory(second, off, [this](qsizetype row) { return list[row]; });
    second.handedOver(0);
    // The text does differ, so the empty record below comes from the history being off and not
    // from equal pages.
    write(0, "text of page 0\r\nanother line\r\n");
    second.merge(0, {});
    QSignalSpy problems(&off, &CaptureHistory::problem);
    ASSERT_NO_FATAL_FAILURE(Settle(off));
    EXPECT_TRUE(problems.isEmpty());
    EXPECT_TRUE(ReadUpdateChanges(project()).changed.isEmpty());
    EXPECT_TRUE(QFileInfo(UrlHistoryFolder(project(), key(0))).isDir()) << "the kept captures stay";
}

TEST_F(CaptureHistoryTest, WithTheHistoryOffNothingIsSetAsideOrKept) {
    CaptureHistory history(project(), HistoryLimits{0, qint64(1) << 20}, MeasureScreenshotChange);
    AttachHistory(host, history, [this](qsizetype row) { return list[row]; });
    QSignalSpy compared(&history, &CaptureHistory::compared);
    capture(0, "something else\r\n");
    ASSERT_NO_FATAL_FAILURE(Settle(history));
    EXPECT_TRUE(compared.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(HistoryRoot(project())));
    // The page is written even so, and says why it lists no changes.
    EXPECT_TRUE(test::ReadAll(ChangesPagePath(project())).contains("The capture history is off"));
}

// The records of an update's shards make the record of one update: each URL once, with its latest
// capture (by its time, not its text), the pages compared added up and the run's time the earliest.
TEST(JoinUpdateChanges, TheShardsRecordsMakeOneUpdatesRecord) {
    const auto changed = [](const char* key, const char* captured) {
        ChangedUrl url;
        url.key = key;
        url.captured = captured;
        return url;
    };
    // "a" is in both records. As text "12/31/2026" sorts after "01/01/2027", so comparing the
    // strings would keep the older capture.
    const UpdateChanges first{QStringLiteral("2027-01-04T02:30:05+01:00"),
                              3,
                              {changed("a", "12/31/2026 23:59:58"), changed("b", "01/04/2027 02:30:11")}};
    const UpdateChanges second{QStringLiteral("2027-01-04T02:30:01+01:00"),
                               2,
                               {changed("c", "01/04/2027 02:30:12"), changed("a", "01/01/2027 00:00:01")}};
    // A shard that compared nothing has no time. Its empty string sorts before the others but must
    // not be taken for the earliest.
    const UpdateChanges none{QString(), 0, {}};

    const UpdateChanges joined = JoinUpdateChanges({first, none, second});
    EXPECT_EQ(joined.run, second.run);
    // 3 + 0 + 2.
    EXPECT_EQ(joined.compared, 5);
    ASSERT_EQ(joined.changed.size(), 3);
    // "a" appears once, although it came first in one record and last in the other, and it has the
    // later capture.
    EXPECT_EQ(joined.changed[0].key, "a");
    EXPECT_EQ(joined.changed[0].captured, "01/01/2027 00:00:01");
    EXPECT_EQ(joined.changed[1].key, "b");
    EXPECT_EQ(joined.changed[2].key, "c");
    EXPECT_TRUE(JoinUpdateChanges({}).changed.isEmpty());
}

} // namespace
} // namespace lumora
