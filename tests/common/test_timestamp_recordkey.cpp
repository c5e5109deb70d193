#include "common/recordkey.h"
#include "common/timestamp.h"

#include <QSet>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

namespace lumora {
namespace {

TEST(TimeStamp, FormatsMonthDayYearWithLeadingZeros) {
    const QDateTime t(QDate(2008, 2, 3), QTime(9, 5, 7));
    EXPECT_EQ(FormatTimeStamp(t), QByteArray("02/03/2008 09:05:07"));
    EXPECT_EQ(TimeStampSortKey(FormatTimeStamp(t)), QByteArray("2008020309:05:07"));
    EXPECT_EQ(NewTimeStamp().size(), kTimeStampWidth);
}

TEST(TimeStamp, SortKeysOrderChronologicallyAndBlankComesFirst) {
    const QByteArray blank = TimeStampSortKey(QByteArray(19, ' '));
    const QByteArray early = TimeStampSortKey("12/31/2007 23:59:59");
    const QByteArray late = TimeStampSortKey("01/01/2008 00:00:00");
    EXPECT_EQ(blank, QByteArray(16, ' '));
    EXPECT_LT(blank, early);
    EXPECT_LT(early, late);
    EXPECT_EQ(TimeStampSortKey("").size(), 16);
}

TEST(RecordKey, IsBase36TimeThenTickCutOrFilledTo19) {
    const QDateTime t(QDate(2008, 2, 3), QTime(9, 5, 7, 45));
    // 20080203090507045 in base 36, then the tick count 35 ("z"), filled with "0".
    const QByteArray timePart = ToBase36(20080203090507045ULL);
    EXPECT_EQ(MakeRecordKey(t, 35), QByteArray(timePart + "z").leftJustified(19, '0'));
    // The largest tick gives 7 digits: together with the 11 of today's clock still one short of 19.
    EXPECT_EQ(ToBase36(0xFFFFFFFFu), QByteArray("1z141z3"));
    EXPECT_EQ(MakeRecordKey(t, 0xFFFFFFFFu), QByteArray(timePart + "1z141z3" + "0"));
    // A clock from far enough in the future makes the joined text longer, and it is cut to 19.
    const QDateTime far(QDate(99999, 12, 31), QTime(23, 59, 59, 999));
    EXPECT_EQ(MakeRecordKey(far, 0xFFFFFFFFu).size(), 19);
    EXPECT_EQ(ToBase36(0), QByteArray("0"));
    EXPECT_EQ(ToBase36(36 * 36 - 1), QByteArray("zz"));
}

TEST(RecordKey, TwoKeysInARowDifferAndAreValid) {
    const QByteArray a = NewRecordKey();
    const QByteArray b = NewRecordKey();
    EXPECT_NE(a, b);
    EXPECT_TRUE(IsRecordKey(a));
    EXPECT_TRUE(IsRecordKey(b));
}

// The width of the time part of keys made today: the base-36 local time.
qsizetype TimePartWidth() {
    return ToBase36(QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddHHmmsszzz")).toULongLong())
        .size();
}

TEST(RecordKey, KeysMadeFasterThanTheClockTicksStillHaveRisingTimeParts) {
    // Far more keys than milliseconds pass while they are made: each still has a later time part
    // than the one before, and keys and sequences made in turn never share one either.
    const qsizetype width = TimePartWidth();
    QByteArray previous = NewRecordKey();
    for (int i = 0; i < 3000; ++i) {
        RecordKeySequence sequence;
        const QByteArray key = i % 3 == 0 ? sequence.next() : NewRecordKey();
        ASSERT_TRUE(IsRecordKey(key)) << key.toStdString();
        ASSERT_GT(key.left(width), previous.left(width)) << i;
        previous = key;
    }
}

TEST(RecordKey, KeysMadeOnSeveralThreadsAtOnceAllDiffer) {
    constexpr int kThreads = 4;
    constexpr int kKeysEach = 2000;
    std::vector<std::vector<QByteArray>> made(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&made, t] {
            for (int i = 0; i < kKeysEach; ++i) {
                RecordKeySequence sequence;
                made[t].push_back(i % 2 == 0 ? NewRecordKey() : sequence.next());
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    const qsizetype width = TimePartWidth();
    QSet<QByteArray> timeParts;
    for (const std::vector<QByteArray>& keys : made) {
        for (const QByteArray& key : keys) {
            EXPECT_TRUE(IsRecordKey(key)) << key.toStdString();
            timeParts.insert(key.left(width));
        }
    }
    EXPECT_EQ(timeParts.size(), kThreads * kKeysEach);
}

TEST(RecordKey, RejectsAnythingButNineteenDigitsAndLowerCaseLetters) {
    EXPECT_TRUE(IsRecordKey("0123456789abcdefxyz"));
    for (const char* bad : {"", "0123456789abcdefxy", "0123456789abcdefxyzz", "0123456789ABCDEFXYZ",
                            "../../../etc/passwd0", "0123456789abcdef/yz"}) {
        EXPECT_FALSE(IsRecordKey(bad)) << bad;
    }
}

} // namespace
} // namespace lumora
