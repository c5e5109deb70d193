/*
 * Checks the three review pages, both as files written by GenerateReviews and as bytes returned by
 * the single page builders. The fixture test compares whole pages with stored ones; the other
 * tests build small inputs and look for short pieces of HTML. These cover a project without rows,
 * an empty project title, the length limits for titles and link texts, a key that contains a path,
 * and a script address. Tests that pair a builder with a stored page rely on both lists having the
 * same order.
 */
#include "tests/review/reviewfixtures.h"
#include "tests/support/recordfixtures.h"
#include "workbench/review/reviewpages.h"

#include <QDir>
#include <QStringBuilder>
#include <gtest/gtest.h>

namespace lumora::test {
namespace {

QString KeyOf(int n) {
    return QString::fromLatin1(FixtureKey(n));
}

using PageBuilder = QByteArray (*)(const ReviewInput&, const ReviewStep&);
// The order must match kReviewPageNames, because the test without URLs uses one index for both.
constexpr PageBuilder kBuilders[] = {SimplePage, GalleryPage, GrayGranitePage};

TEST(ReviewPagesTest, GeneratedPagesMatchTheCheckedPagesOfEveryFixture) {
    for (const char* fixture : kReviewFixtures) {
        SCOPED_TRACE(fixture);
        TempFolder folder;
        const ReviewInput input = WriteReviewFixture(folder, QString::fromLatin1(fixture));
        int steps = 0;
        QString error;
        // A failure here ends the whole test, so the remaining fixtures are not run.
        ASSERT_TRUE(GenerateReviews(
            input, [&] { ++steps; }, &error))
            << error.toStdString();
        // One step is expected for each row on each of the three pages: 3 for "bare", 18 for
        // "gallery6".
        EXPECT_EQ(steps, 3 * input.rows.size());
        for (const char* page : kReviewPageNames) {
            SCOPED_TRACE(page);
            // The generated pages are read back from the project folder, where GenerateReviews
            // puts them under the names in kReviewPageNames.
            ExpectSamePage(ReadAll(folder.file(QLatin1String(page))),
                           ExpectedReviewPage(QString::fromLatin1(fixture), page));
        }
    }
}

// The checked page of the one-URL fixture "bare" without its item: the frame alone.
QByteArray FrameOf(const QByteArray& page) {
    // This must match the end of the pages' heading exactly, including the line end; when that
    // markup changes, change it here too.
    const QByteArray bodyStartEnd = "Varnel Lumora</h3></td></tr>\r\n";
    const qsizetype itemsStart = page.indexOf(bodyStartEnd) + bodyStartEnd.size();
    // Searching from the end finds the frame's own closing tag, so a table inside the item is
    // removed along with it.
    return page.left(itemsStart) + page.mid(page.lastIndexOf("</table>\r\n"));
}

TEST(ReviewPagesTest, ProjectWithoutUrlsGivesPagesWithJustTheFrame) {
    TempFolder folder;
    // The title must equal that of the "bare" fixture, since it is part of the frame being
    // compared.
    ReviewInput input{QStringLiteral("Bare Project"), folder.path(), {}};
    for (int page = 0; page < 3; ++page) {
        SCOPED_TRACE(kReviewPageNames[page]);
        int steps = 0;
        ExpectSamePage(kBuilders[page](input, [&] { ++steps; }),
                       FrameOf(ExpectedReviewPage(QStringLiteral("bare"), kReviewPageNames[page])));
        // Steps count rows, so a page without rows reports none.
        EXPECT_EQ(steps, 0);
    }
}

TEST(ReviewPagesTest, WithoutASelectedProjectTheTitleElementIsEmpty) {
    TempFolder folder;
    ReviewInput input = WriteReviewFixture(folder, QStringLiteral("full"));
    input.projectTitle.clear();
    // An empty step is passed although the fixture has a row, so the builders must work without a
    // progress callback.
    for (PageBuilder build : kBuilders)
        EXPECT_TRUE(build(input, {}).contains("\r\n<title></title>\r\n<style"));
}

// A title of n characters made of short words, so that breaking long words changes nothing.
QString TitleOfLength(qsizetype n) {
    QString title;
    while (title.size() < n)
        title += QStringLiteral("abcdefghi ");
    title.truncate(n);
    // Every tenth character is a space, so lengths such as 80 and 110 would end in one; the "z"
    // makes the last character visible. A length of at least 1 is needed.
    title[n - 1] = u'z';
    return title;
}

QString UrlOfLength(qsizetype n) {
    const QString start = QStringLiteral("http://example.test/");
    // The start is 20 characters long, so 120 gives 100 times "p". Shorter lengths than 20 are not
    // meant to be asked for.
    return start + QString(n - start.size(), u'p');
}

TEST(ReviewPagesTest, TitlesAndLinkTextsAreCutToTheirStylesLengths) {
    struct Case {
        const char* name;
        PageBuilder build;
        qsizetype titleLength;
        qsizetype urlLength;
        QString titleShown;
        QString linkTextShown;
        const char* titleStart;
        const char* linkTextEnd;
    };
    // Each style is tested at its limit and one character above it. The dots come on top of the
    // limit, so a title of 111 characters is shown as its first 110 followed by three dots.
    const Case cases[] = {
        {"Simple, 110 and 120 characters stay", SimplePage, 110, 120, TitleOfLength(110), UrlOfLength(120),
         ". <b>", "</a></p>"},
        {"Simple, 111 and 121 characters are cut", SimplePage, 111, 121,
         TitleOfLength(111).left(110) + QStringLiteral("..."), UrlOfLength(120) + QStringLiteral("..."),
         ". <b>", "</a></p>"},
        {"Gray Granite, 80 and 90 characters stay", GrayGranitePage, 80, 90, TitleOfLength(80),
         UrlOfLength(90), "<b>&nbsp;", "</a></td>"},
        {"Gray Granite, 81 and 91 characters are cut", GrayGranitePage, 81, 91,
         TitleOfLength(81).left(80) + QStringLiteral("..."), UrlOfLength(90) + QStringLiteral("..."),
         "<b>&nbsp;", "</a></td>"},
    };
    TempFolder folder;
    for (const Case& c : cases) {
        const QString url = UrlOfLength(c.urlLength);
        const ReviewInput input{{}, folder.path(), {{KeyOf(1), TitleOfLength(c.titleLength), url}}};
        const QByteArray page = c.build(input, {});
        // The markup on both sides is part of the search, so a title that is one character too
        // long or too short is not found.
        EXPECT_TRUE(page.contains(QByteArray(c.titleStart + c.titleShown.toUtf8() + "</b>"))) << c.name;
        // Only the visible link text is shortened; the href must keep the full address.
        EXPECT_TRUE(page.contains(
            QByteArray("<a href=\"" + url.toUtf8() + "\">" + c.linkTextShown.toUtf8() + c.linkTextEnd)))
            << c.name;
    }
}

TEST(ReviewPagesTest, DamagedKeyNeverSendsTheFileTestsOutsideTheProjectFolder) {
    TempFolder folder;
    // What the key's paths would name if they were followed: files beside the sub-folders.
    folder.write(QStringLiteral("evil.ico"), "icon");
    folder.write(QStringLiteral("evil.jpg"), "thumbnail");
    folder.write(QStringLiteral("evil.dt"), OutlineText({}, {"secret text"}, {"\"http://x.test/\">x<"}, {}));
    // The sub-folders must exist so that a path like "Icon/../evil.ico" could lead to the file
    // written above. Without them such a path might fail to open for that reason alone, and the
    // test would prove nothing.
    QDir().mkpath(folder.file(QStringLiteral("Icon")));
    QDir().mkpath(folder.file(QStringLiteral("Screenshot")));
    QDir().mkpath(folder.file(QStringLiteral("Data")));
    const ReviewInput input{
        {},
        folder.path(),
        {{QStringLiteral("../evil"), QStringLiteral("T"), QStringLiteral("http://x.test/")}}};
    for (PageBuilder build : kBuilders) {
        const QByteArray page = build(input, {});
        EXPECT_FALSE(page.contains("<img class=small")) << page.toStdString();
        EXPECT_FALSE(page.contains("<img class=big")) << page.toStdString();
        // The word occurs only in the paragraph of evil.dt, so finding it would mean that the
        // outline had been read through the key.
        EXPECT_FALSE(page.contains("secret")) << page.toStdString();
        EXPECT_FALSE(page.contains("<div><a href=")) << page.toStdString();
    }
}

TEST(ReviewPagesTest, AddressThatRunsScriptIsShownButNotLinked) {
    TempFolder folder;
    const ReviewInput input{
        {}, folder.path(), {{KeyOf(1), QStringLiteral("T"), QStringLiteral("javascript:alert(1)")}}};
    for (PageBuilder build : kBuilders) {
        const QByteArray page = build(input, {});
        EXPECT_FALSE(page.contains("href=\"javascript")) << page.toStdString();
        // The link element stays but its address is empty, so the layout is kept while a click
        // cannot run the script.
        EXPECT_TRUE(page.contains("<a href=\"\">")) << page.toStdString();
        if (build != GalleryPage) { // the gallery shows the title, not the address
            EXPECT_TRUE(page.contains("\">javascript:alert(1)</a>")) << page.toStdString();
        }
    }
}

} // namespace
} // namespace lumora::test
