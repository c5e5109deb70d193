/*
 * Checks how exported files get their names: SafeFileTitle turns a title into a file name, and
 * ExportFileNames adds the end of each key, or uses the key alone.
 */
#include "cli/exportnames.h"

#include <gtest/gtest.h>

namespace lumora::cli {
namespace {

TEST(ExportNames, TitlesBecomeSafeFileNames) {
    struct Case {
        const char* title;
        const char* name;
    };
    // Tabs and line ends become spaces, other control characters underscores. Dots and spaces at
    // the ends are dropped, and a title left empty becomes "page".
    const Case cases[] = {
        {"Plain title", "Plain title"},
        {"a/b\\c:d*e?f\"g<h>i|j", "a_b_c_d_e_f_g_h_i_j"},
        {"  tabs\tand\nlines  ", "tabs and lines"},
        {"..hidden.", "hidden"},
        {"", "page"},
        {" . ", "page"},
        {"\x01\x02", "__"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SafeFileTitle(QString::fromUtf8(c.title)), QString::fromUtf8(c.name)) << c.title;
    EXPECT_EQ(SafeFileTitle(QString(300, u'x')).size(), 80);
    // A character beyond the basic plane is not cut in half.
    const QString emoji = QString(79, u'x') + QString::fromUtf8("\xF0\x9F\x98\x80");
    // The emoji takes two UTF-16 units, 81 in all; a cut at 80 would keep half of it, so the name
    // ends at 79.
    EXPECT_EQ(SafeFileTitle(emoji), QString(79, u'x'));
}

TEST(ExportNames, TheKeyEndIsAsLongAsKeepsNamesApart) {
    const QList<ExportItem> items = {{"5jl5h9zshsu000p0wr0", QStringLiteral("Same")},
                                     {"5jl5h9zshsu000p0ws0", QStringLiteral("Same")},
                                     {"5jl5h9zshzzz00p0wr0", QStringLiteral("Other")}};
    // The first and third key end alike in their last 7 characters: 8 tell them apart.
    EXPECT_EQ(ExportFileNames(items, false),
              (QStringList{QStringLiteral("Same 000p0wr0"), QStringLiteral("Same 000p0ws0"),
                           QStringLiteral("Other z00p0wr0")}));
    EXPECT_EQ(ExportFileNames(items, true)[2], QStringLiteral("5jl5h9zshzzz00p0wr0"));
    // A single item has nothing to be told from and gets the last 6 characters.
    EXPECT_EQ(ExportFileNames({{"5jl5h9zshsu000p0wr0", QStringLiteral("T")}}, false)[0],
              QStringLiteral("T 0p0wr0"));
}

} // namespace
} // namespace lumora::cli
