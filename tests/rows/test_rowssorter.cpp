/*
 * Checks that a sort made by UrlRowsSorter, whose result comes back through the event loop, gives
 * the same order as sorting the rows directly. A test starts a sort, may change the list or the
 * rows before any event runs, and then lets Settle process events until the sorter is idle. The
 * callback receives the sorted rows, or nothing when the sort was dropped. A changed list leads to
 * a fresh result, while rebuilt rows or a newer start drop the sort. The caller's rows take over a
 * result only through adopt.
 */
#include "tests/support/recordfixtures.h"
#include "workbench/rows/rowssorter.h"
#include "workbench/rows/urlrows.h"
#include "workbench/store/records.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <gtest/gtest.h>

namespace lumora {
namespace {

using test::MakeUrlRecord;

// Addresses, titles, statuses and times that tie and differ in case, in no order.
UrlList MixedList(int count) {
    // Holds an empty status, a failed "0" and 200 twice, so a status sort meets blanks and ties.
    static const char* statuses[] = {"404", "", "200", "302", "0", "200"};
    UrlList list;
    for (int i = 0; i < count; ++i) {
        const QByteArray n = QByteArray::number((i * 37) % 11);
        list.append(MakeUrlRecord(
            {.key = test::FixtureKey(i),
             .url = (i % 2 ? "http://B.test/" : "http://a.test/") + n,
             .title = (i % 3 ? "Title " : "title ") + n,
             .httpStatus = statuses[i % 6],
             .created = "0" + QByteArray::number(1 + i % 7) + "/02/2020 10:00:00",
             .updated = i % 4 ? "03/0" + QByteArray::number(1 + i % 5) + "/2021 12:00:00" : QByteArray()}));
    }
    return list;
}

// Compares record positions rather than cell text, because swapped rows with equal text would
// otherwise go unnoticed.
std::vector<qsizetype> Order(const UrlRows& rows) {
    std::vector<qsizetype> order;
    for (qsizetype row = 0; row < rows.size(); ++row)
        order.push_back(rows.recordIndex(row));
    return order;
}

// Runs the event loop until the sorter has handed over or dropped its sort.
bool Settle(const UrlRowsSorter& sorter) {
    // The sorter finishes only through events, so waiting without processing them would never end.
    // After 30 seconds the loop gives up and the result is false.
    QElapsedTimer waited;
    waited.start();
    while (sorter.busy() && waited.elapsed() < 30000)
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
    return !sorter.busy();
}

TEST(UrlRowsSorter, SortsEveryColumnBothWaysAsTheRowsThemselvesDo) {
    const UrlList list = MixedList(60);
    for (UrlColumn column : {UrlColumn::Url, UrlColumn::Title, UrlColumn::Created, UrlColumn::Status,
                             UrlColumn::Updated, UrlColumn::None}) {
        for (bool ascending : {true, false}) {
            for (RowsSource source : {RowsSource::Current, RowsSource::Rebuilt}) {
                SCOPED_TRACE(testing::Message() << int(column) << " " << ascending << " " << int(source));
                UrlRows rows;
                rows.rebuild(list);
                // The current rows start from another order, which a sort of them must not show.
                rows.sort(UrlColumn::Title, false, list);
                // The reference order: a fresh rebuild sorted directly, without the sorter.
                UrlRows expected;
                expected.rebuild(list);
                expected.sort(column, ascending, list);

                // The sorter refers to these rows and this list instead of copying them, as later
                // changes to either reach it. Both are declared first and so outlive it.
                UrlRowsSorter sorter(rows, list);
                std::optional<UrlRows> sorted;
                sorter.start(source, column, ascending, [&](std::optional<UrlRows> made) { sorted = made; });
                // The result must not arrive inside start, even for a short list.
                EXPECT_TRUE(sorter.busy());
                ASSERT_TRUE(Settle(sorter));
                ASSERT_TRUE(sorted.has_value());
                // Only this combination depends on the earlier title sort. With Rebuilt and no
                // column, the order is that of freshly built rows.
                if (column == UrlColumn::None && source == RowsSource::Current) {
                    // No column: the rows keep the order they had.
                    EXPECT_EQ(Order(*sorted), Order(rows));
                } else {
                    EXPECT_EQ(Order(*sorted), Order(expected));
                }
            }
        }
    }
}

TEST(UrlRowsSorter, AListWrittenMeanwhileIsSortedAgainAsItIsNow) {
    UrlList list = MixedList(40);
    UrlRows rows;
    rows.rebuild(list);
    UrlRowsSorter sorter(rows, list);
    std::optional<UrlRows> sorted;
    sorter.start(RowsSource::Current, UrlColumn::Title, true,
                 [&](std::optional<UrlRows> made) { sorted = made; });
    // Before the result can come back (only the event loop brings it), the last record gets the
    // title that sorts first.
    WriteUrlField(list, list.size() - 1, "aaa first", UrlField::PageTitle);
    ASSERT_TRUE(Settle(sorter));
    // A written list does not drop the sort: the callback still gets rows, sorted by the new
    // title.
    ASSERT_TRUE(sorted.has_value());
    EXPECT_EQ(sorted->recordIndex(0), list.size() - 1);
    UrlRows expected = rows;
    expected.sort(UrlColumn::Title, true, list);
    EXPECT_EQ(Order(*sorted), Order(expected));
}

TEST(UrlRowsSorter, RowsRebuiltMeanwhileDropTheSortAndANewerStartDropsTheOlder) {
    UrlList list = MixedList(40);
    UrlRows rows;
    rows.rebuild(list);
    UrlRowsSorter sorter(rows, list);
    int heard = 0;
    bool dropped = false;
    sorter.start(RowsSource::Current, UrlColumn::Url, true, [&](std::optional<UrlRows> made) {
        ++heard;
        dropped = !made;
    });
    // The list is unchanged, yet rebuilding the rows is enough to drop the running sort.
    rows.rebuild(list); // another project opened, say
    ASSERT_TRUE(Settle(sorter));
    // The callback is called exactly once, also for a dropped sort, and then without rows.
    EXPECT_EQ(heard, 1);
    EXPECT_TRUE(dropped);

    // Records who was heard and how: 1 for a result of the older sort, 2 for one of the newer, 0
    // for a drop.
    std::vector<int> outcomes;
    sorter.start(RowsSource::Current, UrlColumn::Url, true,
                 [&](std::optional<UrlRows> made) { outcomes.push_back(made ? 1 : 0); });
    std::optional<UrlRows> newer;
    // Sorts the other way from the older one, so a result of the wrong sort would show in the
    // order.
    sorter.start(RowsSource::Current, UrlColumn::Url, false, [&](std::optional<UrlRows> made) {
        outcomes.push_back(made ? 2 : 0);
        newer = made;
    });
    // No events have run yet, so the older callback was called from within the second start.
    EXPECT_EQ(outcomes, std::vector<int>{0}) << "the older sort hears at once that it was dropped";
    ASSERT_TRUE(Settle(sorter));
    // The older sort is not heard again after its drop.
    EXPECT_EQ(outcomes, (std::vector<int>{0, 2}));
    UrlRows expected = rows;
    expected.sort(UrlColumn::Url, false, list);
    ASSERT_TRUE(newer.has_value());
    EXPECT_EQ(Order(*newer), Order(expected));

    // Adopted rows count as changed rows for a sort that began before.
    const quint64 before = rows.generation();
    rows.adopt(*newer);
    EXPECT_GT(rows.generation(), before);
}

} // namespace
} // namespace lumora
