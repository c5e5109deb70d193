/*
 * Checks the helpers that shape text for fixed-width fields, where widths are counted in bytes,
 * not characters.
 */
#include "common/fixedtext.h"

#include <QString>
#include <gtest/gtest.h>

namespace lumora {
namespace {

TEST(FitField, TrimsCutsAndFills) {
    EXPECT_EQ(FitField("  x  ", 5), QByteArray("x    "));
    EXPECT_EQ(FitField("", 3), QByteArray("   "));
    // The control bytes at both ends are dropped before the cut, which leaves room for one space.
    EXPECT_EQ(FitField("\t\r\nabc\x01", 4), QByteArray("abc "));
    EXPECT_EQ(FitField(QByteArray(300, 'a'), 128), QByteArray(128, 'a'));
}

TEST(FitField, NeverSplitsAUtf8Character) {
    // "ab" then a two-byte, a three-byte and a four-byte character.
    const QByteArray text("ab\xd0\x96\xe6\x97\xa5\xf0\x9f\x98\x80");
    struct Case {
        qsizetype width;
        QByteArray kept;
    };
    // The characters end at bytes 2, 4, 7 and 11. Width 6 falls inside the three-byte one, so 4
    // bytes are kept and two spaces follow.
    const Case cases[] = {
        {2, "ab"},
        {3, "ab"},
        {4, QByteArray("ab\xd0\x96")},
        {6, QByteArray("ab\xd0\x96")},
        {7, QByteArray("ab\xd0\x96\xe6\x97\xa5")},
        {10, QByteArray("ab\xd0\x96\xe6\x97\xa5")},
        {11, text},
    };
    for (const Case& c : cases) {
        const QByteArray field = FitField(text, c.width);
        EXPECT_EQ(field.size(), c.width);
        EXPECT_EQ(field.trimmed(), c.kept) << "width " << c.width;
        // Half a character would decode to a replacement character and come back as other bytes.
        EXPECT_TRUE(QString::fromUtf8(field).toUtf8() == field) << "width " << c.width;
    }
}

TEST(RightAligned, FillsOnTheLeftAndNeverCuts) {
    EXPECT_EQ(RightAligned(42, 8), QByteArray("      42"));
    // Nine digits do not fit in 8, so the result is wider than asked.
    EXPECT_EQ(RightAligned(123456789, 8), QByteArray("123456789"));
}

TEST(OneLine, ReplacesLineBreaksBySpaces) {
    // Each break byte becomes one space, so \r\n gives two and the length stays 7.
    EXPECT_EQ(OneLine("a\r\nb\nc\r"), QByteArray("a  b c "));
}

} // namespace
} // namespace lumora
