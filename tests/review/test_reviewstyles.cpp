/*
 * Checks the pieces from which the Gallery and Gray Granite pages are built, on the returned
 * values and without writing a page to disk. Titles go through the two-line split, link lines
 * through the filter that yields an escaped anchor or nothing, and whole pages are searched for
 * the markup that opens and closes cells, rows and tables. The temporary folder stands for the
 * project folder: it stays empty for the Gallery counts and holds one outline for the link column.
 * Tables of cases pair each input with its expected result.
 */
#include "tests/review/reviewfixtures.h"
#include "tests/support/recordfixtures.h"
#include "workbench/review/reviewpages.h"

#include <gtest/gtest.h>

namespace lumora::test {
namespace {

TEST(GalleryTitleTest, SplitsIntoTwoLinesOfAtMost28Characters) {
    struct Case {
        QString title;
        QString line1;
        QString line2;
    };
    // One character stored as two UTF-16 units, which shows whether the limit of 28 counts
    // characters or units.
    const QString smile = QString::fromUtf8("\xF0\x9F\x98\x80");
    QString smiles30;
    for (int i = 0; i < 30; ++i)
        smiles30 += smile;
    // The thirty smileys take 60 units, so 28 characters are the first 56 units and the remaining
    // two characters form the second line. In the case of forty x, the break at the space leaves
    // 40 characters, of which 28 are kept and 12 dropped.
    const Case cases[] = {
        // The last space at or before position 28 follows "delta".
        {QStringLiteral("Alpha beta gamma delta epsilon zeta eta theta iota"),
         QStringLiteral("Alpha beta gamma delta"), QStringLiteral("epsilon zeta eta theta iota")},
        {QStringLiteral("Short title"), QStringLiteral("Short title"), QString()},
        {QStringLiteral("Twenty eight characters long"), QStringLiteral("Twenty eight characters long"),
         QString()},
        {QString(), QString(), QString()},
        // A space at position 28 ends the first line there.
        {QStringLiteral("123456789012345678901234567 next part of it"),
         QStringLiteral("123456789012345678901234567"), QStringLiteral("next part of it")},
        // What follows the second line is dropped.
        {QStringLiteral("One two three four five six seven eight nine ten eleven twelve"),
         QStringLiteral("One two three four five six"), QStringLiteral("seven eight nine ten eleven")},
        // No space within the first 28 characters: the line is cut after them.
        {QStringLiteral("abcdefghijklmnopqrstuvwxyz0123 xyz"), QStringLiteral("abcdefghijklmnopqrstuvwxyz01"),
         QStringLiteral("23 xyz")},
        {QStringLiteral("first line ") + QString(40, u'x'), QStringLiteral("first line"), QString(28, u'x')},
        {smiles30, smiles30.left(56), smiles30.mid(56)},
    };
    for (const Case& c : cases) {
        const GalleryTitle lines = SplitGalleryTitle(c.title);
        EXPECT_EQ(lines.line1, c.line1) << c.title.toStdString();
        EXPECT_EQ(lines.line2, c.line2) << c.title.toStdString();
    }
}

TEST(GalleryPageTest, RowsHoldFiveCellsAndTheLastRowIsClosedOnce) {
    struct Case {
        int urls;
        qsizetype rows;
    };
    // The row count is the number of URLs divided by five, rounded up: 5 still fit one row, 6 open
    // a second and 11 a third. No URLs give no row at all, not an empty one.
    const Case cases[] = {{0, 0}, {1, 1}, {4, 1}, {5, 1}, {6, 2}, {10, 2}, {11, 3}};
    TempFolder folder;
    for (const Case& c : cases) {
        ReviewInput input{{}, folder.path(), {}};
        for (int n = 1; n <= c.urls; ++n)
            input.rows.append(
                {QString::fromLatin1(FixtureKey(n)), QStringLiteral("T"), QStringLiteral("http://x.test/")});
        const QByteArray page = GalleryPage(input);
        // This pattern also matches inside "<tr><td><p>", so it counts all cells, while the longer
        // one below counts only those that open a row.
        EXPECT_EQ(page.count("<td><p>"), c.urls) << c.urls;
        EXPECT_EQ(page.count("<tr><td><p>"), c.rows) << c.urls;
        EXPECT_EQ(page.count("</tr>\r\n"), c.rows + 1) << c.urls; // and the frame's heading row
        // Every row is closed right after its last cell, the page's table right after the last row.
        EXPECT_EQ(page.count("</p></td>\r\n</tr>\r\n"), c.rows) << c.urls;
        // Without URLs the table ends right after the heading row, whose cell and row close on one
        // line. A row of cells has a line break between the two, so the ending tells the cases
        // apart.
        EXPECT_TRUE(page.contains(c.urls ? "</td>\r\n</tr>\r\n</table>" : "</td></tr>\r\n</table>"))
            << c.urls;
    }
}

TEST(GrayGraniteLinkTest, KeepsLinkLinesOfTheQuotedFormOnlyWithAddressAndTextEscaped) {
    struct Case {
        QByteArray line;
        // No value means that the line yields no link.
        std::optional<QByteArray> anchor;
    };
    // The address ends at the first quote followed by >. In the onmouseover case the earlier
    // quotes therefore belong to the address and become &quot;, so they cannot end the attribute.
    // A later "> is part of the text and is escaped there. Blanks around the line are trimmed, and
    // an empty text is allowed.
    const Case cases[] = {
        {"\"http://x.test/a\">Text<", QByteArray("\"http://x.test/a\">Text<")},
        {"  \"http://x.test/a\">Text<\t ", QByteArray("\"http://x.test/a\">Text<")},
        {"\"http://x.test/?a=1&b=2\">A & <b>B</b><",
         QByteArray("\"http://x.test/?a=1&amp;b=2\">A &amp; &lt;b&gt;B&lt;/b&gt;<")},
        {"\"http://x.test/\"onmouseover=\"x\">T<",
         QByteArray("\"http://x.test/&quot;onmouseover=&quot;x\">T<")},
        {"\"http://x.test/\">a \">b\"<", QByteArray("\"http://x.test/\">a &quot;&gt;b&quot;<")},
        {"\"http://x.test/\"><", QByteArray("\"http://x.test/\"><")},
        {"\"http://x.test/\">no end", std::nullopt},
        {"http://x.test/\">no opening quote<", std::nullopt},
        {"\"http://x.test/ no closing quote<", std::nullopt},
        {"\"<", std::nullopt},
        {"\">", std::nullopt},
        {"", std::nullopt},
        {"\"javascript:alert(1)\">Click<", std::nullopt},
        {"\" JavaScript:alert(1)\">Click<", std::nullopt},
        {"\"data:text/html,x\">Click<", std::nullopt},
        {"\"mailto:me@x.test\">Mail<", QByteArray("\"mailto:me@x.test\">Mail<")},
        {"\"http://x.test/K\xC3\xB6ln\">K\xC3\xB6ln \xE2\x80\x93 &<",
         QByteArray("\"http://x.test/K\xC3\xB6ln\">K\xC3\xB6ln \xE2\x80\x93 &amp;<")},
        // Bytes that are no UTF-8 are not copied into the page.
        {"\"http://x.test/\">a\xFF<b<", QByteArray("\"http://x.test/\">a\xEF\xBF\xBD&lt;b<")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GraniteLinkAnchor(c.line), c.anchor) << c.line.toStdString();
}

TEST(GrayGranitePageTest, LinkColumnOfAPageWithoutLinksIsEmpty) {
    TempFolder folder;
    const QString key = QString::fromLatin1(FixtureKey(1));
    // The third list, the links, is left empty, while headings, paragraphs and blocks have one
    // entry each.
    folder.write(QStringLiteral("Data/") + key + QStringLiteral(".dt"),
                 OutlineText({"Heading"}, {"A paragraph."}, {}, {"A block."}));
    const QByteArray page =
        GrayGranitePage({{}, folder.path(), {{key, QStringLiteral("T"), QStringLiteral("http://x.test/")}}});
    // The list element is still written when there is nothing to put in it, so the cell and row
    // around it close as usual.
    EXPECT_TRUE(page.contains("<div class=list></div></td>\r\n</tr>\r\n")) << page.toStdString();
    EXPECT_TRUE(page.contains("<p>&nbsp;&nbsp;&nbsp;&nbsp;A paragraph.</p>")) << page.toStdString();
}

} // namespace
} // namespace lumora::test
