/*
 * Checks the functions that add, change, find and take URL records directly in a list, and the one
 * that builds file paths from record keys. Records are fixed-width text, 1403 bytes of fields with
 * the address after them, so the tests read fields back and also compare whole record sizes.
 * Taking and finding by key are tested twice: on a short list with known positions, and on a list
 * of 300 records against two plain scans defined here, which serve as the expected answer.
 */
#include "common/fixedtext.h"
#include "common/recordkey.h"
#include "tests/support/recordfixtures.h"
#include "workbench/store/records.h"
#include "workbench/urls/urlfiles.h"
#include "workbench/urls/urlrecordedit.h"

#include <QSet>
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
    // This is the stored form of the first address, so both records read back the same address and
    // only their keys tell them apart.
    AddUrlRecord(list, "http://a.test/x  y", "00000042");
    // An empty address adds no bytes, so the record is just its fixed part.
    EXPECT_EQ(list[2].size(), 1403);
    EXPECT_EQ(ReadUrlField(list[3], UrlField::Url), ReadUrlField(list[1], UrlField::Url));
    EXPECT_NE(ReadUrlField(list[3], UrlField::Key), key);
}

// The record starts with a title, a status, an update time and an outcome digit, so a field left
// uncleared would show. The key must survive, because it is what identifies the record; Created
// takes the time passed in.
TEST(ChangeUrlAddress, ClearsWhatTheLastUpdateLearnedAndMarksLongAddresses) {
    UrlList list{test::MakeUrlRecord({.key = test::FixtureKey(1),
                                      .url = "http://old.test/",
                                      .title = "Old",
                                      .httpStatus = "200",
                                      .updated = "02/01/2020 10:00:00",
                                      .outcome = '7'})};
    // 16 + 584 = 600 bytes, more than the 512 that a row shows. The record keeps the whole
    // address, its mark becomes '1', and only the row is cut.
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

    // Going back to a short address must reset the mark and shrink the record: 18 bytes after the
    // fixed part, with nothing left of the 600.
    ChangeUrlAddress(list, 0, "http://short.test/", "03/04/2021 05:06:08");
    EXPECT_EQ(ReadUrlFlag(list[0], UrlFlag::LongUrlMark), '0');
    EXPECT_EQ(list[0].size(), 1403 + 18);
}

TEST(HasUrl, ComparesTrimmedAddressesExactly) {
    const UrlList list{test::MakeUrlRecord({.key = test::FixtureKey(1), .url = "http://Case.test/"})};
    EXPECT_TRUE(HasUrl(list, "http://Case.test/"));
    // Case counts here, even in the host name.
    EXPECT_FALSE(HasUrl(list, "http://case.test/"));
    EXPECT_EQ(FindUrlRecord(list, test::FixtureKey(1)), 0);
    EXPECT_EQ(FindUrlRecord(list, test::FixtureKey(2)), -1);
}

TEST(TakeFirstRecordsWithKeys, RemovesOnlyTheFirstRecordOfEachKey) {
    UrlList list{test::MakeUrlRecord({.key = test::FixtureKey(1), .url = "a"}),
                 test::MakeUrlRecord({.key = test::FixtureKey(2), .url = "b"}),
                 test::MakeUrlRecord({.key = test::FixtureKey(1), .url = "a again"}),
                 test::MakeUrlRecord({.key = test::FixtureKey(3), .url = "c"})};
    // The 7 is there to be lost: the call must replace what the list of positions held, not append
    // to it.
    QList<qsizetype> takenAt{7};
    // Keys 3 and 1 are found at 3 and 0, and key 9 is in no record and so adds nothing. Positions
    // come back in list order, not in the order of the keys, and count in the list as it was
    // before anything was removed.
    const auto taken = TakeFirstRecordsWithKeys(
        list, {test::FixtureKey(3), test::FixtureKey(1), test::FixtureKey(9)}, &takenAt);
    ASSERT_EQ(taken.size(), 2);
    EXPECT_EQ(takenAt, (QList<qsizetype>{0, 3}));
    EXPECT_EQ(ReadUrlField(taken.value(test::FixtureKey(1)), UrlField::Url), QByteArray("a"));
    ASSERT_EQ(list.size(), 2);
    EXPECT_EQ(ReadUrlField(list[0], UrlField::Url), QByteArray("b"));
    EXPECT_EQ(ReadUrlField(list[1], UrlField::Url), QByteArray("a again"));
}

// What taking the first record of each key means, written the plain way.
QHash<QByteArray, QByteArray> TakenByPlainScan(UrlList& list, const QList<QByteArray>& keys,
                                               QList<qsizetype>* takenAt) {
    QSet<QByteArray> wanted(keys.begin(), keys.end());
    QHash<QByteArray, QByteArray> taken;
    UrlList kept;
    for (qsizetype i = 0; i < list.size(); ++i) {
        const QByteArray key = TrimValue(ReadUrlField(list[i], UrlField::Key));
        // remove() is true only the first time a key is met, so later records with the same key
        // are kept. A key asked for twice is in the set once and takes one record.
        if (wanted.remove(key)) {
            taken.insert(key, list[i]);
            takenAt->append(i);
        } else {
            kept.append(list[i]);
        }
    }
    list = kept;
    return taken;
}

// The first record holding each key in turn, by a plain scan per key.
RecordList FirstByPlainScan(const UrlList& list, const QList<QByteArray>& keys) {
    // The result follows the order of the keys: a key asked for twice gives its record twice, and
    // a key without a record gives nothing.
    RecordList records;
    for (const QByteArray& key : keys) {
        for (const QByteArray& record : list) {
            if (TrimValue(ReadUrlField(record, UrlField::Key)) == key) {
                records.append(record);
                break;
            }
        }
    }
    return records;
}

TEST(TakeFirstRecordsWithKeys, FindsAndTakesWhatAPlainScanDoesInALongListSharedOrNot) {
    // 300 records, longer than the distance the scan reads ahead: keys repeated every 97 records,
    // keys with blanks around them, records cut short in or before the key, an empty key.
    UrlList list;
    for (int i = 0; i < 300; ++i) {
        QByteArray record =
            test::MakeUrlRecord({.key = test::FixtureKey(i % 97), .url = QByteArray::number(i)});
        // One blank, 17 characters and one blank fill the same 19 bytes, so the fields behind the
        // key stay in place. Such a record is found only by its trimmed, 17-character key.
        if (i % 50 == 7)
            record.replace(8, 19, QByteArray(" " + test::FixtureKey(i % 97).left(17) + " "));
        // The key starts at byte 8, so 20 bytes leave 12 of its characters, which one of the cases
        // below looks for. Five bytes end before the key begins.
        if (i == 120)
            record.truncate(20);
        if (i == 121)
            record.truncate(5);
        if (i == 122)
            record.replace(8, 19, QByteArray(19, ' '));
        list.append(record);
    }
    // Keys 3, 3, 50 and 96 show the difference between the calls: finding gives four records, the
    // one at 3 twice, while taking removes three, at 3, 50 and 96. Key 500 is in no record, as the
    // keys made here stop at 96.
    const QList<QList<QByteArray>> cases = {
        {},
        {test::FixtureKey(500)},
        {test::FixtureKey(0)},
        {test::FixtureKey(96)},
        {test::FixtureKey(7).left(17)},
        {test::FixtureKey(120 % 97).left(12)},
        {QByteArray()},
        {test::FixtureKey(3), test::FixtureKey(3), test::FixtureKey(50), test::FixtureKey(96)},
        {test::FixtureKey(299 % 97), test::FixtureKey(1), test::FixtureKey(2), test::FixtureKey(40)},
    };
    for (const QList<QByteArray>& keys : cases) {
        EXPECT_EQ(FirstRecordsWithKeys(list, keys), FirstByPlainScan(list, keys)) << keys.size();
        for (const QByteArray& key : keys) {
            const RecordList first = FirstByPlainScan(list, {key});
            const qsizetype found = FindUrlRecord(list, key);
            // Not found is turned into an empty list, so that it compares equal to a scan that
            // found nothing.
            EXPECT_EQ(found < 0 ? RecordList() : RecordList{list[found]}, first) << key.toStdString();
        }
        for (bool shared : {false, true}) {
            UrlList expected = list;
            expected.detach();
            QList<qsizetype> expectedAt;
            const auto expectedTaken = TakenByPlainScan(expected, keys, &expectedAt);

            UrlList actual = list;
            // The copy still shares its storage with the original list. Detaching makes this list
            // the sole holder, so that the holder below alone decides whether the call meets a
            // shared list.
            actual.detach();
            const UrlList holder = shared ? actual : UrlList();
            QList<qsizetype> actualAt{42};
            const auto actualTaken = TakeFirstRecordsWithKeys(actual, keys, &actualAt);
            EXPECT_EQ(actual, expected) << keys.size() << shared;
            EXPECT_EQ(actualAt, expectedAt) << keys.size() << shared;
            EXPECT_EQ(actualTaken, expectedTaken) << keys.size() << shared;
            if (shared) {
                // A shared list must be taken from without touching the storage that the other
                // holder still reads.
                EXPECT_EQ(holder, list) << "the other holder's list changed";
            }
        }
    }
}

TEST(UrlFiles, OnlyRecordKeysNameFiles) {
    EXPECT_EQ(UrlFilePath(QStringLiteral("/p"), test::FixtureKey(1), kUrlFiles[0]),
              QStringLiteral("/p/Icon/") + QString::fromLatin1(test::FixtureKey(1)) + QStringLiteral(".ico"));
    // The first and third of these are 19 characters long, just like a key, so length alone cannot
    // rule them out. An empty path is the refusal, and it must come for every kind of file.
    for (const char* bad : {"../../../../etc/pwd", "", "UPPERCASEKEY0000000", "fixture00000000001/"})
        for (const UrlFileKind& kind : kUrlFiles)
            EXPECT_TRUE(UrlFilePath(QStringLiteral("/p"), bad, kind).isEmpty()) << bad;
}

} // namespace
} // namespace lumora
