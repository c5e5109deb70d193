/*
 * Checks what a run of the page generator leaves on disk, and how a stored record becomes a row of
 * its input. The successful run must replace old pages with exactly the expected bytes. The
 * failing runs must return false, name the path concerned and leave no partial output. Folder
 * listings before and after are not compared; instead the full list or the number of entries is
 * checked at the end.
 */
#include "tests/review/reviewfixtures.h"
#include "tests/support/recordfixtures.h"
#include "workbench/review/reviewpages.h"
#include "workbench/store/records.h"

#include <QDir>
#include <gtest/gtest.h>

namespace lumora::test {
namespace {

QStringList FolderEntries(const QString& folder) {
    // Hidden entries are included so that a leftover temporary file with a leading dot is seen
    // too. Sorting by name gives a fixed order to compare with.
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

TEST(ReviewWritingTest, PagesReplaceOldOnesAndLeaveNoTemporaryFiles) {
    TempFolder folder;
    const ReviewInput input = WriteReviewFixture(folder, QStringLiteral("bare"));
    // With an old page of 100000 bytes in place, any remains of it would break the exact
    // comparison below.
    for (const char* page : kReviewPageNames)
        folder.write(QLatin1String(page), QByteArray(100000, 'o'));
    ASSERT_TRUE(GenerateReviews(input));
    for (const char* page : kReviewPageNames)
        EXPECT_EQ(ReadAll(folder.file(QLatin1String(page))),
                  ExpectedReviewPage(QStringLiteral("bare"), page));
    EXPECT_EQ(FolderEntries(folder.path()),
              QStringList({QStringLiteral("preview1.html"), QStringLiteral("preview2.html"),
                           QStringLiteral("preview3.html")}));
}

TEST(ReviewWritingTest, PageThatCannotBeWrittenEndsTheRunThere) {
    // Each page is blocked in turn, so a failure is tried at the first, middle and last step.
    for (int blocked = 0; blocked < 3; ++blocked) {
        SCOPED_TRACE(kReviewPageNames[blocked]);
        TempFolder folder;
        const ReviewInput input = WriteReviewFixture(folder, QStringLiteral("full"));
        const QString blockedPath = folder.file(QLatin1String(kReviewPageNames[blocked]));
        ASSERT_TRUE(QDir().mkpath(blockedPath)); // a folder where the page should go
        QString error;
        EXPECT_FALSE(GenerateReviews(input, {}, &error));
        EXPECT_TRUE(error.contains(blockedPath)) << error.toStdString();
        for (int page = 0; page < 3; ++page) {
            if (page == blocked)
                continue;
            // Pages are written in the order of their names: with page 1 blocked, page 0 is a file
            // and page 2 does not exist.
            EXPECT_EQ(QFileInfo(folder.file(QLatin1String(kReviewPageNames[page]))).isFile(), page < blocked)
                << kReviewPageNames[page];
        }
        EXPECT_TRUE(QFileInfo(blockedPath).isDir());
        // Nothing is left over from the failed page.
        EXPECT_EQ(FolderEntries(folder.path()).size(), 3 + blocked + 1)
            << FolderEntries(folder.path()).join(u' ').toStdString();
    }
}

TEST(ReviewWritingTest, MissingProjectFolderIsReportedAndNothingIsWritten) {
    TempFolder folder;
    ReviewInput input = WriteReviewFixture(folder, QStringLiteral("full"));
    // Only the path is made, not the folder, so the first page already fails.
    input.projectFolder = folder.file(QStringLiteral("gone"));
    QString error;
    EXPECT_FALSE(GenerateReviews(input, {}, &error));
    EXPECT_TRUE(error.startsWith(QStringLiteral("Cannot create file \"") + input.projectFolder +
                                 QStringLiteral("/preview1.html\"")))
        << error.toStdString();
    // The generator must not create a missing project folder by itself.
    EXPECT_FALSE(QFileInfo::exists(input.projectFolder));
}

TEST(ReviewInputTest, RowOfARecordHoldsItsTrimmedKeyTitleAndWholeAddress) {
    // 20 + 600 = 620 bytes, past the 512 a list row shows.
    const QByteArray longUrl = "http://example.test/" + QByteArray(600, 'p');
    const QByteArray record =
        MakeUrlRecord({FixtureKey(5), "  " + longUrl + "  ", "  K\xC3\xB6ln & more  ", "200"});
    const ReviewRow row = ReviewRowOfRecord(record);
    EXPECT_EQ(row.key, QString::fromLatin1(FixtureKey(5)));
    EXPECT_EQ(row.pageTitle, QString::fromUtf8("K\xC3\xB6ln & more"));
    EXPECT_EQ(row.url, QString::fromLatin1(longUrl)); // a list row shows only its first 512 bytes

    // A record too short to hold the fields gives an empty row instead of a partial one.
    const ReviewRow damaged = ReviewRowOfRecord("short");
    EXPECT_TRUE(damaged.key.isEmpty() && damaged.pageTitle.isEmpty() && damaged.url.isEmpty());
}

} // namespace
} // namespace lumora::test
