#include "common/recordkey.h"
#include "tests/support/recordfixtures.h"
#include "workbench/store/records.h"
#include "workbench/urls/urlfiles.h"
#include "workbench/urls/urlrecordedit.h"

#include <gtest/gtest.h>

namespace lumora {
namespace {

TEST(AddUrlRecord, BuildsANewRecordAroundTheTrimmedAddress) {
    UrlList list{"existing"};
    const QByteArray key = AddUrlRecord(list, "  http://a.test/x\r\ny \t", "00000042");
    ASSERT_EQ(list.size(), 2);
    const QByteArray& record = list[1];
    EXPECT_TRUE(IsRecordKey(key));
    EXPECT_EQ(record.size(), 1403 + 18);
    EXPECT_EQ(ReadUrlField(record, UrlField::Flags), QByteArray("0000 000"));
    EXPECT_EQ(ReadUrlField(record, UrlField::Key), key);
    EXPECT_EQ(ReadUrlField(record, UrlField::ProjectFolder), QByteArray("00000042"));
    EXPECT_EQ(ReadUrlField(record, UrlField::Created).size(), 19);
    EXPECT_EQ(ReadUrlField(record, UrlField::Reserved7), QByteArray(100, '0'));
    for (UrlField blank : {UrlField::Updated, UrlField::Captured, UrlField::HttpStatus, UrlField::PageTitle,
                           UrlField::HeaderInfo})
        EXPECT_EQ(ReadUrlField(record, blank).trimmed(), QByteArray()) << static_cast<int>(blank);
    EXPECT_EQ(ReadUrlField(record, UrlField::Url), QByteArray("http://a.test/x  y"));
    EXPECT_FALSE(record.contains('\r') || record.contains('\n'));

    // Nothing is checked: an empty address and a repeated one are added as they are.
    AddUrlRecord(list, "", "00000042");
    AddUrlRecord(list, "http://a.test/x  y", "00000042");
    EXPECT_EQ(list[2].size(), 1403);
    EXPECT_EQ(ReadUrlField(list[3], UrlField::Url), ReadUrlField(list[1], UrlField::Url));
    EXPECT_NE(ReadUrlField(list[3], UrlField::Key), key);
}

TEST(ChangeUrlAddress, ClearsWhatTheLastUpdateLearnedAndMarksLongAddresses) {
    UrlList list{test::MakeUrlRecord({.key = test::FixtureKey(1),
                                      .url = "http://old.test/",
                                      .title = "Old",
                                      .httpStatus = "200",
                                      .updated = "02/01/2020 10:00:00",
                                      .outcome = '7'})};
    const QByteArray longAddress = "http://new.test/" + QByteArray(584, 'p');
    ChangeUrlAddress(list, 0, longAddress, "03/04/2021 05:06:07");
    const QByteArray& record = list[0];
    EXPECT_EQ(ReadUrlField(record, UrlField::Url), longAddress);
    EXPECT_EQ(ReadUrlFlag(record, UrlFlag::OutcomeDigit), ' ');
    EXPECT_EQ(ReadUrlFlag(record, UrlFlag::LongUrlMark), '1');
    EXPECT_EQ(ReadUrlField(record, UrlField::Created), QByteArray("03/04/2021 05:06:07"));
    EXPECT_EQ(ReadUrlField(record, UrlField::Key), test::FixtureKey(1));
    EXPECT_EQ(ReadUrlField(record, UrlField::Reserved7), QByteArray(100, '0'));
    for (UrlField cleared : {UrlField::Updated, UrlField::Captured, UrlField::HttpStatus, UrlField::PageTitle,
                             UrlField::Keywords, UrlField::PageDescription, UrlField::HeaderInfo})
        EXPECT_EQ(ReadUrlField(record, cleared).trimmed(), QByteArray()) << static_cast<int>(cleared);
    const QByteArray row = BuildUrlRow(record, 0);
    EXPECT_EQ(ReadUrlRowField(row, UrlRowField::Url), longAddress.left(512));

    ChangeUrlAddress(list, 0, "http://short.test/", "03/04/2021 05:06:08");
    EXPECT_EQ(ReadUrlFlag(list[0], UrlFlag::LongUrlMark), '0');
    EXPECT_EQ(list[0].size(), 1403 + 18);
}

TEST(HasUrl, ComparesTrimmedAddressesExactly) {
    const UrlList list{test::MakeUrlRecord({.key = test::FixtureKey(1), .url = "http://Case.test/"})};
    EXPECT_TRUE(HasUrl(list, "http://Case.test/"));
    EXPECT_FALSE(HasUrl(list, "http://case.test/"));
    EXPECT_EQ(FindUrlRecord(list, test::FixtureKey(1)), 0);
    EXPECT_EQ(FindUrlRecord(list, test::FixtureKey(2)), -1);
}

TEST(TakeFirstRecordsWithKeys, RemovesOnlyTheFirstRecordOfEachKey) {
    UrlList list{test::MakeUrlRecord({.key = test::FixtureKey(1), .url = "a"}),
                 test::MakeUrlRecord({.key = test::FixtureKey(2), .url = "b"}),
                 test::MakeUrlRecord({.key = test::FixtureKey(1), .url = "a again"}),
                 test::MakeUrlRecord({.key = test::FixtureKey(3), .url = "c"})};
    QList<qsizetype> takenAt{7};
    const auto taken = TakeFirstRecordsWithKeys(
        list, {test::FixtureKey(3), test::FixtureKey(1), test::FixtureKey(9)}, &takenAt);
    ASSERT_EQ(taken.size(), 2);
    EXPECT_EQ(takenAt, (QList<qsizetype>{0, 3}));
    EXPECT_EQ(ReadUrlField(taken.value(test::FixtureKey(1)), UrlField::Url), QByteArray("a"));
    ASSERT_EQ(list.size(), 2);
    EXPECT_EQ(ReadUrlField(list[0], UrlField::Url), QByteArray("b"));
    EXPECT_EQ(ReadUrlField(list[1], UrlField::Url), QByteArray("a again"));
}

TEST(UrlFiles, OnlyRecordKeysNameFiles) {
    EXPECT_EQ(UrlFilePath(QStringLiteral("/p"), test::FixtureKey(1), kUrlFiles[0]),
              QStringLiteral("/p/Icon/") + QString::fromLatin1(test::FixtureKey(1)) + QStringLiteral(".ico"));
    for (const char* bad : {"../../../../etc/pwd", "", "UPPERCASEKEY0000000", "fixture00000000001/"})
        for (const UrlFileKind& kind : kUrlFiles)
            EXPECT_TRUE(UrlFilePath(QStringLiteral("/p"), bad, kind).isEmpty()) << bad;
}

} // namespace
} // namespace lumora
