#include "workbench/urls/documentlinks.h"

#include <QStringList>
#include <gtest/gtest.h>
#include <vector>

namespace lumora {
namespace {

using namespace Qt::Literals::StringLiterals;

// A page with a frame, as the browser reads it: markup as written, anchors as resolved.
PageLinks PageWithFrame() {
    PageLinks frame;
    frame.address = u"http://site.test/frames/left.html"_s;
    frame.markup = u"<html><body><a href=\"in-frame.htm\">f</a></body></html>"_s;
    frame.anchors = {u"http://site.test/frames/in-frame.htm"_s};

    PageLinks page;
    page.address = u"http://site.test/dir/index.html?q=1"_s;
    page.markup = u"<html><head><link href=\"style.css\"></head><body>"
                  u"<a href=\"Page.htm\">p</a> <a href=\"javascript:go('x')\">j</a> "
                  u"<a href=\"mailto:me@site.test\">m</a> see www.bare.test here</body></html>"_s;
    page.anchors = {u"http://site.test/dir/page.htm"_s,
                    u"javascript:go('x')"_s,
                    u"mailto:me@site.test"_s,
                    u"  ftp://files.test/f.zip  "_s,
                    u"http://user:pw@site.test/secret"_s,
                    u"news:group"_s};
    page.frames.push_back(frame);
    return page;
}

TEST(ExtractDocumentLinks, takesMarkupAndAnchorsOfThePageAndItsFrames) {
    LinkList list;
    ExtractDocumentLinks(PageWithFrame(), list, {true, u"user"_s, u"pw"_s});
    EXPECT_EQ(list.sorted(), (QStringList{
                                 u"ftp://files.test/f.zip"_s,               // anchor, trimmed
                                 u"http://site.test/dir/Page.htm"_s,        // markup, resolved; the anchor
                                                                            // that differs in case is one
                                 u"http://site.test/dir/style.css"_s,       // markup takes every href
                                 u"http://site.test/frames/in-frame.htm"_s, // frame anchor as resolved
                                 u"http://site.test/secret"_s,              // credentials removed
                                 u"www.bare.test"_s,                        // bare address in the markup
                             }));
    // The markup's script and mail links are counted once; the anchors add no count.
    EXPECT_EQ(list.skipped().count(SkipReason::Script), 1);
    EXPECT_EQ(list.skipped().count(SkipReason::Mail), 1);
    EXPECT_EQ(list.skipped().total(), 2);
}

// The page's <base href> decides where its relative links lead, in the markup and the anchors;
// an anchor that only names a place within the page is no new address.
TEST(ExtractDocumentLinks, resolvesAgainstTheBaseThePageNamesAndDropsPlacesWithinIt) {
    PageLinks page;
    page.address = u"http://site.test/dir/index.html"_s;
    page.markup = u"<html><head><base href=\"http://cdn.test/root/\"></head><body>"
                  u"<a href=\"x.html?a=1&amp;b=2\">x</a> <a href=\"#part\">p</a></body></html>"_s;
    page.anchors = {u"http://cdn.test/root/x.html?a=1&b=2"_s, u"http://site.test/dir/index.html#part"_s,
                    u"y.html"_s};
    LinkList list;
    ExtractDocumentLinks(page, list);
    EXPECT_EQ(list.sorted(),
              (QStringList{u"http://cdn.test/root/"_s, // the base's own href
                           u"http://cdn.test/root/x.html?a=1&b=2"_s, u"http://cdn.test/root/y.html"_s}));
    EXPECT_EQ(list.skipped().count(SkipReason::SamePage), 1);
}

// A pasted selection lives at about:blank: no base, so only absolute links survive the anchors.
TEST(ExtractDocumentLinks, aDocumentWithoutBaseKeepsOnlyAbsoluteAnchors) {
    PageLinks selection;
    selection.address = u"about:blank"_s;
    selection.anchors = {u"rel.htm"_s, u"http://abs.test/x"_s};
    LinkList list;
    ExtractDocumentLinks(selection, list);
    EXPECT_EQ(list.sorted(), QStringList{u"http://abs.test/x"_s});
}

// A frame's relative links lead from the frame's own address, or from the base its markup names.
TEST(ExtractDocumentLinks, resolvesAFramesLinksAgainstTheFramesOwnAddress) {
    PageLinks plain;
    plain.address = u"http://other.test/f/left.html"_s;
    plain.markup = u"<a href=\"a.htm\">a</a>"_s;
    plain.anchors = {u"b.htm"_s};
    PageLinks based;
    based.address = u"http://other.test/f/right.html"_s;
    based.markup = u"<base href=\"http://cdn.test/r/\"><a href=\"c.htm\">c</a>"_s;
    PageLinks page;
    page.address = u"http://site.test/dir/index.html"_s;
    page.frames = {plain, based};
    LinkList list;
    ExtractDocumentLinks(page, list);
    EXPECT_EQ(list.sorted(), (QStringList{u"http://cdn.test/r/"_s, u"http://cdn.test/r/c.htm"_s,
                                          u"http://other.test/f/a.htm"_s, u"http://other.test/f/b.htm"_s}));
}

// The markup and the anchors keep and drop the same links.
TEST(ExtractDocumentLinks, markupAndAnchorsAgreeOnWhatIsAWebAddress) {
    struct Case {
        QString link;
        bool kept;
    };
    const std::vector<Case> cases = {
        {u"http://h.test/a"_s, true},     {u"FILE:///c:/x.htm"_s, true},
        {u"x-app://h/p"_s, true},         {u"tel:+15551234"_s, false},
        {u"sms:+15551234"_s, false},      {u"magnet:?xt=urn:btih:ab"_s, false},
        {u"vbscript:msgbox(1)"_s, false}, {u"localhost:8080/x"_s, false},
        {u"news:group"_s, false},
    };
    for (const Case& c : cases) {
        PageLinks markup;
        markup.address = u"http://site.test/p.html"_s;
        markup.markup = u"<a href=\""_s + c.link + u"\">x</a>"_s;
        PageLinks anchors;
        anchors.address = markup.address;
        anchors.anchors = {c.link};
        LinkList fromMarkup;
        ExtractDocumentLinks(markup, fromMarkup);
        LinkList fromAnchors;
        ExtractDocumentLinks(anchors, fromAnchors);
        const QStringList expected = c.kept ? QStringList{c.link} : QStringList{};
        EXPECT_EQ(fromMarkup.sorted(), expected) << c.link.toStdString();
        EXPECT_EQ(fromAnchors.sorted(), expected) << c.link.toStdString();
        EXPECT_EQ(fromMarkup.skipped().count(SkipReason::NotWebAddress), c.kept ? 0 : 1)
            << c.link.toStdString();
    }
}

} // namespace
} // namespace lumora
