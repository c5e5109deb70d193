#include "tests/support/tempfolder.h"
#include "workbench/store/singleinstance.h"

#include <QElapsedTimer>
#include <chrono>
#include <gtest/gtest.h>
#include <memory>
#include <thread>

namespace lumora {
namespace {

TEST(SingleInstance, SecondHolderIsRefusedUntilTheFirstEnds) {
    test::TempFolder folder;
    const QString lock = folder.file(QStringLiteral("SHE4.zw069en5w8a.lock"));
    auto first = std::make_unique<SingleInstance>(lock);
    ASSERT_TRUE(first->acquired());
    EXPECT_FALSE(SingleInstance(lock).acquired());
    first.reset();
    EXPECT_TRUE(SingleInstance(lock).acquired());
}

TEST(SingleInstance, ALimitedWaitGivesUpOrTakesTheLockWhenItIsLetGo) {
    test::TempFolder folder;
    const QString lock = folder.file(QStringLiteral("SHE4.zw069en5w8a.lock"));
    auto first = std::make_unique<SingleInstance>(lock);
    ASSERT_TRUE(first->acquired());
    QElapsedTimer waited;
    waited.start();
    const SingleInstance refused(lock, SingleInstance::WaitLimit{1});
    EXPECT_FALSE(refused.acquired());
    EXPECT_TRUE(refused.heldElsewhere());
    EXPECT_GE(waited.elapsed(), 900);

    // Let go while the second waits: it takes the lock before its limit.
    std::thread release([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        first.reset();
    });
    const SingleInstance taken(lock, SingleInstance::WaitLimit{120});
    release.join();
    EXPECT_TRUE(taken.acquired());
}

TEST(SingleInstance, LockFileThatCannotBeOpenedIsNotAcquired) {
    test::TempFolder folder;
    EXPECT_FALSE(SingleInstance(folder.file(QStringLiteral("missing/folder/lock"))).acquired());
}

} // namespace
} // namespace lumora
