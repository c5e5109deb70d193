/*
 * Checks that a version download ends in the right outcome and leaves a local copy only when it
 * succeeded. Most tests fetch one path of a local server, each path standing for one kind of
 * answer, and watch the finished signal. Time limits follow the hand-moved clock, so a timeout
 * needs no real ten seconds.
 */
#include "tests/support/localwebserver.h"
#include "tests/support/tempfolder.h"
#include "tests/versioncheck/versionfixtures.h"
#include "workbench/versioncheck/versiondownload.h"
#include "workbench/versioncheck/versionlist.h"

#include <QFile>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace lumora {
namespace {

using namespace Qt::Literals::StringLiterals;
using Outcome = VersionDownload::Outcome;

class VersionDownloadTest : public ::testing::Test {
protected:
    void SetUp() override {
        server.addPage("/list.dat", "a version list", "application/octet-stream");
        server.addReply("/missing.dat", test::Reply{404, "not here"});
        // One byte over the limit, the smallest answer that has to be refused for its size.
        server.addPage("/huge.dat", QByteArray(kVersionListByteLimit + 1, 'x'), "application/octet-stream");
        server.addReply("/silent.dat", test::Reply{200, "late", "application/octet-stream", {}, 60000});
        ASSERT_TRUE(server.start());
    }
    // Runs one download to its end and returns how it ended.
    Outcome run(const QByteArray& address) {
        VersionDownload download(clock);
        // The spy must be connected before start(), or an early finish would go unseen.
        QSignalSpy finished(&download, &VersionDownload::finished);
        download.start(address, copy, {});
        EXPECT_TRUE(finished.wait(10000)) << address.toStdString();
        EXPECT_EQ(finished.size(), 1);
        EXPECT_FALSE(download.isRunning());
        // value(0) gives a default instead of failing when no signal came, so a timeout reported
        // above does not end in a read past the list.
        return finished.value(0).value(0).value<Outcome>();
    }
    QByteArray address(const char* path) const { return server.url(QString::fromLatin1(path)).toEncoded(); }

    test::LocalWebServer server;
    test::TempFolder folder;
    test::ManualClock clock;
    // Initialised from folder, so it has to stay declared after it.
    QString copy = folder.file(u"versions.dat"_s);
};

TEST_F(VersionDownloadTest, AWholeSuccessfulAnswerIsTheLocalCopy) {
    EXPECT_EQ(run(address("/list.dat")), Outcome::Downloaded);
    EXPECT_EQ(test::ReadAll(copy), "a version list");
}

TEST_F(VersionDownloadTest, AFailedOrOversizedAnswerLeavesNoCopy) {
    for (const char* path : {"/missing.dat", "/huge.dat"}) {
        EXPECT_EQ(run(address(path)), Outcome::Failed) << path;
        EXPECT_FALSE(QFile::exists(copy)) << path;
    }
    // This counts on nothing listening on port 1: the connection itself fails, without any HTTP
    // status.
    EXPECT_EQ(run("http://127.0.0.1:1/"), Outcome::Failed);
}

TEST_F(VersionDownloadTest, AServerThatNeverAnswersIsGivenUpAfterTheLimit) {
    VersionDownload download(clock);
    QSignalSpy finished(&download, &VersionDownload::finished);
    download.start(address("/silent.dat"), copy, {}, 10);
    QTRY_COMPARE_WITH_TIMEOUT(server.requestCount("/silent.dat"), 1, 5000);
    // The download began at 0 with a limit of 10. A clock at 10 is not yet past it; 11 is, and
    // only then may TimedOut be reported.
    clock.now = 10;
    EXPECT_FALSE(finished.wait(300)) << "ten seconds are not over yet";
    clock.now = 11;
    ASSERT_TRUE(finished.wait(5000));
    EXPECT_EQ(finished.value(0).value(0).value<Outcome>(), Outcome::TimedOut);
    EXPECT_FALSE(download.isRunning());
    EXPECT_FALSE(QFile::exists(copy));
}

TEST_F(VersionDownloadTest, ACancelledDownloadIsNotReported) {
    VersionDownload download(clock);
    QSignalSpy finished(&download, &VersionDownload::finished);
    download.start(address("/silent.dat"), copy, {});
    QTRY_COMPARE_WITH_TIMEOUT(server.requestCount("/silent.dat"), 1, 5000);
    download.cancel();
    EXPECT_FALSE(download.isRunning());
    // Well past any limit, to show that a cancelled download does not report a timeout later on
    // either.
    clock.now = 100;
    EXPECT_FALSE(finished.wait(500));
    EXPECT_FALSE(QFile::exists(copy));
}

} // namespace
} // namespace lumora
