/*
 * Checks the worker's own HTTP requests: the status query, the download with a size limit, and the
 * choice between the server itself and a proxy. Status and Download run each call on a fresh
 * thread and wait for its result. The fixture clears proxy variables and serves fixed pages from a
 * local server, whose counts and recorded headers show what was really sent. Where the exact bytes
 * matter, RawServer takes the server's place with a bare socket. The proxy test sets http_proxy
 * again for its own duration.
 */
#include "tests/support/localproxy.h"
#include "tests/support/localwebserver.h"
#include "tests/support/scopedenv.h"
#include "tests/support/tempfolder.h"
#include "worker/directrequest.h"

#include <QFile>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <future>
#include <gtest/gtest.h>

namespace lumora {
namespace {

// The worker makes its requests on threads of their own; so do these tests.
template <typename Request> auto OnThread(Request request) {
    // The async policy forces a new thread; the default one could run the request on the caller's
    // thread inside get(). As get() blocks until the request ends, the lambdas may capture the
    // caller's locals by reference.
    return std::async(std::launch::async, request).get();
}

std::optional<int> Status(const QByteArray& address, int seconds = 5,
                          const std::atomic<bool>* abort = nullptr, const QByteArray& userAgent = {}) {
    return OnThread([&] { return RequestPageStatus(address, {}, seconds, abort, userAgent); });
}

// The content type can be filled in even when the result is false: a 404 answer leaves no file but
// still reports its type.
bool Download(const QByteArray& address, const QString& file, qint64 maxBytes,
              QByteArray* contentType = nullptr, const QByteArray& userAgent = {}) {
    return OnThread(
        [&] { return DownloadSmallFile(address, file, {}, 5, maxBytes, nullptr, contentType, userAgent); });
}

// The requests that go straight to the server answer as the ones through libcurl do (see
// test_netrequest.cpp), on the same kinds of pages.
class DirectRequest : public ::testing::Test {
protected:
    void SetUp() override {
        server.addPage("/ok.html", "<html>ok</html>");
        server.addRedirect("/moved.html", 301, "/ok.html");
        server.addRedirect("/found.html", 302, "/ok.html");
        server.addRedirect("/away.html", 302, "ftp://127.0.0.1/file");
        server.addReply("/missing.html", test::Reply{404, "<html>not here</html>"});
        server.addReply("/broken.html", test::Reply{500, "error"});
        server.addPage("/icon.ico", QByteArray(300, 'i'), "image/x-icon");
        // The answer comes after 1500 ms, later than the one-second limit that noAnswerIsNoStatus
        // sets and well within the default of five.
        server.addReply("/slow.html", test::Reply{200, "late", "text/html", {}, 1500});
        server.addPage("/a b.html", "<html>space</html>");
        test::Reply picky{200, "<html>who</html>"};
        picky.needsUserAgent = true;
        server.addReply("/picky.html", picky);
        // The literal is split because a hex escape takes in every hex digit that follows: joined
        // up, the "e" would become part of \x9F.
        server.addPage("/stra\xC3\x9F"
                       "e/\xD1\x84.html",
                       "<html>non-ASCII</html>");
        ASSERT_TRUE(server.start());
    }
    QByteArray url(const char* path) const {
        return server.url(QString::fromLatin1(path)).toString().toUtf8();
    }

    // No proxy variable is set while these tests run, whatever the machine's environment holds.
    test::ScopedEnv httpProxy{"http_proxy", {}};
    test::ScopedEnv httpsProxy{"https_proxy", {}};
    // Only the lowercase form is cleared for http, because libcurl ignores an uppercase
    // HTTP_PROXY.
    test::ScopedEnv httpsProxyUpper{"HTTPS_PROXY", {}};
    test::ScopedEnv allProxy{"all_proxy", {}};
    test::ScopedEnv allProxyUpper{"ALL_PROXY", {}};
    test::LocalWebServer server;
    test::TempFolder folder;
};

TEST_F(DirectRequest, statusIsTheServersAnswerWithoutFollowingRedirections) {
    const struct {
        const char* path;
        int status;
    } cases[] = {{"/ok.html", 200},      {"/moved.html", 301},  {"/found.html", 302},
                 {"/missing.html", 404}, {"/broken.html", 500}, {"/away.html", 302}};
    for (const auto& c : cases)
        EXPECT_EQ(Status(url(c.path)), std::optional<int>(c.status)) << c.path;
    // Two of the redirections lead to /ok.html, so following them would bring the count to 3
    // instead of the one direct request.
    EXPECT_EQ(server.requestCount("/ok.html"), 1) << "no redirection was followed";
}

TEST_F(DirectRequest, noAnswerIsNoStatus) {
    EXPECT_EQ(Status("http://127.0.0.1:1/"), std::nullopt);
    EXPECT_EQ(Status("file:///etc/passwd"), std::nullopt) << "only http and https";
    EXPECT_EQ(Status("not an address"), std::nullopt);
    EXPECT_EQ(Status(url("/slow.html"), 1), std::nullopt) << "the time limit";
    // The flag is set before the request starts, so even a page that would answer at once gives no
    // status.
    const std::atomic<bool> aborted{true};
    EXPECT_EQ(Status(url("/ok.html"), 5, &aborted), std::nullopt);
}

TEST_F(DirectRequest, downloadKeepsOnlyAWholeSuccessfulAnswer) {
    // The size limit is inclusive: the icon has 300 bytes, so 300 lets it through and 299 leaves
    // no file. Unlike the status query, a download follows redirections, but not to ftp.
    const struct {
        const char* what;
        const char* path;
        qint64 maxBytes;
        std::optional<QByteArray> body; // none: no file
        QByteArray contentType;
    } cases[] = {
        {"a whole answer", "/icon.ico", 1000, QByteArray(300, 'i'), "image/x-icon"},
        {"just small enough", "/icon.ico", 300, QByteArray(300, 'i'), "image/x-icon"},
        {"too long", "/icon.ico", 299, std::nullopt, "image/x-icon"},
        {"not found", "/missing.html", 1000, std::nullopt, "text/html; charset=utf-8"},
        {"a server error", "/broken.html", 1000, std::nullopt, "text/html; charset=utf-8"},
        {"a redirection followed", "/moved.html", 1000, QByteArray("<html>ok</html>"),
         "text/html; charset=utf-8"},
        {"a redirection to another scheme", "/away.html", 1000, std::nullopt, {}},
        {"an address with a space", "/a b.html", 1000, QByteArray("<html>space</html>"),
         "text/html; charset=utf-8"},
    };
    int n = 0;
    for (const auto& c : cases) {
        // Each case writes to a name of its own, so a file from an earlier case cannot pass for
        // the result of a later one.
        const QString file = folder.file(QStringLiteral("file%1").arg(++n));
        // Starts with a wrong value, so a call that never sets the type fails the comparison. The
        // ftp case names no expected type and skips it.
        QByteArray contentType = "left over";
        EXPECT_EQ(Download(url(c.path), file, c.maxBytes, &contentType), c.body.has_value()) << c.what;
        EXPECT_EQ(QFile::exists(file), c.body.has_value()) << c.what;
        if (c.body)
            EXPECT_EQ(test::ReadAll(file), *c.body) << c.what;
        if (!c.contentType.isEmpty())
            EXPECT_EQ(contentType, c.contentType) << c.what;
    }
    EXPECT_FALSE(Download("http://127.0.0.1:1/icon.ico", folder.file(QStringLiteral("none")), 1000));
}

TEST_F(DirectRequest, aUserAgentGivenGoesOutWithTheRequest) {
    const QByteArray agent = "Mozilla/5.0 (X11; Linux x86_64) TestEngine/1.0";
    EXPECT_EQ(Status(url("/picky.html"), 5, nullptr, agent), std::optional<int>(200));
    const QString file = folder.file(QStringLiteral("picky.html"));
    EXPECT_TRUE(Download(url("/picky.html"), file, 1000, nullptr, agent));
    EXPECT_EQ(test::ReadAll(file), QByteArray("<html>who</html>"));
    // One entry comes from the status query and one from the download, so neither sent a second
    // request.
    EXPECT_EQ(server.userAgents("/picky.html"),
              (std::vector<std::string>{agent.toStdString(), agent.toStdString()}));
}

TEST_F(DirectRequest, addressesGoOutInTheFormTheEngineLoads) {
    const QByteArray base = "http://127.0.0.1:" + QByteArray::number(server.port());
    // Spaces and non-ASCII bytes are escaped, so C3 9F becomes %C3%9F. An address that already
    // holds %20 keeps it rather than turning into %2520, and blanks around the address are
    // dropped.
    const struct {
        QByteArray address;
        std::string target;
    } cases[] = {
        {base + "/a b.html", "/a%20b.html"},
        {base + "/stra\xC3\x9F"
                "e/\xD1\x84.html",
         "/stra%C3%9Fe/%D1%84.html"},
        {"  " + base + "/a%20b.html ", "/a%20b.html"},
    };
    for (const auto& c : cases) {
        // Two cases end in the same target, so the count is compared with its value before the
        // request, not with 1.
        const int before = server.targetCount(c.target);
        EXPECT_EQ(Status(c.address), std::optional<int>(200)) << c.address.constData();
        EXPECT_EQ(server.targetCount(c.target), before + 1) << c.address.constData();
    }
}

// A server on a thread of its own that reads one request and answers it with the given pieces,
// a moment apart, then closes the connection.
class RawServer {
public:
    explicit RawServer(std::vector<QByteArray> pieces) {
        std::promise<quint16> port;
        std::future<quint16> listening = port.get_future();
        // The server and its socket are created inside the thread because Qt ties such objects to
        // the thread that uses them. The lambda is mutable since set_value changes the promise it
        // owns.
        thread_ = std::thread([this, pieces = std::move(pieces), port = std::move(port)]() mutable {
            QTcpServer server;
            // The port is handed over before the wait for a client, because the constructor blocks
            // on it. It is 0 if listening failed.
            port.set_value(server.listen(QHostAddress::LocalHost) ? server.serverPort() : 0);
            // The time limit lets the thread end when no client ever connects; finish() would
            // otherwise wait forever.
            if (!server.waitForNewConnection(10000))
                return;
            std::unique_ptr<QTcpSocket> socket(server.nextPendingConnection());
            // A request may arrive in several reads, so they are gathered until the blank line
            // that ends the headers.
            while (!request_.contains("\r\n\r\n") && socket->waitForReadyRead(5000))
                request_ += socket->readAll();
            // Writing out each piece and pausing makes it likely that the client reads them
            // separately, as the case with a status line in pieces needs.
            for (const QByteArray& piece : pieces) {
                socket->write(piece);
                socket->waitForBytesWritten(5000);
                QThread::msleep(20);
            }
            socket->disconnectFromHost();
            if (socket->state() != QAbstractSocket::UnconnectedState)
                socket->waitForDisconnected(1000);
        });
        port_ = listening.get();
    }
    ~RawServer() { finish(); }
    QByteArray url(const char* path) const { return "http://127.0.0.1:" + QByteArray::number(port_) + path; }
    // The request as it arrived, once the server has answered and closed the connection.
    QByteArray request() {
        // The thread fills request_ without a lock, so it may be read only after the join.
        finish();
        return request_;
    }

private:
    void finish() {
        // Runs twice when a test calls request() and the destructor follows; joining a thread a
        // second time would throw.
        if (thread_.joinable())
            thread_.join();
    }

    quint16 port_ = 0;
    QByteArray request_;
    std::thread thread_;
};

// A plain http address is asked with the request libcurl sends, and only a status line counts.
TEST_F(DirectRequest, aPlainHttpAnswerCountsByItsStatusLine) {
    // The cut-off line must not count as status 20, and an empty list of pieces closes the
    // connection without an answer.
    const struct {
        const char* what;
        std::vector<QByteArray> pieces;
        std::optional<int> status;
    } cases[] = {
        {"a status line", {"HTTP/1.1 204 No Content\r\n\r\n"}, 204},
        {"an HTTP/1.0 answer", {"HTTP/1.0 404 Not Found\r\nContent-Length: 0\r\n\r\n"}, 404},
        {"a status line in pieces", {"HTT", "P/1.1 200", " OK\r\n\r\n"}, 200},
        {"no status line", {"hello there\r\n"}, std::nullopt},
        {"a cut-off status line", {"HTTP/1.1 20"}, std::nullopt},
        {"nothing at all", {}, std::nullopt},
    };
    for (const auto& c : cases) {
        // A RawServer serves a single connection, so every case needs a new one.
        RawServer raw(c.pieces);
        EXPECT_EQ(Status(raw.url("/a%20b?q=1"), 5, nullptr, "TestEngine/1.0"), c.status) << c.what;
    }
    RawServer raw({"HTTP/1.1 200 OK\r\n\r\n"});
    const QByteArray address = raw.url("/a%20b?q=1");
    ASSERT_EQ(Status(address, 5, nullptr, "TestEngine/1.0"), std::optional<int>(200));
    const QByteArray port = address.mid(address.lastIndexOf(':') + 1).split('/').front();
    // Compares the whole request, so the order of the headers counts as well as their values.
    EXPECT_EQ(raw.request(), "GET /a%20b?q=1 HTTP/1.1\r\nHost: 127.0.0.1:" + port +
                                 "\r\nUser-Agent: TestEngine/1.0\r\nAccept: */*\r\nCache-Control: "
                                 "no-cache\r\nPragma: no-cache\r\n\r\n");
}

// A proxy named for the address's scheme takes the request, as libcurl's requests go.
TEST_F(DirectRequest, aRequestForAProxyGoesThroughIt) {
    test::LocalProxy proxy("fixture.test", "user", "secret");
    proxy.addReply("/", test::Reply{200, "<html>through the proxy</html>"});
    ASSERT_TRUE(proxy.start());
    EXPECT_TRUE(GoesStraightToServer(url("/ok.html")));
    // Replaces the fixture's cleared variable until the test ends. The same address goes straight
    // to the server before this line and through the proxy after it.
    test::ScopedEnv viaProxy("http_proxy", proxy.address());
    EXPECT_FALSE(GoesStraightToServer(url("/ok.html")));
    EXPECT_TRUE(GoesStraightToServer("https://127.0.0.1/")) << "no proxy for https";
    const ProxyLogin login{"user", "secret"};
    // Calls the function itself, because the Status and Download helpers pass an empty login.
    EXPECT_EQ(OnThread([&] { return RequestPageStatus(proxy.url("/"), login, 5, nullptr, {}); }),
              std::optional<int>(200));
    const QString file = folder.file(QStringLiteral("proxied.html"));
    EXPECT_TRUE(OnThread(
        [&] { return DownloadSmallFile(proxy.url("/"), file, login, 5, 1000, nullptr, nullptr, {}); }));
    EXPECT_EQ(test::ReadAll(file), QByteArray("<html>through the proxy</html>"));
    EXPECT_EQ(proxy.requests().size(), 2u);
}

} // namespace
} // namespace lumora
