/*
 * Checks how outline files are read and split into sections. ParseOutline is tested on bytes in
 * memory, ReadOutlineFile on files in a temporary folder, and OutlineLines turns a stored section
 * back into lines for comparison. A line of exactly the bytes 01 07 starts the next section; the
 * order is headings, paragraphs, links, blocks. The file tests add missing, random and oversized
 * input, which must still give a usable outline.
 */
#include "tests/review/reviewfixtures.h"
#include "workbench/review/outlinefile.h"

#include <QFile>
#include <QRandomGenerator>
#include <gtest/gtest.h>

namespace lumora::test {
namespace {

QStringList Lines(std::initializer_list<const char*> lines) {
    QStringList list;
    for (const char* line : lines)
        list.append(QString::fromUtf8(line));
    return list;
}

TEST(OutlineFileTest, LinesAreSplitIntoSectionsAtSeparatorLines) {
    struct Case {
        const char* name;
        QByteArray text;
        QStringList paragraphs;
        // Links are compared as raw bytes, whereas paragraphs and blocks are compared as decoded
        // text.
        QList<QByteArray> links;
        QStringList blocks;
    };
    // There is no column for headings: text before the first separator must not turn up in the
    // other three sections. In the case with mixed line ends, one separator ends in a lone
    // carriage return and the next follows at once, so the links are empty and "b1", which has no
    // line end at all, is still a block.
    const Case cases[] = {
        {"as the worker writes it",
         "h\r\n\x01\x07\r\np1\r\np2\r\n\x01\x07\r\n\"http://x.test/\">x<\r\n\x01\x07\r\nb1\r\n",
         Lines({"p1", "p2"}),
         {"\"http://x.test/\">x<"},
         Lines({"b1"})},
        {"empty sections", "\x01\x07\r\n\x01\x07\r\n\x01\x07\r\n", {}, {}, {}},
        {"empty file", "", {}, {}, {}},
        {"no separator: everything is headings", "p1\r\np2\r\n", {}, {}, {}},
        {"line feeds and lone carriage returns also end lines",
         "h\n\x01\x07\np1\rp2\n\x01\x07\r\x01\x07\nb1",
         Lines({"p1", "p2"}),
         {},
         Lines({"b1"})},
        {"blank lines inside a section stay",
         "\x01\x07\r\np1\r\n\r\np2\r\n",
         Lines({"p1", "", "p2"}),
         {},
         {}},
        {"a separator with anything else on its line is text",
         "\x01\x07\r\n\x01\x07 \r\n \x01\x07\r\n",
         Lines({"\x01\x07 ", " \x01\x07"}),
         {},
         {}},
        {"sections after the fourth are left out",
         "\x01\x07\r\n\x01\x07\r\n\x01\x07\r\nb1\r\n\x01\x07\r\nmore\r\n",
         {},
         {},
         Lines({"b1"})},
        {"UTF-8 text", "\x01\x07\r\nK\xC3\xB6ln\r\n", Lines({"K\xC3\xB6ln"}), {}, {}},
        {"bytes that are no UTF-8 become replacement characters",
         "\x01\x07\r\na\xFF\r\n",
         Lines({"a\xEF\xBF\xBD"}),
         {},
         {}},
    };
    for (const Case& c : cases) {
        const OutlineFile outline = ParseOutline(c.text);
        EXPECT_EQ(OutlineLines(outline.paragraphs), c.paragraphs) << c.name;
        EXPECT_EQ(OutlineLines(outline.links), c.links) << c.name;
        EXPECT_EQ(OutlineLines(outline.blocks), c.blocks) << c.name;
    }
}

TEST(OutlineFileTest, CountsTheCharactersOfParagraphsAndBlocksWithTheirLineFeeds) {
    // U+1F600 is one character of two UTF-16 units; an invalid byte one replacement character.
    const OutlineFile outline = ParseOutline("h\r\n\x01\x07\r\n\xF0\x9F\x98\x80"
                                             "a\r\nb\r\n\x01\x07\r\n\x01\x07\r\nK\xC3\xB6ln \xFF\r\n");
    // The emoji, the line feed between the lines, "a" and "b" make 4. The line end after "b" is
    // not counted.
    EXPECT_EQ(outline.paragraphCharacters, 4);
    EXPECT_EQ(outline.blockCharacters, 6);
    const OutlineFile empty = ParseOutline("");
    // An empty section must count as 0, although line feeds are counted only between lines.
    EXPECT_EQ(empty.paragraphCharacters, 0);
    EXPECT_EQ(empty.blockCharacters, 0);
}

TEST(OutlineFileTest, MissingAndEmptyFilesReadAsEmptyOutlines) {
    TempFolder folder;
    // Four ways to have nothing to read: no such file, a file of no bytes, an empty path, and a
    // folder in place of a file.
    for (const QString& path : {folder.file(QStringLiteral("missing.dt")),
                                folder.write(QStringLiteral("empty.dt"), ""), QString(), folder.path()}) {
        const OutlineFile outline = ReadOutlineFile(path);
        EXPECT_TRUE(outline.paragraphs.isEmpty() && outline.links.isEmpty() && outline.blocks.isEmpty())
            << path.toStdString();
    }
}

TEST(OutlineFileTest, BinaryFileIsReadWithoutHarm) {
    TempFolder folder;
    QByteArray noise(256 * 1024, '\0');
    // The fixed seed gives the same noise on every run, so a failure can be repeated.
    QRandomGenerator generator(7);
    for (char& byte : noise)
        byte = static_cast<char>(generator.bounded(256));
    // Separator lines among the noise: whatever lies between them is read as text.
    noise.insert(1000, "\r\n\x01\x07\r\n");
    // The first insertion added 6 bytes, so bytes 1006 to 1999 lie between the two separators: 994
    // bytes of noise that become paragraphs. The line end in front of each separator closes the
    // noise before it, so that the separator stands alone on its line.
    noise.insert(2000, "\r\n\x01\x07\r\n");
    const OutlineFile outline = ReadOutlineFile(folder.write(QStringLiteral("noise.dt"), noise));
    EXPECT_FALSE(outline.paragraphs.isEmpty());
    // A carriage return ends a line even without a line feed, so none may be left inside one.
    for (const QString& line : OutlineLines(outline.paragraphs) + OutlineLines(outline.blocks))
        EXPECT_FALSE(line.contains(u'\r'));
    for (const QByteArray& line : OutlineLines(outline.links))
        EXPECT_FALSE(line.contains('\r'));
}

TEST(OutlineFileTest, EnormousFileIsReadUpToTheLimitAndTheLineCutThereIsLeftOut) {
    TempFolder folder;
    const QByteArray head = "\x01\x07\r\nfirst paragraph\r\nsecond paragraph\r\n";
    // The run of "x" is as long as the whole limit, so with the head in front of it the limit
    // falls inside that line. The partial line must be dropped, not returned as a shortened
    // paragraph.
    QByteArray text = head + QByteArray(kMaxOutlineBytes, 'x') + "\r\nafter the limit\r\n\x01\x07\r\n";
    const OutlineFile outline = ReadOutlineFile(folder.write(QStringLiteral("huge.dt"), text));
    EXPECT_EQ(OutlineLines(outline.paragraphs), Lines({"first paragraph", "second paragraph"}));
    EXPECT_TRUE(outline.links.isEmpty());

    // A file of exactly the limit is read whole.
    text = head;
    // The 2 makes room for the closing line end, which brings the file to exactly the limit.
    text += QByteArray(kMaxOutlineBytes - head.size() - 2, 'y') + "\r\n";
    ASSERT_EQ(text.size(), kMaxOutlineBytes);
    const OutlineFile whole = ReadOutlineFile(folder.write(QStringLiteral("limit.dt"), text));
    const QStringList lines = OutlineLines(whole.paragraphs);
    // This has to stop the test on failure, because the next check reads the third line.
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines[2].size(), kMaxOutlineBytes - head.size() - 2);
}

} // namespace
} // namespace lumora::test
