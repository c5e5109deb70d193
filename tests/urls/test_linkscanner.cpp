/*
 * Checks which links are found in text, how they are resolved against a page address, and what is
 * skipped and why. A scan writes into a LinkList, which folds links differing only in case, hands
 * them back sorted and keeps the counts of skipped values. The scanner exists for UTF-16 and for
 * UTF-8, and many tests run both over the same text and expect equal results. The later tests
 * cover stopping a scan through its progress callback, and the list by itself.
 */
#include "workbench/urls/linklist.h"
#include "workbench/urls/linkscanner.h"

#include <QStringList>
#include <gtest/gtest.h>

namespace lumora {
namespace {

using namespace Qt::Literals::StringLiterals;

// One text to scan with the page address it came from; a null base stands for a page whose address
// is unknown.
struct ScanCase {
    const char* name;
    QString text;
    QString base;
    QStringList expected; // in the list's order
};

// Both forms of the scanner, over UTF-16 and over UTF-8, must find the same links.
QStringList ScanBoth(const QString& text, const QString& base, const ProxyCredentials& proxy = {}) {
    // Each form gets a list of its own. In a shared list the second scan's links would fold into
    // the first's as duplicates, and a link missed by one form would go unnoticed.
    LinkList wide;
    ScanTextForLinks(QStringView(text), wide, base, proxy);
    LinkList utf8;
    // The view passed below does not own its bytes, so the converted text needs a name that lives
    // through the scan.
    const QByteArray bytes = text.toUtf8();
    ScanTextForLinks(QByteArrayView(bytes), utf8, base, proxy);
    // A difference between the forms is reported here and the function still returns, so the
    // caller's comparison of the UTF-16 result with the expected list is enough to check both.
    EXPECT_EQ(wide.sorted(), utf8.sorted()) << text.toStdString();
    return wide.sorted();
}

TEST(ScanTextForLinks, findsLinksAsTheScannerRulesSay) {
    const QString base = QStringLiteral("http://h/dir/");
    const QString longPath(10000, u'a');
    const std::vector<ScanCase> cases = {
        {"relative src resolves against the base",
         u"<img src=\"pic.png\">"_s,
         base,
         {u"http://h/dir/pic.png"_s}},
        {"upper case attribute", u"<A HREF='Page.htm'>"_s, base, {u"http://h/dir/Page.htm"_s}},
        {"two spaces before = do not match", u"href  =\"x.htm\""_s, base, {}},
        {"two spaces after = do not match", u"href=  \"x.htm\""_s, base, {}},
        {"no quote does not match", u"href=x.htm"_s, base, {}},
        {"value ends at (", u"href=\"http://h/a(b)\""_s, base, {u"http://h/a"_s}},
        {"value ends at the other quote", u"href=\"http://h/it's\""_s, base, {u"http://h/it"_s}},
        {"value ends at <", u"src='http://h/x<y'"_s, base, {u"http://h/x"_s}},
        {"a value keeps its spaces and is not taken again as a bare address",
         u"href=\"http://h/a b\""_s,
         base,
         {u"http://h/a b"_s}},
        {"javascript is skipped", u"href=\"javascript:f('x')\""_s, base, {}},
        {"an empty value is skipped", u"href=\"\""_s, base, {}},
        {"a relative value without a page address is skipped", u"href=\"page.htm\""_s, QString(), {}},
        {"an absolute value needs no page address",
         u"src='https://h/i.png'"_s,
         QString(),
         {u"https://h/i.png"_s}},
        {"a link scheme needs no page address", u"href=\"ftp://f/a.zip\""_s, QString(), {u"ftp://f/a.zip"_s}},
        {"an absolute address of another scheme is kept",
         u"href=\"x-app://h/p\""_s,
         base,
         {u"x-app://h/p"_s}},
        {"a drive path is absolute", u"href=\"c:\\dir\\f.htm\""_s, QString(), {u"c:\\dir\\f.htm"_s}},
        {"news: is no web address", u"href=\"news:group\""_s, base, {}},
        {"tel: is no web address", u"href=\"tel:+15551234\""_s, base, {}},
        {"sms: is no web address", u"href=\"sms:+15551234\""_s, base, {}},
        {"magnet: is no web address", u"href=\"magnet:?xt=urn:btih:ab\""_s, base, {}},
        {"vbscript: is no web address", u"href=\"vbscript:msgbox(1)\""_s, base, {}},
        {"a host and port without a scheme is no web address", u"href=\"localhost:8080/x\""_s, base, {}},
        {"a query alone resolves against the whole page address",
         u"href=\"?page=2\""_s,
         u"http://h/dir/list.php?page=1"_s,
         {u"http://h/dir/list.php?page=2"_s}},
        {"dot segments resolve", u"href=\"../up.htm\""_s, base, {u"http://h/up.htm"_s}},
        {"references stay as written in plain text",
         u"href=\"http://h/?a=1&amp;b=2\""_s,
         base,
         {u"http://h/?a=1&amp;b=2"_s}},
        {"a value without an end runs to the end of the text",
         u"x href=\"http://h/end"_s,
         base,
         {u"http://h/end"_s}},
        {"bare address keeps a full stop", u"see http://h/x. and more"_s, base, {u"http://h/x."_s}},
        {"bare address at the very end keeps its last character",
         u"go to www.h.test"_s,
         base,
         {u"www.h.test"_s}},
        {"bare address in an unquoted attribute ends at >",
         u"<a href=http://h/u>u</a>"_s,
         base,
         {u"http://h/u"_s}},
        {"bare prefixes in any case, added unchanged",
         u"HTTPS://H/Y ftp://f/a gopher://g/b Www.W.test"_s,
         base,
         {u"ftp://f/a"_s, u"gopher://g/b"_s, u"HTTPS://H/Y"_s, u"Www.W.test"_s}},
        {"a line break or a tab ends a bare address",
         u"http://a/1\r\nhttp://a/2\tb c\nhttp://a/3\rwww.a.test"_s,
         base,
         {u"http://a/1"_s, u"http://a/2"_s, u"http://a/3"_s, u"www.a.test"_s}},
        {"bare address ends at each of its terminators",
         u"http://a/1(http://a/2)http://a/3'http://a/4\"http://a/5<http://a/6>"_s,
         base,
         {u"http://a/1"_s, u"http://a/2"_s, u"http://a/3"_s, u"http://a/4"_s, u"http://a/5"_s,
          u"http://a/6"_s}},
        {"links differing only in case are one, the first stays",
         u"http://H/A then http://h/a"_s,
         base,
         {u"http://H/A"_s}},
        {"sorted without regard to case",
         u"http://b.test http://A.test http://c.test"_s,
         base,
         {u"http://A.test"_s, u"http://b.test"_s, u"http://c.test"_s}},
        {"an address of 10,000 characters",
         u"http://h/"_s + longPath + u" end"_s,
         base,
         {u"http://h/"_s + longPath}},
        {"text outside the ASCII range passes through",
         u"href=\"http://h/δ/ü\""_s,
         base,
         {u"http://h/δ/ü"_s}},
    };
    for (const ScanCase& c : cases)
        EXPECT_EQ(ScanBoth(c.text, c.base), c.expected) << c.name;
}

// Every one of the sixteen attribute forms, with a relative value only stage A can take.
TEST(ScanTextForLinks, takesAllSixteenAttributeForms) {
    // Numbering the values v0 to v15 keeps them distinct. Equal values would fold into one link
    // and hide a form that was not recognised.
    int n = 0;
    QString text;
    QStringList expected;
    // Two words, an optional space before the =, an optional space after it and two quotes make 2
    // x 2 x 2 x 2 = 16 forms. One word is in lower case and the other in upper case, so letter
    // case is covered along the way.
    for (const char* word : {"href", "SRC"}) {
        for (const char* before : {"", " "}) {
            for (const char* after : {"", " "}) {
                for (const char* quote : {"\"", "'"}) {
                    const QString value = u"v" + QString::number(n++);
                    text += QLatin1String(word) + QLatin1String(before) + u'=' + QLatin1String(after) +
                            QLatin1String(quote) + value + QLatin1String(quote) + u' ';
                    expected.append(u"http://h/" + value);
                }
            }
        }
    }
    LinkList list;
    // The returned count is checked as well as the list. As the sixteen values differ, it is 16
    // whether one thinks of links found or links added.
    EXPECT_EQ(ScanTextForLinks(QStringView(text), list, QStringLiteral("http://h/")), 16);
    // The expected links were collected in number order, but as text v10 comes before v2. Both
    // sides are sorted by the same rule, so this test depends on the contents alone and not on the
    // order the list uses.
    expected.sort(Qt::CaseInsensitive);
    QStringList found = list.sorted();
    found.sort(Qt::CaseInsensitive);
    EXPECT_EQ(found, expected);
}

// Every value that no browser could load is counted by its reason, in both forms of the scanner.
TEST(ScanTextForLinks, countsWhatItSkipsByReason) {
    // Thirteen values, of which one is kept. The mixed case of JavaScript and the value made of a
    // single space are deliberate edge cases: the first still counts as a script, the second as
    // empty.
    const QString text = u"<a href=\"\"> <a href=' '> <a href=\"#top\"> <a href=\"#\"> "
                         u"<a href=\"JavaScript:void(0)\"> <a href=\"mailto:me@h.test\"> "
                         u"<img src=\"data:image/png;base64,AAAA\"> <a href=\"about:blank\"> "
                         u"<a href=\"rel.htm\"> <a href=\"//cdn.test/x.js\"> <a href=\"http://kept.test/\"> "
                         u"<a href=\"tel:123\"> <a href=\"localhost:8080/x\">"_s;
    const QByteArray utf8 = text.toUtf8();
    LinkList wide;
    LinkList bytes;
    ScanTextForLinks(QStringView(text), wide, QString());
    ScanTextForLinks(QByteArrayView(utf8), bytes, QString());
    for (const LinkList* list : {&wide, &bytes}) {
        EXPECT_EQ(list->sorted(), QStringList{u"http://kept.test/"_s});
        const SkipCounts& skipped = list->skipped();
        EXPECT_EQ(skipped.count(SkipReason::Empty), 2);
        EXPECT_EQ(skipped.count(SkipReason::SamePage), 2);
        EXPECT_EQ(skipped.count(SkipReason::Script), 1);
        EXPECT_EQ(skipped.count(SkipReason::Mail), 1);
        EXPECT_EQ(skipped.count(SkipReason::Data), 1);
        EXPECT_EQ(skipped.count(SkipReason::About), 1);
        // The two are rel.htm and //cdn.test/x.js. The second names its host but lacks a scheme,
        // which also has to come from the page.
        EXPECT_EQ(skipped.count(SkipReason::NoPageAddress), 2);
        // These are tel:123 and localhost:8080/x. In the latter the text before the colon reads
        // like a scheme, so it is not treated as a relative path.
        EXPECT_EQ(skipped.count(SkipReason::NotWebAddress), 2);
        // The sum of the eight reasons above: 2 + 2 + 1 + 1 + 1 + 1 + 2 + 2.
        EXPECT_EQ(skipped.total(), 12);
        EXPECT_EQ(skipped.describe(),
                  u"12 skipped - empty: 2, places within the same page: 2, javascript links: 1, "
                  u"mailto links: 1, data links: 1, about links: 1, "
                  u"no page address to resolve against: 2, not web addresses: 2"_s);
    }
    // With a page address the relative ones resolve; the others are skipped still.
    LinkList based;
    ScanTextForLinks(QStringView(text), based, u"http://page.test/d/p.htm"_s);
    EXPECT_EQ(based.sorted(), (QStringList{u"http://cdn.test/x.js"_s, u"http://kept.test/"_s,
                                           u"http://page.test/d/rel.htm"_s}));
    EXPECT_EQ(based.skipped().count(SkipReason::NoPageAddress), 0);
    // The two values that lacked a page address are now links, which leaves 12 - 2 = 10.
    EXPECT_EQ(based.skipped().total(), 10);
}

TEST(ScanTextForLinks, readsHtmlWithItsCharacterReferencesDecoded) {
    // Decoding has to come before a value is judged: &#35; is the # that makes a place within the
    // page, and &#115; is the s that completes javascript. Judged as written, both would pass for
    // relative links and be resolved against the page.
    const QString text = u"<a href=\"list?a=1&amp;b=2\">x</a> <a href='&#35;top'>t</a> "
                         u"<a href=\"java&#115;cript:f\">j</a> see http://bare.test/?x=1&amp;y=2 here"_s;
    // The true marks the text as HTML and turns decoding on, for bare addresses too. Scans given
    // just a base address leave &amp;amp; as it stands.
    const ScanSource source{u"http://h.test/dir/page.htm"_s, true, {}};
    LinkList wide;
    ScanTextForLinks(QStringView(text), wide, source);
    const QByteArray utf8 = text.toUtf8();
    LinkList bytes;
    ScanTextForLinks(QByteArrayView(utf8), bytes, source);
    const QStringList expected = {u"http://bare.test/?x=1&y=2"_s, u"http://h.test/dir/list?a=1&b=2"_s};
    EXPECT_EQ(wide.sorted(), expected);
    EXPECT_EQ(bytes.sorted(), expected);
    EXPECT_EQ(wide.skipped().count(SkipReason::SamePage), 1);
    EXPECT_EQ(wide.skipped().count(SkipReason::Script), 1);
}

TEST(ScanTextForLinks, removesProxyCredentialsFromAttributeValuesOnly) {
    const ProxyCredentials proxy{true, QStringLiteral("user"), QStringLiteral("pw")};
    EXPECT_EQ(ScanBoth(QStringLiteral("<a href=\"http://user:pw@h/x\">"), {}, proxy),
              QStringList{QStringLiteral("http://h/x")});
    EXPECT_EQ(ScanBoth(QStringLiteral("bare http://user:pw@h/y"), {}, proxy),
              QStringList{QStringLiteral("http://user:pw@h/y")});
    // With the proxy off, the credentials stay.
    EXPECT_EQ(
        ScanBoth(QStringLiteral("<a href=\"http://user:pw@h/x\">"), {}, {false, proxy.user, proxy.password}),
        QStringList{QStringLiteral("http://user:pw@h/x")});
}

TEST(ScanTextForLinks, invalidUtf8BecomesReplacementCharacters) {
    LinkList list;
    // The two bytes 0xFF and 0xFE cannot occur in UTF-8, and each becomes one U+FFFD without
    // ending the address. The slash after \xfe also ends the escape, which would otherwise swallow
    // further hexadecimal digits.
    ScanTextForLinks(QByteArrayView("x http://h/\xff\xfe/y z"), list, QString());
    EXPECT_EQ(list.sorted(), QStringList{QStringLiteral("http://h/\uFFFD\uFFFD/y")});
}

TEST(ScanTextForLinks, aProgressAnswerOfNoStopsTheScanWithWhatWasFound) {
    QByteArray text = "http://h/first ";
    // Three steps of filler leave room for further reports, so a scan that ignored the answer
    // would show up in their number as well as by finding the last link. The spaces on both sides
    // keep the filler out of the two addresses.
    text += QByteArray(3 * kScanProgressStep, 'x');
    text += " http://h/last";
    LinkList list;
    QList<qint64> reports;
    // The callback gets the amount done so far and answers whether to go on. Links found before
    // the refusal stay in the list.
    ScanTextForLinks(QByteArrayView(text), list, {}, {}, [&reports](qint64 done) {
        reports.append(done);
        return false;
    });
    EXPECT_EQ(list.sorted(), QStringList{QStringLiteral("http://h/first")});
    // This has to stop the test on failure, since reading the first report of an empty list is not
    // allowed.
    ASSERT_EQ(reports.size(), 1);
    EXPECT_EQ(reports[0], kScanProgressStep);
}

TEST(LinkList, keepsTheFirstOfLinksThatDifferOnlyInCase) {
    LinkList list;
    // The comparison folds letters outside ASCII too: Ä and ä count as the same, and the spelling
    // added first is the one that is kept.
    EXPECT_TRUE(list.add(QStringLiteral("http://Ä.test/Path")));
    EXPECT_FALSE(list.add(QStringLiteral("HTTP://ä.TEST/path")));
    EXPECT_TRUE(list.add(QStringLiteral("http://ä.test/path2")));
    // An empty link is accepted like any other text. The list treats null and empty as the same,
    // so the next add is refused, and the entry sorts before the others.
    EXPECT_TRUE(list.add(QString()));
    EXPECT_FALSE(list.add(QStringLiteral("")));
    EXPECT_TRUE(list.contains(QStringLiteral("http://ä.test/PATH")));
    EXPECT_EQ(list.sorted(), (QStringList{QString(), QStringLiteral("http://Ä.test/Path"),
                                          QStringLiteral("http://ä.test/path2")}));
}

TEST(LinkList, mergeAddsTheOtherListsLinksAndSkips) {
    LinkList one;
    one.add(QStringLiteral("http://a.test/"));
    one.skip(SkipReason::Mail);
    LinkList two;
    two.add(QStringLiteral("HTTP://A.TEST/"));
    two.add(QStringLiteral("http://b.test/"));
    two.skip(SkipReason::Mail);
    two.skip(SkipReason::SamePage);
    // Links pass through the same duplicate check as in add, so the first list's spelling of
    // a.test stays. Skips are summed by reason: Mail gives 1 + 1 = 2 and SamePage 0 + 1 = 1.
    one.merge(two);
    EXPECT_EQ(one.sorted(),
              (QStringList{QStringLiteral("http://a.test/"), QStringLiteral("http://b.test/")}));
    EXPECT_EQ(one.skipped().count(SkipReason::Mail), 2);
    EXPECT_EQ(one.skipped().count(SkipReason::SamePage), 1);
    // With nothing skipped there is no text at all, not a line saying 0 skipped.
    EXPECT_EQ(SkipCounts().describe(), QString());
}

} // namespace
} // namespace lumora
