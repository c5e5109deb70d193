/*
 * Runs UrlCheck against local servers and compares the signals it emits with what each address
 * should give. The fixture holds a web server with prepared answers, a server that never replies
 * and a clock that moves only when a test moves it. A test connects its handlers, calls start and
 * then lets Qt's event loop run until the results are in. Two limits are tested apart: the slot
 * limit follows the fake clock, while the limit of a single probe passes in real time. Other tests
 * stop or destroy a running check and watch its leftover threads end.
 */
#include "common/detachedthreads.h"
#include "tests/support/localwebserver.h"
#include "workbench/checker/probestatus.h"
#include "workbench/checker/urlcheck.h"

#include <QMap>
#include <QTest>
#include <arpa/inet.h>
#include <atomic>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace lumora {
namespace {

// Time stands still until a test changes now, so limits of 30 or 40 seconds are passed in an
// instant and cannot run out by themselves on a slow machine.
class FakeClock final : public SecondsClock {
public:
    qint64 seconds() const override { return now; }
    qint64 now = 1000;
};

// A server on 127.0.0.1 that takes every connection and reads the request, then either closes
// the connection without a word or keeps it open without ever answering.
class MuteServer {
public:
    enum class Mode { Close, Hold };

    // Listens first and starts the thread last, in the body, because the thread uses both
    // listener_ and held_, and held_ is declared after thread_.
    explicit MuteServer(Mode mode) {
        listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        // The port stays zero, so the kernel picks a free one; getsockname then reads it back, in
        // network byte order.
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        ::bind(listener_, reinterpret_cast<sockaddr*>(&address), length);
        ::listen(listener_, 32);
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
        thread_ = std::thread([this, mode] {
            // Connections are served one at a time. The loop ends when accept fails, which the
            // destructor brings about.
            for (;;) {
                const int connection = ::accept(listener_, nullptr, nullptr);
                if (connection < 0)
                    return;
                char request[1024];
                // The request is taken before the close, since closing with unread bytes would
                // reset the connection instead of ending it in the ordinary way.
                [[maybe_unused]] const ssize_t got = ::recv(connection, request, sizeof request, 0);
                if (mode == Mode::Close)
                    ::close(connection);
                else
                    held_.push_back(connection);
            }
        });
    }
    // The shutdown wakes an accept that is still blocking, which a plain close need not do. The
    // join must come before the loop over held_, because the thread adds to that list without a
    // lock.
    ~MuteServer() {
        ::shutdown(listener_, SHUT_RDWR);
        ::close(listener_);
        thread_.join();
        for (int connection : held_)
            ::close(connection);
    }
    QByteArray url() const { return "http://127.0.0.1:" + QByteArray::number(port_) + "/"; }

private:
    int listener_ = -1;
    int port_ = 0;
    std::thread thread_;
    std::vector<int> held_; // the accepting thread's only, until it has ended
};

// The servers and the clock belong to the fixture and the checks are locals of the tests, so a
// check is gone before the things it refers to.
class UrlCheckTest : public ::testing::Test {
protected:
    void SetUp() override {
        server.addPage("/ok", "<html>ok</html>");
        server.addRedirect("/moved", 301, "/ok");
        server.addRedirect("/found", 302, "/ok");
        server.addRedirect("/loop", 302, "/loop");
        server.addReply("/missing", test::Reply{404, "not here"});
        server.addReply("/broken", test::Reply{500, "error"});
        server.addReply("/slow", test::Reply{200, "late", "text/html", {}, 1200});
        ASSERT_TRUE(server.start());
    }
    QByteArray url(const char* path) const {
        return server.url(QString::fromLatin1(path)).toString().toUtf8();
    }
    // Connections here are accepted and kept open, so a probe of this address ends by a limit or
    // by being given up, not by an answer.
    QByteArray silentUrl() const { return silent.url(); }

    // Runs the check to its end and returns every row's status.
    QMap<qsizetype, int> Run(UrlCheck& check, const QList<CheckItem>& items, int waitMs = 20000) {
        // The handlers below refer to the locals of this call and stay connected to the check, so
        // each check goes through here once.
        QMap<qsizetype, int> results;
        QObject::connect(&check, &UrlCheck::probeStarted, [&](qsizetype) {
            ++inFlight;
            // Keeps the highest number of probes seen running at the same time, for comparison
            // with the number of slots.
            mostInFlight = std::max(mostInFlight, inFlight);
        });
        QObject::connect(&check, &UrlCheck::probeEnded, [&](qsizetype row, int status) {
            --inFlight;
            // The map would silently overwrite a second result for the same row, so a repeat has
            // to be caught before the insert.
            EXPECT_FALSE(results.contains(row)) << "row " << row << " recorded twice";
            results.insert(row, status);
        });
        bool ended = false;
        QObject::connect(&check, &UrlCheck::finished, [&](bool stopped) {
            EXPECT_FALSE(stopped);
            ended = true;
        });
        // The handlers must be connected by now: start emits probeStarted before it returns, and
        // for an empty list finished as well.
        check.start(items, {});
        EXPECT_TRUE(QTest::qWaitFor([&] { return ended; }, waitMs));
        return results;
    }

    test::LocalWebServer server;
    MuteServer silent{MuteServer::Mode::Hold};
    FakeClock clock;
    int inFlight = 0;
    int mostInFlight = 0;
};

TEST_F(UrlCheckTest, everyAnswerIsRecordedOnceWithTenProbesAtMost) {
    MuteServer closing(MuteServer::Mode::Close);
    const struct {
        QByteArray address;
        int status;
    } cases[] = {
        {url("/ok"), 200},
        {url("/moved"), 301},
        {url("/found"), 302},
        {url("/loop"), 302}, // never followed
        {url("/missing"), 404},
        {url("/broken"), 500},
        {url("/slow"), 200},
        {closing.url(), 0},
        {"http://127.0.0.1:1/", 0},
        {"ftp://127.0.0.1/file", 0},
        {"mailto:someone@example.test", kUncheckableStatus},
        {"", 0},
        {"not an address at all", 0},
    };
    // Each row number is the list's size before the append, so row i belongs to cases[i] and the
    // extra rows follow from 13 on.
    QList<CheckItem> items;
    for (const auto& c : cases)
        items.append({items.size(), c.address});
    // More URLs than slots, so that slots are used again.
    for (int i = 0; i < 12; ++i)
        items.append({items.size(), url("/ok")});

    // The clock is not moved in this test, so no slot runs over its limit and the statuses come
    // from the probes themselves.
    UrlCheck check(clock);
    const QMap<qsizetype, int> results = Run(check, items);
    ASSERT_EQ(results.size(), items.size());
    for (qsizetype i = 0; i < qsizetype(std::size(cases)); ++i)
        EXPECT_EQ(results.value(i, -1), cases[i].status) << cases[i].address.constData();
    for (qsizetype i = qsizetype(std::size(cases)); i < items.size(); ++i)
        EXPECT_EQ(results.value(i, -1), 200);
    EXPECT_EQ(check.processed(), items.size());
    // A 302 is no failure, so /found and /loop are not among the eight.
    EXPECT_EQ(check.failed(), 8); // 301, 404, 500 and the five without a status, not the mail address
    // There are 13 table rows and 12 extra ones, 25 for ten slots, so the slots all fill up at
    // some time.
    EXPECT_EQ(mostInFlight, UrlCheck::kSlotCount);
    // One request from the table and twelve from the extra rows make 13; following /moved and
    // /found would have made 15.
    EXPECT_EQ(server.requestCount("/ok"), 13) << "redirections are not followed";
}

// The fake clock stands still, so the silent URL can end only by the one second allowed to the
// probe itself. Rows 7 and 8 show that results carry the caller's row numbers and not positions in
// the list.
TEST_F(UrlCheckTest, aServerThatNeverAnswersEndsAtTheProbesTimeLimit) {
    CheckLimits limits;
    limits.probeSeconds = 1;
    UrlCheck check(clock, limits);
    const QMap<qsizetype, int> results = Run(check, {{7, silentUrl()}, {8, url("/ok")}}, 10000);
    EXPECT_EQ(results, (QMap<qsizetype, int>{{7, 0}, {8, 200}}));
    EXPECT_EQ(check.failed(), 1);
}

TEST_F(UrlCheckTest, slotsOverTheirLimitAreAbandonedAndRecordedWithoutStatus) {
    // Ten URLs that never answer fill the ten slots, two more wait. After 31 s slots 3-9 are over
    // their limit and are recorded without a status; slots 0-2 keep their 40 s.
    QList<CheckItem> items;
    for (int i = 0; i < 10; ++i)
        items.append({i, silentUrl()});
    items.append({10, url("/ok")});
    items.append({11, url("/ok")});
    UrlCheck check(clock);
    QList<qsizetype> started;
    QMap<qsizetype, int> results;
    QObject::connect(&check, &UrlCheck::probeStarted, [&](qsizetype row) { started.append(row); });
    QObject::connect(&check, &UrlCheck::probeEnded, [&](qsizetype row, int status) {
        EXPECT_FALSE(results.contains(row)) << "row " << row << " recorded twice";
        results.insert(row, status);
    });
    bool ended = false;
    QObject::connect(&check, &UrlCheck::finished, [&] { ended = true; });
    check.start(items, {});
    // The slots are filled inside start, before any event loop has run.
    ASSERT_EQ(started.size(), 10);

    clock.now += 31;
    // Nine results are the seven abandoned rows 3 to 9 and the rows 10 and 11, which run in the
    // slots set free.
    ASSERT_TRUE(QTest::qWaitFor([&] { return results.size() == 9; }, 5000));
    for (qsizetype row = 3; row < 10; ++row)
        EXPECT_EQ(results.value(row, -1), 0) << row;
    EXPECT_EQ(results.value(10, -1), 200);
    EXPECT_EQ(results.value(11, -1), 200);
    EXPECT_EQ(check.failed(), 7);

    // The clock is now 41 s past the start, which is over the 40 s of slots 0 to 2 as well.
    clock.now += 10;
    ASSERT_TRUE(QTest::qWaitFor([&] { return ended; }, 2000));
    EXPECT_EQ(results.size(), 12);
    for (qsizetype row : {0, 1, 2})
        EXPECT_EQ(results.value(row, -1), 0) << row;
}

// Four URLs take slots 0 to 3 and none is left waiting. Slot 3 would have the short limit if
// others were waiting, as in the test above; here it holds out as long as the first three.
TEST_F(UrlCheckTest, onceAllAreHandedOutEverySlotGetsTheLongLimit) {
    UrlCheck check(clock);
    QMap<qsizetype, int> results;
    QObject::connect(&check, &UrlCheck::probeEnded,
                     [&](qsizetype row, int status) { results.insert(row, status); });
    bool ended = false;
    QObject::connect(&check, &UrlCheck::finished, [&] { ended = true; });
    check.start({{0, silentUrl()}, {1, silentUrl()}, {2, silentUrl()}, {3, silentUrl()}}, {});
    clock.now += 40;
    // Several ticks pass in real time, so a limit applied too early would show up as a result.
    QTest::qWait(3 * UrlCheck::kLimitTickMs);
    EXPECT_TRUE(results.isEmpty()) << "40 s is still within the limit";
    clock.now += 1;
    ASSERT_TRUE(QTest::qWaitFor([&] { return ended; }, 2000));
    EXPECT_EQ(results, (QMap<qsizetype, int>{{0, 0}, {1, 0}, {2, 0}, {3, 0}}));
}

TEST_F(UrlCheckTest, stopHandsOutNothingMoreAndDropsTheRunningProbes) {
    QList<CheckItem> items;
    for (int i = 0; i < 30; ++i)
        items.append({i, url("/slow")});
    UrlCheck check(clock);
    int started = 0;
    int ended = 0;
    QList<bool> finishes;
    QObject::connect(&check, &UrlCheck::probeStarted, [&] { ++started; });
    QObject::connect(&check, &UrlCheck::probeEnded, [&] { ++ended; });
    QObject::connect(&check, &UrlCheck::finished, [&](bool stopped) { finishes.append(stopped); });
    check.start(items, {});
    // Called before the event loop runs, so no probe can have reported yet. finished(true) is
    // emitted inside stop, which is why the next line finds it without waiting.
    check.stop();
    EXPECT_EQ(finishes, QList<bool>{true});
    EXPECT_FALSE(check.isRunning());
    // Longer than the 1200 set for /slow, so a late answer would have arrived and been counted by
    // now.
    QTest::qWait(1600);
    // Ten of the thirty were handed out by start; the others must not follow after the stop.
    EXPECT_EQ(started, 10);
    EXPECT_EQ(ended, 0);
    EXPECT_EQ(finishes.size(), 1);
    EXPECT_TRUE(QTest::qWaitFor([] { return UrlCheck::LiveProbeThreads() == 0; }, 3000))
        << "abandoned probes end by themselves";
}

// Giving up a probe does not end its thread. Such threads are counted by DetachedThreads, and
// AwaitAll returns true once they have ended within the time given.
TEST_F(UrlCheckTest, probesGivenUpByStopAreLeftForTheProgramsEndToAwait) {
    UrlCheck check(clock);
    check.start({{0, silentUrl()}, {1, silentUrl()}, {2, url("/slow")}}, {});
    check.stop();
    // Still inside the network library: the program's end waits for each of them.
    EXPECT_EQ(DetachedThreads::Live(), 3);
    EXPECT_TRUE(DetachedThreads::AwaitAll(20'000));
    EXPECT_EQ(UrlCheck::LiveProbeThreads(), 0);
}

TEST_F(UrlCheckTest, aCheckOfNothingFinishesAtOnce) {
    UrlCheck check(clock);
    QList<bool> finishes;
    QObject::connect(&check, &UrlCheck::finished, [&](bool stopped) { finishes.append(stopped); });
    // With nothing to probe, finished(false) comes from inside start, so no event loop is needed
    // before the comparison.
    check.start({}, {});
    EXPECT_EQ(finishes, QList<bool>{false});
    EXPECT_EQ(check.total(), 0);
}

TEST_F(UrlCheckTest, destroyingARunningCheckLeavesItsProbesHarmless) {
    {
        // The inner scope destroys the check while both probes are still running. Their threads
        // then end without an object to report to, and the wait below lets them do so.
        UrlCheck check(clock);
        check.start({{0, url("/slow")}, {1, silentUrl()}}, {});
    }
    EXPECT_TRUE(QTest::qWaitFor([] { return UrlCheck::LiveProbeThreads() == 0; }, 3000));
    QTest::qWait(50); // the relay's deferred deletion runs here
}

} // namespace
} // namespace lumora
