/*
 * Checks the search over saved addresses, from a single text file up to the background job. Most
 * tests write text files into a temporary folder, put their paths into rows and search these with
 * a PhraseMatcher. FileContains is tried on its own first, then FindMatchingRows, which looks at
 * fields and files together, then the making of rows from stored records. The last test runs a
 * UrlSearch, whose answers arrive through the event loop, so it has to wait for them.
 */
#include "tests/support/recordfixtures.h"
#include "tests/support/tempfolder.h"
#include "workbench/search/urlsearch.h"
#include "workbench/store/records.h"

#include <QDir>
#include <QTest>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace lumora {
namespace {

class UrlSearchTest : public ::testing::Test {
protected:
    // Gives back the path of the file it writes, so the call can stand directly where a path is
    // expected.
    QString text(const QString& name, const QByteArray& bytes) const { return folder.write(name, bytes); }

    // A row whose fields hold nothing of the phrases below, with a text file of these bytes.
    SearchRow Row(int n, const QByteArray& bytes) const {
        // The number goes into both the address and the file name, so rows made with different
        // numbers never share a text file.
        SearchRow row;
        row.url = "http://site" + QByteArray::number(n) + ".test/";
        row.title = "Title";
        row.textFile = text(QStringLiteral("Data/%1.txt").arg(n), bytes);
        return row;
    }

    test::TempFolder folder;
};

TEST_F(UrlSearchTest, fileContainsLooksAcrossItsReadPieces) {
    const PhraseMatcher matcher(QStringLiteral("needle"), false);
    // The read pieces grow from 64 KiB to 1 MiB (64 + 128 + ... ends a piece at 1984 KiB): a match
    // that straddles a boundary, one in the last bytes, one cut off by the end of the file.
    QByteArray across(3 << 20, 'a');
    // The match starts three bytes before the boundary: 1984 KiB is 2031616, so "NeE" fills bytes
    // 2031613 to 2031615 and "dLe" opens the next piece. A search that forgot the end of the
    // previous piece would miss it.
    across.replace((1984 << 10) - 3, 6, "NeEdLe");
    EXPECT_TRUE(FileContains(text(QStringLiteral("across"), across), matcher));
    const QByteArray atEnd = QByteArray((2 << 20) - 6, 'b') + "needle";
    EXPECT_TRUE(FileContains(text(QStringLiteral("end"), atEnd), matcher));
    // The file is exactly 1 MiB long and stops after half the phrase, so a search that took a
    // partial match at the end for a whole one would fail here.
    const QByteArray cut = QByteArray((1 << 20) - 3, 'b') + "nee";
    EXPECT_FALSE(FileContains(text(QStringLiteral("cut"), cut), matcher));
    // 50 MB of binary with the phrase near the end.
    QByteArray large(50 << 20, '\0');
    large.replace(large.size() - 100, 6, "needle");
    EXPECT_TRUE(FileContains(text(QStringLiteral("large"), large), matcher));
}

TEST_F(UrlSearchTest, whatIsNoTextHoldsNothing) {
    const PhraseMatcher matcher(QStringLiteral("x"), false);
    EXPECT_FALSE(FileContains(folder.file(QStringLiteral("missing.txt")), matcher));
    EXPECT_FALSE(FileContains(text(QStringLiteral("empty.txt"), {}), matcher));
    EXPECT_FALSE(FileContains(QString(), matcher));
    // A folder may bear a text file's name, so the name alone must not decide whether there is
    // something to read.
    QDir(folder.path()).mkdir(QStringLiteral("folder.txt"));
    EXPECT_FALSE(FileContains(folder.file(QStringLiteral("folder.txt")), matcher));
    // A pipe with no writer would hold a blocking reader forever.
    const QString pipe = folder.file(QStringLiteral("pipe.txt"));
    // This must succeed before going on: without the pipe, the next check would pass merely
    // because the file is missing.
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    EXPECT_FALSE(FileContains(pipe, matcher));
    EXPECT_FALSE(FileContains(text(QStringLiteral("x.txt"), "x"), PhraseMatcher(QString(), false)))
        << "an empty phrase matches no text";
}

TEST_F(UrlSearchTest, rowsMatchInTheirFieldsOrElseInTheirText) {
    QList<SearchRow> rows;
    // Every third row matches by its text. "Phrase" in mixed case is enough there, while a field
    // needs PHRASE or phrase, which is why row 4 below stays out.
    for (int n = 0; n < 40; ++n)
        rows.append(Row(n, n % 3 == 0 ? "some text with the Phrase in it" : "some other text"));
    rows[1].title = "PHRASE in the title";
    rows[2].keywords = "phrase";
    rows[4].description = "Phrase"; // neither PHRASE nor phrase
    rows[5].url = "http://phrase.test/";
    // The address already matches, so a text file that cannot be read must not cost the row its
    // place in the result.
    rows[5].textFile = QStringLiteral("/nonexistent/file.txt");

    const PhraseMatcher matcher(QStringLiteral("phrase"), false);
    // Holds 17 row numbers in rising order: 14 multiples of three from 0 to 39, and rows 1, 2 and
    // 5. The comparison respects order, so the result must not depend on which thread finishes
    // first.
    QList<qsizetype> expected;
    for (qsizetype n = 0; n < 40; ++n) {
        if (n % 3 == 0 || n == 1 || n == 2 || n == 5)
            expected.append(n);
    }
    for (int threads : {1, 2, 4})
        EXPECT_EQ(FindMatchingRows(rows, matcher, threads), expected) << threads << " threads";

    // The flag is set before the search begins, so even the rows that match by a field must not be
    // reported.
    const std::atomic<bool> aborted{true};
    EXPECT_TRUE(FindMatchingRows(rows, matcher, 2, &aborted).isEmpty());
}

TEST_F(UrlSearchTest, searchRowsComeFromTheRecordsAndNameOnlyTheirOwnTextFile) {
    const QByteArray record = test::MakeUrlRecord({test::FixtureKey(3), "  http://a.test/  ", "  A title  "});
    const SearchRow row = SearchRowOf(record, QStringLiteral("/p/00000000"));
    EXPECT_EQ(row.url, QByteArray("http://a.test/"));
    EXPECT_EQ(row.title, QByteArray("A title"));
    EXPECT_EQ(row.textFile, QStringLiteral("/p/00000000/Data/") + QString::fromLatin1(test::FixtureKey(3)) +
                                QStringLiteral(".txt"));

    UrlList damaged{record};
    // Overwrites the key in the list's own copy of the record. A key that is not well formed must
    // give an empty path, for which FileContains answers false, rather than a path leading out of
    // the project's Data folder.
    WriteUrlField(damaged, 0, "../../../etc/passwd", UrlField::Key);
    EXPECT_TRUE(SearchRowOf(damaged[0], QStringLiteral("/p/00000000")).textFile.isEmpty());
}

TEST_F(UrlSearchTest, aLongAddressIsCutToTheListsWidthOnAWholeCharacter) {
    // The list shows 512 bytes of an address; a character that would run past them is left out
    // whole, never cut into.
    const QByteArray head(510, 'a');
    const struct {
        QByteArray address;
        QByteArray searched;
    } cases[] = {
        {head + "bc" + "d", head + "bc"},
        {head + "b\xC3\xA9", head + "b"},                                  // two bytes from 512 on
        {head + "\xE2\x82\xAC" + "x", head},                               // three bytes from 511 on
        {QByteArray(509, 'a') + "\xF0\x9F\x98\x80", QByteArray(509, 'a')}, // four bytes from 510 on
        {head + "\xC3\xA9" + "x", head + "\xC3\xA9"},                      // ends exactly at 512
    };
    // In the second case 510 + 1 bytes are taken and the next character needs bytes 512 and 513,
    // so 511 bytes remain. In the last case the character needs 511 and 512 and stays. The failure
    // message shows the final six bytes in hex, since the cases differ only near the end.
    for (const auto& c : cases) {
        const QByteArray record = test::MakeUrlRecord({test::FixtureKey(1), c.address, "T"});
        const SearchRow row = SearchRowOf(record, QStringLiteral("/p/00000000"));
        EXPECT_EQ(row.url, c.searched) << c.address.right(6).toHex().constData();
        EXPECT_TRUE(QUtf8StringView(row.url).isValidUtf8());
    }
}

TEST_F(UrlSearchTest, theJobReportsOnItsOwnThreadAndDropsAnAbandonedSearch) {
    QList<SearchRow> rows;
    for (int n = 0; n < 6; ++n)
        rows.append(Row(n, n % 2 ? "nothing" : "a word"));
    UrlSearch search;
    QList<QList<qsizetype>> results;
    // The connection names no receiver object, so the lambda runs on whichever thread emits the
    // signal. The list it fills has no lock, which relies on the report coming on the test's
    // thread.
    QObject::connect(&search, &UrlSearch::finished,
                     [&](const QList<qsizetype>& found) { results.append(found); });
    ASSERT_TRUE(search.start(rows, QStringLiteral("WORD"), false));
    // The refused call must leave the running search alone: the rows found below are those for
    // "WORD".
    EXPECT_FALSE(search.start(rows, QStringLiteral("other"), false)) << "one search at a time";
    ASSERT_TRUE(QTest::qWaitFor([&] { return !results.isEmpty(); }, 5000));
    EXPECT_EQ(results, (QList<QList<qsizetype>>{{0, 2, 4}}));

    ASSERT_TRUE(search.start(rows, QStringLiteral("word"), true));
    search.abandon();
    EXPECT_FALSE(search.isRunning());
    // Handling events for a while gives a late report the chance to arrive; the count must still
    // be 1.
    QTest::qWait(200);
    EXPECT_EQ(results.size(), 1);

    // An abandoned search must not block the next one, whose answer becomes the second entry.
    ASSERT_TRUE(search.start(rows, QStringLiteral("nothing"), true));
    ASSERT_TRUE(QTest::qWaitFor([&] { return results.size() == 2; }, 5000));
    EXPECT_EQ(results.last(), (QList<qsizetype>{1, 3, 5}));
}

} // namespace
} // namespace lumora
