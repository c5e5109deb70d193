#include "common/urltext.h"

#include <gtest/gtest.h>

namespace lumora {
namespace {

struct TextCase {
    QString input;
    QString expected;
};

struct FlagCase {
    QString input;
    bool expected;
};

QString S(const char16_t* text) {
    return QString::fromUtf16(text);
}

QString Repeat(const QString& piece, qsizetype times) {
    return piece.repeated(times);
}

TEST(UrlSchemePrefix, FirstTablePrefixAtTheStartInLowerCase) {
    const TextCase cases[] = {
        {S(u"Mailto:me"), S(u"mailto:")},
        {S(u"HTTP://X"), S(u"http:")},
        {S(u"https://x"), S(u"https:")},
        {S(u"HTTPS:x"), S(u"https:")},
        {S(u"http:"), S(u"http:")},
        {S(u"SNews:group"), S(u"snews:")},
        {S(u"news:group"), S(u"news:")},
        {S(u"about:blank"), S(u"about:")},
        {S(u"shell:startup"), S(u"shell:")},
        {S(u"res://x"), S(u"res:")},
        {S(u"htt"), S(u"")},
        {S(u""), S(u"")},
        {S(u"javascript:void(0)"), S(u"")},
        {S(u"www.example.com"), S(u"")},
        {S(u" http://x"), S(u"")},
        {S(u"see http://x"), S(u"")},
        // Only A to Z are lowered: the long s folds to "s" under Unicode rules, not under ASCII ones.
        {S(u"\u017Fhell:x"), S(u"")},
    };
    for (const TextCase& c : cases)
        EXPECT_EQ(UrlSchemePrefix(c.input), c.expected) << c.input.toStdString();
}

TEST(HasLinkScheme, OnlyTheSixLinkSchemesFollowedByTwoSlashes) {
    const FlagCase cases[] = {
        {S(u"http://x"), true},        {S(u"Https://x"), true},    {S(u"FILE://host/x"), true},
        {S(u"ftp://x"), true},         {S(u"gopher://x"), true},   {S(u"res://x.dll/y"), true},
        {S(u"javascript:f()"), false}, {S(u"mailto:me@x"), false}, {S(u"http:x"), false},
        {S(u"ftp:/x"), false},         {S(u"news://x"), false},    {S(u""), false},
        {S(u"http\u017F://x"), false},
    };
    for (const FlagCase& c : cases)
        EXPECT_EQ(HasLinkScheme(c.input), c.expected) << c.input.toStdString();
}

TEST(IsAbsoluteUrl, AColonAndSlashBeforeAnyQueryOrFragment) {
    const FlagCase cases[] = {
        {S(u"http://x"), true},
        {S(u"c:\\dir\\f.htm"), true},
        {S(u"file:/x"), true},
        {S(u"dir/page.htm"), false},
        {S(u"page.htm?u=http://x"), false},
        {S(u"a.htm#x:/y"), false},
        {S(u"mailto:me@x"), false},
        {S(u"javascript:f"), false},
        {S(u"x:"), false},
        {S(u""), false},
    };
    for (const FlagCase& c : cases)
        EXPECT_EQ(IsAbsoluteUrl(c.input), c.expected) << c.input.toStdString();
}

TEST(UrlBase, UpToAndIncludingTheLastSlash) {
    const TextCase cases[] = {
        {S(u"http://host"), S(u"http://")},
        {S(u"http://host/dir/page.htm"), S(u"http://host/dir/")},
        {S(u"http://host/dir/"), S(u"http://host/dir/")},
        {S(u"about:blank"), S(u"")},
        {S(u""), S(u"")},
    };
    for (const TextCase& c : cases)
        EXPECT_EQ(UrlBase(c.input), c.expected) << c.input.toStdString();
}

TEST(CombineUrl, EveryExampleOfRfc3986Section5_4) {
    const QString base = S(u"http://a/b/c/d;p?q");
    const TextCase cases[] = {
        // 5.4.1 Normal examples.
        {S(u"g:h"), S(u"g:h")},
        {S(u"g"), S(u"http://a/b/c/g")},
        {S(u"./g"), S(u"http://a/b/c/g")},
        {S(u"g/"), S(u"http://a/b/c/g/")},
        {S(u"/g"), S(u"http://a/g")},
        {S(u"//g"), S(u"http://g")},
        {S(u"?y"), S(u"http://a/b/c/d;p?y")},
        {S(u"g?y"), S(u"http://a/b/c/g?y")},
        {S(u"#s"), S(u"http://a/b/c/d;p?q#s")},
        {S(u"g#s"), S(u"http://a/b/c/g#s")},
        {S(u"g?y#s"), S(u"http://a/b/c/g?y#s")},
        {S(u";x"), S(u"http://a/b/c/;x")},
        {S(u"g;x"), S(u"http://a/b/c/g;x")},
        {S(u"g;x?y#s"), S(u"http://a/b/c/g;x?y#s")},
        {S(u""), S(u"http://a/b/c/d;p?q")},
        {S(u"."), S(u"http://a/b/c/")},
        {S(u"./"), S(u"http://a/b/c/")},
        {S(u".."), S(u"http://a/b/")},
        {S(u"../"), S(u"http://a/b/")},
        {S(u"../g"), S(u"http://a/b/g")},
        {S(u"../.."), S(u"http://a/")},
        {S(u"../../"), S(u"http://a/")},
        {S(u"../../g"), S(u"http://a/g")},
        // 5.4.2 Abnormal examples, strict parser.
        {S(u"../../../g"), S(u"http://a/g")},
        {S(u"../../../../g"), S(u"http://a/g")},
        {S(u"/./g"), S(u"http://a/g")},
        {S(u"/../g"), S(u"http://a/g")},
        {S(u"g."), S(u"http://a/b/c/g.")},
        {S(u".g"), S(u"http://a/b/c/.g")},
        {S(u"g.."), S(u"http://a/b/c/g..")},
        {S(u"..g"), S(u"http://a/b/c/..g")},
        {S(u"./../g"), S(u"http://a/b/g")},
        {S(u"./g/."), S(u"http://a/b/c/g/")},
        {S(u"g/./h"), S(u"http://a/b/c/g/h")},
        {S(u"g/../h"), S(u"http://a/b/c/h")},
        {S(u"g;x=1/./y"), S(u"http://a/b/c/g;x=1/y")},
        {S(u"g;x=1/../y"), S(u"http://a/b/c/y")},
        {S(u"g?y/./x"), S(u"http://a/b/c/g?y/./x")},
        {S(u"g?y/../x"), S(u"http://a/b/c/g?y/../x")},
        {S(u"g#s/./x"), S(u"http://a/b/c/g#s/./x")},
        {S(u"g#s/../x"), S(u"http://a/b/c/g#s/../x")},
        {S(u"http:g"), S(u"http:g")},
    };
    for (const TextCase& c : cases)
        EXPECT_EQ(CombineUrl(base, c.input), c.expected) << "reference \"" << c.input.toStdString() << '"';
}

TEST(CombineUrl, KeepsTheTextAsWritten) {
    const QString base = S(u"http://h/dir/page.htm#top");
    const TextCase cases[] = {
        // Nothing after "?" or "#" is encoded or decoded, and spaces inside the query stay.
        {S(u"find.cgi?q=a b%20c&x=%zz&y=%41#frag ment%41"),
         S(u"http://h/dir/find.cgi?q=a b%20c&x=%zz&y=%41#frag ment%41")},
        {S(u"?q= a  b "), S(u"http://h/dir/page.htm?q= a  b")},
        // Nor in the path, and the case of scheme and host is kept.
        {S(u"my file%20x.htm"), S(u"http://h/dir/my file%20x.htm")},
        {S(u"HTTP://Host/A/../B"), S(u"HTTP://Host/B")},
        // Both ends are trimmed of spaces and control characters, like an href.
        {S(u" \t../up.htm\r\n"), S(u"http://h/up.htm")},
        // The base's own fragment never carries over.
        {S(u"#s"), S(u"http://h/dir/page.htm#s")},
        // Links with a scheme but no slash after the colon stand alone.
        {S(u"mailto:me@x"), S(u"mailto:me@x")},
        {S(u"javascript:f"), S(u"javascript:f")},
        // Text before the colon that is no scheme name leaves the link relative.
        {S(u"my file:x.htm"), S(u"http://h/dir/my file:x.htm")},
    };
    for (const TextCase& c : cases)
        EXPECT_EQ(CombineUrl(base, c.input), c.expected) << "reference \"" << c.input.toStdString() << '"';

    EXPECT_EQ(CombineUrl(S(u"http://host"), S(u"g")), S(u"http://host/g"));
}

TEST(CombineUrl, WithoutAnAbsoluteBaseOnlyLinksWithASchemeResolve) {
    EXPECT_EQ(CombineUrl(S(u""), S(u" page.htm ")), S(u"page.htm"));
    EXPECT_EQ(CombineUrl(S(u"dir/"), S(u"../page.htm")), S(u"../page.htm"));
    EXPECT_EQ(CombineUrl(S(u""), S(u"http://x/a/../b")), S(u"http://x/b"));
    EXPECT_EQ(CombineUrl(S(u""), S(u"")), S(u""));
}

TEST(CombineUrl, ResultMustFitIn2047Characters) {
    const QString base = S(u"http://a/"); // 9 characters
    const QString longest = base + Repeat(S(u"x"), 2038);
    EXPECT_EQ(CombineUrl(base, Repeat(S(u"x"), 2038)), longest);
    EXPECT_EQ(CombineUrl(base, Repeat(S(u"x"), 2039)), S(u""));
    EXPECT_EQ(CombineUrl(S(u""), longest + S(u"y")), S(u""));
    // Characters, not UTF-16 units: 2038 characters outside the basic plane still fit.
    const QString emoji = Repeat(S(u"\U0001F600"), 2038);
    EXPECT_EQ(CombineUrl(base, emoji), base + emoji);
}

TEST(StripProxyCredentials, RemovesTheFirstExactOccurrenceWhenTheProxyIsOn) {
    const ProxyCredentials proxy{true, S(u"bob"), S(u"s3cret")};
    const TextCase cases[] = {
        {S(u"http://bob:s3cret@proxy.example/x"), S(u"http://proxy.example/x")},
        {S(u"http://bob:s3cret@h/?next=bob:s3cret@"), S(u"http://h/?next=bob:s3cret@")},
        {S(u"http://BOB:s3cret@h/"), S(u"http://BOB:s3cret@h/")},
        {S(u"http://bob:other@h/"), S(u"http://bob:other@h/")},
    };
    for (const TextCase& c : cases)
        EXPECT_EQ(StripProxyCredentials(c.input, proxy), c.expected) << c.input.toStdString();
}

TEST(StripProxyCredentials, LeavesTheAddressAloneWithoutProxyOrUser) {
    const QString address = S(u"http://bob:s3cret@h/");
    EXPECT_EQ(StripProxyCredentials(address, {false, S(u"bob"), S(u"s3cret")}), address);
    const QString noUser = S(u"http://:s3cret@h/");
    EXPECT_EQ(StripProxyCredentials(noUser, {true, S(u""), S(u"s3cret")}), noUser);
}

TEST(BreakLongWords, CleansAndCollapsesRunningText) {
    const TextCase cases[] = {
        {S(u"Hello,   world"), S(u"Hello, world")},
        {S(u"a/b?c"), S(u"a b c")},
        {S(u"  \t\r\n\x01 "), S(u"")},
        {S(u""), S(u"")},
        {S(u"a\\b:c*d\"e<f>g|h"), S(u"a b c d e f g h")},
        {S(u"a\u2018b\u2019c\u201Cd\u201De\u2022f\u2013g\u2014h\u00A6i\u00A7j\u00B6k"),
         S(u"a b c d e f g h i j k")},
        {S(u"a \u2014 b\t\tc"), S(u"a b c")},
        // Letters outside ASCII and other marks stay.
        {S(u"Caf\u00E9 \u00A9 \u00AB\u00BB"), S(u"Caf\u00E9 \u00A9 \u00AB\u00BB")},
        // The last character is treated like every other: a word-break character becomes a space.
        {S(u"Hello?"), S(u"Hello ")},
        {S(u"?Hello"), S(u" Hello")},
    };
    for (const TextCase& c : cases)
        EXPECT_EQ(BreakLongWords(c.input), c.expected) << c.input.toStdString();
}

TEST(BreakLongWords, BreaksWordsLongerThan32Characters) {
    const QString a31 = Repeat(S(u"a"), 31);
    const TextCase cases[] = {
        // Rule c: pieces of 31 characters, (length div 32) spaces.
        {Repeat(S(u"a"), 40) + S(u" x"), a31 + S(u" ") + Repeat(S(u"a"), 9) + S(u" x")},
        {Repeat(S(u"a"), 32), Repeat(S(u"a"), 32)},
        {Repeat(S(u"a"), 33), a31 + S(u" aa")},
        {Repeat(S(u"a"), 64), a31 + S(u" ") + a31 + S(u" aa")},
        {Repeat(S(u"a"), 94), a31 + S(u" ") + a31 + S(u" ") + Repeat(S(u"a"), 32)},
        // The last word is broken too.
        {S(u"x ") + Repeat(S(u"a"), 40), S(u"x ") + a31 + S(u" ") + Repeat(S(u"a"), 9)},
        // Rule a: after commas and dots, but not at the last two positions.
        {S(u"alpha.beta,gamma.delta.epsilon.zeta"), S(u"alpha. beta, gamma. delta. epsilon. zeta")},
        {S(u"abcdefghij.abcdefghij.abcdefghij.x"), S(u"abcdefghij. abcdefghij. abcdefghij.x")},
        // Rule a wins over rule b.
        {S(u"Alpha.BetaGammaDeltaEpsilonZetaEta"), S(u"Alpha. BetaGammaDeltaEpsilonZetaEta")},
        // Rule b: before capitals from the second position to the last but two.
        {S(u"ThisIsAVeryLongCamelCaseWordForTesting"), S(u"This Is A Very Long Camel Case Word For Testing")},
        // A capital only at the first or the last but one position leaves it to rule c.
        {Repeat(S(u"a"), 32) + S(u"Xy"), a31 + S(u" aXy")},
        {S(u"X") + Repeat(S(u"a"), 32), S(u"X") + Repeat(S(u"a"), 30) + S(u" aa")},
        // A short word is never touched, whatever it holds.
        {S(u"a.b,CamelCase"), S(u"a.b,CamelCase")},
    };
    for (const TextCase& c : cases)
        EXPECT_EQ(BreakLongWords(c.input), c.expected) << c.input.toStdString();
}

TEST(BreakLongWords, CountsCharactersNotBytesOrUtf16Units) {
    const QString zhe = S(u"\u0436"); // Cyrillic, two bytes in UTF-8
    EXPECT_EQ(BreakLongWords(Repeat(zhe, 40)), Repeat(zhe, 31) + S(u" ") + Repeat(zhe, 9));
    EXPECT_EQ(BreakLongWords(Repeat(zhe, 32)), Repeat(zhe, 32));

    const QString smile = S(u"\U0001F600"); // two UTF-16 units
    EXPECT_EQ(BreakLongWords(Repeat(smile, 40)), Repeat(smile, 31) + S(u" ") + Repeat(smile, 9));

    // An upper-case letter outside the basic plane (Deseret) is seen as one upper-case character.
    const QString a17 = Repeat(S(u"a"), 17);
    EXPECT_EQ(BreakLongWords(a17 + S(u"\U00010400") + a17), a17 + S(u" \U00010400") + a17);

    // Half a surrogate pair alone is one replacement character, short words and long ones alike.
    const QString lone(QChar(char16_t(0xD800)));
    const QString replacement(QChar(QChar::ReplacementCharacter));
    EXPECT_EQ(BreakLongWords(S(u"ab") + lone + S(u"c")), S(u"ab") + replacement + S(u"c"));
    EXPECT_EQ(BreakLongWords(Repeat(lone, 40)), Repeat(replacement, 31) + S(u" ") + Repeat(replacement, 9));
}

TEST(TrimSpacesAndControls, removesSpacesAndControlCharactersAtBothEnds) {
    EXPECT_EQ(TrimSpacesAndControls(u" \t\r\n a b \x01 ").toString(), QStringLiteral("a b"));
    EXPECT_EQ(TrimSpacesAndControls(u" \t ").toString(), QString());
    EXPECT_EQ(TrimSpacesAndControls(u"\u00A0x\u00A0").toString(),
              QStringLiteral("\u00A0x\u00A0")); // not a control
}

} // namespace
} // namespace lumora
