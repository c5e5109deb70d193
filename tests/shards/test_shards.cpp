/*
 * Checks how work on a list of URLs is split into shards and how the results come back together.
 * The tests follow that path: a shard is parsed from text such as "3/8" and named as a file, rows
 * are dealt out among the shards, shard records are folded into the project's list by key, and
 * result files are looked up in the project's Shards folder. Records are built from small fixtures
 * whose key comes from a number, so two records made with the same number stand for the same URL.
 * Tests that need files work in a temporary folder of their own.
 */
#include "common/fixedtext.h"
#include "tests/support/recordfixtures.h"
#include "tests/support/tempfolder.h"
#include "workbench/shards/shard.h"
#include "workbench/shards/shardfiles.h"
#include "workbench/shards/shardfold.h"
#include "workbench/store/records.h"

#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace lumora {
namespace {

using test::FixtureKey;
using test::MakeUrlRecord;
using test::UrlFixture;

TEST(Shard, CommandLineAndFileNamesReadOnlyWhatTheyWrite) {
    struct Case {
        const char* text;
        int index; // -1: refused
        int count;
    };
    // The index runs from 0 to count - 1, so 3/8 is accepted and 8/8 is not, and a count of
    // 1000000 passes while 1000001 is refused. Signs, blanks and leading zeros are refused too: an
    // accepted text must come back unchanged from text(), and "01/4" could not.
    const Case cases[] = {
        {"0/1", 0, 1},         {"3/8", 3, 8},    {"999999/1000000", 999999, 1000000},
        {"8/8", -1, 0},        {"0/0", -1, 0},   {"1/1000001", -1, 0},
        {"-1/4", -1, 0},       {"+1/4", -1, 0},  {"01/4", -1, 0},
        {"1/04", -1, 0},       {" 1/4", -1, 0},  {"1/4 ", -1, 0},
        {"1//4", -1, 0},       {"1/4/8", -1, 0}, {"1", -1, 0},
        {"", -1, 0},           {"/4", -1, 0},    {"99999999999/99999999999", -1, 0},
        {"\xd9\xa1/4", -1, 0}, // an Arabic-Indic digit one
    };
    for (const Case& c : cases) {
        const std::optional<Shard> shard = ParseShard(QString::fromUtf8(c.text));
        if (c.index < 0) {
            EXPECT_FALSE(shard.has_value()) << c.text;
            continue;
        }
        ASSERT_TRUE(shard.has_value()) << c.text;
        EXPECT_EQ(*shard, (Shard{c.index, c.count})) << c.text;
        EXPECT_EQ(shard->text(), QString::fromUtf8(c.text));
        // The file name it writes is read back as the same shard.
        EXPECT_EQ(ShardOfFileName(shard->fileName()), shard);
    }
    EXPECT_EQ(Shard({2, 5}).fileName(), QStringLiteral("2-of-5.dat"));
    // Near misses: a suffix after .dat, a missing or upper-case extension, a leading zero, an
    // absent index, and 5-of-5, whose index is one past the last.
    for (const char* other : {"2-of-5.dat.damaged-20270104-120000", "2-of-5", "5-of-5.dat", "02-of-5.dat",
                              "2-of-5.DAT", "2-of-5.dat.Ab12Cd", "urls.dat", "-of-5.dat"})
        EXPECT_FALSE(ShardOfFileName(QString::fromLatin1(other)).has_value()) << other;
}

TEST(Shard, EveryRowIsInExactlyOneShard) {
    for (int count : {1, 2, 3, 7}) {
        for (qsizetype row = 0; row < 30; ++row) {
            int holders = 0;
            // takes() adds 1 for a shard that holds the row and 0 otherwise, so a sum of 0 would
            // be a lost row and 2 a row worked on twice.
            for (int index = 0; index < count; ++index)
                holders += Shard{index, count}.takes(row);
            EXPECT_EQ(holders, 1) << row << " of " << count;
        }
    }
}

// The key depends on n alone, so passing a url gives a record that still matches its counterpart
// but has a different address. An outcome of '0' goes with HTTP status 404, any other with 200.
QByteArray Record(int n, const char* updated, const char* title, char outcome = '7',
                  const char* url = nullptr) {
    UrlFixture fixture;
    fixture.key = FixtureKey(n);
    fixture.url = url ? QByteArray(url) : "http://example.test/" + QByteArray::number(n);
    fixture.title = title;
    fixture.httpStatus = outcome == '0' ? "404" : "200";
    fixture.updated = updated;
    fixture.outcome = outcome;
    return MakeUrlRecord(fixture);
}

QByteArray Field(const QByteArray& record, UrlField field) {
    return TrimValue(ReadUrlField(record, field));
}

// A shard's record gives the project's record its results unless the project's is newer; the
// project's own address and creation time stay; records of URLs that are gone are dropped.
TEST(ShardFold, TakesResultsNotOlderThanTheProjectsAndDropsRemovedUrls) {
    UrlList project = {
        Record(1, "01/04/2027 10:00:00", "Old one"),
        Record(2, "01/04/2027 12:00:00", "Updated later in the project"),
        Record(3, "", "Never updated", ' '),
        Record(4, "01/04/2027 11:00:00", "Same second"),
        Record(5, "12/31/2026 23:59:59", "Last year", '7', "http://example.test/edited-meanwhile"),
    };
    const UrlList shard = {
        Record(1, "01/04/2027 11:00:00", "New one", '0'),
        Record(2, "01/04/2027 11:30:00", "Shard's older capture"),
        Record(3, "01/04/2027 11:00:00", "First capture"),
        Record(4, "01/04/2027 11:00:00", "Same second"),
        Record(5, "01/01/2027 00:00:00", "New year"), // the year decides, not the month's text
        Record(9, "01/04/2027 11:00:00", "Removed meanwhile"),
    };
    // The fold changes the project's list in place, so the untouched records and kept fields are
    // compared with this copy.
    const UrlList before = project;
    const ShardFold fold = FoldShardRecords(project, UrlPositionsByKey(project), shard);
    // The six records split into 4 taken (keys 1, 3, 4 and 5), 1 older (key 2) and 1 dropped (key
    // 9). Key 4 has the same time and the same content, so it counts as taken but not as changed,
    // which leaves 3 changed.
    EXPECT_EQ(fold.records, 6);
    EXPECT_EQ(fold.taken, 4);
    EXPECT_EQ(fold.changed, 3);
    EXPECT_EQ(fold.older, 1);
    EXPECT_EQ(fold.dropped, 1);
    ASSERT_EQ(project.size(), 5);

    EXPECT_EQ(Field(project[0], UrlField::PageTitle), "New one");
    EXPECT_EQ(ReadUrlFlag(project[0], UrlFlag::OutcomeDigit), '0');
    EXPECT_EQ(Field(project[0], UrlField::HttpStatus), "404");
    EXPECT_EQ(Field(project[0], UrlField::Updated), "01/04/2027 11:00:00");
    EXPECT_EQ(project[1], before[1]);
    EXPECT_EQ(Field(project[2], UrlField::PageTitle), "First capture");
    EXPECT_EQ(ReadUrlFlag(project[2], UrlFlag::OutcomeDigit), '7');
    EXPECT_EQ(project[3], before[3]);
    EXPECT_EQ(Field(project[4], UrlField::PageTitle), "New year");
    // The shard's record still has the address ending in /5; only its results were taken over.
    EXPECT_EQ(Field(project[4], UrlField::Url), "http://example.test/edited-meanwhile");
    EXPECT_EQ(Field(project[4], UrlField::Created), Field(before[4], UrlField::Created));

    // Folding the same records again changes nothing.
    const UrlList merged = project;
    // The taken records now have equal times on both sides, so they may be taken again, but with
    // identical content.
    const ShardFold again = FoldShardRecords(project, UrlPositionsByKey(project), shard);
    EXPECT_EQ(again.changed, 0);
    EXPECT_EQ(project, merged);
}

TEST(ShardFold, ABlankUpdateTimeIsOlderThanAnyAndDamagedRecordsAreNoMatch) {
    UrlList project = {Record(1, "01/04/2027 10:00:00", "Captured")};
    const QByteArray blank = Record(1, "", "Blank");
    EXPECT_FALSE(ShardRecordIsNewer(blank, project[0]));
    // Equal times count as newer, and two blank times are equal; a blank one loses only to a real
    // time.
    EXPECT_TRUE(ShardRecordIsNewer(blank, Record(1, "", "Blank too")));
    // Records cut short have no key to match, or only a part of one.
    const UrlList shard = {QByteArray("0"), Record(1, "01/04/2027 11:00:00", "x").left(12)};
    // Both cut records count as dropped, and the second leaves the project's title alone although
    // its number is the same.
    const ShardFold fold = FoldShardRecords(project, UrlPositionsByKey(project), shard);
    EXPECT_EQ(fold.dropped, 2);
    EXPECT_EQ(Field(project[0], UrlField::PageTitle), "Captured");
}

TEST(ShardFiles, OnlyResultFilesCountAndMissingShardsAreNamed) {
    test::TempFolder project;
    for (const char* name :
         {"Shards/1-of-4.dat", "Shards/0-of-4.dat", "Shards/3-of-4.dat.damaged-20270104-120000",
          "Shards/notes.dat", "Shards/1-of-2.dat", "Shards/0-of-4.dat.XyZ123", "urls.dat"})
        project.write(QString::fromLatin1(name), "x");
    ASSERT_TRUE(QDir().mkpath(project.file(QStringLiteral("Shards/2-of-4.dat"))));
    const QList<ShardResultFile> files = FindShardFiles(project.path());
    ASSERT_EQ(files.size(), 3);
    // Files are ordered by count and then by index, whatever order they were written in: 1-of-2
    // precedes 0-of-4. The folder named 2-of-4.dat is not a result file, so that shard is later
    // reported missing.
    EXPECT_EQ(files[0].shard, (Shard{1, 2}));
    EXPECT_EQ(files[1].shard, (Shard{0, 4}));
    EXPECT_EQ(files[2].shard, (Shard{1, 4}));
    EXPECT_EQ(files[1].path, project.file(QStringLiteral("Shards/0-of-4.dat")));

    const auto names = [](const QList<Shard>& shards) {
        QStringList list;
        for (const Shard& shard : shards)
            list.append(shard.name());
        return list.join(u' ');
    };
    // Without a count, each count seen among the files is completed: 1-of-2 lacks 0-of-2, and the
    // two files of 4 lack 2 and 3. With a count, only that split matters, so asking for 3 names
    // all three shards, as no file belongs to it.
    EXPECT_EQ(names(MissingShards(files)), QStringLiteral("0-of-2 2-of-4 3-of-4"));
    EXPECT_EQ(names(MissingShards(files, 4)), QStringLiteral("2-of-4 3-of-4"));
    EXPECT_EQ(names(MissingShards(files, 3)), QStringLiteral("0-of-3 1-of-3 2-of-3"));
    EXPECT_EQ(names(MissingShards({}, 2)), QStringLiteral("0-of-2 1-of-2"));
    // With neither files nor a count there is no split to complete, so nothing is missing.
    EXPECT_TRUE(MissingShards({}).isEmpty());
    EXPECT_TRUE(FindShardFiles(project.file(QStringLiteral("nowhere"))).isEmpty());

    project.write(QStringLiteral("Shards/0-of-4.lock"), {});
    project.write(QStringLiteral("Shards/kept.lock"), {});
    // Only a lock named after a shard goes; kept.lock and the result files stay.
    RemoveShardLocks(project.path());
    EXPECT_FALSE(QFileInfo::exists(project.file(QStringLiteral("Shards/0-of-4.lock"))));
    EXPECT_TRUE(QFileInfo::exists(project.file(QStringLiteral("Shards/kept.lock"))));
    EXPECT_EQ(FindShardFiles(project.path()).size(), 3);
}

} // namespace
} // namespace lumora
