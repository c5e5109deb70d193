/*
 * Checks how an outline is shortened to an excerpt, as plain text and as HTML. Both tests run a
 * table of outlines with a limit and the exact result, and print the case's name on a mismatch.
 * They share the rules that the longer of paragraphs and blocks is used, blocks on a tie, and that
 * a text stays whole only while it is shorter than the limit. The HTML form also counts its indent
 * and line-break markup towards that limit.
 */
#include "tests/support/printbytes.h"
#include "workbench/review/excerpt.h"

#include <gtest/gtest.h>

namespace lumora {
namespace {

QStringList Lines(std::initializer_list<const char*> lines) {
    QStringList list;
    for (const char* line : lines)
        list.append(QString::fromUtf8(line));
    return list;
}

OutlineFile Outline(const QStringList& paragraphs, const QStringList& blocks) {
    // The sections are joined by line feeds with none after the last line, and the links stay
    // empty because these tests compare only paragraphs and blocks.
    return {paragraphs.join(u'\n'), {}, blocks.join(u'\n')};
}

// "word " repeated, cut to exactly n characters: spaces every fifth character.
QString Words(qsizetype n) {
    QString text;
    while (text.size() < n)
        text += QStringLiteral("word ");
    // The remainder after division by five decides the ending: 999 characters end in a whole
    // "word", while 1000 end in a space.
    return text.left(n);
}

TEST(PlainExcerptTest, TakesTheLongerSectionAndCutsItAtTheLimit) {
    struct Case {
        const char* name;
        OutlineFile outline;
        qsizetype limit;
        QString expected;
    };
    // The last space is at index 994, after 199 words of five characters, so the expected excerpt
    // is the first 994 characters and the dots.
    const QString exactly1000 = Words(999) + u'x'; // ends "word wordx"
    // The dots are added after the cut and are not counted: 1500 characters with a limit of 1000
    // are cut back to the space at index 999, which gives 999 characters plus three dots. In the
    // carriage return case the joined text is exactly 8 characters, so it is cut at the space
    // before "ef". The surrogate case has 6 UTF-16 units but 4 characters, which is under its
    // limit of 5.
    const Case cases[] = {
        {"no outline", {}, 1000, QString()},
        {"paragraphs joined by single spaces when longer",
         Outline(Lines({"one two", "three"}), Lines({"block"})), 1000, QStringLiteral("one two three")},
        {"blocks joined by single spaces when longer",
         Outline(Lines({"p"}), Lines({"block one", "block two"})), 1000,
         QStringLiteral("block one block two")},
        {"blocks when both are equally long", Outline(Lines({"abc", "d"}), Lines({"wx", "yz"})), 1000,
         QStringLiteral("wx yz")},
        {"trimmed before anything is measured", Outline({}, Lines({"   padded   "})), 7,
         QStringLiteral("padded")},
        {"one character short of the limit stays whole", Outline({}, {Words(999)}), 1000, Words(999)},
        {"exactly the limit is cut back to the last space", Outline({}, {exactly1000}), 1000,
         exactly1000.left(exactly1000.lastIndexOf(u' ')) + QStringLiteral("...")},
        {"longer than the limit is cut to it, then back to the last space", Outline({}, {Words(1500)}), 1000,
         Words(1000).left(Words(1000).lastIndexOf(u' ')) + QStringLiteral("...")},
        {"no space up to the limit gives just the dots", Outline({}, {QString(1000, u'a')}), 1000,
         QStringLiteral("...")},
        {"a carriage return inside a line becomes a space and a place to cut",
         Outline({}, Lines({"ab\rcd", "ef"})), 8, QStringLiteral("ab cd...")},
        {"a pair of surrogates is one character",
         Outline({}, {QString::fromUtf8("\xF0\x9F\x98\x80\xF0\x9F\x98\x80 x")}), 5,
         QString::fromUtf8("\xF0\x9F\x98\x80\xF0\x9F\x98\x80 x")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PlainExcerpt(c.outline, c.limit), c.expected) << c.name;
}

TEST(FormattedExcerptTest, StartsWithTheIndentAndMarksLineBreaks) {
    struct Case {
        const char* name;
        OutlineFile outline;
        qsizetype limit;
        QByteArray expected;
    };
    // Both constants become byte arrays so that the expected pages can be put together with plus
    // signs.
    const QByteArray indent = kExcerptIndent.toByteArray();
    const QByteArray lineBreak = kExcerptLineBreak.toByteArray();
    // The two spaces before each line break stand for the carriage return and line feed between
    // blocks. Both are part of the measured text, which is why a limit of 27, after 24 for the
    // indent, 2 for "ab" and 1 for the carriage return, cuts right behind "ab". Without any space
    // to cut at, the indent is dropped too and only the dots remain. "a&b c" makes 29 characters
    // with the indent and fits a limit of 30; counted in its escaped form it would be 33 and be
    // cut.
    const Case cases[] = {
        {"no outline: just the indent", {}, 1500, indent},
        {"blocks joined by line breaks", Outline({}, Lines({"ab", "cd"})), 1500,
         indent + "ab  " + lineBreak + "cd"},
        {"paragraphs still joined by spaces", Outline(Lines({"one", "two", "three"}), Lines({"x"})), 1500,
         indent + "one two three"},
        // "ab cd" and "ab\r\nc" are both five characters long.
        {"blocks when both are equally long", Outline(Lines({"ab", "cd"}), Lines({"ab", "c"})), 1500,
         indent + "ab  " + lineBreak + "c"},
        {"the text is escaped, the markup is not", Outline({}, Lines({"<b>&\"x\"</b>", "y"})), 1500,
         indent + "&lt;b&gt;&amp;&quot;x&quot;&lt;/b&gt;  " + lineBreak + "y"},
        // 24 + 11 = 35 characters: cut to 34, then back to the last space.
        {"the indent counts towards the limit", Outline({}, Lines({"abcd efghij"})), 34, indent + "abcd..."},
        {"the indent and text just short of the limit stay whole", Outline({}, Lines({"abcd efghi"})), 35,
         indent + "abcd efghi"},
        // 24 + 2 + 1 + (1 + 22) + 2 = 52 characters with the inserted markup.
        {"the line-break markup counts towards the length", Outline({}, Lines({"ab", "cd"})), 53,
         indent + "ab  " + lineBreak + "cd"},
        {"reaching the limit through the markup cuts at the carriage return",
         Outline({}, Lines({"ab", "cd"})), 52, indent + "ab..."},
        {"no space up to the limit gives just the dots", Outline({}, {QString(1500, u'a')}), 1500, "..."},
        // "ab", CR: the limit falls between the carriage return and its line feed.
        {"a limit right after a carriage return cuts there", Outline({}, Lines({"ab", "cd"})), 27,
         indent + "ab..."},
        {"a pair of surrogates is one character",
         Outline({}, {QString::fromUtf8("\xF0\x9F\x98\x80 \xF0\x9F\x98\x80x")}), 28,
         indent + "\xF0\x9F\x98\x80..."},
        {"a pair of surrogates short of the limit stays whole",
         Outline({}, {QString::fromUtf8("\xF0\x9F\x98\x80 \xF0\x9F\x98\x80x")}), 29,
         indent + "\xF0\x9F\x98\x80 \xF0\x9F\x98\x80x"},
        {"escaped characters count once", Outline({}, Lines({"a&b c"})), 30, indent + "a&amp;b c"},
    };
    // A mismatch does not end the loop, so one run reports every failing case.
    for (const Case& c : cases)
        EXPECT_EQ(FormattedExcerpt(c.outline, c.limit), c.expected) << c.name;
}

} // namespace
} // namespace lumora
