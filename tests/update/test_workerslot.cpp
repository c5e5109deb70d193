#include "common/resultblock.h"
#include "common/resultrecord.h"
#include "tests/support/printbytes.h"
#include "tests/support/processgone.h"
#include "tests/support/scopedenv.h"
#include "tests/support/tempfolder.h"
#include "workbench/update/workerslot.h"

#include <QFile>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>

namespace lumora {
namespace {

using test::ProcessGone;

// Everything one slot reported.
struct Reports {
    std::vector<QByteArray> results;
    int availableAgain = 0;
    void attach(WorkerSlot& slot) {
        QObject::connect(&slot, &WorkerSlot::resultReady, &slot,
                         [this](const QByteArray& block) { results.push_back(block); });
        QObject::connect(&slot, &WorkerSlot::becameAvailable, &slot, [this] { ++availableAgain; });
    }
};

// Each test gets a program folder of its own, so its slot names meet no other test's worker. The
// slots' time limit is a minute: a result that comes within the tests' waits came at once.
class Slot : public ::testing::Test {
protected:
    void installWorker() {
        ASSERT_TRUE(
            QFile::copy(QStringLiteral(FAKE_WORKER_PROGRAM), program.file(QStringLiteral("qzupdate"))));
    }

    std::unique_ptr<WorkerSlot> makeSlot(int index, const QString& folder, int timeLimitMs = 60000) {
        WorkerSlotOptions options;
        options.programFolder = folder;
        options.timeLimitMs = timeLimitMs;
        options.searchLimitMs = 1000;
        auto slot = std::make_unique<WorkerSlot>(index, options);
        reports.attach(*slot);
        EXPECT_TRUE(slot->createBlock());
        return slot;
    }
    std::unique_ptr<WorkerSlot> makeSlot(int index, int timeLimitMs = 60000) {
        return makeSlot(index, program.path(), timeLimitMs);
    }

    LoadCommand command(const QByteArray& url = "https://example.org/page") const {
        LoadCommand c;
        c.url = url;
        c.projectFolder = QFile::encodeName(program.file(QStringLiteral("Projects/k1")));
        c.urlKey = "0123456789abcdefghi";
        c.screenshotFormat = "PNG";
        c.thumbnailFormat = "JPG";
        return c;
    }

    bool waitForResult(size_t count = 1, int boundMs = 15000) {
        return QTest::qWaitFor([&] { return reports.results.size() >= count; }, boundMs);
    }
    QByteArray quitsReceived() const { return test::ReadAll(program.file(QStringLiteral("quits.txt"))); }
    QByteArray termsReceived() const { return test::ReadAll(program.file(QStringLiteral("terms.txt"))); }

    test::TempFolder program;
    test::ScopedEnv behaviour{"LUMORA_FAKE_WORKER", QByteArray()};
    Reports reports;
};

TEST_F(Slot, theWorkersResultIsTakenTheBlockEmptiedAndTheSlotFreedWhenTheWorkerHasEnded) {
    installWorker();
    auto slot = makeSlot(4);
    EXPECT_TRUE(slot->available());
    ASSERT_TRUE(slot->handOver(command()));
    EXPECT_TRUE(slot->busy());
    EXPECT_FALSE(slot->available());
    EXPECT_FALSE(slot->handOver(command())) << "one URL at a time";

    ASSERT_TRUE(waitForResult());
    const QByteArray& block = reports.results.front();
    EXPECT_EQ(block.left(4), QByteArray("7301"));
    EXPECT_EQ(block.size(), kResultRecordSize);
    const ResultValues values = ParseResultRecord(block);
    EXPECT_EQ(values.resultCode, QByteArray("7"));
    EXPECT_EQ(values.pageStatus, QByteArray("200"));
    EXPECT_EQ(values.title, command().url);
    EXPECT_EQ(values.description, command().projectFolder);
    EXPECT_EQ(values.keywords, command().urlKey);
    // The worker got the command byte for byte, and answered it.
    EXPECT_EQ(test::ReadAll(program.file(QStringLiteral("load.bin"))), EncodeLoadCommand(command()));
    EXPECT_TRUE(slot->answered());
    EXPECT_FALSE(slot->busy());

    ASSERT_TRUE(QTest::qWaitFor([&] { return slot->available(); }, 5000));
    EXPECT_EQ(reports.availableAgain, 1);
    EXPECT_EQ(slot->workerProcessId(), 0);
    std::optional<ResultBlock> opened = ResultBlock::Open(slot->blockName());
    ASSERT_TRUE(opened);
    EXPECT_EQ(opened->read(), QByteArray(kResultRecordSize, ' '));
    EXPECT_TRUE(quitsReceived().isEmpty());
    EXPECT_TRUE(termsReceived().isEmpty()) << "a worker that ends by itself is left to end";
}

// A worker that cannot start, dies, crashes or cannot be found gives its URL back at once, as a
// block without a result: the merge records it as failed. The slot is free again at once too.
TEST_F(Slot, aWorkerThatFailsWithoutAResultFreesTheSlotAtOnce) {
    struct Case {
        const char* what;
        const char* behaviour;
        std::function<void(test::TempFolder&)> prepare;
    };
    const Case cases[] = {
        {"no program", "",
         [](test::TempFolder&) {
         }},
        {"not executable", "",
         [](test::TempFolder& folder) {
             folder.write(QStringLiteral("qzupdate"), "#!/bin/sh\nexit 0\n");
         }},
        {"dies at start", "dies",
         [](test::TempFolder& folder) {
             QFile::copy(QStringLiteral(FAKE_WORKER_PROGRAM), folder.file(QStringLiteral("qzupdate")));
         }},
        {"crashes during the job", "crash",
         [](test::TempFolder& folder) {
             QFile::copy(QStringLiteral(FAKE_WORKER_PROGRAM), folder.file(QStringLiteral("qzupdate")));
         }},
        {"never listens", "deaf",
         [](test::TempFolder& folder) {
             QFile::copy(QStringLiteral(FAKE_WORKER_PROGRAM), folder.file(QStringLiteral("qzupdate")));
         }},
    };
    for (const Case& c : cases) {
        test::TempFolder folder;
        c.prepare(folder);
        qputenv("LUMORA_FAKE_WORKER", c.behaviour);
        reports = {};
        auto slot = makeSlot(0, folder.path());
        ASSERT_TRUE(slot->handOver(command())) << c.what;

        ASSERT_TRUE(waitForResult()) << c.what;
        EXPECT_EQ(reports.results.front(), "7301" + QByteArray(kResultRecordSize - 4, ' ')) << c.what;
        EXPECT_EQ(ParseResultRecord(reports.results.front()), ResultValues{}) << c.what;
        ASSERT_TRUE(QTest::qWaitFor([&] { return slot->available(); }, 5000)) << c.what;
        EXPECT_EQ(reports.results.size(), 1u) << c.what;
    }
}

// A worker that hangs keeps its slot until the time limit: then it is told to quit, its block is
// taken as it stands, and the slot takes its next URL only once the worker has been ended.
TEST_F(Slot, aHangingWorkerIsQuitAtItsLimitAndEndedBeforeTheSlotIsReused) {
    installWorker();
    // "ignore-quit" goes on SIGTERM; "stubborn" ignores it and has to be killed after the grace time.
    for (const char* hanging : {"ignore-quit", "stubborn"}) {
        reports = {};
        qputenv("LUMORA_FAKE_WORKER", hanging);
        auto slot = makeSlot(9, 1500);
        ASSERT_TRUE(slot->handOver(command()));
        ASSERT_TRUE(QTest::qWaitFor([&] { return slot->answered(); }, 5000)) << hanging;
        const qint64 worker = slot->workerProcessId();
        EXPECT_TRUE(reports.results.empty());

        ASSERT_TRUE(waitForResult()) << hanging;
        EXPECT_EQ(reports.results.front(), "7301" + QByteArray(kResultRecordSize - 4, ' ')) << hanging;
        EXPECT_TRUE(QTest::qWaitFor([&] { return quitsReceived() == "quit\n"; }, 5000))
            << hanging << ": the quit command went out";
        EXPECT_FALSE(slot->available()) << hanging << ": its worker still runs";
        EXPECT_FALSE(ProcessGone(worker));

        ASSERT_TRUE(QTest::qWaitFor([&] { return slot->available(); }, 8000)) << hanging;
        EXPECT_TRUE(ProcessGone(worker)) << hanging;
        EXPECT_EQ(termsReceived(), QByteArray(hanging == QByteArrayView("stubborn") ? "" : "term\n"))
            << hanging << ": SIGTERM comes first";
        EXPECT_FALSE(QFile::exists(slot->socketPath())) << "the killed worker's socket goes too";

        qputenv("LUMORA_FAKE_WORKER", "");
        ASSERT_TRUE(slot->handOver(command("https://example.org/next")));
        ASSERT_TRUE(waitForResult(2)) << hanging;
        EXPECT_EQ(ParseResultRecord(reports.results.back()).title, QByteArray("https://example.org/next"));
        ASSERT_TRUE(QTest::qWaitFor([&] { return slot->available(); }, 5000));
        for (const char* file : {"quits.txt", "load.bin", "terms.txt"})
            QFile::remove(program.file(QString::fromLatin1(file)));
    }
}

// A worker that stays after its result is ended after a grace time, and only then is the slot free.
TEST_F(Slot, aWorkerThatStaysAfterItsResultIsEnded) {
    installWorker();
    qputenv("LUMORA_FAKE_WORKER", "linger");
    auto slot = makeSlot(3);
    ASSERT_TRUE(slot->handOver(command()));
    ASSERT_TRUE(waitForResult());
    EXPECT_EQ(ParseResultRecord(reports.results.front()).resultCode, QByteArray("7"));
    const qint64 worker = slot->workerProcessId();
    EXPECT_FALSE(slot->available());
    ASSERT_TRUE(QTest::qWaitFor([&] { return slot->available(); }, 5000));
    EXPECT_TRUE(ProcessGone(worker));
    EXPECT_EQ(termsReceived(), QByteArray("term\n"));
}

TEST_F(Slot, aSilentWorkerStillGivesItsUrlBackAtTheLimit) {
    installWorker();
    qputenv("LUMORA_FAKE_WORKER", "silent");
    auto slot = makeSlot(2, 1500);
    ASSERT_TRUE(slot->handOver(command()));
    ASSERT_TRUE(waitForResult());
    EXPECT_FALSE(slot->answered());
    EXPECT_EQ(test::ReadAll(program.file(QStringLiteral("load.bin"))), EncodeLoadCommand(command()))
        << "the command reached the worker, only its answer did not come";
    EXPECT_EQ(ParseResultRecord(reports.results.front()), ResultValues{});
}

// Stopping a run: a worker with its command is told to quit and ends by itself; a worker that has
// not got its command yet is ended. Neither URL gives a result.
TEST_F(Slot, abandoningQuitsAWorkerWithAJobAndEndsOneWithout) {
    installWorker();
    qputenv("LUMORA_FAKE_WORKER", "ignore-quit");
    auto working = makeSlot(6);
    ASSERT_TRUE(working->handOver(command()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return working->answered(); }, 5000));
    working->abandon();
    EXPECT_FALSE(working->busy());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !quitsReceived().isEmpty(); }, 5000));
    EXPECT_EQ(quitsReceived(), QByteArray("quit\n"));
    EXPECT_TRUE(termsReceived().isEmpty());

    auto starting = makeSlot(7);
    ASSERT_TRUE(starting->handOver(command()));
    const qint64 worker = starting->workerProcessId();
    starting->abandon();
    ASSERT_TRUE(QTest::qWaitFor([&] { return starting->available(); }, 5000));
    EXPECT_TRUE(ProcessGone(worker));
    QTest::qWait(50);
    EXPECT_TRUE(reports.results.empty());
    EXPECT_EQ(quitsReceived(), QByteArray("quit\n")) << "no quit for a worker without a job";
    working->abandon();
    EXPECT_EQ(quitsReceived(), QByteArray("quit\n")) << "a free slot has no worker to stop";
}

TEST_F(Slot, noHandOverWithoutABlock) {
    installWorker();
    WorkerSlot slot(5, WorkerSlotOptions{program.path(), {}, 60000, 1000, 5000});
    EXPECT_FALSE(slot.available());
    EXPECT_FALSE(slot.handOver(command()));
    EXPECT_FALSE(slot.busy());
    EXPECT_EQ(slot.workerProcessId(), 0);
}

} // namespace
} // namespace lumora
