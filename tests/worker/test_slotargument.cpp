/*
 * Checks that a slot number is taken only from "qz" in lower case and one digit, and that other
 * arguments give -1.
 */
#include "worker/slotargument.h"

#include <gtest/gtest.h>

namespace lumora {
namespace {

TEST(SlotFromArgument, AcceptsExactlyQz0ToQz9) {
    for (int slot = 0; slot <= 9; ++slot)
        EXPECT_EQ(SlotFromArgument(QStringLiteral("qz") + QString::number(slot)), slot);
    for (const char* other : {"", "qz", "QZ3", "Qz3", "qz10", "qz3 ", " qz3", "qza", "xz3"})
        EXPECT_EQ(SlotFromArgument(QString::fromLatin1(other)), -1) << other;
}

} // namespace
} // namespace lumora
