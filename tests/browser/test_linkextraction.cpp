/*
 * Loads pages from a local web server into a real BrowserControl and checks the links that come
 * out. requestLinks delivers PageLinks for the document or the selection, ExtractDocumentLinks
 * turns them into a LinkList, and its sorted addresses are compared with the expected ones. The
 * last test takes a way through the disk instead: the control saves a web archive and
 * ExtractFileLinks reads it. Each test loads its page first, and the helpers wait in the event
 * loop because loads and answers arrive asynchronously.
 */
#include "browser/browsercontrol.h"
#include "tests/support/localwebserver.h"
#include "workbench/urls/documentlinks.h"
#include "workbench/urls/filelinks.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QWebEngineProfile>
#include <gtest/gtest.h>
#include <memory>

namespace lumora {
namespace {

using namespace Qt::Literals::StringLiterals;
using test::LocalWebServer;

// A page with a link of every kind, a frame of its own site in a sub-folder and a frame of another
// origin (localhost against 127.0.0.1), which the page may not read.
const QByteArray kIndexPage = R"HTML(<!DOCTYPE html>
<html><head><title>Links</title></head><body>
<p>Relative <a href="page1.html">one</a>, absolute <a href="http://other.test/abs">two</a>,
a script <a href="javascript:void(0)">three</a>.</p>
<p id="part">Read <a href="sel.html">this</a> and <a href='http://sel.test/two'>that</a>.</p>
<iframe src="frames/frame.html"></iframe>
<iframe src="CROSS"></iframe>
</body></html>)HTML";
const QByteArray kFramePage = R"HTML(<html><body><a href="in-frame.html">in the frame</a></body></html>)HTML";
const QByteArray kCrossPage =
    R"HTML(<html><body><a href="http://cross.test/never">hidden</a></body></html>)HTML";

class LinkExtractionTest : public ::testing::Test {
protected:
    void SetUp() override {
        server.addPage("/frames/frame.html", kFramePage);
        server.addPage("/cross.html", kCrossPage);
        ASSERT_TRUE(server.start());
        // CROSS in the markup is replaced by the server's address under localhost, which is asked
        // for once the server has started, so this page is added last. The replacement works on a
        // copy and leaves the shared constant as it is.
        QByteArray index = kIndexPage;
        index.replace("CROSS", server.urlOnLocalhost(u"/cross.html"_s).toString().toUtf8());
        server.addPage("/index.html", index);
        profile = BrowserControl::NewOffTheRecordProfile(nullptr);
        control = std::make_unique<BrowserControl>(profile);
        control->resize(400, 300);
        control->show();
    }
    void TearDown() override {
        // The control must go before the profile, because a web engine page may not outlive the
        // profile it uses. Left to the unique_ptr member, the control would be destroyed only
        // after TearDown had deleted the profile.
        control.reset();
        delete profile;
    }

    bool load(const QString& path) {
        // The spy is connected before the navigation starts, so even a quick load cannot finish
        // unnoticed. No signal within 15 seconds counts as a failed load; otherwise the second
        // argument of the first signal decides.
        QSignalSpy complete(control.get(), &BrowserControl::documentComplete);
        control->navigate(server.url(path));
        return complete.wait(15000) && complete.first().at(1).toBool();
    }

    // Turns the callback of requestLinks into a return value by running the event loop until the
    // callback has been called. The arrived flag is kept apart from the answer because an empty
    // optional is itself a valid answer, as when nothing is selected.
    std::optional<PageLinks> links(BrowserControl::LinkScope scope) {
        std::optional<PageLinks> answer;
        bool arrived = false;
        control->requestLinks(scope, [&](std::optional<PageLinks> links) {
            answer = std::move(links);
            arrived = true;
        });
        EXPECT_TRUE(QTest::qWaitFor([&] { return arrived; }, 10000));
        return answer;
    }

    QString at(const QString& path) const { return server.url(path).toString(); }

    LocalWebServer server;
    QWebEngineProfile* profile = nullptr;
    std::unique_ptr<BrowserControl> control;
};

TEST_F(LinkExtractionTest, aPageGivesItsLinksAndThoseOfItsOwnFrames) {
    ASSERT_TRUE(load(u"/index.html"_s));
    const std::optional<PageLinks> page = links(BrowserControl::LinkScope::Document);
    ASSERT_TRUE(page);
    ASSERT_EQ(page->frames.size(), 1u) << "the frame of another origin cannot be read";
    LinkList list;
    ExtractDocumentLinks(*page, list);
    QStringList expected = {
        at(u"/page1.html"_s),
        at(u"/sel.html"_s),
        at(u"/frames/frame.html"_s),                        // the frame's src
        at(u"/frames/in-frame.html"_s),                     // the frame's markup and anchor, from the frame
        server.urlOnLocalhost(u"/cross.html"_s).toString(), // the other frame's src only
        u"http://other.test/abs"_s,
        u"http://sel.test/two"_s,
    };
    // The order above is for reading only. The comparison needs the order sorted() uses, which
    // ignores case.
    expected.sort(Qt::CaseInsensitive);
    EXPECT_EQ(list.sorted(), expected);
    // A script link is left out of the addresses but still counted, under the reason it was
    // skipped for.
    EXPECT_EQ(list.skipped().count(SkipReason::Script), 1) << "javascript:void(0)";
}

TEST_F(LinkExtractionTest, aSelectionGivesOnlyItsOwnLinksMadeAbsolute) {
    ASSERT_TRUE(load(u"/index.html"_s));
    EXPECT_FALSE(links(BrowserControl::LinkScope::Selection)) << "nothing is selected yet";
    // selectAllChildren returns undefined, so the trailing true gives the script a definite value
    // for evaluate to hand back.
    ASSERT_TRUE(control->evaluate(
        u"getSelection().selectAllChildren(document.getElementById('part')); true"_s, 5000));
    const std::optional<PageLinks> selection = links(BrowserControl::LinkScope::Selection);
    ASSERT_TRUE(selection);
    // With about:blank as its address the selection offers no base for relative links, so sel.html
    // must already be absolute when it arrives, or the list below would lack it.
    EXPECT_EQ(selection->address, u"about:blank"_s);
    LinkList list;
    ExtractDocumentLinks(*selection, list);
    EXPECT_EQ(list.sorted(), (QStringList{at(u"/sel.html"_s), u"http://sel.test/two"_s}));
}

// The engine saves a page as a web archive in quoted-printable; the import reads it back (by the
// extension the engine gives such files) with its references decoded and its relative links
// resolved against the address the archive keeps.
TEST_F(LinkExtractionTest, anArchiveTheEngineSavedIsReadBack) {
    // The page holds what the encoding could spoil. Quoted-printable writes the = in ?x=1 as =3D
    // and allows 76 characters on a line, while the address on long.test has 92, so a soft line
    // break has to fall inside it. The www address stands in plain text without a scheme and is
    // expected back without one.
    server.addPage("/archive.html", R"HTML(<html><head><title>Archive</title></head><body>
<a href="http://one.test/a?x=1&amp;y=2">one</a> <a href="https://two.test/b">two</a>
<p>Visit www.three.test/c today, or <a href="relative/page.htm">this</a>.</p>
<p>A line long enough that the encoder must break it somewhere in the middle of the text:
http://long.test/a-path-of-some-length/that-goes-on/and-on/to-make-the-line-long-enough.html end</p>
</body></html>)HTML");
    ASSERT_TRUE(load(u"/archive.html"_s));
    QTemporaryDir folder;
    const QString path = folder.filePath(u"saved.mhtml"_s);
    // saveAs only starts the saving. The file may be read once saveFinished has arrived with true
    // as its first argument, and the spy has to exist before the call to catch it.
    QSignalSpy saved(control.get(), &BrowserControl::saveFinished);
    ASSERT_TRUE(control->saveAs(path, BrowserControl::SaveFormat::WebArchive));
    ASSERT_TRUE(saved.wait(15000));
    ASSERT_TRUE(saved.first().at(0).toBool());

    LinkList list;
    ASSERT_TRUE(ExtractFileLinks(path, list));
    const QStringList found = list.sorted();
    // The undecoded spelling must not appear beside the decoded one, which the loop below would
    // not notice.
    EXPECT_FALSE(found.contains(u"http://one.test/a?x=1&amp;y=2"_s));
    for (const QString& link :
         {u"http://one.test/a?x=1&y=2"_s, u"https://two.test/b"_s, u"www.three.test/c"_s,
          at(u"/relative/page.htm"_s),
          u"http://long.test/a-path-of-some-length/that-goes-on/and-on/to-make-the-line-long-enough.html"_s})
        EXPECT_TRUE(found.contains(link))
            << link.toStdString() << " not in " << found.join(u" | ").toStdString();
}

} // namespace
} // namespace lumora
