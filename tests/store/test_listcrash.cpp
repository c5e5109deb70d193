#include "common/secondscounter.h"
#include "tests/store/crashlists.h"
#include "tests/support/tempfolder.h"
#include "workbench/store/listfile.h"

#include <QDir>
#include <QProcess>
#include <QRandomGenerator>
#include <QThread>
#include <csignal>
#include <gtest/gtest.h>

namespace lumora::test {
namespace {

// A process killed at any moment of a save leaves the old list or the new one, never a damaged
// file: the save writes a temporary file and renames it into place.
TEST(ListSaveCrash, AKillAtAnyMomentLeavesTheOldListOrTheNew) {
    TempFolder folder;
    const QString file = folder.file(QStringLiteral("urls.dat"));
    const RecordList a = CrashListA();
    const RecordList b = CrashListB();
    {
        SecondsCounter clock;
        SaveGate gate(clock);
        ASSERT_TRUE(SaveList(file, a, gate));
    }
    QRandomGenerator random(20261215);
    int sawA = 0;
    int sawB = 0;
    for (int round = 0; round < 200; ++round) {
        QProcess saver;
        saver.start(QStringLiteral(LISTSAVER_PROGRAM), {file});
        ASSERT_TRUE(saver.waitForStarted(10000));
        ASSERT_TRUE(saver.waitForReadyRead(20000)) << "round " << round;
        QThread::usleep(random.bounded(60'000));
        ::kill(static_cast<pid_t>(saver.processId()), SIGKILL);
        ASSERT_TRUE(saver.waitForFinished(10000));

        RecordList loaded;
        ASSERT_TRUE(LoadList(file, loaded)) << "round " << round << ": the file is damaged";
        ASSERT_TRUE(loaded == a || loaded == b) << "round " << round << ": " << loaded.size() << " records";
        (loaded == a ? sawA : sawB) += 1;
    }
    // The kills landed at different moments of the cycle.
    EXPECT_GT(sawA, 0);
    EXPECT_GT(sawB, 0);
}

} // namespace
} // namespace lumora::test
