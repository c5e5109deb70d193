/*
 * Checks the worker's parts one at a time with hand-built input, so no worker program or browser
 * engine has to run. Most tests walk a table of cases and name the failing case in the message,
 * then compare a returned value, a file's bytes or the pixels of an image. Page data goes in as
 * document snapshots made by small helpers, and grabs of the view are drawn in memory, which lets
 * a test decide exactly which pixels differ. Time comes from a clock the test sets by hand, except
 * in the status check tests, which ask a local web server and really wait. The tests of the grab
 * choice build on each other: first plain repetition, then the sizes before and after a resize,
 * then retakes, then a known earlier frame.
 */
#include "browser/documentsnapshot.h"
#include "common/loadcommand.h"
#include "common/secondscounter.h"
#include "tests/support/localwebserver.h"
#include "tests/support/printbytes.h"
#include "tests/support/tempfolder.h"
#include "worker/captureplan.h"
#include "worker/jobbudget.h"
#include "worker/navigationaddress.h"
#include "worker/outline.h"
#include "worker/pagevalues.h"
#include "worker/siteicon.h"
#include "worker/statuscheck.h"
#include "worker/visibletext.h"

#include <QFile>
#include <QThread>
#include <gtest/gtest.h>

namespace lumora {
namespace {

// The members are filled by position: tag, text, link address, then the name and content that only
// Meta() sets. A change in their order in SnapshotElement has to be repeated here and in Meta().
SnapshotElement Element(const char* tag, const char* text, const char* href = "") {
    return SnapshotElement{QString::fromUtf8(tag), QString::fromUtf8(text), QString::fromUtf8(href), {}, {}};
}

// Text and link address stay empty, because a meta element carries its data in the name and
// content alone.
SnapshotElement Meta(const char* name, const char* content) {
    return SnapshotElement{
        QStringLiteral("META"), {}, {}, QString::fromUtf8(name), QString::fromUtf8(content)};
}

TEST(NormalizeNavigationAddress, addsHttpOnlyWhereNoSchemeIsGiven) {
    const struct {
        const char* address;
        const char* expected;
    } cases[] = {
        {"", "about:blank"},
        {"    ", "about:blank"},
        {"About:Blank", "About:Blank"},
        {"about:config", "about:config"},
        {"HTTPS://example.org", "HTTPS://example.org"},
        {"mailto:me@example.org", "mailto:me@example.org"},
        {"chrome://settings", "chrome://settings"},
        {"example.org/page", "http://example.org/page"},
        {" example.org", "http:// example.org"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(NormalizeNavigationAddress(QString::fromUtf8(c.address)), QString::fromUtf8(c.expected))
            << c.address;
    // Letter case does not matter, and spaces alone count as blank, but a space in front of
    // "about:blank" makes it an ordinary address.
    EXPECT_TRUE(IsBlankAddress(QStringLiteral("ABOUT:BLANK")));
    EXPECT_TRUE(IsBlankAddress(QStringLiteral("   ")));
    EXPECT_FALSE(IsBlankAddress(QStringLiteral(" about:blank")));
}

TEST(Outline, collectsEachSectionOnceInDocumentThenFrameOrder) {
    DocumentSnapshot frame;
    // The H1 repeats the page's first heading in capitals. It must vanish from the result, which
    // shows that duplicates are looked for across the page and its frames together, not within
    // each document.
    frame.elements = {Element("H3", "Frame heading"), Element("H1", "HELLO WORLD"),
                      Element("P", "Frame text")};
    DocumentSnapshot page;
    // The kept entries are mixed with ones that must drop out: HTML, SPAN and H7 belong to no
    // section, a paragraph of spaces has no text left after cleaning, and a link needs both a text
    // and an address.
    page.elements = {
        Element("HTML", "everything"),
        Element("H1", "  Hello   World  "),
        Element("h2", "hello world"),
        Element("P", "  "),
        Element("P", "First"),
        Element("A", "Target", "http://h/target"),
        Element("A", "", "http://h/no-text"),
        Element("A", "No target"),
        Element("A", " target ", "http://h/TARGET"),
        Element("DIV", "Outer Inner"),
        Element("P", "Inner"),
        Element("SPAN", "ignored"),
        Element("H7", "not a heading"),
    };
    page.frames = {frame};
    Outline outline;
    CollectOutline(page, outline);

    // The first spelling wins: "  Hello   World  " is stored with its spaces collapsed, and the
    // later "hello world" and "HELLO WORLD" are dropped as repeats of it.
    EXPECT_EQ(outline.headings.entries(), QStringList({u"Hello World"_qs, u"Frame heading"_qs}));
    EXPECT_EQ(outline.paragraphs.entries(), QStringList({u"First"_qs, u"Inner"_qs, u"Frame text"_qs}));
    // The second link differs only in case: the whole entry is compared without regard to it.
    EXPECT_EQ(outline.links.entries(), QStringList({u"\"http://h/target\">Target<"_qs}));
    // The same words may stand in two sections: "Inner" is a paragraph of its own and also part of
    // the text of the block around it. Repeats are dropped only within a section.
    EXPECT_EQ(outline.blocks.entries(), QStringList({u"Outer Inner"_qs}));
    // The four sections come in a fixed order with a separator line between them, so three
    // separators in all, and each entry ends with CR LF.
    EXPECT_EQ(OutlineFileText(outline), QByteArray("Hello World\r\nFrame heading\r\n\x01\x07\r\n"
                                                   "First\r\nInner\r\nFrame text\r\n\x01\x07\r\n"
                                                   "\"http://h/target\">Target<\r\n"
                                                   "\x01\x07\r\nOuter Inner\r\n"));
    // The separators are written even when there are no entries, so a reader can still split the
    // file into its four sections.
    EXPECT_EQ(OutlineFileText(Outline{}), QByteArray("\x01\x07\r\n\x01\x07\r\n\x01\x07\r\n"));
}

TEST(Outline, entriesAreCleanedAndLongWordsBroken) {
    EXPECT_EQ(OutlineEntryText(u"\n\t Two\nlines \r\n"_qs), u"Two lines"_qs);
    // The break inserts a space and loses no character: 40 letters become 31, a space and the
    // remaining 9.
    EXPECT_EQ(OutlineEntryText(QString(40, u'a')), QString(31, u'a') + u' ' + QString(9, u'a'));
    // Text made of whitespace alone cleans down to an empty string, the form in which an entry has
    // nothing to list.
    EXPECT_EQ(OutlineEntryText(u" \t\r\n"_qs), QString());
}

// CR LF, a lone LF and a lone CR each end a line. In "a\n \n\t\nb\n" the blank lines " " and "\t"
// form one run, of which the last, "\t", is kept as it is; the end of the text after the final LF
// counts as one more empty line. Spaces inside a line with text survive, and a text of blank lines
// only gives no lines at all.
TEST(VisibleTextLines, aRunOfBlankLinesShrinksToItsLowestLine) {
    const struct {
        QString text;
        QStringList lines;
    } cases[] = {
        {u"a\r\n\r\n\r\nb"_qs, {u"a"_qs, u""_qs, u"b"_qs}},
        {u"a\n \n\t\nb\n"_qs, {u"a"_qs, u"\t"_qs, u"b"_qs, u""_qs}},
        {u"  keep  \rsecond"_qs, {u"  keep  "_qs, u"second"_qs}},
        {u" \r\n\t\n"_qs, {}},
        {QString(), {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(VisibleTextLines(c.text), c.lines) << c.text.toStdString();
}

TEST(VisibleTextLines, fileHoldsEachLineWithCrLfAndNothingForNoLines) {
    test::TempFolder folder;
    const QString file = folder.file(QStringLiteral("k.txt"));
    // With no lines the result is false and no file is created, so the absence of the text file
    // means that the page showed no text.
    EXPECT_FALSE(SaveVisibleText({}, file));
    EXPECT_FALSE(QFile::exists(file));
    EXPECT_TRUE(SaveVisibleText({u"Grüße"_qs, u""_qs, u"end"_qs}, file));
    // The literal is split before the "e" because a hex escape takes in every hex digit that
    // follows: "\x9Fe" would be read as one number too large for a char.
    EXPECT_EQ(test::ReadAll(file), QByteArray("Gr\xC3\xBC\xC3\x9F"
                                              "e\r\n\r\nend\r\n"));
}

TEST(ReadMetaValues, theLastOfEachNameWinsAndNamesMatchExactlyInLowerCase) {
    DocumentSnapshot page;
    // "Description" and "KEYWORDS" replace the earlier values because names are compared in lower
    // case. " keywords" matches nothing, since a name is not trimmed, while a content is: "
    // second  " comes out as "second". Other names, such as "author", are passed over.
    page.elements = {Meta("description", "first"), Meta("Description", "  second  "),
                     Meta(" keywords", "spaced"), Meta("KEYWORDS", "a, b"), Meta("author", "someone")};
    const MetaValues values = ReadMetaValues(page);
    EXPECT_EQ(values.description, u"second"_qs);
    EXPECT_EQ(values.keywords, u"a, b"_qs);
    // A page without meta elements gives empty values rather than an error.
    EXPECT_EQ(ReadMetaValues(DocumentSnapshot{}).description, QString());
}

// The domain is handed in separately, while scheme and port come from the page's address.
// Surrounding spaces are ignored, the scheme is written in lower case, and path and query are
// dropped. A scheme that is not recognised is left out altogether, which gives "//x/favicon.ico".
TEST(SiteIconAddress, takesSchemeDomainAndPortButNoPath) {
    const struct {
        const char* page;
        const char* domain;
        const char* expected;
    } cases[] = {
        {"http://127.0.0.1:8080/site/sub/page.html", "127.0.0.1", "http://127.0.0.1:8080/favicon.ico"},
        {" HTTPS://Example.org/a/b?c ", "example.org", "https://example.org/favicon.ico"},
        {"unknown://x/y", "x", "//x/favicon.ico"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SiteIconAddress(QString::fromUtf8(c.page), QString::fromUtf8(c.domain)),
                  QString::fromUtf8(c.expected))
            << c.page;
}

// The byte order mark FF FE comes first, then each 16-bit unit with its low byte in front, so "<"
// becomes 3C 00. A search for a plain "<html" in the bytes would therefore miss the tag.
QByteArray Utf16Le(const char* text) {
    QByteArray bytes("\xFF\xFE");
    for (QChar c : QString::fromUtf8(text)) {
        bytes += char(c.unicode() & 0xFF);
        bytes += char(c.unicode() >> 8);
    }
    return bytes;
}

// An icon directory of `count` images with `entries` directory entries after it.
QByteArray IcoHeader(int count, int entries) {
    // The length is given because the data starts with a zero byte; taken as a C string it would
    // be empty.
    QByteArray bytes("\x00\x00\x01\x00", 4);
    // The count is stored low byte first and is independent of the number of entries, so a
    // directory can promise more images than it holds.
    bytes += char(count & 0xFF);
    bytes += char(count >> 8);
    for (int i = 0; i < entries; ++i)
        bytes += QByteArray("\x10\x10\x00\x00\x01\x00\x20\x00\x68\x04\x00\x00\x16\x00\x00\x00", 16);
    // The filler stands where the image data would be. It makes the array 6 + 16 * entries + 64
    // bytes long, 86 for one entry.
    return bytes + QByteArray(64, '\x7f');
}

// A bitmap file header and the first bytes of an information header of the given size.
QByteArray BmpHeader(char infoHeaderSize) {
    // The size goes in as a single byte, and the zeros behind it complete the four-byte
    // little-endian number: 40 is stored as 28 00 00 00. The explicit lengths keep the zero bytes,
    // which would otherwise end the literal. The whole array is 14 + 1 + 31 = 46 bytes long.
    return QByteArray("BM\x46\x00\x00\x00\x00\x00\x00\x00\x36\x00\x00\x00", 14) + infoHeaderSize +
           QByteArray(31, '\0');
}

// Bytes and content type both have a say. A type that names a page rejects even a proper icon,
// whatever its letter case or parameters, whereas any other type, or none, leaves the decision to
// the first bytes. That is why "text/plain" with icon bytes is kept and "image/x-icon" with markup
// is not.
TEST(SiteIcon, onlyAnImageIsKeptNeverAnErrorPage) {
    const QByteArray ico = IcoHeader(1, 1);
    // Two cases check more than the opening bytes: "BMW" starts with the bitmap mark "BM" but has
    // no known information header, and the directory cut short promises 3 images, which need 6 + 3
    // * 16 = 54 bytes, but is cut to 6 + 2 * 16 = 38.
    const struct {
        const char* what;
        QByteArray bytes;
        const char* contentType;
        bool kept;
    } cases[] = {
        {"icon", ico, "image/x-icon", true},
        {"icon served as text/plain, as old servers do", ico, "text/plain", true},
        {"icon without a content type", ico, "", true},
        {"png", QByteArray("\x89PNG\r\n\x1a\n\x00\x00\x00\x0dIHDR", 16), "image/png", true},
        {"gif", "GIF89a\x10\x00\x10\x00", "image/gif", true},
        {"jpeg", QByteArray("\xFF\xD8\xFF\xE0\x00\x10JFIF", 10), "application/octet-stream", true},
        {"bmp", BmpHeader(40), "image/bmp", true},
        {"an error page without an html tag", "<!DOCTYPE html><title>Not found</title><p>gone", "text/html",
         false},
        {"an error page that claims to be an icon", "<!DOCTYPE html><title>Not found</title>", "image/x-icon",
         false},
        {"utf-16 page", Utf16Le("<html><body>gone"), "", false},
        {"image bytes that the server calls a page", ico, "text/html; charset=UTF-8", false},
        {"image bytes called xhtml", ico, "Application/XHTML+XML", false},
        {"text that starts like a bitmap", "BMW news: nothing but text here, no bitmap", "", false},
        {"bitmap with an unknown information header", BmpHeader(41), "image/bmp", false},
        {"icon directory with no image", IcoHeader(0, 0), "image/x-icon", false},
        {"icon directory cut short", IcoHeader(3, 1).left(6 + 16 * 2), "image/x-icon", false},
        {"svg, which the list cannot show", "<svg xmlns=\"http://www.w3.org/2000/svg\"/>", "image/svg+xml",
         false},
        {"empty", QByteArray(), "image/x-icon", false},
    };
    test::TempFolder folder;
    for (const auto& c : cases) {
        EXPECT_EQ(IsSiteIconImage(c.bytes, c.contentType), c.kept) << c.what;
        // The same bytes go through the file route as well, so the decision in memory and the
        // deletion on disk cannot drift apart. The file name is reused, and each round writes its
        // own content first.
        const QString file = folder.write(QStringLiteral("k.ico"), c.bytes);
        DropUnlessSiteIcon(file, c.contentType);
        EXPECT_EQ(QFile::exists(file), c.kept) << c.what;
    }
    // A download may have left no file. Nothing is compared here: the call only has to return
    // normally.
    DropUnlessSiteIcon(folder.file(QStringLiteral("missing.ico")), "image/x-icon");
}

TEST(ShiftCopy, outputPixelIsTheRenderPixelTwoToTheRightAndBelow) {
    // Width and height differ so that mixed-up axes would show. Red follows x and green follows y,
    // at most 5 * 40 = 200 and 4 * 50 = 200, so each pixel has a colour of its own and a wrong
    // source position is noticed.
    QImage render(6, 5, QImage::Format_RGB888);
    for (int y = 0; y < 5; ++y) {
        for (int x = 0; x < 6; ++x)
            render.setPixelColor(x, y, QColor(x * 40, y * 50, 7));
    }
    const QImage output = ShiftCopy(render);
    ASSERT_EQ(output.size(), render.size());
    EXPECT_EQ(output.format(), QImage::Format_RGB888);
    for (int y = 0; y < 5; ++y) {
        for (int x = 0; x < 6; ++x) {
            // Beyond the edge the last column and row are repeated instead of read past: in a
            // width of 6, x = 3, 4 and 5 all take column 5, and in a height of 5, y = 2, 3 and 4
            // all take row 4.
            const QColor expected = render.pixelColor(std::min(x + 2, 5), std::min(y + 2, 4));
            EXPECT_EQ(output.pixelColor(x, y), expected) << x << "," << y;
        }
    }
    // An image smaller than the shift has only its one pixel to repeat, and a null image has to
    // come back null.
    QImage tiny(1, 1, QImage::Format_RGB32);
    tiny.fill(Qt::green);
    EXPECT_EQ(ShiftCopy(tiny).pixelColor(0, 0), QColor(Qt::green));
    EXPECT_TRUE(ShiftCopy(QImage()).isNull());
}

TEST(PlanCapture, namesTheFilesAfterTheKeyInTheScreenshotFolder) {
    LoadCommand command;
    command.projectFolder = "/p/00000001";
    command.urlKey = "0123456789abcdefghi";
    command.screenshotFormat = "PNG";
    command.screenshotWidth = "800";
    // A size that is not a number counts as 0, hence the expected QSize(800, 0) below; the plan is
    // still made.
    command.screenshotHeight = "x";
    command.thumbnailFormat = "JPG";
    CapturePlan plan = PlanCapture(command);
    EXPECT_EQ(plan.screenshotFile, u"/p/00000001/Screenshot/0123456789abcdefghi.png"_qs);
    EXPECT_EQ(plan.screenshotSize, QSize(800, 0));
    EXPECT_EQ(plan.thumbnailFile, u"/p/00000001/Screenshot/0123456789abcdefghi.jpg"_qs);

    // The format "0" asks for no image, which the plan expresses as an empty file name.
    command.screenshotFormat = "0";
    command.thumbnailFormat = "0";
    plan = PlanCapture(command);
    EXPECT_TRUE(plan.screenshotFile.isEmpty());
    EXPECT_TRUE(plan.thumbnailFile.isEmpty());

    // Both bitmap depths share one extension, and "GIF" ends up as ".jpg".
    for (const auto& [format, extension] : {std::pair{"BMP24", ".bmp"}, {"BMP16", ".bmp"}, {"GIF", ".jpg"}})
        EXPECT_EQ(ScreenshotExtension(format), QString::fromLatin1(extension)) << format;
    // Whatever this capture asks for, every image an earlier one may have left is named.
    EXPECT_EQ(plan.earlierFiles, QStringList({u"/p/00000001/Screenshot/0123456789abcdefghi.png"_qs,
                                              u"/p/00000001/Screenshot/0123456789abcdefghi.bmp"_qs,
                                              u"/p/00000001/Screenshot/0123456789abcdefghi.jpg"_qs}));
}

// The fill is needed before any pixel is compared, because a new QImage of a given size starts
// with undefined contents.
QImage Filled(QSize size, QColor colour) {
    QImage image(size, QImage::Format_RGB888);
    image.fill(colour);
    return image;
}

TEST(IsTrustedGrab, aUniformGrabStandsOnlyForAViewWithoutContent) {
    // The dot is in the very last pixel and differs from white by one step of red, so a check that
    // samples, tolerates small differences or stops early would wrongly call the image uniform.
    QImage oneDot = Filled(QSize(800, 600), Qt::white);
    oneDot.setPixelColor(799, 599, QColor(254, 255, 255));
    // Here it is the first pixel that differs. A check that takes the first pixel as its reference
    // must then notice that the others do not match it.
    QImage firstDot = Filled(QSize(800, 600), Qt::white);
    firstDot.setPixelColor(0, 0, Qt::black);
    // A grab is trusted when it exists and is either not uniform or comes from a view without
    // content. A null image is neither uniform nor trusted. The converted grabs at the end repeat
    // the check with four bytes per pixel instead of three.
    const struct {
        const char* what;
        QImage grab;
        bool hasContent;
        bool uniform;
        bool trusted;
    } cases[] = {
        {"white, content shown", Filled(QSize(800, 600), Qt::white), true, true, false},
        {"white, empty page", Filled(QSize(800, 600), Qt::white), false, true, true},
        {"one colour that is not white", Filled(QSize(1024, 768), QColor(0x30, 0x60, 0xc0)), true, true,
         false},
        {"one pixel differs at the last place", oneDot, true, false, true},
        {"one pixel differs at the first place", firstDot, true, false, true},
        {"a single pixel", Filled(QSize(1, 1), Qt::red), true, true, false},
        {"no grab", QImage(), false, false, false},
        {"no grab, content shown", QImage(), true, false, false},
        {"the view's own format, one colour",
         Filled(QSize(1024, 768), Qt::white).convertToFormat(QImage::Format_ARGB32_Premultiplied), true, true,
         false},
        {"the view's own format, one pixel differs",
         oneDot.convertToFormat(QImage::Format_ARGB32_Premultiplied), true, false, true},
        {"32-bit, one pixel differs", oneDot.convertToFormat(QImage::Format_RGB32), true, false, true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(IsUniformImage(c.grab), c.uniform) << c.what;
        EXPECT_EQ(IsTrustedGrab(c.grab, c.hasContent), c.trusted) << c.what;
    }
}

// A grab stands when the next one is the same; a page that keeps changing gets its latest trusted
// grab after a few; a blank grab of a view with content never stands.
TEST(GrabChoice, aGrabStandsWhenTheNextIsTheSame) {
    // Three pictures follow that differ from one another by single pixels, so only an exact
    // comparison tells them apart. The red dot keeps them from being uniform, which would make
    // them untrusted.
    QImage stale = Filled(QSize(1024, 768), QColor(0x30, 0x60, 0xc0));
    stale.setPixelColor(0, 0, Qt::red);
    QImage fresh = stale.copy();
    fresh.setPixelColor(1000, 700, Qt::yellow);
    QImage moving = fresh.copy();
    moving.setPixelColor(10, 10, Qt::green);
    const QImage blank = Filled(QSize(1024, 768), Qt::white);
    struct Offer {
        QImage grab;
        bool hasContent;
    };
    // A blank grab breaks a pair: in fresh, blank, fresh, fresh the choice falls at index 3, not
    // 2. It does not count towards the limit either, as five blanks choose nothing. When grabs
    // keep changing, the fourth trusted one is taken although it differs from the one before.
    const struct {
        const char* what;
        std::vector<Offer> offers;
        int chosenAt; // index of the offer after which a grab was chosen, -1 for none
        QImage chosen;
    } cases[] = {
        {"stale, then fresh twice", {{stale, true}, {fresh, true}, {fresh, true}}, 2, fresh},
        {"the same twice at once", {{fresh, true}, {fresh, true}}, 1, fresh},
        {"blank frames between", {{fresh, true}, {blank, true}, {fresh, true}, {fresh, true}}, 3, fresh},
        {"blank only", {{blank, true}, {blank, true}, {blank, true}, {blank, true}, {blank, true}}, -1, {}},
        {"blank, with nothing to show", {{blank, false}, {blank, false}}, 1, blank},
        {"never the same twice", {{stale, true}, {fresh, true}, {moving, true}, {fresh, true}}, 3, fresh},
        {"no grab at all", {{QImage(), true}, {QImage(), true}}, -1, {}},
    };
    for (const auto& c : cases) {
        // Without sizes no grab can be shown to be the new layout, so only repetition or the limit
        // on trusted grabs decides.
        GrabChoice choice;
        int chosenAt = -1;
        // The loop ends with the first accepted offer, so the chosen picture is read before a
        // later offer could affect it.
        for (size_t i = 0; i < c.offers.size() && chosenAt < 0; ++i) {
            if (choice.offer(c.offers[i].grab, c.offers[i].hasContent))
                chosenAt = int(i);
        }
        EXPECT_EQ(chosenAt, c.chosenAt) << c.what;
        EXPECT_EQ(choice.chosen(), c.chosen) << c.what;
    }
}

// A page laid out in a view of the given size, drawn on white: a band of text lines that ends a
// little short of the right edge, and a box in the bottom right corner.
QImage LaidOutPage(QSize view, QColor ink = QColor(0x20, 0x20, 0x20)) {
    QImage image = Filled(view, Qt::white);
    for (int y = 20; y < view.height() - 40; y += 24) {
        for (int x = 8; x < view.width() - 12; x += 7)
            image.setPixelColor(x, y, ink);
    }
    for (int y = view.height() - 30; y < view.height() - 10; ++y) {
        for (int x = view.width() - 60; x < view.width() - 20; ++x)
            image.setPixelColor(x, y, QColor(0xc0, 0x30, 0x30));
    }
    return image;
}

// The view's earlier frame as a grab after the view grew shows it: the earlier frame in the corner,
// one colour everywhere else.
QImage EarlierFrameIn(QSize view, const QImage& earlier, QColor rest = Qt::white) {
    QImage image = Filled(view, rest);
    // The bounds are the smaller of both sizes, so an earlier frame larger than the view is
    // cropped instead of being written outside the image.
    for (int y = 0; y < std::min(view.height(), earlier.height()); ++y) {
        for (int x = 0; x < std::min(view.width(), earlier.width()); ++x)
            image.setPixel(x, y, earlier.pixel(x, y));
    }
    return image;
}

// A grab after a resize shows the new layout beyond doubt only when the view kept its size, or grew
// and the part it grew by is not one colour: the earlier frame in a larger view, a grab of the
// wrong size, a view that shrank and an earlier size that is not known all leave it in doubt.
TEST(ShowsWantedLayout, onlyAGrabThatCannotBeTheEarlierFrameIsBeyondDoubt) {
    const QSize small(800, 600);
    const QSize large(1024, 768);
    const QImage earlier = LaidOutPage(small);
    // The grown area consists of a strip on the right and one below. A single pixel at column
    // 1000, past the old width of 800, must be enough; the next picture does the same with row
    // 700, past the old height of 600.
    QImage textRightOnly = Filled(large, Qt::white);
    textRightOnly.setPixelColor(1000, 10, Qt::black);
    QImage textBelowOnly = Filled(large, Qt::white);
    textBelowOnly.setPixelColor(10, 700, Qt::black);
    // The earlier frame reaches its own last column and row; the view's new part stays white.
    QImage toTheEdge = EarlierFrameIn(large, Filled(small, QColor(0x30, 0x60, 0xc0)));
    // Growth has to hold in both directions: from 800 x 900 to 1024 x 768 the view is wider but
    // lower, so doubt remains. A view of unchanged size passes even when it is one colour, since
    // judging blank grabs is the task of IsTrustedGrab().
    const struct {
        const char* what;
        QImage grab;
        QSize earlierSize;
        QSize wantedSize;
        bool beyondDoubt;
    } cases[] = {
        {"the new layout drawn over the whole view", LaidOutPage(large), small, large, true},
        {"the earlier frame, the rest white", EarlierFrameIn(large, earlier), small, large, false},
        {"the earlier frame, the rest in the page's colour",
         EarlierFrameIn(large, earlier, QColor(0xee, 0xee, 0xdd)), small, large, false},
        {"the earlier frame drawn to its last pixel", toTheEdge, small, large, false},
        {"something right of the earlier frame", textRightOnly, small, large, true},
        {"something below the earlier frame", textBelowOnly, small, large, true},
        {"the new layout, white where the view grew", Filled(large, Qt::white), small, large, false},
        {"the view kept its size", earlier, small, small, true},
        {"the view kept its size, one colour", Filled(small, Qt::white), small, small, true},
        {"the view grew in width only", LaidOutPage(QSize(1024, 600)), small, QSize(1024, 600), true},
        {"the earlier frame, wider only", EarlierFrameIn(QSize(1024, 600), earlier), small, QSize(1024, 600),
         false},
        {"the view shrank", LaidOutPage(large), QSize(1280, 1024), large, false},
        {"wider but lower", LaidOutPage(large), QSize(800, 900), large, false},
        {"a grab of the earlier size", earlier, small, large, false},
        {"the earlier size not known", LaidOutPage(large), QSize(), large, false},
        {"no grab", QImage(), small, large, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ShowsWantedLayout(c.grab, c.earlierSize, c.wantedSize), c.beyondDoubt) << c.what;
}

// After a resize, a trusted grab that shows the new layout beyond doubt stands at once; the earlier
// frame, a blank grab of a view with content and any grab after the view shrank wait for the next
// grab as before.
TEST(GrabChoice, aGrabOfTheNewLayoutStandsAtOnce) {
    const QSize small(800, 600);
    const QSize large(1024, 768);
    const QImage earlier = LaidOutPage(small);
    const QImage stale = EarlierFrameIn(large, earlier);
    const QImage fresh = LaidOutPage(large);
    const QImage blank = Filled(large, Qt::white);
    struct Offer {
        QImage grab;
        bool hasContent;
    };
    // Standing at once takes both a trusted grab and a layout beyond doubt. A blank grab with
    // nothing to show therefore stands at index 0 when the size was kept, but only at index 1 when
    // the view grew, because its new part is one colour. The earlier frame offered twice is
    // accepted by the repetition rule.
    const struct {
        const char* what;
        QSize earlierSize;
        QSize wantedSize;
        std::vector<Offer> offers;
        int chosenAt; // index of the offer after which a grab was chosen, -1 for none
        QImage chosen;
    } cases[] = {
        {"grown, the new layout at once", small, large, {{fresh, true}}, 0, fresh},
        {"grown, the earlier frame first", small, large, {{stale, true}, {fresh, true}}, 1, fresh},
        {"grown, the earlier frame twice", small, large, {{stale, true}, {stale, true}}, 1, stale},
        {"grown, blank while the view shows content", small, large, {{blank, true}, {fresh, true}}, 1, fresh},
        {"grown, blank with nothing to show", small, large, {{blank, false}, {blank, false}}, 1, blank},
        {"kept, the first grab", small, small, {{earlier, true}}, 0, earlier},
        {"kept, blank while the view shows content",
         small,
         small,
         {{Filled(small, Qt::white), true}, {earlier, true}},
         1,
         earlier},
        {"kept, blank with nothing to show",
         small,
         small,
         {{Filled(small, Qt::white), false}},
         0,
         Filled(small, Qt::white)},
        {"shrunk, confirmed by the next", QSize(1280, 1024), large, {{fresh, true}, {fresh, true}}, 1, fresh},
        {"the sizes not known", QSize(), QSize(), {{fresh, true}, {fresh, true}}, 1, fresh},
    };
    for (const auto& c : cases) {
        // Both sizes are fixed when the choice is made, so each resize needs a new GrabChoice.
        GrabChoice choice(c.earlierSize, c.wantedSize);
        int chosenAt = -1;
        for (size_t i = 0; i < c.offers.size() && chosenAt < 0; ++i) {
            if (choice.offer(c.offers[i].grab, c.offers[i].hasContent))
                chosenAt = int(i);
        }
        EXPECT_EQ(chosenAt, c.chosenAt) << c.what;
        EXPECT_EQ(choice.chosen(), c.chosen) << c.what;
    }
}

// A grab that may be the earlier frame is taken again a few times before further frames come: a
// grab again that shows the new layout beyond doubt stands, one that is still the earlier frame or
// blank does not, and a grab again never confirms another grab.
TEST(GrabChoice, aGrabThatMayBeTheEarlierFrameIsTakenAgainAFewTimes) {
    const QSize small(800, 600);
    const QSize large(1024, 768);
    const QImage stale = EarlierFrameIn(large, LaidOutPage(small));
    const QImage fresh = LaidOutPage(large);
    const QImage blank = Filled(large, Qt::white);
    // A retake is open only after a trusted offer in a view that grew and may still show the old
    // frame. At most three are considered: in the second case the fresh picture comes fourth and
    // is refused. When the offer allowed no retake, even a fresh picture passed to offerAgain() is
    // turned down.
    const struct {
        const char* what;
        QSize earlierSize;
        QImage offered;
        bool viewHasContent;
        std::vector<QImage> again;
        bool mayBeEarlierFrame; // after the offer
        int chosenAt;           // index of the grab again that stood, -1 for none
    } cases[] = {
        {"the new frame at the second try", small, stale, true, {stale, fresh}, true, 1},
        {"the earlier frame every time", small, stale, true, {stale, stale, stale, fresh}, true, -1},
        {"blank while the view shows content", small, stale, true, {blank, fresh}, true, 1},
        {"blank, nothing to show, still in doubt", small, stale, false, {blank, blank, blank}, true, -1},
        {"a blank offer is not taken again", small, blank, true, {fresh}, false, -1},
        {"the view shrank: no grab again can tell", QSize(1280, 1024), fresh, true, {fresh}, false, -1},
        {"the view kept its size: the offer stood", large, fresh, true, {}, false, -1},
        {"the sizes not known", QSize(), fresh, true, {fresh}, false, -1},
    };
    for (const auto& c : cases) {
        GrabChoice choice(c.earlierSize, large);
        const bool stood = choice.offer(c.offered, c.viewHasContent);
        EXPECT_EQ(choice.mayShowEarlierFrame(), c.mayBeEarlierFrame) << c.what;
        int chosenAt = -1;
        // When the offer itself already stood, as with an unchanged size, there is nothing to take
        // again and the loop is skipped.
        for (size_t i = 0; i < c.again.size() && chosenAt < 0 && !stood; ++i) {
            if (choice.offerAgain(c.again[i]))
                chosenAt = int(i);
        }
        EXPECT_EQ(chosenAt, c.chosenAt) << c.what;
        // The chosen picture is the retake that stood, otherwise the offer if that stood,
        // otherwise a null image: a refused grab is never handed out.
        EXPECT_EQ(choice.chosen(), chosenAt >= 0 ? c.again[size_t(chosenAt)]
                                   : stood       ? c.offered
                                                 : QImage())
            << c.what;
        // The question turns false once a grab has been chosen or the retakes are used up, which
        // lets a caller use it as the condition of its retake loop.
        EXPECT_FALSE(choice.mayShowEarlierFrame()) << c.what << ": no grab again after that";
    }
    // Taken again, the earlier frame confirms nothing: the next offer of it is what confirms it.
    GrabChoice choice(small, large);
    // The retake in the middle neither confirms the first offer nor breaks the pair, so the second
    // offer of the same picture is the one that stands.
    EXPECT_FALSE(choice.offer(stale, true));
    EXPECT_FALSE(choice.offerAgain(stale));
    EXPECT_TRUE(choice.offer(stale, true));
    EXPECT_EQ(choice.chosen(), stale);
}

// Right after the resize the view shows its earlier frame, padded or stretched to the new size, even
// once the page says it painted the new layout: a grab that is that same picture does not stand
// until it has kept coming kMostTrustedGrabs times (a page that looks the same at both sizes).
TEST(GrabChoice, theViewsEarlierFrameStandsOnlyOnceItKeepsComing) {
    const QSize small(800, 600);
    const QSize large(1024, 768);
    // Scaling ignores the proportions by default, so the result is exactly 1024 x 768 and has dots
    // and a box in the part the view grew by.
    const QImage stretched = LaidOutPage(small).scaled(large);
    const QImage fresh = LaidOutPage(large);
    ASSERT_TRUE(ShowsWantedLayout(stretched, small, large)) << "nothing in the picture alone gives it away";

    GrabChoice first(small, large);
    // The known earlier frame has to be set before the first offer, as it is what the offers are
    // compared with.
    first.setEarlierFrame(stretched);
    EXPECT_FALSE(first.offer(stretched, true));
    EXPECT_FALSE(first.mayShowEarlierFrame()) << "the earlier frame is not worth taking again at once";
    // The refused frame does not hold up the new layout: a different picture that is beyond doubt
    // still stands at its first offer.
    EXPECT_TRUE(first.offer(fresh, true));
    EXPECT_EQ(first.chosen(), fresh);

    GrabChoice same(small, large);
    same.setEarlierFrame(stretched);
    int offers = 0;
    // The counter holds the refused offers, so the accepted one is number offers + 1. The bound of
    // 10 ends the loop if no offer is ever accepted, and the comparison below then fails instead
    // of the test hanging.
    while (!same.offer(stretched, true) && offers < 10)
        ++offers;
    EXPECT_EQ(offers + 1, GrabChoice::kMostTrustedGrabs);
    EXPECT_EQ(same.chosen(), stretched);
}

// Time stands still until a test changes the public member. It starts at 1000 instead of 0, so a
// budget that took the clock's reading for the elapsed time would give wrong results.
class SteppedClock final : public SecondsClock {
public:
    qint64 seconds() const override { return now; }
    qint64 now = 1000;
};

TEST(JobBudget, theWaitsShareWhatIsLeftBeforeTheLastSteps) {
    SteppedClock clock;
    const JobBudget budget(clock);
    // At 300 s, 380 - 300 - 20 leaves 60 s before the last steps. The screenshot, with two frame
    // waits to come, gets half, 30 s; the thumbnail could have all 60 but is capped at 45; the
    // snapshot gets 60 less two shortest waits of 1.5 s, 57 s. At 500 s the time left is 0, not
    // negative.
    const struct {
        qint64 elapsed;
        qint64 left;
        int snapshotMs;
        int screenshotMs; // two frame waits to come
        int thumbnailMs;  // one frame wait to come
    } cases[] = {
        // A fresh job: each wait may take tens of seconds, up to its maximum.
        {0, 380, 120000, 45000, 45000},
        // 380 - 270 - 20 = 90 s before the last steps: the screenshot may take half of it, the
        // snapshot all of it but the two shortest frame waits.
        {270, 110, 87000, 45000, 45000},
        {300, 80, 57000, 30000, 45000},
        {340, 40, 17000, 10000, 20000},
        // An exhausted budget still gives every wait its minimum.
        {370, 10, 10000, 1500, 1500},
        {500, 0, 10000, 1500, 1500},
    };
    for (const auto& c : cases) {
        // One budget serves all cases: it measures from the reading of 1000 taken at its
        // construction and asks the clock again at each call.
        clock.now = 1000 + c.elapsed;
        EXPECT_EQ(budget.secondsLeft(), c.left) << c.elapsed;
        EXPECT_EQ(budget.snapshotWaitMs(), c.snapshotMs) << c.elapsed;
        EXPECT_EQ(budget.frameWaitMs(2), c.screenshotMs) << c.elapsed;
        EXPECT_EQ(budget.frameWaitMs(1), c.thumbnailMs) << c.elapsed;
    }
}

// 380 is both the default and the ceiling. Zero, a negative number, text that is no number and
// anything above 380 all give 380, so a mistyped value can never leave a job without time.
TEST(JobBudget, theEnvironmentCanOnlyShortenIt) {
    const struct {
        const char* text;
        qint64 seconds;
    } cases[] = {
        {"", 380}, {"25", 25}, {"1", 1}, {"380", 380}, {"381", 380}, {"0", 380}, {"-5", 380}, {"ten", 380},
    };
    for (const auto& c : cases)
        EXPECT_EQ(JobBudgetSeconds(c.text), c.seconds) << c.text;
}

class StatusCheckTest : public ::testing::Test {
protected:
    void SetUp() override {
        server.addPage("/ok.html", "ok");
        server.addRedirect("/moved.html", 302, "/ok.html");
        // The answer is held back for 1000 ms, long enough for a test to abandon the check before
        // the reply exists. The waits of 1200 ms below depend on this delay and must stay longer
        // than it.
        server.addReply("/slow.html", test::Reply{200, "late", "text/html", {}, 1000});
        ASSERT_TRUE(server.start());
    }
    QByteArray url(const char* path) const {
        return server.url(QString::fromLatin1(path)).toString().toUtf8();
    }

    // Polls because start() returns while the request is still under way. The sleeping thread runs
    // no event loop, so the check has to make progress without it. The state is read once more at
    // the end, which counts a check that finished during the last sleep as ended.
    static bool WaitUntilEnded(StatusCheck& check, int ms) {
        for (int waited = 0; check.isRunning() && waited < ms; waited += 10)
            QThread::msleep(10);
        return !check.isRunning();
    }

    test::LocalWebServer server;
};

TEST_F(StatusCheckTest, leavesTheAnswerInTheStatusText) {
    StatusCheck check;
    QByteArray status;
    // The check writes through the pointer later on, so the text must outlive it and is read only
    // after it has ended. The code is the redirect's own 302; had the redirect been followed, the
    // page behind it would have given 200.
    check.start(url("/moved.html"), {}, &status);
    ASSERT_TRUE(WaitUntilEnded(check, 5000));
    EXPECT_EQ(status, QByteArray("302"));

    QByteArray untouched = "kept";
    check.start("http://127.0.0.1:1/", {}, &untouched);
    ASSERT_TRUE(WaitUntilEnded(check, 5000));
    EXPECT_EQ(untouched, QByteArray("kept")) << "three attempts without an answer store nothing";
}

TEST_F(StatusCheckTest, anAbandonedCheckChangesNothingAfterwards) {
    StatusCheck check;
    QByteArray first = "first";
    check.start(url("/slow.html"), {}, &first);
    // The pause gives the first request time to get going, so that the next start has to abandon a
    // check in progress and not one that has barely begun.
    QThread::msleep(300);
    QByteArray second;
    check.start(url("/ok.html"), {}, &second); // abandons the first
    ASSERT_TRUE(WaitUntilEnded(check, 5000));
    EXPECT_EQ(second, QByteArray("200"));
    // By now at least 1500 ms have passed since the first start, more than the 1000 ms delay. A
    // late answer that still reached its old target would have replaced "first".
    QThread::msleep(1200); // the slow server has answered by now
    EXPECT_FALSE(check.isRunning());
    EXPECT_EQ(first, QByteArray("first"));

    check.start(url("/slow.html"), {}, &first);
    // Abandoning takes effect at once for the caller: isRunning() is false straight away, although
    // the server has not answered yet, and the text handed over stays as it was.
    check.abandon();
    EXPECT_FALSE(check.isRunning());
    QThread::msleep(1200);
    EXPECT_EQ(first, QByteArray("first"));
}

} // namespace
} // namespace lumora
