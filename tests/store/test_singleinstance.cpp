/*
 * Checks that one lock path has a single holder at a time, is free again once that holder is
 * destroyed, and cannot be acquired when its folder does not exist.
 */
#include "tests/support/tempfolder.h"
#include "workbench/store/singleinstance.h"

#include <gtest/gtest.h>
#include <memory>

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

TEST(SingleInstance, LockFileThatCannotBeOpenedIsNotAcquired) {
    test::TempFolder folder;
    EXPECT_FALSE(SingleInstance(folder.file(QStringLiteral("missing/folder/lock"))).acquired());
}

} // namespace
} // namespace lumora
