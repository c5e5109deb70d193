#include "common/secondscounter.h"
#include "tests/support/printbytes.h"
#include "tests/support/tempfolder.h"
#include "workbench/store/coalescedsave.h"
#include "workbench/store/listfile.h"

#include <QEventLoop>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace lumora {
namespace {

RecordList ListOf(int records, const QByteArray& tag) {
    RecordList list;
    for (int i = 0; i < records; ++i)
        list.append(tag + QByteArray::number(i).rightJustified(1400, ' '));
    return list;
}

RecordList Load(const QString& path) {
    RecordList list;
    EXPECT_TRUE(LoadList(path, list));
    return list;
}

struct Outcome {
    QString path;
    bool ok;
    QString error;
};

class CoalescedSave : public ::testing::Test {
protected:
    void SetUp() override {
        QObject::connect(&saver, &CoalescedListSaver::saved, &saver,
                         [this](const QString& path, bool ok, const QString& error) {
                             outcomes.push_back({path, ok, error});
                         });
        QObject::connect(&saver, &CoalescedListSaver::settled, &saver, [this] { ++settled; });
    }

    test::TempFolder folder;
    SecondsCounter clock;
    SaveGate gate{clock};
    CoalescedListSaver saver{gate};
    std::vector<Outcome> outcomes;
    int settled = 0;
};

// Fifty changes in quick succession make two saves: the first at once, the last one after the
// interval; the file then holds the last list, whatever the caller did to its own list meanwhile.
TEST_F(CoalescedSave, manyChangesWithinTheIntervalMakeTwoSavesOfTheLastList) {
    const QString file = folder.file(QStringLiteral("urls.dat"));
    saver.setInterval(300);
    RecordList list = ListOf(200, "first");
    for (int change = 0; change < 50; ++change) {
        list[change] = "changed " + QByteArray::number(change);
        saver.request(file, list);
    }
    const RecordList last = list;
    list.clear();
    ASSERT_TRUE(QTest::qWaitFor([&] { return settled > 0; }, 10000));
    ASSERT_EQ(outcomes.size(), 2u);
    EXPECT_TRUE(outcomes[0].ok && outcomes[1].ok);
    EXPECT_FALSE(saver.busy());
    EXPECT_EQ(Load(file), last);
}

// Saves that follow each other without pause all land and are all reported, also to an event
// loop that wakes the moment the save thread reports.
TEST_F(CoalescedSave, everySaveLandsHoweverQuicklyTheyFollow) {
    const QString file = folder.file(QStringLiteral("urls.dat"));
    saver.setInterval(0);
    for (int round = 1; round <= 40; ++round) {
        saver.request(file, ListOf(round, "r"));
        QEventLoop loop;
        QObject::connect(&saver, &CoalescedListSaver::settled, &loop, &QEventLoop::quit);
        QTimer::singleShot(5000, &loop, &QEventLoop::quit);
        loop.exec();
        ASSERT_EQ(settled, round);
    }
    EXPECT_EQ(outcomes.size(), 40u);
    EXPECT_EQ(Load(file), ListOf(40, "r"));
}

// finish() (the program's end) writes what is pending at once and returns when it has landed.
TEST_F(CoalescedSave, finishWritesThePendingListAndWaits) {
    const QString file = folder.file(QStringLiteral("urls.dat"));
    saver.setInterval(60000);
    saver.request(file, ListOf(10, "a"));
    saver.request(file, ListOf(20, "b"));
    EXPECT_TRUE(saver.busy());
    saver.finish();
    EXPECT_FALSE(saver.busy());
    EXPECT_EQ(Load(file), ListOf(20, "b"));
    EXPECT_EQ(outcomes.size(), 2u);
    EXPECT_EQ(settled, 1);
}

// A request for another file writes the pending list of the first one first.
TEST_F(CoalescedSave, anotherFileDoesNotLoseThePendingList) {
    const QString one = folder.file(QStringLiteral("one.dat"));
    const QString two = folder.file(QStringLiteral("two.dat"));
    saver.setInterval(60000);
    saver.request(one, ListOf(3, "one-a"));
    saver.request(one, ListOf(4, "one-b"));
    saver.request(two, ListOf(5, "two"));
    saver.finish();
    EXPECT_EQ(Load(one), ListOf(4, "one-b"));
    EXPECT_EQ(Load(two), ListOf(5, "two"));
}

// A caller that saves the file itself drops the list waiting for that file, not another file's.
TEST_F(CoalescedSave, discardingDropsOnlyTheWaitingListOfThatFile) {
    const QString file = folder.file(QStringLiteral("urls.dat"));
    saver.setInterval(60000);
    saver.request(file, ListOf(3, "running"));
    saver.request(file, ListOf(4, "waiting"));
    saver.discardPending(folder.file(QStringLiteral("other.dat")));
    EXPECT_TRUE(saver.busy());
    saver.discardPending(file);
    saver.finish();
    EXPECT_EQ(Load(file), ListOf(3, "running"));
    EXPECT_EQ(outcomes.size(), 1u);
    EXPECT_EQ(settled, 1);

    saver.request(file, ListOf(5, "later"));
    saver.finish();
    saver.request(file, ListOf(6, "dropped"));
    saver.discardPending(file);
    EXPECT_FALSE(saver.busy());
    EXPECT_EQ(settled, 3) << "settled follows a discard that leaves nothing to wait for";
    EXPECT_EQ(Load(file), ListOf(5, "later"));
}

TEST_F(CoalescedSave, aFailureIsReportedWithItsReason) {
    const QString file = folder.file(QStringLiteral("missing/urls.dat"));
    saver.request(file, ListOf(3, "x"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !outcomes.empty(); }, 10000));
    EXPECT_EQ(outcomes[0].path, file);
    EXPECT_FALSE(outcomes[0].ok);
    EXPECT_FALSE(outcomes[0].error.isEmpty());
}

} // namespace
} // namespace lumora
