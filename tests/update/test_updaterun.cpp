#include "common/resultrecord.h"
#include "tests/support/descriptorlimit.h"
#include "tests/support/printbytes.h"
#include "tests/support/processgone.h"
#include "tests/support/recordfixtures.h"
#include "tests/support/scopedenv.h"
#include "tests/support/tempfolder.h"
#include "workbench/store/records.h"
#include "workbench/update/resultmerge.h"
#include "workbench/update/updaterun.h"

#include <QFile>
#include <QTest>
#include <gtest/gtest.h>
#include <map>
#include <set>

namespace lumora {
namespace {

using test::ProcessGone;

// Builds the bytes a finished worker would leave. The marker is written over the first four bytes
// in place, so it has to be four bytes long itself, or the fields behind it would shift.
QByteArray Block(const QByteArray& code, const QByteArray& status, const QByteArray& title = "Title") {
    ResultValues values;
    values.resultCode = code;
    values.recordTime = "03/04/2025 10:11:12";
    values.pageStatus = status;
    values.statusTime = "03/04/2025 10:11:10";
    values.title = title;
    values.charset = "UTF-8";
    values.description = "About";
    values.keywords = "a, b";
    values.fileSize = "1536";
    values.lastModified = "03/01/2025 08:00:00";
    values.protocol = "HyperText Transfer Protocol";
    QByteArray block = BuildResultRecord(values);
    block.replace(0, 4, kCompletionMarker);
    return block;
}

TEST(MergeResult, outcomeAndStatusTextFollowCodeAndHttpStatus) {
    // The outcome needs both inputs. Code 7 with status 302 stays '7', but with 404 it drops to
    // '0', so a bad page status beats a good code. Codes 9 and 200 share digit '2' and the text of
    // code 6, while code 4 fails even with a 301.
    const struct {
        QByteArray code;
        QByteArray status;
        char digit;
        const char* statusText;
        const char* httpText;
    } cases[] = {
        {"7", "200", '7', "Ok", "200 Ok"},
        {"7", "302", '7', "Ok", "302 Found"},
        {"7", "404", '0', "Failed", "404 Not Found"},
        {"6", "200", '6', "Has errors", "200 Ok"},
        {"9", "200", '2', "Has errors", "200 Ok"},
        {"200", "200", '2', "Has errors", "200 Ok"},
        {"4", "301", '0', "Failed", "301 Moved Permanently"},
        {"0", "", '0', "Failed", "0"},
        {"", "", '0', "Failed", "0"},
    };
    for (const auto& c : cases) {
        const MergedResult merged = ReadMergedResult(Block(c.code, c.status));
        EXPECT_EQ(merged.outcomeDigit, c.digit) << c.code.constData() << "/" << c.status.constData();
        EXPECT_EQ(merged.statusText, QByteArray(c.statusText))
            << c.code.constData() << "/" << c.status.constData();
        EXPECT_EQ(merged.httpText.trimmed(), QByteArray(c.httpText)) << c.code.constData();
        // The text has a fixed width of 40 characters, which is why the comparison above trims it.
        EXPECT_EQ(merged.httpText.size(), 40);
        EXPECT_EQ(merged.failed, c.digit == '0');
    }
    // Trimming would hide blanks in front, so one case is compared byte for byte: "0" followed by
    // 39 blanks.
    EXPECT_EQ(ReadMergedResult(Block("0", "")).httpText, QByteArray("0 ").leftJustified(40, ' '));
}

TEST(MergeResult, theRecordTakesTheResultAndKeepsItsAddress) {
    // The address is 619 characters long (19 and 600), so a merge that rewrote or shortened it
    // would show. The block itself sets no address.
    const QByteArray longUrl = "http://example.org/" + QByteArray(600, 'x');
    UrlList list{
        test::MakeUrlRecord({test::FixtureKey(1), longUrl, "Old", "500", "01/02/2020 10:00:00", {}, '0'}),
        test::MakeUrlRecord({test::FixtureKey(2), "http://b/", "B", "", "01/02/2020 10:00:00", {}, ' '})};
    const UrlList before = list;

    // The carriage return and the line feed each become one blank, which is why the title is
    // expected with two blanks between its words.
    MergeResultIntoRecord(list, 0, Block("7", "200", "New\r\ntitle"));
    const QByteArray& record = list[0];
    EXPECT_EQ(ReadUrlField(record, UrlField::Url), longUrl);
    EXPECT_EQ(ReadUrlFlag(record, UrlFlag::OutcomeDigit), '7');
    EXPECT_EQ(ReadUrlFlag(record, UrlFlag::ActivityMark), '0');
    EXPECT_EQ(ReadUrlField(record, UrlField::PageTitle).trimmed(), QByteArray("New  title"));
    EXPECT_EQ(ReadUrlField(record, UrlField::HttpStatus).trimmed(), QByteArray("200"));
    // The two times of the block differ by two seconds so that a swap shows: the record time goes
    // to Captured, the status time to Updated.
    EXPECT_EQ(ReadUrlField(record, UrlField::Captured), QByteArray("03/04/2025 10:11:12"));
    EXPECT_EQ(ReadUrlField(record, UrlField::Updated), QByteArray("03/04/2025 10:11:10"));
    EXPECT_EQ(ReadUrlField(record, UrlField::Keywords).trimmed(), QByteArray("a, b"));
    EXPECT_EQ(ReadUrlField(record, UrlField::PageDescription).trimmed(), QByteArray("About"));
    const QByteArray header = ReadUrlField(record, UrlField::HeaderInfo);
    EXPECT_EQ(ReadHeaderPart(header, HeaderPart::ContentLength).trimmed(), QByteArray("1536"));
    EXPECT_EQ(ReadHeaderPart(header, HeaderPart::Charset).trimmed(), QByteArray("UTF-8"));
    // The neighbouring record must stay byte for byte as it was.
    EXPECT_EQ(list[1], before[1]);

    // The display text for an empty status is "0", but that zero must not find its way into the
    // record's own status field.
    MergeResultIntoRecord(list, 1, Block("0", ""));
    EXPECT_EQ(ReadUrlField(list[1], UrlField::HttpStatus).trimmed(), QByteArray())
        << "an empty status stays empty";
    EXPECT_EQ(ReadUrlFlag(list[1], UrlFlag::OutcomeDigit), '0');

    // The list has two records, so 2 is just past its end and -1 before its start. Both must leave
    // the list as it is.
    const UrlList merged = list;
    MergeResultIntoRecord(list, 2, Block("7", "200"));
    MergeResultIntoRecord(list, -1, Block("7", "200"));
    EXPECT_EQ(list, merged);
}

// Rows 0 to n-1 of a plain list; the selected ones as given.
struct FakeRows {
    qsizetype count = 0;
    std::set<qsizetype> selected;
    // The callbacks hold a pointer to this object, not a copy of the rows, so it must outlive the
    // host and later changes to count or selected are seen. Only the two callbacks that counting
    // needs are set here.
    UpdateRunHost host() const {
        UpdateRunHost h;
        h.rowCount = [this] {
            return count;
        };
        h.isSelected = [this](qsizetype row) {
            return selected.count(row) > 0;
        };
        return h;
    }
};

TEST(UpdateRun, theChoiceDecidesWhichRowsCount) {
    // With the first flag, counting goes from the selected row to the end: row 2 of 10 gives rows
    // 2 to 9, so 8. With the second, only selected rows count, and it wins when both are set: {2,
    // 5} gives 2, not 8. Without a selection either flag gives 0; with neither flag the selection
    // does not matter.
    const struct {
        std::set<qsizetype> selected;
        UpdateChoice choice;
        qsizetype expected;
    } cases[] = {
        {{2}, {false, false}, 10}, {{2}, {true, false}, 8}, {{2, 5}, {false, true}, 2},
        {{2, 5}, {true, true}, 2}, {{}, {true, false}, 0},  {{}, {false, true}, 0},
    };
    for (const auto& c : cases) {
        FakeRows rows{10, c.selected};
        EXPECT_EQ(UpdateRun::CountRows(rows.host(), c.choice), c.expected);
    }
}

// A run over a project of n rows with the stand-in worker in a program folder of its own. Each
// row's address ends in its number, or in a fragment that tells the stand-in how to behave.
class UpdateRunTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(
            QFile::copy(QStringLiteral(FAKE_WORKER_PROGRAM), program.file(QStringLiteral("qzupdate"))));
    }

    UpdateRunHost host(qsizetype rowCount) {
        rows.count = rowCount;
        UpdateRunHost h = rows.host();
        h.commandFor = [this](qsizetype row) {
            LoadCommand command;
            command.url = "http://example.org/" + QByteArray::number(row);
            if (behaviours.count(row))
                command.url += "#" + behaviours[row];
            command.urlKey = test::FixtureKey(int(row));
            return std::optional<LoadCommand>(command);
        };
        h.handedOver = [this](qsizetype row) {
            handedOver.push_back(row);
            inFlight.insert(row);
            // Measured right after the insertion, so it holds the highest number of rows that were
            // out at one time.
            maxInFlight = std::max(maxInFlight, qsizetype(inFlight.size()));
        };
        h.merge = [this](qsizetype row, const QByteArray& block) {
            merged.push_back(row);
            inFlight.erase(row);
            titles[row] = ParseResultRecord(block).title;
        };
        h.threadCount = [this] {
            return threads;
        };
        return h;
    }
    // Replaces an earlier run, which is destroyed here. The time limit is the one a slot gives its
    // worker; tests of hanging workers shorten it.
    void makeRun(int timeLimitMs = 60000) {
        WorkerSlotOptions options;
        options.programFolder = program.path();
        options.timeLimitMs = timeLimitMs;
        run = std::make_unique<UpdateRun>(options);
        QObject::connect(run.get(), &UpdateRun::finished, run.get(),
                         [this](UpdateRun::End end) { ends.push_back(end); });
    }
    bool waitForEnd(int boundMs = 30000) {
        // An end left over from an earlier run satisfies this at once, so ends must be cleared
        // before the next start.
        return QTest::qWaitFor([&] { return !ends.empty(); }, boundMs);
    }
    std::vector<qint64> workerIds() {
        std::vector<qint64> ids;
        for (int slot = 0; slot < kWorkerSlotCount; ++slot) {
            // A slot without a worker reports 0 and is left out.
            if (const qint64 id = run->slot(slot).workerProcessId())
                ids.push_back(id);
        }
        return ids;
    }

    test::TempFolder program;
    // Starts each test with the variable unset and puts the old value back afterwards, which also
    // undoes any qputenv a test makes.
    test::ScopedEnv behaviour{"LUMORA_FAKE_WORKER", QByteArray()};
    std::unique_ptr<UpdateRun> run;
    FakeRows rows;
    std::map<qsizetype, QByteArray> behaviours;
    int threads = 3;
    std::vector<UpdateRun::End> ends;
    std::vector<qsizetype> handedOver;
    std::vector<qsizetype> merged;
    std::map<qsizetype, QByteArray> titles;
    std::set<qsizetype> inFlight;
    qsizetype maxInFlight = 0;
};

TEST_F(UpdateRunTest, everyChosenRowIsHandedOverInOrderAndMergedOnce) {
    for (int threadCount : {3, 1}) {
        threads = threadCount;
        handedOver.clear();
        merged.clear();
        ends.clear();
        maxInFlight = 0;
        makeRun();
        rows.selected = {1};
        ASSERT_EQ(run->start(host(6), UpdateChoice{true, false}), UpdateRun::Start::Started);
        EXPECT_EQ(run->start(host(6), UpdateChoice{}), UpdateRun::Start::AlreadyRunning)
            << "one run at a time";
        ASSERT_TRUE(waitForEnd());
        EXPECT_EQ(ends, std::vector<UpdateRun::End>{UpdateRun::End::Finished});
        EXPECT_EQ(handedOver, (std::vector<qsizetype>{1, 2, 3, 4, 5})) << threadCount;
        // With three workers the results may come back in another order than the rows went out.
        // Comparing a sorted copy still shows a row that is missing or merged twice.
        std::vector<qsizetype> sorted = merged;
        std::sort(sorted.begin(), sorted.end());
        EXPECT_EQ(sorted, handedOver) << threadCount;
        EXPECT_LE(maxInFlight, threadCount);
        EXPECT_EQ(titles[5], QByteArray("http://example.org/5"))
            << "the stand-in reports the URL as its title";
    }
}

// Without its result blocks a run does not begin: no row goes to a worker and no end is sent, and
// the next start, with blocks to be had, runs as usual.
TEST_F(UpdateRunTest, withoutResultBlocksNothingStarts) {
    makeRun();
    UpdateRun::Start start = UpdateRun::Start::Started;
    {
        const test::NoNewDescriptors noDescriptors;
        start = run->start(host(3), UpdateChoice{});
    }
    EXPECT_EQ(start, UpdateRun::Start::NoResultBlocks);
    EXPECT_FALSE(run->blockError().isEmpty());
    EXPECT_FALSE(run->running());
    // Lets the event loop turn for a while, since a late hand-over or end would only show up
    // there.
    QTest::qWait(200);
    EXPECT_TRUE(handedOver.empty());
    EXPECT_TRUE(ends.empty());

    ASSERT_EQ(run->start(host(3), UpdateChoice{}), UpdateRun::Start::Started);
    ASSERT_TRUE(waitForEnd());
    EXPECT_EQ(merged.size(), 3u);
}

// Workers that crash or hang hold up nobody but their own row: the others go on through the free
// slots, the crashed row comes back at once and the hanging one at its limit.
TEST_F(UpdateRunTest, aCrashedOrHangingWorkerFreesItsSlotAndTheRunGoesOn) {
    behaviours = {{0, "crash"}, {2, "ignore-quit"}};
    threads = 2;
    makeRun(3000);
    ASSERT_EQ(run->start(host(6), UpdateChoice{}), UpdateRun::Start::Started);
    ASSERT_TRUE(waitForEnd());
    // Rows without a result are merged too, so the crashed and the hanging row count among the
    // six.
    ASSERT_EQ(merged.size(), 6u);
    EXPECT_EQ(merged.back(), 2) << "the hanging worker came back last, at its limit";
    EXPECT_EQ(titles[0], QByteArray());
    EXPECT_EQ(titles[2], QByteArray());
    EXPECT_EQ(titles[5], QByteArray("http://example.org/5"));
    // The hanging worker is told to quit as its slot gives it up; on a busy machine its note of
    // that may land a little after the run's end.
    const QString quits = program.file(QStringLiteral("quits.txt"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !test::ReadAll(quits).isEmpty(); }, 10000));
    // Exactly one line: only the hanging worker was told to quit, not the crashed one or those
    // that finished.
    EXPECT_EQ(test::ReadAll(quits), QByteArray("quit\n"));
}

TEST_F(UpdateRunTest, aStopLeavesTheRestAndTellsBusyWorkersToQuit) {
    qputenv("LUMORA_FAKE_WORKER", "ignore-quit"); // takes the command, never finishes
    threads = 2;
    makeRun();
    ASSERT_EQ(run->start(host(5), UpdateChoice{}), UpdateRun::Start::Started);
    // The stop comes once both workers have their command.
    ASSERT_TRUE(QTest::qWaitFor([&] { return run->slot(0).answered() && run->slot(1).answered(); }, 10000));
    run->stop();
    EXPECT_FALSE(run->running());
    ASSERT_TRUE(waitForEnd());
    EXPECT_EQ(ends, std::vector<UpdateRun::End>{UpdateRun::End::Stopped});
    EXPECT_EQ(handedOver, (std::vector<qsizetype>{0, 1}));
    EXPECT_TRUE(merged.empty());
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return test::ReadAll(program.file(QStringLiteral("quits.txt"))) == "quit\nquit\n"; }, 5000));
    // The slot and its block are given up although the worker only counts the quit command and
    // lives on.
    EXPECT_FALSE(run->slot(0).busy());
    EXPECT_FALSE(run->slot(0).hasBlock());
}

// Stop and close while the workers are still starting: nothing waits for them, and none is left.
TEST_F(UpdateRunTest, stopAndCloseDuringHandOversEndTheWorkersWithoutWaiting) {
    qputenv("LUMORA_FAKE_WORKER", "stubborn");
    for (const bool closing : {false, true}) {
        ends.clear();
        handedOver.clear();
        makeRun();
        threads = 3;
        ASSERT_EQ(run->start(host(5), UpdateChoice{}), UpdateRun::Start::Started);
        EXPECT_EQ(handedOver.size(), 1u) << "one start at a time, each from the event loop";
        ASSERT_TRUE(QTest::qWaitFor([&] { return handedOver.size() == 3; }, 5000));
        const std::vector<qint64> workers = workerIds();
        ASSERT_EQ(workers.size(), 3u);
        if (closing)
            run->close();
        else
            run->stop();
        EXPECT_FALSE(ProcessGone(workers[0])) << "ending a worker does not wait for it";
        ASSERT_TRUE(waitForEnd());
        EXPECT_EQ(ends.front(), closing ? UpdateRun::End::Closing : UpdateRun::End::Stopped);
        EXPECT_TRUE(
            QTest::qWaitFor([&] { return std::all_of(workers.begin(), workers.end(), ProcessGone); }, 10000))
            << "closing " << closing;
        EXPECT_TRUE(merged.empty());
        EXPECT_EQ(handedOver.size(), 3u);
    }
}

// A worker an earlier run left behind is ended before its slot takes a row of the next run.
TEST_F(UpdateRunTest, theNextRunEndsTheWorkersTheLastOneLeft) {
    qputenv("LUMORA_FAKE_WORKER", "ignore-quit");
    threads = 1;
    makeRun();
    ASSERT_EQ(run->start(host(1), UpdateChoice{}), UpdateRun::Start::Started);
    ASSERT_TRUE(QTest::qWaitFor([&] { return run->slot(0).answered(); }, 10000));
    // Taken before the stop, so that the old process can still be checked once the next run has
    // used the slot.
    const qint64 leftOver = run->slot(0).workerProcessId();
    run->stop();
    ASSERT_TRUE(waitForEnd());

    // Only workers started from here on see this. The old one read the variable when it started
    // and keeps ignoring quit commands.
    qputenv("LUMORA_FAKE_WORKER", "");
    ends.clear();
    handedOver.clear();
    ASSERT_EQ(run->start(host(2), UpdateChoice{}), UpdateRun::Start::Started);
    EXPECT_TRUE(handedOver.empty()) << "slot 0 waits for its old worker to end";
    ASSERT_TRUE(waitForEnd());
    EXPECT_TRUE(ProcessGone(leftOver));
    // One line means that SIGTERM ended the old worker alone; those of the second run finished by
    // themselves.
    EXPECT_EQ(test::ReadAll(program.file(QStringLiteral("terms.txt"))), QByteArray("term\n"));
    EXPECT_EQ(handedOver, (std::vector<qsizetype>{0, 1}));
    EXPECT_EQ(titles[1], QByteArray("http://example.org/1"));
}

TEST_F(UpdateRunTest, aRunWithNothingToDoEndsAtOnce) {
    makeRun();
    rows.selected = {};
    // Only selected rows are asked for and none is selected. The start still succeeds and the end
    // still arrives, so a caller waiting for it does not hang.
    ASSERT_EQ(run->start(host(4), UpdateChoice{false, true}), UpdateRun::Start::Started);
    ASSERT_TRUE(waitForEnd(5000));
    EXPECT_EQ(ends, std::vector<UpdateRun::End>{UpdateRun::End::Finished});
    EXPECT_TRUE(handedOver.empty());
}

} // namespace
} // namespace lumora
