/*
 * Checks the text helpers that prepare titles, addresses and outline text for a page. Lengths are
 * counted in whole characters, so a surrogate pair counts once and is not split by a cut. Escaping
 * is checked both as a returned value and as bytes appended to a page, and the two must agree.
 * Addresses that a browser would run as script must be recognised in either string type and leave
 * no link target.
 */
#include "workbench/review/reviewtext.h"

#include <QStringBuilder>
#include <gtest/gtest.h>

namespace lumora {
namespace {

// U+1F600, one character of two UTF-16 units.
const QString kSmile = QString::fromUtf8("\xF0\x9F\x98\x80");

TEST(ReviewTextTest, CharactersAreCountedAndCutWholeAcrossSurrogatePairs) {
    // Five UTF-16 units but four characters: the first three characters take four units.
    const QString text = QStringLiteral("ab") + kSmile + QStringLiteral("c");
    EXPECT_EQ(CharacterCount(text), 4);
    EXPECT_EQ(FirstCharacters(text, 3).toString(), QStringLiteral("ab") + kSmile);
    EXPECT_EQ(FirstCharacters(text, 2).toString(), QStringLiteral("ab"));
    // Asking for more characters than there are gives the whole text.
    EXPECT_EQ(FirstCharacters(text, 10).toString(), text);
    EXPECT_EQ(FirstCharacters(text, 0).toString(), QString());
}

TEST(ReviewTextTest, CutWithEllipsisKeepsTextUpToTheLengthAndCutsLongerText) {
    struct Case {
        QString text;
        qsizetype length;
        QString expected;
    };
    const QString a110(110, u'a');
    // The dots come on top of the length: 111 characters cut at 110 give 113. Two smileys are four
    // units yet fit a length of 2, so they stay uncut, and five x with a smiley make six
    // characters, so the pair is dropped whole.
    const Case cases[] = {
        {a110, 110, a110},
        {a110 + u'b', 110, a110 + QStringLiteral("...")},
        {QString(), 5, QString()},
        {QString(5, u'x') + kSmile, 5, QStringLiteral("xxxxx...")},
        {kSmile + kSmile + kSmile, 2, kSmile + kSmile + QStringLiteral("...")},
        {kSmile + kSmile, 2, kSmile + kSmile},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CutWithEllipsis(c.text, c.length), c.expected) << c.text.toStdString();
}

TEST(ReviewTextTest, EscapingLeavesNoMarkupAndKeepsOtherTextAsUtf8) {
    struct Case {
        QString text;
        QByteArray expected;
    };
    // Input counts as plain text, so an entity already in it is escaped again. Control characters
    // turn into one space each, which makes two of a CR LF pair; the tab is kept.
    const Case cases[] = {
        {QStringLiteral("<b>Bold</b>"), "&lt;b&gt;Bold&lt;/b&gt;"},
        {QStringLiteral("a & b"), "a &amp; b"},
        {QStringLiteral("&amp;"), "&amp;amp;"},
        {QStringLiteral("say \"hi\" it's"), "say &quot;hi&quot; it's"},
        {QStringLiteral("\"><script>alert(1)</script>"), "&quot;&gt;&lt;script&gt;alert(1)&lt;/script&gt;"},
        {QString::fromUtf8("K\xC3\xB6ln \xE2\x80\x93 ") + kSmile,
         "K\xC3\xB6ln \xE2\x80\x93 \xF0\x9F\x98\x80"},
        {QStringLiteral("tab\there"), "tab\there"},
        {QStringLiteral("line\r\nbreak"), "line  break"},
        {QString(QStringLiteral("nul")) + QChar(0) + QStringLiteral("byte\x01"), "nul byte "},
        {QString(), ""},
        // Half a surrogate pair cannot be written as UTF-8.
        {QStringLiteral("a") + QChar(0xD83D) + QStringLiteral("b") + QChar(0xDE00), "a\xEF\xBF\xBD"
                                                                                    "b\xEF\xBF\xBD"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(EscapeHtml(c.text), c.expected) << c.text.toStdString();
        if (!c.text.isValidUtf16())
            continue; // no UTF-8 to give
        // The text before the call shows that the function appends and leaves what is already
        // there alone.
        QByteArray page = "page:";
        AppendEscapedUtf8(page, c.text.toUtf8());
        EXPECT_EQ(page, QByteArray("page:" + c.expected)) << c.text.toStdString();
    }
    // UTF-8 text that is not valid is read with replacement characters before it is copied.
    QByteArray page;
    // \xFF can never occur in UTF-8, and \xC3 opens a two-byte sequence that the end of the text
    // cuts short. Each becomes one replacement character, and the < between them is still escaped.
    AppendEscapedUtf8(page, "a\xFF<\xC3");
    EXPECT_EQ(page, "a\xEF\xBF\xBD&lt;\xEF\xBF\xBD");
}

TEST(ReviewTextTest, ScriptAddressesAreRecognisedAsABrowserReadsThem) {
    struct Case {
        QString address;
        bool script;
    };
    // Leading blanks and control characters are skipped, tabs and line breaks inside the scheme
    // are ignored, and case does not matter. The scheme must stand at the start and end in a
    // colon: the bare words "javascript" and "data" are ordinary relative addresses.
    const Case cases[] = {
        {QStringLiteral("javascript:alert(1)"), true},
        {QStringLiteral("JavaScript:alert(1)"), true},
        {QStringLiteral("  \x01javascript:x"), true},
        {QStringLiteral("java\tscr\nipt:x"), true},
        {QStringLiteral("vbscript:msgbox"), true},
        {QStringLiteral("data:text/html,<script>x</script>"), true},
        {QStringLiteral("http://example.test/javascript:x"), false},
        {QStringLiteral("https://example.test/"), false},
        {QStringLiteral("mailto:me@example.test"), false},
        {QStringLiteral("javascript"), false},
        {QStringLiteral("data"), false},
        {QStringLiteral("page.htm?u=javascript:x"), false},
        {QString(), false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsScriptAddress(c.address), c.script) << c.address.toStdString();
        // The overload for bytes has to give the same answer as the one for QString.
        EXPECT_EQ(IsScriptAddress(QByteArrayView(c.address.toUtf8())), c.script) << c.address.toStdString();
        // A script address gives an empty target; any other comes back unchanged, blanks and all.
        EXPECT_EQ(LinkTarget(c.address).toString(), c.script ? QString() : c.address);
    }
}

} // namespace
} // namespace lumora
