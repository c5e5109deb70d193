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
    // Kept behind a pointer so that reset() can end the holder in the middle of the test.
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

// Shared holders (the shards of one update) stand beside each other; an exclusive holder (the
// workbench, a writing command) keeps them out and is kept out by any one of them.
TEST(SingleInstance, SharedHoldersKeepTheExclusiveOneOutAndItThem) {
    test::TempFolder folder;
    const QString lock = folder.file(QStringLiteral("SHE4.zw069en5w8a.lock"));
    constexpr auto kShared = SingleInstance::Mode::Shared;
    auto first = std::make_unique<SingleInstance>(lock, false, kShared);
    auto second = std::make_unique<SingleInstance>(lock, false, kShared);
    ASSERT_TRUE(first->acquired());
    ASSERT_TRUE(second->acquired());
    SingleInstance refused(lock);
    EXPECT_FALSE(refused.acquired());
    EXPECT_TRUE(refused.heldElsewhere());
    first.reset();
    EXPECT_FALSE(SingleInstance(lock).acquired()) << "one shared holder is enough to keep it out";
    second.reset();

    auto exclusive = std::make_unique<SingleInstance>(lock);
    ASSERT_TRUE(exclusive->acquired());
    SingleInstance shard(lock, false, kShared);
    EXPECT_FALSE(shard.acquired());
    EXPECT_TRUE(shard.heldElsewhere());
    const SingleInstance waitedShard(lock, SingleInstance::WaitLimit{1}, kShared);
    EXPECT_FALSE(waitedShard.acquired()) << "a shared wait gives up at its limit as well";
    EXPECT_TRUE(waitedShard.heldElsewhere());

    // Let go while a shared holder waits with a limit: it takes the lock before the limit.
    std::thread release([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        exclusive.reset();
    });
    const SingleInstance taken(lock, SingleInstance::WaitLimit{120}, kShared);
    release.join();
    EXPECT_TRUE(taken.acquired());
    EXPECT_TRUE(SingleInstance(lock, false, kShared).acquired()) << "beside another shared holder";
}

TEST(SingleInstance, LockFileThatCannotBeOpenedIsNotAcquired) {
    test::TempFolder folder;
    EXPECT_FALSE(SingleInstance(folder.file(QStringLiteral("missing/folder/lock"))).acquired());
}

} // namespace
} // namespace lumora
