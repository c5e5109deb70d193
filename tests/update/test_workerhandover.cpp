#include "common/resultblock.h"
#include "common/workerchannel.h"
#include "tests/support/printbytes.h"
#include "tests/support/tempfolder.h"
#include "workbench/update/workerhandover.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QThread>
#include <cerrno>
#include <csignal>
#include <gtest/gtest.h>

namespace lumora {
namespace {

using State = HandoverPoll::State;

// A clock that stands still until a test or a pause callback moves it, so the time limit can be
// met to the second without waiting. The hand-overs hold a pointer to it and see each change at
// once.
class FakeClock : public SecondsClock {
public:
    qint64 seconds() const override { return now; }
    qint64 now = 1000;
};

// Signal 0 sends nothing and only checks whether the process exists. Only ESRCH means gone; being
// refused permission would mean that it is there. An ended child still exists until its parent has
// collected it. An id of 0 is no worker and never counts as gone, since kill() would take it for
// the caller's own process group.
bool ProcessGone(qint64 pid) {
    return pid > 0 && ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH;
}

// Each test gets a program folder of its own, so its slot names meet no other test's worker.
class Handover : public ::testing::Test {
protected:
    // Cleared before and after, so that a behaviour neither comes in from outside nor reaches the
    // next test.
    void SetUp() override { qunsetenv("LUMORA_FAKE_WORKER"); }
    void TearDown() override { qunsetenv("LUMORA_FAKE_WORKER"); }

    void installWorker() {
        ASSERT_TRUE(
            QFile::copy(QStringLiteral(FAKE_WORKER_PROGRAM), program.file(QStringLiteral("qzupdate"))));
    }
    static void behave(const char* behaviour) { qputenv("LUMORA_FAKE_WORKER", behaviour); }

    // Real pauses for tests that wait for a real process; the fake clock moves a second for every
    // twenty of them, so a worker that never comes up still ends the search.
    std::unique_ptr<WorkerHandover> makeHandover(int slot, int answerTimeoutMs = 5000) {
        WorkerHandoverOptions options;
        options.programFolder = program.path();
        options.clock = &clock;
        options.pause = [this](int ms) {
            QThread::msleep(static_cast<unsigned long>(ms));
            if (++pauses % 20 == 0)
                ++clock.now;
        };
        options.answerTimeoutMs = answerTimeoutMs;
        auto handover = std::make_unique<WorkerHandover>(slot, options);
        // Without a block handOver() refuses to work, so it is made here for the tests that use
        // this helper.
        EXPECT_TRUE(handover->createBlock());
        return handover;
    }

    LoadCommand command() const {
        LoadCommand c;
        c.url = "https://example.org/page";
        c.projectFolder = QFile::encodeName(program.file(QStringLiteral("Projects/k1")));
        c.urlKey = "0123456789abcdefghi";
        c.screenshotFormat = "PNG";
        c.thumbnailFormat = "JPG";
        return c;
    }

    // Polls until the slot leaves Waiting. Only a broken worker makes the bound matter.
    HandoverPoll pollUntilSettled(WorkerHandover& handover) {
        // Measured in real time, because the fake clock does not move while polling. If it runs
        // out, the caller gets Waiting back and its check fails.
        const QDeadlineTimer bound(15000);
        HandoverPoll result = handover.poll();
        while (result.state == State::Waiting && !bound.hasExpired()) {
            QThread::msleep(10);
            result = handover.poll();
        }
        return result;
    }

    QByteArray quitsReceived() const { return test::ReadAll(program.file(QStringLiteral("quits.txt"))); }

    test::TempFolder program;
    FakeClock clock;
    int pauses = 0;
};

TEST_F(Handover, TheWorkersResultIsTakenAndTheBlockEmptied) {
    installWorker();
    auto handover = makeHandover(4);
    ASSERT_TRUE(handover->handOver(command()));
    EXPECT_TRUE(handover->busy());

    const HandoverPoll result = pollUntilSettled(*handover);
    ASSERT_EQ(result.state, State::Complete);
    EXPECT_EQ(result.blockText.left(4), QByteArray("7301"));
    EXPECT_EQ(result.blockText.size(), kResultRecordSize);
    EXPECT_EQ(result.values.resultCode, QByteArray("7"));
    EXPECT_EQ(result.values.pageStatus, QByteArray("200"));
    EXPECT_EQ(result.values.recordTime, QByteArray("01/02/2024 03:04:05"));
    EXPECT_EQ(result.values.title, command().url);
    EXPECT_EQ(result.values.description, command().projectFolder);
    EXPECT_EQ(result.values.keywords, command().urlKey);
    EXPECT_EQ(result.values.protocol, QByteArray("HyperText Transfer Protocol"));
    // The worker got the command byte for byte.
    EXPECT_EQ(test::ReadAll(program.file(QStringLiteral("load.bin"))), EncodeLoadCommand(command()));

    // Taking the result frees the slot, so Complete comes only once.
    EXPECT_FALSE(handover->busy());
    EXPECT_EQ(handover->poll().state, State::Idle);
    // Opened by name, as a worker would, to see what the hand-over left in it: blanks throughout,
    // so no marker of the old result remains for the next row.
    std::optional<ResultBlock> block = ResultBlock::Open(handover->blockName());
    ASSERT_TRUE(block);
    EXPECT_EQ(block->read(), QByteArray(kResultRecordSize, ' '));
    // A worker that finishes by itself is sent no quit command.
    EXPECT_TRUE(quitsReceived().isEmpty());
}

// A failed start does not free the slot. It stays busy without a process, passes through the time
// limit and then gives an empty result, so the row still comes to an end.
TEST_F(Handover, AWorkerThatCannotStartKeepsTheSlotUntilItsTimeLimit) {
    struct Case {
        const char* what;
        std::function<void(test::TempFolder&)> prepare;
    };
    const Case cases[] = {
        {"no program",
         [](test::TempFolder&) {
         }},
        {"not executable",
         [](test::TempFolder& folder) {
             // Written as a plain file without permission to execute, so it exists but cannot be
             // started.
             folder.write(QStringLiteral("qzupdate"), "#!/bin/sh\nexit 0\n");
         }},
    };
    for (const Case& c : cases) {
        test::TempFolder folder;
        c.prepare(folder);
        WorkerHandoverOptions options;
        options.programFolder = folder.path();
        options.clock = &clock;
        int searchPauses = 0;
        options.pause = [&](int) {
            ++searchPauses;
        };
        WorkerHandover handover(0, options);
        ASSERT_TRUE(handover.createBlock());

        EXPECT_FALSE(handover.handOver(command())) << c.what;
        EXPECT_EQ(searchPauses, 0) << c.what << ": no search without a worker";
        EXPECT_EQ(handover.workerProcessId(), 0) << c.what;
        EXPECT_TRUE(handover.busy()) << c.what;
        // The limit is reached at exactly kTimeLimitSeconds: one second earlier the slot still
        // waits.
        clock.now = handover.commandSentAt() + WorkerHandover::kTimeLimitSeconds - 1;
        EXPECT_EQ(handover.poll().state, State::Waiting) << c.what;
        clock.now += 1;
        EXPECT_EQ(handover.poll().state, State::TimeLimit) << c.what;
        // TimeLimit is reported by one poll and the empty result by the next, even though the
        // clock has not moved in between.
        const HandoverPoll result = handover.poll();
        EXPECT_EQ(result.state, State::Complete) << c.what;
        EXPECT_EQ(result.values, ResultValues{}) << c.what;
        EXPECT_FALSE(handover.busy()) << c.what;
    }
}

TEST_F(Handover, TheSearchForTheWorkersSocketEnds) {
    installWorker();
    behave("dies");
    struct Case {
        bool closing;
        int expectedPauses;
    };
    // Each pause moves the clock a second: the search goes on until the clock has moved more
    // than 3 seconds, or stops after the first pause when the program is closing.
    for (const Case c : {Case{false, 4}, Case{true, 1}}) {
        WorkerHandoverOptions options;
        options.programFolder = program.path();
        options.clock = &clock;
        int searchPauses = 0;
        options.pause = [&](int) {
            ++searchPauses;
            ++clock.now;
        };
        options.isClosing = [&] {
            return c.closing;
        };
        WorkerHandover handover(1, options);
        ASSERT_TRUE(handover.createBlock());
        const qint64 start = clock.now;

        EXPECT_FALSE(handover.handOver(command()));
        EXPECT_EQ(searchPauses, c.expectedPauses) << "closing " << c.closing;
        // The time limit counts from the end of the search, not from the call, so a slow start
        // does not shorten the worker's time.
        EXPECT_EQ(handover.commandSentAt(), start + c.expectedPauses);
        EXPECT_TRUE(handover.busy());
        EXPECT_EQ(handover.poll().state, State::Waiting);
    }
}

TEST_F(Handover, ASilentWorkerDoesNotHoldTheWorkbench) {
    installWorker();
    behave("silent");
    // The worker sleeps for 30 seconds after taking the command. The short answer timeout makes
    // handOver() give up after 200 ms.
    auto handover = makeHandover(2, 200);

    EXPECT_FALSE(handover->handOver(command()));
    EXPECT_TRUE(handover->busy());
    EXPECT_EQ(test::ReadAll(program.file(QStringLiteral("load.bin"))), EncodeLoadCommand(command()))
        << "the command reached the worker, only its answer did not come";
    // The missing answer does not free the slot, since the worker may still be at work.
    EXPECT_EQ(handover->poll().state, State::Waiting);
}

TEST_F(Handover, AtTheTimeLimitTheWorkbenchQuitsTheWorkerAndCompletesTheBlock) {
    installWorker();
    behave("ignore-quit");
    auto handover = makeHandover(7);
    ASSERT_TRUE(handover->handOver(command()));

    clock.now = handover->commandSentAt() + WorkerHandover::kTimeLimitSeconds - 1;
    EXPECT_EQ(handover->poll().state, State::Waiting);
    EXPECT_TRUE(quitsReceived().isEmpty());

    clock.now += 1;
    EXPECT_EQ(handover->poll().state, State::TimeLimit);
    // The quit command is answered only after the worker handled it.
    EXPECT_EQ(quitsReceived(), QByteArray("quit\n"));

    // However late the next poll comes, it completes the block and does not report the limit
    // again.
    clock.now += 100;
    const HandoverPoll result = handover->poll();
    ASSERT_EQ(result.state, State::Complete);
    // The worker wrote nothing. The hand-over sets the marker itself, and the blanks behind it
    // read as empty values.
    EXPECT_EQ(result.blockText, "7301" + QByteArray(kResultRecordSize - 4, ' '));
    EXPECT_TRUE(result.values.resultCode.isEmpty());
    EXPECT_TRUE(result.values.pageStatus.isEmpty());
    EXPECT_EQ(handover->poll().state, State::Idle);
    EXPECT_EQ(quitsReceived(), QByteArray("quit\n")) << "the quit command goes out once";

    // The worker that ignored the quit command is ended with its hand-over, and its socket goes too.
    const qint64 worker = handover->workerProcessId();
    // Noted before the reset, as the hand-over cannot be asked afterwards.
    const QString socket = handover->socketPath();
    EXPECT_TRUE(QFile::exists(socket));
    handover.reset();
    EXPECT_TRUE(ProcessGone(worker));
    EXPECT_FALSE(QFile::exists(socket));
}

TEST_F(Handover, ThePreviousWorkerOfTheSlotIsEndedBeforeTheNextStarts) {
    installWorker();
    // "ignore-quit" goes on SIGTERM; "stubborn" ignores it and has to be killed after the grace time.
    for (const char* previous : {"ignore-quit", "stubborn"}) {
        auto handover = makeHandover(9);
        behave(previous);
        ASSERT_TRUE(handover->handOver(command())) << previous;
        const qint64 oldWorker = handover->workerProcessId();
        ASSERT_GT(oldWorker, 0);
        // Going past the limit frees the slot although its worker is still running, which is the
        // state the next hand-over has to deal with.
        clock.now = handover->commandSentAt() + WorkerHandover::kTimeLimitSeconds;
        ASSERT_EQ(handover->poll().state, State::TimeLimit);
        ASSERT_EQ(handover->poll().state, State::Complete);
        EXPECT_FALSE(ProcessGone(oldWorker)) << previous << ": it ignored the quit command";

        behave("");
        LoadCommand next = command();
        next.url = "https://example.org/next";
        // By the time this returns, the old worker must have ended. Otherwise two workers would
        // share one block and one socket path.
        ASSERT_TRUE(handover->handOver(next)) << previous;
        EXPECT_TRUE(ProcessGone(oldWorker)) << previous;
        EXPECT_NE(handover->workerProcessId(), oldWorker);
        // The worker that goes on SIGTERM leaves a line in its handler. The stubborn one leaves no
        // file, and ReadAll() gives empty bytes for that.
        EXPECT_EQ(test::ReadAll(program.file(QStringLiteral("terms.txt"))),
                  QByteArray(previous == QByteArrayView("stubborn") ? "" : "term\n"))
            << previous << ": SIGTERM comes first";

        const HandoverPoll result = pollUntilSettled(*handover);
        ASSERT_EQ(result.state, State::Complete) << previous;
        EXPECT_EQ(result.values.title, next.url) << previous << ": the result is the new worker's";
        handover.reset();
        for (const char* file : {"quits.txt", "load.bin", "terms.txt"})
            QFile::remove(program.file(QString::fromLatin1(file)));
    }
}

// Unlike the time limit, abandon() frees the slot at once and gives no result: the next poll is
// Idle, not Complete.
TEST_F(Handover, StoppingARunQuitsTheWorkerAndFreesTheSlot) {
    installWorker();
    behave("ignore-quit");
    auto handover = makeHandover(6);
    ASSERT_TRUE(handover->handOver(command()));
    handover->abandon();
    EXPECT_EQ(quitsReceived(), QByteArray("quit\n"));
    EXPECT_FALSE(handover->busy());
    EXPECT_EQ(handover->poll().state, State::Idle);
    handover->abandon();
    EXPECT_EQ(quitsReceived(), QByteArray("quit\n")) << "a free slot has no worker to stop";
}

// createBlock() is not called here. The hand-over is refused before a program is started, so the
// slot stays free, whereas a failed start keeps it busy.
TEST_F(Handover, NoHandOverWithoutABlock) {
    installWorker();
    WorkerHandoverOptions options;
    options.programFolder = program.path();
    options.clock = &clock;
    WorkerHandover handover(5, options);
    EXPECT_FALSE(handover.handOver(command()));
    EXPECT_FALSE(handover.busy());
    EXPECT_EQ(handover.workerProcessId(), 0);
    EXPECT_EQ(handover.poll().state, State::Idle);
}

} // namespace
} // namespace lumora
