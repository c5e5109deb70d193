// Whether a page's view shows content, as the capture decides when its grab is one colour.
#include "browser/browsercontrol.h"
#include "tests/support/localwebserver.h"
#include "worker/viewcontentprobe.h"

#include <QBuffer>
#include <QImage>
#include <QSignalSpy>
#include <QTest>
#include <QWebEngineProfile>
#include <gtest/gtest.h>
#include <memory>

namespace lumora {
namespace {

// Makes a PNG of 16 by 16 pixels in one opaque colour, in memory, for the pages that use
// /tile.png. The buffer writes straight into the byte array and must be open for writing before
// the image is saved to it.
QByteArray TilePng() {
    QImage tile(16, 16, QImage::Format_RGB888);
    tile.fill(QColor(0x40, 0x80, 0x20));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    tile.save(&buffer, "PNG");
    return bytes;
}

// One page and the answer expected for it; the first member only names the case in failure
// messages.
struct ProbeCase {
    const char* what;
    const char* page; // the markup after <!DOCTYPE html>
    bool hasContent;
};

// Several cases differ from a neighbour in one point. Opacity on an ancestor covers everything
// below it, so such text never counts, while visibility is inherited and a child can set it back,
// so a hidden body appears once with false and once with true. White text is invisible here only
// because that page sets no background and is white by default. The view is 240 pixels high, so a
// top margin of 2000 pixels puts a box well below it.
const ProbeCase kCases[] = {
    {"text", "<html><body><p>Words</p></body></html>", true},
    {"an empty body", "<html><body></body></html>", false},
    {"text under a transparent document until a script runs",
     "<html style='opacity:0'><body><p>Words</p></body></html>", false},
    {"text deep under a transparent box",
     "<html><body><div style='opacity:0'><section><p>Words <b>bold</b></p></section></div></body></html>",
     false},
    {"text in a hidden body", "<html><body style='visibility:hidden'><p>Words</p></body></html>", false},
    {"a child that shows itself in a hidden body",
     "<html><body style='visibility:hidden'><p style='visibility:visible'>Words</p></body></html>", true},
    {"text in the colour of the page", "<html><body><p style='color:#fff'>Words</p></body></html>", false},
    {"transparent text", "<html><body><p style='color:rgba(0,0,0,0)'>Words</p></body></html>", false},
    {"black text on a coloured page",
     "<html><body style='background:#ff0'><p style='color:#000'>Words</p></body></html>", true},
    {"a box with a background image",
     "<html><body><div style='width:200px;height:100px;background-image:url(/tile.png)'></div></body></html>",
     true},
    {"a box with a gradient",
     "<html><body><div style='height:100px;background:linear-gradient(#f00,#00f)'></div></body></html>",
     true},
    {"a background image on the body", "<html><body style='background:url(/tile.png)'></body></html>", true},
    {"a background image on a box without height",
     "<html><body><div style='width:200px;background-image:url(/tile.png)'></div></body></html>", false},
    {"a background image below the view",
     "<html><body><div style='margin-top:2000px;height:50px;background-image:url(/tile.png)'></div>"
     "</body></html>",
     false},
    {"a background image under a transparent document",
     "<html style='opacity:0'><body><div style='height:100px;background-image:url(/tile.png)'></div>"
     "</body></html>",
     false},
};

TEST(ViewHasContentScript, countsWhatTheViewShowsAndNothingThatIsHidden) {
    test::LocalWebServer server;
    server.addPage("/tile.png", TilePng(), "image/png");
    // Each page is named after its index in the table, such as /0.html for the first, and the loop
    // below builds the same path to load it.
    for (size_t i = 0; i < std::size(kCases); ++i)
        server.addPage("/" + std::to_string(i) + ".html", QByteArray("<!DOCTYPE html>") + kCases[i].page);
    ASSERT_TRUE(server.start());
    QWebEngineProfile* profile = BrowserControl::NewOffTheRecordProfile(nullptr);
    {
        // The inner block ends the control's life before the profile is deleted, as the web engine
        // requires. One control serves all the cases, so each page replaces the one before it.
        BrowserControl control(profile);
        control.resize(320, 240);
        control.show();
        for (size_t i = 0; i < std::size(kCases); ++i) {
            SCOPED_TRACE(kCases[i].what);
            // A new spy in each round starts without signals, so the end of the previous load
            // cannot be taken for this one.
            QSignalSpy complete(&control, &BrowserControl::documentComplete);
            ASSERT_TRUE(control.navigate(server.url(QString::number(i).prepend(u'/') + u".html")));
            ASSERT_TRUE(complete.wait(15000));
            // The answer is about the view at its size: the first page may be laid out before.
            ASSERT_TRUE(QTest::qWaitFor(
                [&] {
                    // The size is read as text, such as 320x240, and asked for again until it
                    // matches or 10 seconds have passed. An evaluation without an answer just
                    // leads to another try.
                    const std::optional<QVariant> size =
                        control.evaluate(u"window.innerWidth + 'x' + window.innerHeight"_qs, 5000);
                    return size && size->toString() == u"320x240"_qs;
                },
                10000));
            const std::optional<QVariant> answer = control.evaluate(ViewHasContentScript(), 10000);
            ASSERT_TRUE(answer.has_value());
            // The type is checked before the value because QVariant converts other types too: a
            // text such as "x" would read as true.
            ASSERT_EQ(answer->typeId(), QMetaType::Bool);
            EXPECT_EQ(answer->toBool(), kCases[i].hasContent);
        }
    }
    delete profile;
}

} // namespace
} // namespace lumora
