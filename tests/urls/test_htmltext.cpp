/*
 * Pins down how HTML text is turned into addresses: character references are decoded, one
 * attribute is read out of a tag, the page's own address is chosen from its markup, and a bookmark
 * export is told from an ordinary page. The first three tests walk a table of named rows and
 * compare one result per row, while the last makes four direct checks. The tests share no state,
 * so they can run in any order, and a failing row prints its name and lets the rows after it run.
 */
#include "workbench/urls/htmltext.h"

#include <gtest/gtest.h>
#include <vector>

namespace lumora {
namespace {

using namespace Qt::Literals::StringLiterals;

struct TextCase {
    const char* name;
    QString input;
    QString expected;
};

// A number ends at the first character that is no digit of its base, so &#47b gives / followed by
// b, since 47 is the slash and b is no decimal digit. The old names work without their semicolon,
// but not before = or a letter: in ?a=1&amp=2 the text is a query parameter and has to survive as
// written.
TEST(DecodeCharacterReferences, decodesAsABrowserDoesInsideAnAttribute) {
    const std::vector<TextCase> cases = {
        {"no reference", u"http://h/a?b=1"_s, u"http://h/a?b=1"_s},
        {"&amp; in a query", u"http://h/a?x=1&amp;y=2"_s, u"http://h/a?x=1&y=2"_s},
        {"decimal and hexadecimal", u"a&#38;b&#x26;c&#X2F;d"_s, u"a&b&c/d"_s},
        {"a number without its ;", u"a&#47b"_s, u"a/b"_s},
        {"the old names without their ;", u"a&amp b&lt"_s, u"a& b<"_s},
        {"an old name before = stays", u"?a=1&amp=2"_s, u"?a=1&amp=2"_s},
        {"an old name before a letter stays", u"?a&ampx"_s, u"?a&ampx"_s},
        {"a newer name needs its ;", u"a&sol;b&solc"_s, u"a/b&solc"_s},
        {"an unknown name stays", u"a&bogus;b"_s, u"a&bogus;b"_s},
        {"a lone & and &# without digits stay", u"a & b &#; c&"_s, u"a & b &#; c&"_s},
        {"quotes and a no-break space", u"&quot;&apos;&nbsp;"_s, u"\"'\u00A0"_s},
        {"0, a surrogate and too large a number give U+FFFD", u"&#0;&#xD800;&#x110000;"_s,
         u"\uFFFD\uFFFD\uFFFD"_s},
        {"128 to 159 are windows-1252", u"&#128;&#x99;"_s, u"\u20AC\u2122"_s},
        {"a character beyond the first plane", u"&#x1F600;"_s, QString::fromUcs4(U"\U0001F600")},
    };
    for (const TextCase& c : cases)
        EXPECT_EQ(DecodeCharacterReferences(c.input), c.expected) << c.name;
}

// The tag text starts after the tag's name. Quoted values have to be stepped over as a whole, or
// the > in "a>b" would end the tag early and the href inside data-x would be taken for an
// attribute.
TEST(TagAttribute, readsQuotedUnquotedAndMissingValues) {
    struct Case {
        const char* name;
        QString tag;
        QString attribute;
        // Two kinds of nothing are told apart: nullopt means the tag has no such attribute, a
        // QString without text means it is there without a value. A null and an empty QString
        // compare equal, so the row does not fix which of the two comes back.
        std::optional<QString> expected;
    };
    const std::vector<Case> cases = {
        {"double quotes", u" href=\"http://h/\">"_s, u"href"_s, u"http://h/"_s},
        {"single quotes and spaces around =", u" rel = 'canonical' >"_s, u"rel"_s, u"canonical"_s},
        {"unquoted, ended by a space", u" HREF=http://h/x target=_top>"_s, u"href"_s, u"http://h/x"_s},
        {"unquoted at the end", u" href=http://h/y"_s, u"href"_s, u"http://h/y"_s},
        {"a value holding > inside quotes", u" title=\"a>b\" href=\"c\">"_s, u"href"_s, u"c"_s},
        {"another attribute's value is not a name", u" data-x=\"href=no\" href=\"yes\">"_s, u"href"_s,
         u"yes"_s},
        {"without a value", u" href>"_s, u"href"_s, QString()},
        {"references decoded", u" href=\"?a=1&amp;b=2\">"_s, u"href"_s, u"?a=1&b=2"_s},
        {"absent", u" src=\"x\">"_s, u"href"_s, std::nullopt},
        {"a self-closing tag", u" href=\"x\"/>"_s, u"href"_s, u"x"_s},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TagAttribute(c.tag, c.attribute), c.expected) << c.name;
}

TEST(PageAddressOfMarkup, takesBaseThenKnownThenSavedFromThenCanonical) {
    struct Case {
        const char* name;
        QString markup;
        // Left null in the rows where the caller has no address of its own to offer.
        QString known;
        QString expected;
    };
    const QString saved = u"<!-- saved from url=(0025)http://saved.test/dir/p -->"_s;
    // The rel value holds two words, so canonical has to be found among them and not by comparing
    // the whole value.
    const QString canonical = u"<link rel=\"alternate canonical\" href=\"https://canon.test/c\">"_s;
    const std::vector<Case> cases = {
        {"nothing", u"<html><head></head></html>"_s, {}, {}},
        {"base href", u"<HEAD><BASE HREF='http://base.test/b/'>"_s + saved, {}, u"http://base.test/b/"_s},
        {"base before the known address", u"<base href=\"http://base.test/\">"_s, u"http://known.test/"_s,
         u"http://base.test/"_s},
        {"the known address before the marks", saved + canonical, u"http://known.test/k"_s,
         u"http://known.test/k"_s},
        {"saved-from mark", saved + canonical, {}, u"http://saved.test/dir/p"_s},
        {"the mark's length cuts what follows",
         u"<!-- saved from url=(0014)http://s.test/-->"_s,
         {},
         u"http://s.test/"_s},
        {"a mark of about: names no page",
         u"<!-- saved from url=(0014)about:internet -->"_s + canonical,
         {},
         u"https://canon.test/c"_s},
        {"canonical link", canonical, {}, u"https://canon.test/c"_s},
        {"a relative base against the saved address",
         u"<base href=\"../up/\">"_s + saved,
         {},
         u"http://saved.test/up/"_s},
        {"a relative base and nothing else", u"<base href=\"sub/\">"_s, {}, {}},
        {"a base without href is passed over",
         u"<base target=\"_top\"><base href=\"http://b2.test/\">"_s,
         {},
         u"http://b2.test/"_s},
        {"a javascript base is no address",
         u"<base href=\"javascript:x\">"_s + canonical,
         {},
         u"https://canon.test/c"_s},
        {"<basefont> is no base", u"<basefont href=\"http://no.test/\">"_s, {}, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PageAddressOfMarkup(c.markup, c.known), c.expected) << c.name;
}

// The name has to stand in the doctype itself. Letter case, a leading line break and an x- prefix
// make no difference, but the same word in the title of an ordinary page does not count.
TEST(IsBookmarkFile, knowsTheExportedBookmarkFormat) {
    EXPECT_TRUE(IsBookmarkFile(u"\n<!DOCTYPE Bookmark-file-1>\n<META>"_s));
    EXPECT_TRUE(IsBookmarkFile(u"<!doctype x-bookmark-file-1>"_s));
    EXPECT_FALSE(IsBookmarkFile(u"<!DOCTYPE html><title>bookmark-file</title>"_s));
    EXPECT_FALSE(IsBookmarkFile(u"<html>"_s));
}

} // namespace
} // namespace lumora
