/*
 * Checks how project and URL records turn into table rows, which state and text a row shows, and
 * in which order a sort puts the rows. Rows are rebuilt from a catalogue or list first and sorted
 * afterwards. Project rows carry their own text and are sorted without the catalogue, while URL
 * rows are handed the list again for a sort or a cell's text. Both sorts break ties by record
 * position, so a descending sort also turns tied rows round. Activity marks are kept with the URL
 * rows and not in the list.
 */
#include "common/fixedtext.h"
#include "tests/support/recordfixtures.h"
#include "workbench/rows/projectrows.h"
#include "workbench/rows/sortkeys.h"
#include "workbench/rows/urlrows.h"
#include "workbench/store/records.h"

#include <gtest/gtest.h>

namespace lumora {
namespace {

using test::MakeProjectRecord;
using test::MakeUrlRecord;
using test::ProjectFixture;
using test::UrlFixture;

// Reads the titles from the rows' own text in their present order, so a comparison shows what a
// sort did to the rows.
QList<QByteArray> ProjectTitles(const ProjectRows& rows) {
    QList<QByteArray> titles;
    for (const QByteArray& row : rows)
        titles.append(ProjectCellText(row, ProjectColumn::Title));
    return titles;
}

TEST(SortKeys, SignedBytesFillingSpacesAndTiesKeepListOrder) {
    // Text parts of width 3: a byte above 127 sorts first, a tab before the filling space, and
    // equal texts by their index.
    SortKeys keys(3, 6);
    // As a signed byte 0xc3 is negative, so record 1 comes before plain letters. Records 0 and 3
    // hold the same text and differ only by index.
    keys.add("b", false, 0);
    keys.add("\xc3\xa4", false, 1);
    keys.add("a", false, 2);
    keys.add("b", false, 3);
    keys.add("B\t", true, 4);
    keys.add("abcdef", false, 5); // cut to "abc"
    EXPECT_EQ(keys.order(true), (std::vector<std::size_t>{1, 2, 5, 4, 0, 3}));
    // The descending order is the exact reverse, ties included: record 3 now stands before record
    // 0.
    EXPECT_EQ(keys.order(false), (std::vector<std::size_t>{3, 0, 4, 5, 2, 1}));
    // A key is the text filled to 3 bytes and then the index right-aligned in 8. The leading
    // spaces make indexes compare as numbers, since a space sorts before a digit: 5 comes before
    // 12.
    EXPECT_EQ(keys.key(4), QByteArray("b\t        4"));
    EXPECT_EQ(keys.key(5), QByteArray("abc       5"));

    // Lowering works on UTF-8 characters and not only on ASCII letters. Here each two-byte letter
    // becomes another two-byte letter.
    EXPECT_EQ(LowerForSort("AbC"), QByteArray("abc"));
    EXPECT_EQ(LowerForSort("\xd0\x96\xd0\x90"), QByteArray("\xd0\xb6\xd0\xb0")); // Cyrillic upper to lower
}

TEST(ProjectRows, TitlesSortWithoutCaseAndTiesKeepCatalogueOrder) {
    ProjectCatalogue catalogue;
    for (const char* title : {"Beta", "alpha", "same", "same"})
        catalogue.append(MakeProjectRecord({.key = "k", .folder = "00000000", .title = title}));
    // Differs from record 2 only in its description, which makes the order of the two tied titles
    // visible.
    catalogue[3] =
        MakeProjectRecord({.key = "k", .folder = "00000000", .title = "same", .description = "later"});
    ProjectRows rows;
    RebuildProjectRows(catalogue, rows);

    SortProjectRows(rows, ProjectColumn::Title, true);
    EXPECT_EQ(ProjectTitles(rows), (QList<QByteArray>{"alpha", "Beta", "same", "same"}));
    EXPECT_EQ(ProjectCellText(rows[3], ProjectColumn::Description), QByteArray("later"));
    SortProjectRows(rows, ProjectColumn::Title, false);
    EXPECT_EQ(ProjectTitles(rows), (QList<QByteArray>{"same", "same", "Beta", "alpha"}));
    // The tie is reversed with the rest: the later record, last when ascending, is first when
    // descending.
    EXPECT_EQ(ProjectCellText(rows[0], ProjectColumn::Description), QByteArray("later"));
}

// Compared as written, 01/01/2020 would come before 12/31/2019, so the key must put the year
// first. A project without an update time has a blank date, which sorts before digits.
TEST(ProjectRows, NeverUpdatedComesFirstAndDatesSortChronologically) {
    ProjectCatalogue catalogue{
        MakeProjectRecord({.title = "b", .updated = "12/31/2019 23:00:00"}),
        MakeProjectRecord({.title = "never"}),
        MakeProjectRecord({.title = "a", .updated = "01/01/2020 00:00:00"}),
    };
    ProjectRows rows;
    RebuildProjectRows(catalogue, rows);
    SortProjectRows(rows, ProjectColumn::Updated, true);
    EXPECT_EQ(ProjectTitles(rows), (QList<QByteArray>{"never", "b", "a"}));
    // Row 0 is the project that was never updated, so this also shows that an empty date still
    // fills the whole key width.
    EXPECT_EQ(ProjectSortKey(rows[0], ProjectColumn::Updated).size(),
              ProjectSortKeyWidth(ProjectColumn::Updated));
    EXPECT_EQ(ProjectSortKey(rows[0], ProjectColumn::Title).size(),
              ProjectSortKeyWidth(ProjectColumn::Title));
}

TEST(UrlRows, StateImageFollowsStatusAndActivity) {
    struct Case {
        const char* httpText;
        char activity;
        UrlState state;
    };
    // The activity mark wins over the status: a 404 marked '2' is Probing, not Failed. Without
    // activity, empty text means NeverProbed, while "0" is a failure, as is a code such as 999.
    const Case cases[] = {
        {"", '0', UrlState::NeverProbed},      {"200 Ok", '0', UrlState::Reached},
        {"302 Found", '0', UrlState::Reached}, {"404 Not Found", '0', UrlState::Failed},
        {"0", '0', UrlState::Failed},          {"999", '0', UrlState::Failed},
        {"", '1', UrlState::Updating},         {"404 Not Found", '2', UrlState::Probing},
    };
    for (const Case& c : cases)
        EXPECT_EQ(UrlStateOf(c.httpText, c.activity), c.state) << c.httpText << " " << c.activity;
}

TEST(UrlRows, StatusSortPutsNeverProbedFirstThenByCode) {
    UrlList list{
        MakeUrlRecord({.key = test::FixtureKey(0), .url = "http://c", .httpStatus = "404"}),
        MakeUrlRecord({.key = test::FixtureKey(1), .url = "http://a", .httpStatus = ""}),
        MakeUrlRecord({.key = test::FixtureKey(2), .url = "http://b", .httpStatus = "200"}),
    };
    // The list holds 404, empty and 200, so a status sort must give records 1, 2, 0. The cells
    // show the code with its phrase, although the records were made with the bare code.
    UrlRows rows;
    rows.rebuild(list);
    rows.sort(UrlColumn::Status, true, list);
    EXPECT_EQ(rows.cellText(0, UrlColumn::Url, list), QByteArray("http://a"));
    EXPECT_EQ(rows.cellText(1, UrlColumn::Status, list), QByteArray("200 Ok"));
    EXPECT_EQ(rows.cellText(2, UrlColumn::Status, list), QByteArray("404 Not Found"));
    rows.sort(UrlColumn::Url, false, list);
    EXPECT_EQ(rows.cellText(0, UrlColumn::Url, list), QByteArray("http://c"));
    // Descending addresses run c, b, a, so record 1 is in row 2. find leads from a key to its row
    // and recordIndex from the row back to the record.
    EXPECT_EQ(rows.find(test::FixtureKey(1), list), 2);
    EXPECT_EQ(rows.recordIndex(2), 1);
}

TEST(UrlRows, SortKeysAreTheLoweredFieldThenTheIndex) {
    const QByteArray record = MakeUrlRecord({.key = test::FixtureKey(0),
                                             .url = "HTTP://Example.TEST/\xc3\x84",
                                             .title = "\xd0\x96\xd0\xa3\xd0\x9a Beetle",
                                             .httpStatus = "404",
                                             .created = "02/03/2008 09:05:07"});
    // Index 12 right-aligned in 8 bytes, the end of each key below.
    const QByteArray index = "      12";
    EXPECT_EQ(UrlSortKey(record, 12, UrlColumn::Url), PadRight("http://example.test/\xc3\xa4", 512) + index);
    EXPECT_EQ(UrlSortKey(record, 12, UrlColumn::Title),
              PadRight("\xd0\xb6\xd1\x83\xd0\xba beetle", 256) + index);
    EXPECT_EQ(UrlSortKey(record, 12, UrlColumn::Status), PadRight("404 not found", 40) + index);
    // Month/day/year becomes year, month, day, so 02/03/2008 gives 20080203, followed by the time:
    // 16 bytes in all. A missing time is 16 spaces and sorts before any date.
    EXPECT_EQ(UrlSortKey(record, 12, UrlColumn::Created), QByteArray("2008020309:05:07") + index);
    EXPECT_EQ(UrlSortKey(record, 12, UrlColumn::Updated), QByteArray(16, ' ') + index);
    // A 600-byte address sorts by its first 512 bytes, as the row shows it.
    const QByteArray longRecord =
        MakeUrlRecord({.key = test::FixtureKey(1), .url = "http://" + QByteArray(593, 'A')});
    EXPECT_EQ(UrlSortKey(longRecord, 3, UrlColumn::Url), "http://" + QByteArray(505, 'a') + "       3");
}

// Dropping the rows of records that left the list gives the rows a rebuild and the same sort of
// the shorter list give, whichever records go: none, the first, the last, several, all.
TEST(UrlRows, DroppedRecordsLeaveTheRowsASortOfTheShorterListGives) {
    UrlList full;
    for (int i = 0; i < 12; ++i) {
        // Records 0, 5 and 10 all get "title 0", so dropping some records must keep the order
        // among the ties left.
        const QByteArray title = "title " + QByteArray::number((i * 7) % 5); // ties, broken by position
        full.append(
            MakeUrlRecord({test::FixtureKey(i + 1), "http://" + QByteArray::number(i) + ".test/", title}));
    }
    const std::vector<QList<qsizetype>> cases = {
        {}, {0}, {11}, {1, 4, 5, 9}, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}};
    for (const QList<qsizetype>& gone : cases) {
        for (const bool ascending : {true, false}) {
            UrlRows rows;
            rows.rebuild(full);
            rows.sort(UrlColumn::Title, ascending, full);
            // A mark set before the drop must not survive it: the loop below expects '0' in each
            // row.
            rows.setActivityMark(0, '1');
            UrlList shorter;
            for (qsizetype i = 0; i < full.size(); ++i) {
                if (!gone.contains(i))
                    shorter.append(full[i]);
            }
            const quint64 before = rows.generation();
            // The remaining rows must be renumbered to positions in the shorter list: with 1, 4, 5
            // and 9 gone, record 10 becomes 6.
            rows.dropRecords(gone);
            UrlRows fresh;
            fresh.rebuild(shorter);
            fresh.sort(UrlColumn::Title, ascending, shorter);
            ASSERT_EQ(rows.size(), fresh.size()) << gone.size();
            for (qsizetype row = 0; row < rows.size(); ++row) {
                EXPECT_EQ(rows.recordIndex(row), fresh.recordIndex(row)) << row;
                EXPECT_EQ(rows.activityMark(row), '0') << row;
            }
            // The generation rises even when the list of dropped records is empty.
            EXPECT_GT(rows.generation(), before);
        }
    }
}

TEST(UrlRows, RowTextCarriesTheActivityOfARunningUrl) {
    UrlList list{
        MakeUrlRecord({.key = test::FixtureKey(0), .url = "http://a", .httpStatus = "200", .outcome = '7'})};
    UrlRows rows;
    rows.rebuild(list);
    EXPECT_EQ(rows.row(0, list), BuildUrlRow(list[0], 0));
    // The mark changes the row's text and state but is not written to the record, whose own flag
    // stays '0' below.
    rows.setActivityMark(0, '1');
    const QByteArray row = rows.row(0, list);
    EXPECT_EQ(ReadUrlFlag(row, UrlFlag::ActivityMark), '1');
    EXPECT_EQ(ReadUrlRowField(row, UrlRowField::StatusText), QByteArray(" Updating...    "));
    EXPECT_EQ(ReadUrlFlag(list[0], UrlFlag::ActivityMark), '0');
    EXPECT_EQ(rows.state(0, list), UrlState::Updating);
}

TEST(UrlRows, ShortRecordsShowWhatTheyHold) {
    // One record ends within its key, which starts after the first 8 bytes, and the other is
    // empty. Reading fields past their end must give empty text, and a sort must keep both rows.
    UrlList list{QByteArray("0000 000short"), QByteArray()};
    UrlRows rows;
    rows.rebuild(list);
    for (UrlColumn column :
         {UrlColumn::Url, UrlColumn::Title, UrlColumn::Created, UrlColumn::Status, UrlColumn::Updated})
        EXPECT_TRUE(rows.cellText(1, column, list).isEmpty());
    EXPECT_EQ(rows.key(0, list), QByteArray("short"));
    EXPECT_EQ(rows.state(1, list), UrlState::NeverProbed);
    rows.sort(UrlColumn::Title, true, list);
    EXPECT_EQ(rows.size(), 2);
}

} // namespace
} // namespace lumora
