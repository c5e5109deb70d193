#include "workbench/history/linediff.h"

#include <gtest/gtest.h>

namespace lumora {
namespace {

struct LineCase {
    const char* name;
    QByteArray before;
    QByteArray after;
    LineChanges expected;
};

TEST(LineDiffTest, CountsTheLinesAddedAndRemoved) {
    const LineCase cases[] = {
        {"equal", "a\nb\nc\n", "a\nb\nc\n", {0, 0}},
        {"both empty", "", "", {0, 0}},
        {"one line replaced", "a\nb\nc\n", "a\nB\nc\n", {1, 1}},
        {"lines appended", "a\n", "a\nb\nc\n", {2, 0}},
        {"lines removed", "a\nb\nc\nd\n", "a\nd\n", {0, 2}},
        {"from nothing", "", "x\ny\n", {2, 0}},
        {"to nothing", "x\ny\n", "", {0, 2}},
        // A last line without its line end counts as a line of its own.
        {"last line without end", "a\nb", "a\nc", {1, 1}},
        // Bytes that look binary are text all the same.
        {"nul bytes", QByteArray("a\n\0b\n", 5), QByteArray("a\n\0c\n", 5), {1, 1}},
    };
    for (const LineCase& c : cases)
        EXPECT_EQ(CountLineChanges(c.before, c.after), c.expected) << c.name;
}

TEST(LineDiffTest, UnifiedDiffNamesBothSidesAndMarksTheLines) {
    const QByteArray diff = UnifiedLineDiff("one\ntwo\nthree\n", "one\n2\nthree\nfour\n", "before", "after");
    EXPECT_TRUE(diff.startsWith("--- before\n+++ after\n@@ ")) << diff.constData();
    EXPECT_TRUE(diff.contains("\n-two\n")) << diff.constData();
    EXPECT_TRUE(diff.contains("\n+2\n")) << diff.constData();
    EXPECT_TRUE(diff.contains("\n+four\n")) << diff.constData();
    EXPECT_TRUE(diff.contains("\n one\n")) << diff.constData();
    EXPECT_TRUE(UnifiedLineDiff("same\n", "same\n", "a", "b").isEmpty());
}

// A content line that looks like a header stays as it is.
TEST(LineDiffTest, UnifiedDiffKeepsContentThatLooksLikeAHeader) {
    const QByteArray diff = UnifiedLineDiff("-- a/before\n", "-- a/before\nx\n", "before", "after");
    EXPECT_TRUE(diff.contains("\n -- a/before\n")) << diff.constData();
}

} // namespace
} // namespace lumora
