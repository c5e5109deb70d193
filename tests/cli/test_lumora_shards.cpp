// An update split into shards: the real lumora and qzupdate on a scratch data folder, with pages
// served on 127.0.0.1; the shards at once on this host, the lock they share, and their merge.
#include "common/fixedtext.h"
#include "tests/cli/datafolders.h"
#include "tests/cli/lumorarunner.h"
#include "tests/support/localwebserver.h"
#include "tests/support/scopedenv.h"
#include "tests/support/tempfolder.h"
#include "workbench/store/listfile.h"
#include "workbench/store/records.h"
#include "workbench/store/singleinstance.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <QTest>
#include <algorithm>
#include <csignal>
#include <gtest/gtest.h>

namespace lumora::test {
namespace {

QByteArray KeyOf(const QByteArray& record) {
    return Field(record, UrlField::Key);
}

// The data folder's lock, held by kvt while it runs.
const QString kLockFile = QStringLiteral("SHE4.zw069en5w8a.lock");

QByteArray Page(int n) {
    return "<html><head><title>Page " + QByteArray::number(n) + "</title></head><body><h1>Page " +
           QByteArray::number(n) + "</h1><p>Text of page " + QByteArray::number(n) + ".</p></body></html>";
}

class LumoraShards : public ::testing::Test {
protected:
    void SetUp() override {
        for (int n = 0; n < kPages; ++n)
            server.addPage("/page" + std::to_string(n) + ".html", Page(n));
        server.addReply("/missing.html", Reply{404, "<html><title>Missing</title></html>"});
        // Slow enough that two shards surely run at the same time.
        server.addReply("/slow0.html", Reply{200, Page(100), "text/html", {}, 4000});
        server.addReply("/slow1.html", Reply{200, Page(101), "text/html", {}, 4000});
        server.addReply("/endless.html", Reply{200, Page(102), "text/html", {}, 300000});
        for (int n = 0; n < 2; ++n) {
            changing[n]->set(Page(200 + n));
            server.addChangingPage("/changing" + std::to_string(n) + ".html", changing[n]);
        }
        ASSERT_TRUE(server.start());
    }

    LumoraRun lumora(const QStringList& args) const { return runner.run(args); }
    QByteArray address(const char* path) const { return server.url(QLatin1String(path)).toEncoded(); }
    QString projectFile(const QString& name) const {
        return data.file(QStringLiteral("Projects/00000000/") + name);
    }
    QString shardFile(const char* name) const {
        return projectFile(QStringLiteral("Shards/") + QLatin1String(name));
    }
    void MakeProject(const QByteArray& addresses) {
        const LumoraRun made = lumora({Arg("new"), Arg("Split")});
        ASSERT_EQ(made.code, 0) << made.err.toStdString();
        const LumoraRun added = runner.run({Arg("add"), Arg("Split"), Arg("-")}, addresses);
        ASSERT_EQ(added.code, 0) << added.err.toStdString();
    }
    RecordList urls() const { return LoadRecords(projectFile(QStringLiteral("urls.dat"))); }
    QString projectUpdated() const {
        const QList<QJsonObject> lines = JsonLines(lumora({Arg("projects"), Arg("--json")}).out);
        return lines.isEmpty() ? QStringLiteral("?") : lines.first().value(u"updated").toString();
    }

    static constexpr int kPages = 6;
    std::shared_ptr<ChangingPage> changing[2] = {std::make_shared<ChangingPage>(),
                                                 std::make_shared<ChangingPage>()};
    LocalWebServer server;
    TempFolder data;
    TempFolder config;
    LumoraRunner runner{data.path(), config.path()};
};

QSet<QByteArray> UrlKeys(const QList<QJsonObject>& lines) {
    QSet<QByteArray> keys;
    for (const QJsonObject& line : lines) {
        if (line.value(u"type").toString() == u"url")
            keys.insert(line.value(u"key").toString().toLatin1());
    }
    return keys;
}

// Two shards of one project run at once on this host, each over its own rows in the order the
// workbench shows them; the project stays as it was until the merge, which then holds what one
// whole update of a copy of the project holds. A second merge changes nothing.
TEST_F(LumoraShards, TwoShardsAtOnceTakeEveryRowOnceAndTheirMergeIsAWholeUpdate) {
    QByteArray addresses = address("/slow0.html") + '\n' + address("/slow1.html") + '\n';
    for (int n = 0; n < kPages; ++n)
        addresses += address(("/page" + std::to_string(n) + ".html").c_str()) + '\n';
    addresses += address("/missing.html") + '\n';
    ASSERT_NO_FATAL_FAILURE(MakeProject(addresses));
    // The list shows the addresses from Z to A: the shards take positions in that order, not in
    // the file's.
    data.write(QStringLiteral("kvt.ini"), "[Window]\nSortColURLs=URL\nSortPlusURLs=0\n");
    const RecordList before = urls();
    ASSERT_EQ(before.size(), kPages + 3);
    RecordList shown = before;
    std::sort(shown.begin(), shown.end(), [](const QByteArray& a, const QByteArray& b) {
        return Field(a, UrlField::Url) > Field(b, UrlField::Url);
    });
    QSet<QByteArray> expected[2];
    for (qsizetype position = 0; position < shown.size(); ++position)
        expected[position % 2].insert(KeyOf(shown[position]));

    // The same project, updated whole, to compare with.
    TempFolder whole;
    ASSERT_NO_FATAL_FAILURE(CopyDataFolder(data.path(), whole.path()));
    const LumoraRunner wholeRunner(whole.path(), config.path());
    const QByteArray urlsBefore = ReadAll(projectFile(QStringLiteral("urls.dat")));

    QProcess shards[2];
    for (int k = 0; k < 2; ++k)
        runner.start(shards[k], {Arg("update"), Arg("Split"), Arg("--shard"), QStringLiteral("%1/2").arg(k),
                                 Arg("--threads"), Arg("3"), Arg("--json")});
    // Both hold the data folder's lock at once, shared; kvt could not take it now.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return HoldsFlock(shards[0].processId(), data.file(kLockFile), "READ") &&
                   HoldsFlock(shards[1].processId(), data.file(kLockFile), "READ");
        },
        120000));
    EXPECT_FALSE(SingleInstance(data.file(kLockFile)).acquired());
    const LumoraRun wholeRun = wholeRunner.run({Arg("update"), Arg("Split"), Arg("--threads"), Arg("3")});
    EXPECT_EQ(wholeRun.code, 1) << wholeRun.err.toStdString(); // the missing page
    QList<QJsonObject> lines[2];
    for (int k = 0; k < 2; ++k) {
        ASSERT_TRUE(shards[k].waitForFinished(180000));
        lines[k] = JsonLines(shards[k].readAllStandardOutput());
        const QByteArray err = shards[k].readAllStandardError();
        ASSERT_FALSE(lines[k].isEmpty()) << err.toStdString();
        EXPECT_EQ(UrlKeys(lines[k]), expected[k]) << "shard " << k;
        const QJsonObject summary = lines[k].last();
        EXPECT_EQ(summary.value(u"done").toInt(), expected[k].size());
        const bool hasMissingPage = expected[k].contains(KeyOf(shown.last())); // "/missing.html" sorts last
        EXPECT_EQ(shards[k].exitCode(), hasMissingPage ? 1 : 0) << err.toStdString();
    }
    EXPECT_EQ(ReadAll(projectFile(QStringLiteral("urls.dat"))), urlsBefore);
    EXPECT_TRUE(projectUpdated().isEmpty()) << "only the merge stamps the project";
    EXPECT_FALSE(QFileInfo::exists(projectFile(QStringLiteral("preview1.html"))));
    EXPECT_EQ(LoadRecords(shardFile("0-of-2.dat")).size(), expected[0].size());
    EXPECT_EQ(LoadRecords(shardFile("1-of-2.dat")).size(), expected[1].size());

    LumoraRun merge = lumora({Arg("merge"), Arg("Split"), Arg("--json")});
    EXPECT_EQ(merge.code, 0) << merge.err.toStdString();
    const QList<QJsonObject> mergeLines = JsonLines(merge.out);
    ASSERT_EQ(mergeLines.size(), 3);
    EXPECT_EQ(mergeLines[0].value(u"state").toString(), QStringLiteral("merged"));
    EXPECT_EQ(mergeLines.last().value(u"done").toInt(), kPages + 3);
    EXPECT_FALSE(QFileInfo::exists(projectFile(QStringLiteral("Shards"))));
    EXPECT_FALSE(projectUpdated().isEmpty());
    const QByteArray review = ReadAll(projectFile(QStringLiteral("preview1.html")));
    EXPECT_TRUE(review.contains("Page 5")) << review.left(400).toStdString();

    const QMap<QByteArray, QByteArray> merged = ByKey(urls());
    const QMap<QByteArray, QByteArray> updatedWhole =
        ByKey(LoadRecords(whole.file(QStringLiteral("Projects/00000000/urls.dat"))));
    ASSERT_EQ(merged.keys(), updatedWhole.keys());
    for (const QByteArray& key : merged.keys()) {
        SCOPED_TRACE(key.toStdString());
        ExpectSameUpdate(merged[key], data.path(), updatedWhole[key], whole.path());
    }
    EXPECT_EQ(ReadUrlFlag(merged[KeyOf(shown[2])], UrlFlag::OutcomeDigit), '7'); // page5
    EXPECT_EQ(Field(merged[KeyOf(shown[2])], UrlField::PageTitle), "Page 5");

    // Merging again finds nothing and changes nothing.
    const QByteArray urlsMerged = ReadAll(projectFile(QStringLiteral("urls.dat")));
    const QByteArray catalogue = ReadAll(data.file(QStringLiteral("Projects/projects.dat")));
    merge = lumora({Arg("merge"), Arg("Split")});
    EXPECT_EQ(merge.code, 0) << merge.err.toStdString();
    EXPECT_EQ(merge.out, "merge: no shard results to merge into \"Split\"\n");
    EXPECT_EQ(ReadAll(projectFile(QStringLiteral("urls.dat"))), urlsMerged);
    EXPECT_EQ(ReadAll(data.file(QStringLiteral("Projects/projects.dat"))), catalogue);
}

// A shard of one takes every row. A shard run again before the merge keeps what it had.
TEST_F(LumoraShards, OneShardTakesEveryRowAndARunAgainKeepsWhatItHad) {
    ASSERT_NO_FATAL_FAILURE(
        MakeProject(address("/page0.html") + '\n' + address("/page1.html") + '\n' + address("/page2.html")));
    QSet<QByteArray> keys;
    for (const QByteArray& record : urls())
        keys.insert(KeyOf(record));
    LumoraRun run = lumora({Arg("update"), Arg("Split"), Arg("--shard"), Arg("0/1"), Arg("--json")});
    EXPECT_EQ(run.code, 0) << run.err.toStdString();
    EXPECT_EQ(UrlKeys(JsonLines(run.out)), keys);
    const QByteArray first = KeyOf(urls()[0]);
    run = lumora({Arg("update"), Arg("Split"), Arg("--shard"), Arg("0/1"), Arg("--json"), Arg("--selected"),
                  QString::fromLatin1(first)});
    EXPECT_EQ(run.code, 0) << run.err.toStdString();
    EXPECT_EQ(UrlKeys(JsonLines(run.out)), QSet<QByteArray>{first});
    EXPECT_EQ(ByKey(LoadRecords(shardFile("0-of-1.dat"))).keys(), ByKey(urls()).keys());

    ASSERT_EQ(lumora({Arg("merge"), Arg("Split"), Arg("--shards"), Arg("1")}).code, 0);
    const RecordList records = urls();
    ASSERT_EQ(records.size(), 3);
    for (int n = 0; n < 3; ++n)
        EXPECT_EQ(Field(records[n], UrlField::PageTitle), "Page " + QByteArray::number(n));
}

// The captures a split update changed are the update's record once merged: the changes of every
// shard in History/changes.json and changes.html, as a whole update leaves them, and what the
// shards kept for the merge is gone.
TEST_F(LumoraShards, TheMergeRecordsWhatEveryShardChanged) {
    ASSERT_NO_FATAL_FAILURE(MakeProject(address("/changing0.html") + '\n' + address("/changing1.html") +
                                        '\n' + address("/page0.html")));
    const auto splitUpdate = [&] {
        for (const char* shard : {"0/2", "1/2"}) {
            const LumoraRun run = lumora({Arg("update"), Arg("Split"), Arg("--shard"), Arg(shard)});
            EXPECT_EQ(run.code, 0) << run.err.toStdString();
        }
        EXPECT_TRUE(QFile::exists(shardFile("0-of-2.changes.json")));
        EXPECT_TRUE(QFile::exists(shardFile("1-of-2.changes.json")));
        const LumoraRun merged = lumora({Arg("merge"), Arg("Split"), Arg("--json")});
        EXPECT_EQ(merged.code, 0) << merged.err.toStdString();
        return JsonLines(merged.out);
    };
    splitUpdate();
    // Each page's text changes, one in each shard; the third page stays as it was.
    changing[0]->set(Page(300));
    changing[1]->set(Page(301));
    const QList<QJsonObject> lines = splitUpdate();
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_EQ(lines.last().value(u"changed").toInt(-1), 2);
    EXPECT_FALSE(QFileInfo::exists(projectFile(QStringLiteral("Shards"))));

    const LumoraRun changes = lumora({Arg("changes"), Arg("Split"), Arg("--json")});
    ASSERT_EQ(changes.code, 0) << changes.err.toStdString();
    QSet<QString> changedUrls;
    for (const QJsonObject& line : JsonLines(changes.out)) {
        if (line.value(u"type").toString() == u"change")
            changedUrls.insert(line.value(u"url").toString());
    }
    EXPECT_EQ(changedUrls, (QSet<QString>{QString::fromLatin1(address("/changing0.html")),
                                          QString::fromLatin1(address("/changing1.html"))}));
    QFile page(projectFile(QStringLiteral("changes.html")));
    ASSERT_TRUE(page.open(QIODevice::ReadOnly));
    const QByteArray html = page.readAll();
    EXPECT_TRUE(html.contains("changing0.html")) << html.left(400).constData();
    EXPECT_TRUE(html.contains("changing1.html"));
    EXPECT_FALSE(html.contains("No page changed"));
}

// The shard a run's workers belong to is the run's own: a shard name the run inherited (a task
// script that exported it) does not lead a whole update's workers away from their slots.
TEST_F(LumoraShards, WorkersTakeTheShardOfTheirRunNotAnInheritedOne) {
    ASSERT_NO_FATAL_FAILURE(MakeProject(address("/page0.html") + '\n' + address("/page1.html") + '\n'));
    const ScopedEnv inherited("LUMORA_WORKER_SHARD", "1-of-2");
    LumoraRun run = lumora({Arg("update"), Arg("Split"), Arg("--shard"), Arg("0/2")});
    EXPECT_EQ(run.code, 0) << run.err.toStdString();
    run = lumora({Arg("update"), Arg("Split")});
    EXPECT_EQ(run.code, 0) << run.err.toStdString();
    const RecordList records = urls();
    ASSERT_EQ(records.size(), 2);
    EXPECT_EQ(Field(records[1], UrlField::PageTitle), "Page 1");
}

// A shard with no rows (more shards than URLs) still leaves its file, so that the merge knows it
// ran; one shard cannot run twice at once.
TEST_F(LumoraShards, AShardWithoutRowsLeavesItsFileAndRunsOnlyOnce) {
    ASSERT_NO_FATAL_FAILURE(MakeProject("http://example.test/only\n"));
    ASSERT_TRUE(QDir().mkpath(projectFile(QStringLiteral("Shards"))));
    {
        const SingleInstance running(shardFile("1-of-2.lock"));
        ASSERT_TRUE(running.acquired());
        const LumoraRun run = lumora({Arg("update"), Arg("Split"), Arg("--shard"), Arg("1/2")});
        EXPECT_EQ(run.code, 3);
        EXPECT_TRUE(run.err.contains("shard 1/2 of \"Split\" is running already")) << run.err.toStdString();
        EXPECT_FALSE(QFileInfo::exists(shardFile("1-of-2.dat")));
    }
    const LumoraRun run = lumora({Arg("update"), Arg("Split"), Arg("--shard"), Arg("1/2"), Arg("--json")});
    EXPECT_EQ(run.code, 0) << run.err.toStdString();
    EXPECT_EQ(JsonLines(run.out).size(), 1); // the summary only
    ASSERT_TRUE(QFileInfo::exists(shardFile("1-of-2.dat")));
    EXPECT_TRUE(LoadRecords(shardFile("1-of-2.dat")).isEmpty());

    const LumoraRun merge = lumora({Arg("merge"), Arg("Split"), Arg("--shards"), Arg("2")});
    EXPECT_EQ(merge.code, 1);
    EXPECT_TRUE(merge.err.contains("no result file from shard 0-of-2 ")) << merge.err.toStdString();
    EXPECT_FALSE(QFileInfo::exists(projectFile(QStringLiteral("Shards"))));
}

// kvt, and every command that writes, hold the data folder's lock exclusively: a shard cannot
// start beside them, and while a shard runs they cannot start. A stopped shard keeps what it did.
TEST_F(LumoraShards, TheLockKeepsShardsAndTheWorkbenchApart) {
    ASSERT_NO_FATAL_FAILURE(MakeProject(address("/endless.html") + '\n' + address("/page0.html") + '\n'));
    {
        const SingleInstance workbench(data.file(kLockFile));
        ASSERT_TRUE(workbench.acquired());
        const LumoraRun run = lumora({Arg("update"), Arg("Split"), Arg("--shard"), Arg("0/2")});
        EXPECT_EQ(run.code, 3) << run.err.toStdString();
        EXPECT_TRUE(run.err.contains("is in use by kvt or another lumora")) << run.err.toStdString();
        // A shard waits for the lock as long as --wait=SECONDS says, then gives up as well.
        const LumoraRun waited =
            lumora({Arg("--wait=1"), Arg("update"), Arg("Split"), Arg("--shard"), Arg("0/2")});
        EXPECT_EQ(waited.code, 3) << waited.err.toStdString();
        EXPECT_TRUE(waited.err.contains("still in use by kvt or another lumora after 1 s"))
            << waited.err.toStdString();
        EXPECT_FALSE(QFileInfo::exists(projectFile(QStringLiteral("Shards"))));
    }

    QProcess shard;
    runner.start(shard, {Arg("update"), Arg("Split"), Arg("--shard"), Arg("0/1"), Arg("--threads"), Arg("2"),
                         Arg("--json")});
    QByteArray out;
    // The fast page is done; the endless one holds its worker.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            out += shard.readAllStandardOutput();
            return out.contains("Page 0");
        },
        120000))
        << shard.readAllStandardError().toStdString();
    ASSERT_TRUE(HoldsFlock(shard.processId(), data.file(kLockFile), "READ"));
    EXPECT_FALSE(SingleInstance(data.file(kLockFile)).acquired());
    for (const QStringList& args : {QStringList{Arg("add"), Arg("Split"), Arg("http://example.test/")},
                                    QStringList{Arg("merge"), Arg("Split")}}) {
        const LumoraRun run = lumora(args);
        EXPECT_EQ(run.code, 3) << args.first().toStdString() << ": " << run.err.toStdString();
    }
    // The workbench itself, started beside the shard, ends at once and silently.
    const QString kvt = data.file(QStringLiteral("kvt"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(KVT_PROGRAM), kvt));
    QProcess workbench;
    workbench.setProcessEnvironment(runner.environment());
    workbench.start(kvt, {});
    ASSERT_TRUE(workbench.waitForFinished(60000));
    EXPECT_EQ(workbench.exitCode(), 0);
    EXPECT_EQ(shard.state(), QProcess::Running);

    // A merge that waits a while gives up while the shard runs; one that waits longer takes the
    // lock once the shard has ended.
    const LumoraRun gaveUp = lumora({Arg("--wait=1"), Arg("merge"), Arg("Split")});
    EXPECT_EQ(gaveUp.code, 3) << gaveUp.err.toStdString();
    EXPECT_TRUE(gaveUp.err.contains("still in use by kvt or another lumora after 1 s"))
        << gaveUp.err.toStdString();
    QProcess merge;
    runner.start(merge, {Arg("--wait=300"), Arg("merge"), Arg("Split")});
    QByteArray mergeErr;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            mergeErr += merge.readAllStandardError();
            return mergeErr.contains("waiting up to 300 s");
        },
        60000))
        << mergeErr.toStdString();
    EXPECT_EQ(merge.state(), QProcess::Running);

    // Stopped as a scheduler stops a task at its time limit: the shard's results so far are
    // saved, and it ends as the signal ends a program.
    ::kill(pid_t(shard.processId()), SIGTERM);
    ASSERT_TRUE(shard.waitForFinished(60000));
    EXPECT_EQ(shard.exitCode(), 128 + SIGTERM);
    const QList<QJsonObject> shardLines = JsonLines(out + shard.readAllStandardOutput());
    ASSERT_FALSE(shardLines.isEmpty());
    EXPECT_EQ(shardLines.last().value(u"type").toString(), QStringLiteral("summary"));
    EXPECT_TRUE(shardLines.last().value(u"stopped").toBool());
    // The waiting merge now runs: it folds what the stopped shard saved.
    ASSERT_TRUE(merge.waitForFinished(120000));
    mergeErr += merge.readAllStandardError();
    EXPECT_EQ(merge.exitCode(), 0) << mergeErr.toStdString();
    EXPECT_EQ(Field(urls()[1], UrlField::PageTitle), "Page 0");
}

// Shard results as the shards would have left them, written here: 0-of-3 whole, 1-of-3 cut short,
// 2-of-3 never written; meanwhile one URL was removed from the project and another updated again.
TEST_F(LumoraShards, MergeTakesWhatIsThereAndNamesMissingAndDamagedShards) {
    QByteArray addresses;
    for (int n = 0; n < 6; ++n)
        addresses += "http://example.test/" + QByteArray::number(n) + '\n';
    ASSERT_NO_FATAL_FAILURE(MakeProject(addresses));
    RecordList project = urls();
    ASSERT_EQ(project.size(), 6);
    const auto result = [&](int n) {
        RecordList one = {project[n]};
        WriteUrlField(one, 0, "01/04/2027 12:00:00", UrlField::Updated);
        WriteUrlField(one, 0, "200", UrlField::HttpStatus);
        WriteUrlField(one, 0, "Shard title " + QByteArray::number(n), UrlField::PageTitle);
        return one.first();
    };
    ASSERT_TRUE(QDir().mkpath(projectFile(QStringLiteral("Shards"))));
    ASSERT_NO_FATAL_FAILURE(SaveRecords(shardFile("0-of-3.dat"), {result(0), result(3)}));
    ASSERT_NO_FATAL_FAILURE(SaveRecords(shardFile("1-of-3.dat"), {result(4), result(1)}));
    QFile damaged(shardFile("1-of-3.dat"));
    ASSERT_TRUE(damaged.resize(damaged.size() - 4)); // the stream's checksum
    WriteUrlField(project, 1, "01/05/2027 09:00:00", UrlField::Updated);
    WriteUrlField(project, 1, "Updated later", UrlField::PageTitle);
    const QByteArray removedKey = KeyOf(project[3]);
    project.removeAt(3);
    ASSERT_NO_FATAL_FAILURE(SaveRecords(projectFile(QStringLiteral("urls.dat")), project));

    LumoraRun merge = lumora({Arg("merge"), Arg("Split"), Arg("--json")});
    EXPECT_EQ(merge.code, 1);
    EXPECT_TRUE(merge.err.contains("no result file from shard 2-of-3")) << merge.err.toStdString();
    EXPECT_TRUE(merge.err.contains("1-of-3.dat\" is damaged")) << merge.err.toStdString();
    const QList<QJsonObject> lines = JsonLines(merge.out);
    ASSERT_EQ(lines.size(), 4) << merge.out.toStdString();
    EXPECT_EQ(lines[0].value(u"state").toString(), QStringLiteral("merged"));
    EXPECT_EQ(lines[0].value(u"dropped").toInt(), 1);
    EXPECT_EQ(lines[1].value(u"shard").toString(), QStringLiteral("1/3"));
    EXPECT_EQ(lines[1].value(u"state").toString(), QStringLiteral("damaged"));
    const QString damagedCopy = lines[1].value(u"damagedCopy").toString();
    EXPECT_TRUE(damagedCopy.contains(u"/Shards/1-of-3.dat.damaged-")) << damagedCopy.toStdString();
    EXPECT_TRUE(QFileInfo::exists(damagedCopy));
    EXPECT_EQ(lines[1].value(u"older").toInt(), 1);
    EXPECT_EQ(lines[2].value(u"state").toString(), QStringLiteral("missing"));
    const QJsonObject summary = lines[3];
    EXPECT_EQ(summary.value(u"done").toInt(), 2);
    EXPECT_EQ(summary.value(u"skipped").toInt(), 2);
    EXPECT_EQ(summary.value(u"missing").toArray(), QJsonArray{QStringLiteral("2/3")});
    EXPECT_EQ(summary.value(u"damaged").toArray(), QJsonArray{QStringLiteral("1/3")});
    EXPECT_EQ(summary.value(u"urls").toInt(), 5);

    const RecordList records = urls();
    ASSERT_EQ(records.size(), 5);
    EXPECT_FALSE(ByKey(records).contains(removedKey));
    const QByteArray titles[] = {"Shard title 0", "Updated later", "", "Shard title 4", ""};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(Field(records[i], UrlField::PageTitle), titles[i]) << i;
    EXPECT_EQ(QDir(projectFile(QStringLiteral("Shards"))).entryList(QDir::Files),
              QStringList{QFileInfo(damagedCopy).fileName()});
    EXPECT_FALSE(projectUpdated().isEmpty());

    // Again: nothing left to merge, nothing changes; the shards expected are still missing.
    const QByteArray urlsMerged = ReadAll(projectFile(QStringLiteral("urls.dat")));
    const QByteArray catalogue = ReadAll(data.file(QStringLiteral("Projects/projects.dat")));
    merge = lumora({Arg("merge"), Arg("Split")});
    EXPECT_EQ(merge.code, 0) << merge.err.toStdString();
    merge = lumora({Arg("merge"), Arg("Split"), Arg("--shards"), Arg("3")});
    EXPECT_EQ(merge.code, 1);
    EXPECT_TRUE(merge.err.contains("no result files from shards 0-of-3, 1-of-3, 2-of-3"))
        << merge.err.toStdString();
    EXPECT_EQ(ReadAll(projectFile(QStringLiteral("urls.dat"))), urlsMerged);
    EXPECT_EQ(ReadAll(data.file(QStringLiteral("Projects/projects.dat"))), catalogue);
}

} // namespace
} // namespace lumora::test
