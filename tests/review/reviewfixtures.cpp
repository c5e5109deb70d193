/*
 * Builds small review projects in a temporary folder and checks the pages made from them.
 * WriteReviewFixture picks a builder by name, which writes the project's files under keyed names
 * and returns the matching ReviewInput. A test generates pages from that input, loads the stored
 * ones with ExpectedReviewPage and hands both to ExpectSamePage. A row and its files belong
 * together only through the number passed to FixtureKey, so the two numbers must agree.
 */
#include "tests/review/reviewfixtures.h"

#include "tests/support/recordfixtures.h"

#include <gtest/gtest.h>

namespace lumora::test {

namespace {

QString KeyOf(int n) {
    return QString::fromLatin1(FixtureKey(n));
}

// The record takes the address before the title, the reverse of this function's parameters.
ReviewRow Row(int n, const QByteArray& title, const QByteArray& url) {
    return ReviewRowOfRecord(MakeUrlRecord({FixtureKey(n), url, title, "200"}));
}

// The path is sub-folder, slash, key and extension, so the extension has to bring its own dot.
void WriteFile(const TempFolder& folder, const QString& sub, int n, const char* extension,
               const QByteArray& bytes) {
    folder.write(sub + QLatin1Char('/') + KeyOf(n) + QLatin1String(extension), bytes);
}

ReviewInput Full(const TempFolder& folder) {
    // The image files hold plain words, not image data. The screenshot and the thumbnail share
    // folder and key and differ only in their extension.
    WriteFile(folder, QStringLiteral("Icon"), 1, ".ico", "icon");
    WriteFile(folder, QStringLiteral("Screenshot"), 1, ".png", "screenshot");
    WriteFile(folder, QStringLiteral("Screenshot"), 1, ".jpg", "thumbnail");
    WriteFile(folder, QStringLiteral("Data"), 1, ".dt",
              OutlineText({"Example Domain"},
                          {"This domain is for use in examples.", "You may use it without asking."},
                          {"\"http://example.test/more.html\">More information...<",
                           "\"http://example.test/about.html\">About<"},
                          {"Example Domain This domain is for use in examples."}));
    return {QStringLiteral("Full Project"),
            folder.path(),
            {Row(1, "Example Domain", "http://example.test/index.html")}};
}

ReviewInput Bare(const TempFolder& folder) {
    // The project title is repeated in the test for a project without URLs, which compares against
    // this fixture's stored page, so change both together.
    return {QStringLiteral("Bare Project"), folder.path(), {Row(2, "", "http://bare.test/")}};
}

ReviewInput Markup(const TempFolder& folder) {
    WriteFile(folder, QStringLiteral("Icon"), 3, ".ico", "icon");
    // The link lines differ in shape on purpose: a plain address with an ampersand, a script
    // address, a line without quotes, a quote inside the address, spaces around the line, and a
    // text without its closing angle bracket.
    WriteFile(
        folder, QStringLiteral("Data"), 3, ".dt",
        OutlineText({"<h1>Heading</h1>"}, {"Tags <em>inline</em> & more"},
                    {"\"http://markup.test/a?x=1&y=2\">A & B <i>link</i><", "\"javascript:alert(1)\">Click<",
                     "not a link line", "\"http://markup.test/q\"x\">Quote<",
                     "  \"http://markup.test/b\">Tail<  ", "\"http://markup.test/c\"> no closing angle"},
                    {"First block <script>x</script>", "Second line & \"quoted\""}));
    return {QStringLiteral("Tom & Jerry <i>\"Shows\"</i>"),
            folder.path(),
            {Row(3, "<b>Bold</b> & \"Quotes\" <script>alert(1)</script>",
                 "http://markup.test/?a=1&b=<b>\"x\"</b>")}};
}

ReviewInput Gallery6(const TempFolder& folder) {
    // Only row 11 gets an outline and only row 16 a thumbnail; the four rows between them have no
    // files.
    WriteFile(folder, QStringLiteral("Data"), 11, ".dt",
              OutlineText({}, {"Greek letters in a row."}, {}, {}));
    WriteFile(folder, QStringLiteral("Screenshot"), 16, ".jpg", "thumbnail");
    // The last title is split into several literals because a hex escape takes in every hex digit
    // that follows: written in one piece, "\x9C" would swallow the "be" of "ber".
    return {QStringLiteral("Gallery Project"),
            folder.path(),
            {Row(11, "Alpha beta gamma delta epsilon zeta eta theta iota", "http://g1.test/"),
             Row(12, "Short title", "http://g2.test/"),
             Row(13, "Twenty eight characters long", "http://g3.test/"),
             Row(14, "Supercalifragilisticexpialidocious", "http://g4.test/"),
             Row(15, "One two three four five six seven eight nine ten eleven twelve", "http://g5.test/"),
             Row(16,
                 "\xC3\x9C"
                 "ber die Br\xC3\xBC"
                 "cke \xE2\x80\x93 Stra\xC3\x9F"
                 "e nach K\xC3\xB6ln",
                 "http://g6.test/")}};
}

} // namespace

ReviewInput WriteReviewFixture(const TempFolder& projectFolder, const QString& name) {
    if (name == u"full")
        return Full(projectFolder);
    if (name == u"bare")
        return Bare(projectFolder);
    if (name == u"markup")
        return Markup(projectFolder);
    if (name == u"gallery6")
        return Gallery6(projectFolder);
    // An unknown name marks the test as failed but does not stop it; the caller goes on with an
    // empty input.
    ADD_FAILURE() << "no review fixture " << name.toStdString();
    return {};
}

QByteArray OutlineText(const QList<QByteArray>& headings, const QList<QByteArray>& paragraphs,
                       const QList<QByteArray>& links, const QList<QByteArray>& blocks) {
    QByteArray text;
    bool first = true;
    // Separators go between sections, not after the last, so four sections always give three, even
    // when some are empty. With one paragraph and nothing else the text is separator, paragraph,
    // separator, separator.
    for (const QList<QByteArray>* section : {&headings, &paragraphs, &links, &blocks}) {
        if (!first)
            text += "\x01\x07\r\n";
        first = false;
        for (const QByteArray& line : *section)
            text += line + "\r\n";
    }
    return text;
}

QByteArray ExpectedReviewPage(const QString& fixture, const char* pageName) {
    const QString data = qEnvironmentVariable("LUMORA_TEST_DATA");
    // The environment variable names the folder above "review", while the compiled-in path is used
    // as it stands. An empty variable counts as unset.
    const QString folder =
        data.isEmpty() ? QStringLiteral(LUMORA_REVIEW_TEST_DATA) : data + QStringLiteral("/review");
    const QString path = folder + QLatin1Char('/') + fixture + QLatin1Char('/') + QLatin1String(pageName);
    const QByteArray page = ReadAll(path);
    EXPECT_FALSE(page.isEmpty()) << "no expected page " << path.toStdString();
    return page;
}

void ExpectSamePage(const QByteArray& actual, const QByteArray& expected) {
    // Splitting at the line feed leaves a carriage return at the end of its line, so a difference
    // in line endings is reported as a differing line.
    const QList<QByteArray> actualLines = actual.split('\n');
    const QList<QByteArray> expectedLines = expected.split('\n');
    for (qsizetype i = 0; i < std::min(actualLines.size(), expectedLines.size()); ++i) {
        if (actualLines[i] != expectedLines[i]) {
            ADD_FAILURE() << "line " << i + 1 << " differs:\n  actual:   " << actualLines[i].toStdString()
                          << "\n  expected: " << expectedLines[i].toStdString();
            return;
        }
    }
    // Reached only when the shared lines agree, for example with "a\nb" against "a\nb\nc", where
    // two lines match and the counts are 2 and 3.
    EXPECT_EQ(actualLines.size(), expectedLines.size()) << "the pages have different numbers of lines";
    EXPECT_TRUE(actual == expected);
}

} // namespace lumora::test
