#include "tests/support/tempfolder.h"
#include "workbench/urls/filelinks.h"

#include <QStringList>
#include <gtest/gtest.h>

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

TEST(ImportHtmlFile, takesRelativeValuesAsWrittenAndStopsAtANul) {
    test::TempFolder folder;
    static constexpr char raw[] =
        "<a href=\"page.htm\">p</a> <img src='http://i.test/a.png'>\0<a href=\"after.htm\">";
    const QByteArray page(raw, sizeof raw - 1);
    EXPECT_EQ(LinksOfFile(folder.write(u"PAGE.HTML"_s, page)),
              (QStringList{u"http://i.test/a.png"_s, u"page.htm"_s}));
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
    EXPECT_EQ(LinksOfFile(folder.write(u"page.mht"_s, archive)),
              (QStringList{u"http://bare.test/ü"_s, u"http://frame.test/ä"_s,
                           u"http://qp.test/a-very-long-path-that-the-encoder-broke"_s, u"rel.htm"_s}));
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
