#include "common/resultrecord.h"
#include "tests/support/printbytes.h"
#include "tests/support/recordfixtures.h"
#include "tests/support/tempfolder.h"
#include "workbench/store/records.h"
#include "workbench/update/resultmerge.h"
#include "workbench/update/updaterun.h"

#include <QFile>
#include <gtest/gtest.h>
#include <set>

namespace lumora {
namespace {

QByteArray Block(const QByteArray& code, const QByteArray& status, const QByteArray& title = "Title") {
    ResultValues values;
    values.resultCode = code;
    values.recordTime = "03/04/2025 10:11:12";
    values.pageStatus = status;
    values.statusTime = "03/04/2025 10:11:10";
    values.title = title;
    values.charset = "UTF-8";
    values.description = "About";
    values.keywords = "a, b";
    values.fileSize = "1536";
    values.lastModified = "03/01/2025 08:00:00";
    values.protocol = "HyperText Transfer Protocol";
    QByteArray block = BuildResultRecord(values);
    block.replace(0, 4, kCompletionMarker);
    return block;
}

TEST(MergeResult, outcomeAndStatusTextFollowCodeAndHttpStatus) {
    const struct {
        QByteArray code;
        QByteArray status;
        char digit;
        const char* statusText;
        const char* httpText;
    } cases[] = {
        {"7", "200", '7', "Ok", "200 Ok"},
        {"7", "302", '7', "Ok", "302 Found"},
        {"7", "404", '0', "Failed", "404 Not Found"},
        {"6", "200", '6', "Has errors", "200 Ok"},
        {"9", "200", '2', "Has errors", "200 Ok"},
        {"200", "200", '2', "Has errors", "200 Ok"},
        {"4", "301", '0', "Failed", "301 Moved Permanently"},
        {"0", "", '0', "Failed", "0"},
        {"", "", '0', "Failed", "0"},
    };
    for (const auto& c : cases) {
        const MergedResult merged = ReadMergedResult(Block(c.code, c.status));
        EXPECT_EQ(merged.outcomeDigit, c.digit) << c.code.constData() << "/" << c.status.constData();
        EXPECT_EQ(merged.statusText, QByteArray(c.statusText))
            << c.code.constData() << "/" << c.status.constData();
        EXPECT_EQ(merged.httpText.trimmed(), QByteArray(c.httpText)) << c.code.constData();
        EXPECT_EQ(merged.httpText.size(), 40);
        EXPECT_EQ(merged.failed, c.digit == '0');
    }
    EXPECT_EQ(ReadMergedResult(Block("0", "")).httpText, QByteArray("0 ").leftJustified(40, ' '));
}

TEST(MergeResult, theRecordTakesTheResultAndKeepsItsAddress) {
    const QByteArray longUrl = "http://example.org/" + QByteArray(600, 'x');
    UrlList list{
        test::MakeUrlRecord({test::FixtureKey(1), longUrl, "Old", "500", "01/02/2020 10:00:00", {}, '0'}),
        test::MakeUrlRecord({test::FixtureKey(2), "http://b/", "B", "", "01/02/2020 10:00:00", {}, ' '})};
    const UrlList before = list;

    MergeResultIntoRecord(list, 0, Block("7", "200", "New\r\ntitle"));
    const QByteArray& record = list[0];
    EXPECT_EQ(ReadUrlField(record, UrlField::Url), longUrl);
    EXPECT_EQ(ReadUrlFlag(record, UrlFlag::OutcomeDigit), '7');
    EXPECT_EQ(ReadUrlFlag(record, UrlFlag::ActivityMark), '0');
    EXPECT_EQ(ReadUrlField(record, UrlField::PageTitle).trimmed(), QByteArray("New  title"));
    EXPECT_EQ(ReadUrlField(record, UrlField::HttpStatus).trimmed(), QByteArray("200"));
    EXPECT_EQ(ReadUrlField(record, UrlField::Captured), QByteArray("03/04/2025 10:11:12"));
    EXPECT_EQ(ReadUrlField(record, UrlField::Updated), QByteArray("03/04/2025 10:11:10"));
    EXPECT_EQ(ReadUrlField(record, UrlField::Keywords).trimmed(), QByteArray("a, b"));
    EXPECT_EQ(ReadUrlField(record, UrlField::PageDescription).trimmed(), QByteArray("About"));
    const QByteArray header = ReadUrlField(record, UrlField::HeaderInfo);
    EXPECT_EQ(ReadHeaderPart(header, HeaderPart::ContentLength).trimmed(), QByteArray("1536"));
    EXPECT_EQ(ReadHeaderPart(header, HeaderPart::Charset).trimmed(), QByteArray("UTF-8"));
    EXPECT_EQ(list[1], before[1]);

    MergeResultIntoRecord(list, 1, Block("0", ""));
    EXPECT_EQ(ReadUrlField(list[1], UrlField::HttpStatus).trimmed(), QByteArray())
        << "an empty status stays empty";
    EXPECT_EQ(ReadUrlFlag(list[1], UrlFlag::OutcomeDigit), '0');

    const UrlList merged = list;
    MergeResultIntoRecord(list, 2, Block("7", "200"));
    MergeResultIntoRecord(list, -1, Block("7", "200"));
    EXPECT_EQ(list, merged);
}

// Rows 0 to n-1 of a plain list; the selected ones as given.
struct FakeRows {
    qsizetype count = 0;
    std::set<qsizetype> selected;
    UpdateRunHost host() const {
        UpdateRunHost h;
        h.rowCount = [this] {
            return count;
        };
        h.isSelected = [this](qsizetype row) {
            return selected.count(row) > 0;
        };
        return h;
    }
};

TEST(UpdateRun, theChoiceDecidesWhichRowsCount) {
    const struct {
        std::set<qsizetype> selected;
        UpdateChoice choice;
        qsizetype expected;
    } cases[] = {
        {{2}, {false, false}, 10}, {{2}, {true, false}, 8}, {{2, 5}, {false, true}, 2},
        {{2, 5}, {true, true}, 2}, {{}, {true, false}, 0},  {{}, {false, true}, 0},
    };
    for (const auto& c : cases) {
        FakeRows rows{10, c.selected};
        EXPECT_EQ(UpdateRun::CountRows(rows.host(), c.choice), c.expected);
    }
}

// A run over a project of n rows with the stand-in worker in a program folder of its own.
class UpdateRunTest : public ::testing::Test {
protected:
    void SetUp() override {
        qunsetenv("LUMORA_FAKE_WORKER");
        ASSERT_TRUE(
            QFile::copy(QStringLiteral(FAKE_WORKER_PROGRAM), program.file(QStringLiteral("qzupdate"))));
    }
    void TearDown() override { qunsetenv("LUMORA_FAKE_WORKER"); }

    UpdateRunHost host(qsizetype rowCount) {
        rows.count = rowCount;
        UpdateRunHost h = rows.host();
        h.commandFor = [this](qsizetype row) {
            LoadCommand command;
            command.url = "http://example.org/" + QByteArray::number(row);
            command.urlKey = test::FixtureKey(int(row));
            return std::optional<LoadCommand>(command);
        };
        h.handedOver = [this](qsizetype row) {
            handedOver.push_back(row);
            inFlight.insert(row);
            maxInFlight = std::max(maxInFlight, qsizetype(inFlight.size()));
            if (stopAfter > 0 && qsizetype(handedOver.size()) >= stopAfter)
                stop = true;
        };
        h.merge = [this](qsizetype row, const QByteArray& block) {
            merged.push_back(row);
            inFlight.erase(row);
            titles.push_back(ParseResultRecord(block).title);
        };
        h.threadCount = [this] {
            return threads;
        };
        h.stopRequested = [this] {
            return stop;
        };
        h.closing = [this] {
            return closing;
        };
        h.pause = ProcessEventsAndSleep;
        return h;
    }
    UpdateRun makeRun() {
        WorkerHandoverOptions options;
        options.programFolder = program.path();
        options.clock = &clock;
        return UpdateRun(options);
    }

    test::TempFolder program;
    SecondsCounter clock;
    FakeRows rows;
    int threads = 3;
    bool stop = false;
    bool closing = false;
    qsizetype stopAfter = 0;
    std::vector<qsizetype> handedOver;
    std::vector<qsizetype> merged;
    std::vector<QByteArray> titles;
    std::set<qsizetype> inFlight;
    qsizetype maxInFlight = 0;
};

TEST_F(UpdateRunTest, everyChosenRowIsHandedOverInOrderAndMergedOnce) {
    for (int threadCount : {3, 1}) {
        threads = threadCount;
        handedOver.clear();
        merged.clear();
        maxInFlight = 0;
        UpdateRun run = makeRun();
        rows.selected = {1};
        const UpdateRunHost h = host(6);
        EXPECT_EQ(run.run(h, UpdateChoice{true, false}), UpdateRun::End::Finished);
        EXPECT_EQ(handedOver, (std::vector<qsizetype>{1, 2, 3, 4, 5})) << threadCount;
        std::vector<qsizetype> sorted = merged;
        std::sort(sorted.begin(), sorted.end());
        EXPECT_EQ(sorted, handedOver) << threadCount;
        EXPECT_LE(maxInFlight, threadCount);
    }
    EXPECT_EQ(titles.back(), QByteArray("http://example.org/5"))
        << "the stand-in reports the URL as its title";
}

TEST_F(UpdateRunTest, aStopLeavesTheRestAndTellsBusyWorkersToQuit) {
    qputenv("LUMORA_FAKE_WORKER", "ignore-quit"); // takes the command, never finishes
    stopAfter = 2;
    UpdateRun run = makeRun();
    EXPECT_EQ(run.run(host(5), UpdateChoice{}), UpdateRun::End::Stopped);
    EXPECT_EQ(handedOver, (std::vector<qsizetype>{0, 1}));
    EXPECT_TRUE(merged.empty());
    EXPECT_EQ(test::ReadAll(program.file(QStringLiteral("quits.txt"))), QByteArray("quit\nquit\n"));
    EXPECT_FALSE(run.slot(0).busy());
    EXPECT_FALSE(run.slot(0).hasBlock());
}

TEST_F(UpdateRunTest, closingEndsTheRunAtOnce) {
    closing = true;
    UpdateRun run = makeRun();
    EXPECT_EQ(run.run(host(3), UpdateChoice{}), UpdateRun::End::Closing);
    EXPECT_TRUE(handedOver.empty());
}

} // namespace
} // namespace lumora
