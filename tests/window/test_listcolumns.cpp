/*
 * Checks how column positions become a list of kinds and how widths are held between 4 and 800.
 */
#include "workbench/window/listcolumns.h"

#include <array>
#include <gtest/gtest.h>

namespace lumora {
namespace {

TEST(ListColumns, KindsComeFromThePositionsAndAnEmptySetFallsBackToTheFirst) {
    std::array<int, 4> positions{2, 1, 0, 4};
    // The zero is dropped.
    EXPECT_EQ(ColumnKinds(positions), (QList<int>{2, 1, 4}));
    std::array<int, 5> none{0, 0, 0, 0, 0};
    EXPECT_EQ(ColumnKinds(none), QList<int>{1});
    // The fallback is also written into the caller's array.
    EXPECT_EQ(none[0], 1);
    EXPECT_EQ(ColumnWidth(2), 4);
    EXPECT_EQ(ColumnWidth(5000), 800);
    EXPECT_EQ(ColumnWidth(120), 120);
}

} // namespace
} // namespace lumora
