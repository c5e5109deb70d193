/*
 * Checks which rows a status check visits and how its result is stored. RowsToCheck picks the rows
 * from the selection and two options, and RecordCheckResult writes a status and a time into a
 * record of the list. HttpStatusText and UrlStateOf then show how the stored status reads
 * afterwards, and IsFailedStatus is tested separately on plain numbers.
 */
#include "common/fixedtext.h"
#include "tests/support/recordfixtures.h"
#include "workbench/checker/checkplan.h"
#include "workbench/checker/probestatus.h"
#include "workbench/rows/urlrows.h"
#include "workbench/store/records.h"

#include <QSet>
#include <gtest/gtest.h>

namespace lumora {
namespace {

TEST(CheckPlan, rowsFollowTheTwoOptions) {
    // The choice lists startFromSelected, then checkSelected. The second decides when both are
    // set: the selection 1, 4, 6 gives the same rows with either value of the first. With
    // startFromSelected alone, row 4 of eight leads to rows 4 to 7.
    const struct {
        QSet<qsizetype> selected;
        CheckChoice choice;
        QList<qsizetype> rows;
    } cases[] = {
        {{4}, {false, false}, {0, 1, 2, 3, 4, 5, 6, 7}},
        {{4}, {true, false}, {4, 5, 6, 7}}, // the fifth of eight: a total of 4
        {{1, 4, 6}, {false, true}, {1, 4, 6}},
        {{1, 4, 6}, {true, true}, {1, 4, 6}},
        {{4, 6}, {true, true}, {4, 6}},
        {{}, {true, false}, {0, 1, 2, 3, 4, 5, 6, 7}}, // nothing selected: from the first
        {{}, {false, true}, {}},
    };
    for (const auto& c : cases) {
        const auto isSelected = [&](qsizetype row) {
            return c.selected.contains(row);
        };
        EXPECT_EQ(RowsToCheck(8, isSelected, c.choice), c.rows)
            << c.choice.startFromSelected << c.choice.checkSelected;
    }
    // Without rows the result is empty, even though the predicate says yes to every row.
    EXPECT_TRUE(RowsToCheck(0, [](qsizetype) { return true; }, {true, true}).isEmpty());
}

TEST(CheckPlan, resultGoesIntoStatusAndUpdatedOnly) {
    UrlList list{test::MakeUrlRecord({test::FixtureKey(1), "http://a.test/", "A", "200",
                                      "01/02/2020 10:00:00", "01/03/2020 10:00:00", '7'})};
    // RecordCheckResult changes the record inside the list, so the comparison needs a copy taken
    // beforehand.
    const QByteArray before = list[0];
    RecordCheckResult(list, 0, 302, "05/06/2021 07:08:09");
    // The stored status is the number and a space; the reason phrase is added only when
    // HttpStatusText reads it.
    EXPECT_EQ(ReadUrlField(list[0], UrlField::HttpStatus), QByteArray("302 "));
    EXPECT_EQ(ReadUrlField(list[0], UrlField::Updated), QByteArray("05/06/2021 07:08:09"));
    EXPECT_EQ(HttpStatusText(ReadUrlField(list[0], UrlField::HttpStatus)), QByteArray("302 Found"));
    for (UrlField field : {UrlField::Flags, UrlField::Key, UrlField::Created, UrlField::Captured,
                           UrlField::PageTitle, UrlField::Url})
        EXPECT_EQ(ReadUrlField(list[0], field), ReadUrlField(before, field)) << int(field);
    // The record keeps its length, so the new status and time take the room of the old ones.
    EXPECT_EQ(list[0].size(), before.size());

    // Status 0 has no reason phrase, but it still counts as a check: its time, 07:08:10, is the
    // one the next case must find kept.
    RecordCheckResult(list, 0, 0, "05/06/2021 07:08:10");
    EXPECT_EQ(HttpStatusText(ReadUrlField(list[0], UrlField::HttpStatus)), QByteArray("0 "));

    // An address that cannot be checked: a blank status (a grey row, not a failed one), the time of
    // the last real check kept.
    RecordCheckResult(list, 0, kUncheckableStatus, "05/06/2021 07:08:12");
    EXPECT_EQ(TrimValue(ReadUrlField(list[0], UrlField::HttpStatus)), QByteArray());
    EXPECT_EQ(ReadUrlField(list[0], UrlField::Updated), QByteArray("05/06/2021 07:08:10"));
    EXPECT_EQ(UrlStateOf(TrimValue(HttpStatusText(ReadUrlField(list[0], UrlField::HttpStatus))), '0'),
              UrlState::NeverProbed);

    const UrlList unchanged = list;
    // The list has one row, so row 1 lies just past its end and row -1 before its start. Both
    // calls must leave the list alone.
    RecordCheckResult(list, 1, 404, "05/06/2021 07:08:11");
    RecordCheckResult(list, -1, 404, "05/06/2021 07:08:11");
    EXPECT_EQ(list, unchanged);
}

TEST(CheckPlan, onlyTwoHundredAndThreeHundredTwoAreReached) {
    for (int status : {200, 302})
        EXPECT_FALSE(IsFailedStatus(status)) << status;
    // The test is on exact numbers, not on ranges: 201 fails beside 200, and 301 beside 302.
    for (int status : {0, 201, 301, 304, 404, 500})
        EXPECT_TRUE(IsFailedStatus(status)) << status;
    EXPECT_FALSE(IsFailedStatus(kUncheckableStatus));
}

} // namespace
} // namespace lumora
