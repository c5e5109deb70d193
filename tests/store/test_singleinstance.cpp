#include "tests/support/tempfolder.h"
#include "workbench/store/singleinstance.h"

#include <gtest/gtest.h>
#include <memory>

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
    exclusive.reset();
    EXPECT_TRUE(SingleInstance(lock, false, kShared).acquired());
}

TEST(SingleInstance, LockFileThatCannotBeOpenedIsNotAcquired) {
    test::TempFolder folder;
    EXPECT_FALSE(SingleInstance(folder.file(QStringLiteral("missing/folder/lock"))).acquired());
}

} // namespace
} // namespace lumora
