#include "tests/support/tempfolder.h"
#include "workbench/urls/filelinks.h"

#include <QStringList>
#include <gtest/gtest.h>
#include <utility>
#include <vector>

namespace lumora {
namespace {

using namespace Qt::Literals::StringLiterals;

QString TestData(const QString& name) {
    return qEnvironmentVariable("LUMORA_TEST_DATA") + u"/urls/" + name;
}

QStringList LinksOfFile(const QString& path) {
    LinkList list;
    EXPECT_TRUE(ExtractFileLinks(path, list)) << path.toStdString();
    return list.sorted();
}

// A list of addresses one to a line gives one link per line, whatever line ends the file uses.
TEST(ExtractTextFileLinks, givesOneLinkPerLineWhateverTheLineEnds) {
    test::TempFolder folder;
    const QStringList expected = {u"http://a.test/1"_s, u"http://a.test/2"_s, u"www.b.test/x"_s};
    for (const QByteArray& lineEnd : {QByteArray("\n"), QByteArray("\r\n"), QByteArray("\r")}) {
        const QByteArray text =
            "http://a.test/1" + lineEnd + "http://a.test/2 and" + lineEnd + "www.b.test/x";
        EXPECT_EQ(LinksOfFile(folder.write(u"list.txt"_s, text)), expected) << lineEnd.toHex().toStdString();
    }
}

TEST(ExtractTextFileLinks, aNulEndsTheTextAndAByteOrderMarkIsHonoured) {
    test::TempFolder folder;
    EXPECT_EQ(LinksOfFile(folder.write(u"nul.txt"_s, QByteArray("http://a.test/ ok\0 http://b.test/ ", 34))),
              QStringList{u"http://a.test/"_s});
    QByteArray utf16("\xFF\xFE");
    const QString text = u"see http://ü.test/ here"_s;
    utf16.append(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
    EXPECT_EQ(LinksOfFile(folder.write(u"wide.txt"_s, utf16)), QStringList{u"http://ü.test/"_s});
    EXPECT_EQ(LinksOfFile(folder.write(u"bom.txt"_s, "\xEF\xBB\xBFhttp://c.test/ x")),
              QStringList{u"http://c.test/"_s});
}

TEST(ExtractTextLinks, readsTheTrimmedTextAsTheLinesOfAFile) {
    LinkList list;
    ExtractTextLinks(u"  \r\nhttp://a.test/1\nhttp://a.test/2"_s, list);
    EXPECT_EQ(list.sorted(), (QStringList{u"http://a.test/1"_s, u"http://a.test/2"_s}));
}

TEST(ImportHtmlFile, decodesTheCharsetItsMetaElementNames) {
    test::TempFolder folder;
    // "http://h.test/дом" in windows-1251, named by the page.
    const QByteArray page = "<html><head><meta charset=\"windows-1251\"></head>"
                            "<body><a href=\"http://h.test/\xE4\xEE\xEC\">x</a></body></html>";
    EXPECT_EQ(LinksOfFile(folder.write(u"page.html"_s, page)), QStringList{u"http://h.test/дом"_s});
    // Without a charset the bytes are UTF-8; a charset nobody knows leaves them so too.
    const QByteArray unknown = "<meta charset=\"x-no-such\"><a href=\"http://h.test/\xC3\xBC\">";
    EXPECT_EQ(LinksOfFile(folder.write(u"unknown.htm"_s, unknown)), QStringList{u"http://h.test/ü"_s});
}

TEST(ImportHtmlFile, skipsRelativeValuesWithoutAPageAddressAndStopsAtANul) {
    test::TempFolder folder;
    static constexpr char raw[] =
        "<a href=\"page.htm\">p</a> <img src='http://i.test/a.png'>\0<a href=\"after.htm\">";
    const QByteArray page(raw, sizeof raw - 1);
    LinkList list;
    EXPECT_TRUE(ExtractFileLinks(folder.write(u"PAGE.HTML"_s, page), list));
    EXPECT_EQ(list.sorted(), QStringList{u"http://i.test/a.png"_s});
    EXPECT_EQ(list.skipped().count(SkipReason::NoPageAddress), 1);
    EXPECT_EQ(list.skipped().total(), 1);
}

// Saved pages as browsers and users leave them: each names its own address in its own way.
TEST(ImportHtmlFile, resolvesRelativeLinksAgainstTheAddressThePageNames) {
    struct Case {
        const char* name;
        QByteArray page;
        QStringList expected;
    };
    const std::vector<Case> cases = {
        {"<base href>",
         "<html><head><base href=\"http://docs.test/3/library/\"></head><body>"
         "<a href=\"#top\">t</a> <a href=\"../about.html\">a</a> <a href=\"os.html#os.open\">o</a>"
         "<script src=\"_static/jquery.js\"></script></body></html>",
         {u"http://docs.test/3/about.html"_s, u"http://docs.test/3/library/"_s, // the base's own href
          u"http://docs.test/3/library/_static/jquery.js"_s,
          u"http://docs.test/3/library/os.html#os.open"_s}},
        {"the saved-from mark",
         "<!DOCTYPE html>\r\n<!-- saved from url=(0030)https://site.test/blog/post/1 -->\r\n"
         "<html><body><a href=\"2\">next</a> <a href=\"/\">home</a></body></html>",
         // the mark's address is a bare address of the text as well
         {u"https://site.test/"_s, u"https://site.test/blog/post/1"_s, u"https://site.test/blog/post/2"_s}},
        {"a canonical link",
         "<head><link rel=\"canonical\" href=\"https://c.test/a/b.html\"></head><a href=\"c.html\">c</a>",
         {u"https://c.test/a/b.html"_s, u"https://c.test/a/c.html"_s}},
        {"&amp; in a query",
         "<base href=\"http://q.test/\"><a href=\"search?q=a&amp;page=2&amp;lang=en\">s</a>"
         "<a href=\"http://q.test/x?a=1&#38;b=2\">x</a>",
         {u"http://q.test/"_s, u"http://q.test/search?q=a&page=2&lang=en"_s, u"http://q.test/x?a=1&b=2"_s}},
    };
    test::TempFolder folder;
    for (const Case& c : cases) {
        QStringList expected = c.expected;
        expected.sort(Qt::CaseInsensitive);
        QStringList found = LinksOfFile(folder.write(u"saved.html"_s, c.page));
        found.sort(Qt::CaseInsensitive);
        EXPECT_EQ(found, expected) << c.name;
    }
}

// An exported bookmark file gives its bookmarks: not the icons, not the browser's own queries.
TEST(ImportHtmlFile, readsTheBookmarksOfABookmarkFile) {
    test::TempFolder folder;
    const QByteArray bookmarks =
        "<!DOCTYPE Bookmark-file-1>\n"
        "<META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; charset=UTF-8\">\n"
        "<TITLE>Bookmarks</TITLE>\n<H1>Bookmarks Menu</H1>\n<DL><p>\n"
        "    <DT><H3 ADD_DATE=\"1700000000\">Work</H3>\n    <DL><p>\n"
        "        <DT><A HREF=\"https://one.test/a?b=1&amp;c=2\" ADD_DATE=\"1700000001\" "
        "ICON_URI=\"https://one.test/favicon.ico\" ICON=\"data:image/png;base64,iVBORw0KGgo=\">One</A>\n"
        "        <DT><A HREF=\"place:sort=8&maxResults=10\">Recent</A>\n"
        "        <DT><A HREF=\"javascript:alert(1)\">Bookmarklet</A>\n"
        "        <DT><A HREF=\"tel:+15551234\">Call</A>\n"
        "        <DT><A HREF=\"magnet:?xt=urn:btih:ab\">Torrent</A>\n"
        "    </DL><p>\n"
        "    <DT><A HREF=\"http://two.test/\" LAST_MODIFIED=\"1700000002\">Two  "
        "http://not-a-bookmark.test/</A>\n"
        "    <DD>See also ftp://three.test/ in the notes\n"
        "</DL><p>\n";
    LinkList list;
    EXPECT_TRUE(ExtractFileLinks(folder.write(u"bookmarks.html"_s, bookmarks), list));
    EXPECT_EQ(list.sorted(), (QStringList{u"http://two.test/"_s, u"https://one.test/a?b=1&c=2"_s}));
    EXPECT_EQ(list.skipped().count(SkipReason::NotWebAddress), 3);
    EXPECT_EQ(list.skipped().count(SkipReason::Script), 1);
}

// UTF-16 without a byte order mark, in either byte order, as a text list and as a page.
TEST(ExtractFileLinks, recognisesUtf16WithoutAByteOrderMark) {
    test::TempFolder folder;
    const auto utf16 = [](const QString& text, bool bigEndian) {
        QByteArray bytes;
        for (const QChar c : text) {
            const char high = char(c.unicode() >> 8);
            const char low = char(c.unicode() & 0xFF);
            bytes.append(bigEndian ? high : low);
            bytes.append(bigEndian ? low : high);
        }
        return bytes;
    };
    for (const bool bigEndian : {false, true}) {
        const QString order = bigEndian ? u"be"_s : u"le"_s;
        EXPECT_EQ(LinksOfFile(folder.write(u"list-"_s + order + u".txt"_s,
                                           utf16(u"http://a.test/ü\r\nhttp://b.test/\r\n"_s, bigEndian))),
                  (QStringList{u"http://a.test/ü"_s, u"http://b.test/"_s}))
            << order.toStdString();
        EXPECT_EQ(LinksOfFile(folder.write(
                      u"page-"_s + order + u".htm"_s,
                      utf16(u"<base href=\"http://w.test/\"><a href=\"x.html\">x</a>"_s, bigEndian))),
                  (QStringList{u"http://w.test/"_s, u"http://w.test/x.html"_s}))
            << order.toStdString();
    }
}

// A file is read a piece at a time: an address, an attribute value, a CR LF or a pattern's first
// letters cut by the end of a piece are found whole all the same.
TEST(ExtractFileLinks, findsWhatTheEndOfAPieceCuts) {
    test::TempFolder folder;
    const QByteArray tail =
        " http://straddle.test/abc\r\n<a href=\"http://value.test/v\">v</a>\r\nhttp://after.test/\r\n";
    for (const int before : {1, 3, 8, 12, 22, 30, 40, 52, 60}) {
        QByteArray text(kImportPieceBytes - before, 'x');
        text += tail;
        for (const QString& name : {u"cut.txt"_s, u"cut.html"_s}) {
            EXPECT_EQ(LinksOfFile(folder.write(name, text)),
                      (QStringList{u"http://after.test/"_s, u"http://straddle.test/abc"_s,
                                   u"http://value.test/v"_s}))
                << name.toStdString() << " cut " << before << " bytes before the tail ends its first piece";
        }
    }
    // A CR at the end of a piece and its LF at the start of the next end one line, also inside a
    // value that runs over it.
    const QByteArray value = "href=\"http://cr.test/a\r";
    QByteArray lines(kImportPieceBytes - value.size(), ' ');
    lines += value + "\nb\" http://cr.test/2";
    EXPECT_EQ(LinksOfFile(folder.write(u"crlf.txt"_s, lines)),
              (QStringList{u"http://cr.test/2"_s, u"http://cr.test/a\r\nb"_s}));
}

TEST(ImportFileKindOf, goesByTheExtensionInAnyCase) {
    const std::vector<std::pair<QString, ImportFileKind>> cases = {
        {u"a.htm"_s, ImportFileKind::Html},         {u"a.HTML"_s, ImportFileKind::Html},
        {u"a.mht"_s, ImportFileKind::WebArchive},   {u"a.MHTML"_s, ImportFileKind::WebArchive},
        {u"a.mhtml"_s, ImportFileKind::WebArchive}, {u"a.txt"_s, ImportFileKind::Text},
        {u"a.html.txt"_s, ImportFileKind::Text},    {u"mhtml"_s, ImportFileKind::Text},
    };
    for (const auto& [path, kind] : cases)
        EXPECT_EQ(ImportFileKindOf(path), kind) << path.toStdString();
}

TEST(ImportHtmlFile, aBinaryFileGivesWhatIsSoundAndAMissingFileFails) {
    test::TempFolder folder;
    QByteArray noise;
    for (int i = 0; i < 4096; ++i)
        noise.append(char(0x80 + (i * 7919) % 128)); // no ASCII, and no valid UTF-8 either
    const QByteArray binary =
        noise + " http://bin.test/ok " + noise + QByteArray(1, '\0') + " http://after.test/ ";
    LinkList list;
    EXPECT_TRUE(ImportHtmlFile(folder.write(u"binary.html"_s, binary), list));
    EXPECT_EQ(list.sorted(), QStringList{u"http://bin.test/ok"_s});

    LinkList none;
    EXPECT_FALSE(ExtractFileLinks(folder.file(u"missing.htm"_s), none));
    EXPECT_FALSE(ExtractFileLinks(folder.file(u"missing.txt"_s), none));
    EXPECT_FALSE(ExtractFileLinks(folder.file(u"missing.mht"_s), none));
    EXPECT_TRUE(none.isEmpty());
}

// A web archive made by hand: its HTML in quoted-printable (the = of every attribute written as
// =3D, a soft line break inside an address) and a frame's HTML in base64 in another charset. An
// image part's address and the archive's headers are no links of the page.
TEST(ImportMhtFile, readsTheHtmlPartsThroughTheirEncodings) {
    test::TempFolder folder;
    const QByteArray frame = QByteArray("<html><body><a href=\"http://frame.test/\xE4\">f</a></body></html>");
    const QByteArray archive =
        "From: <Saved by a browser>\r\n"
        "Subject: Page\r\n"
        "MIME-Version: 1.0\r\n"
        "Content-Type: multipart/related; type=\"text/html\"; boundary=\"----B\"\r\n"
        "\r\n"
        "------B\r\n"
        "Content-Type: text/html; charset=utf-8\r\n"
        "Content-Transfer-Encoding: quoted-printable\r\n"
        "Content-Location: http://archive.test/index.html\r\n"
        "\r\n"
        "<html><body><a href=3D\"http://qp.test/a-very-long-path-that-the-encoder-bro=\r\n"
        "ke\">x</a> <a href=3D\"rel.htm\">r</a> caf=C3=A9 http://bare.test/=C3=BC</body></html>\r\n"
        "------B\r\n"
        "Content-Type: text/html; charset=iso-8859-1\r\n"
        "Content-Transfer-Encoding: base64\r\n"
        "Content-Location: http://archive.test/frame.html\r\n"
        "\r\n" +
        frame.toBase64() +
        "\r\n"
        "------B\r\n"
        "Content-Type: image/png\r\n"
        "Content-Transfer-Encoding: base64\r\n"
        "Content-Location: http://archive.test/image.png\r\n"
        "\r\n"
        "iVBORw0KGgo=\r\n"
        "------B--\r\n";
    EXPECT_EQ(
        LinksOfFile(folder.write(u"page.mht"_s, archive)),
        (QStringList{u"http://archive.test/rel.htm"_s, u"http://bare.test/ü"_s, u"http://frame.test/ä"_s,
                     u"http://qp.test/a-very-long-path-that-the-encoder-broke"_s}));
}

// A part in a charset nobody knows keeps its bytes; what is no UTF-8 reads as U+FFFD.
TEST(ImportMhtFile, aPartInAnUnknownCharsetIsReadAsFarAsItIsSound) {
    test::TempFolder folder;
    const QByteArray archive = "MIME-Version: 1.0\r\n"
                               "Content-Type: multipart/related; boundary=\"b\"\r\n\r\n"
                               "--b\r\n"
                               "Content-Type: text/html; charset=x-unknown-42\r\n\r\n"
                               "<a href=\"http://u.test/\xFF\">u</a> <a href=\"http://v.test/ok\">v</a>\r\n"
                               "--b--\r\n";
    EXPECT_EQ(LinksOfFile(folder.write(u"odd.mht"_s, archive)),
              (QStringList{u"http://u.test/\uFFFD"_s, u"http://v.test/ok"_s}));
}

// An archive whose boundary never comes yields no part; it is read as the text it is, and what
// its quoted-printable leaves readable is still found. (Archives the engine itself saved are read
// in the browser tests.)
TEST(ImportMhtFile, copesWithABoundaryThatNeverComes) {
    EXPECT_EQ(LinksOfFile(TestData(u"broken-boundary.mht"_s)),
              (QStringList{u"http://archive.test/page.html"_s, u"http://bare.test/in-text"_s,
                           u"http://plain.test/kept"_s}));
}

} // namespace
} // namespace lumora
