#include "common/netrequest.h"
#include "tests/support/localproxy.h"
#include "tests/support/localwebserver.h"
#include "tests/support/scopedenv.h"
#include "tests/support/tempfolder.h"

#include <QFile>
#include <gtest/gtest.h>

namespace lumora {
namespace {

class NetRequest : public ::testing::Test {
protected:
    void SetUp() override {
        server.addPage("/ok.html", "<html>ok</html>");
        server.addRedirect("/moved.html", 301, "/ok.html");
        server.addRedirect("/found.html", 302, "/ok.html");
        server.addReply("/missing.html", test::Reply{404, "<html>not here</html>"});
        server.addReply("/broken.html", test::Reply{500, "error"});
        server.addPage("/icon.ico", QByteArray(300, 'i'), "image/x-icon");
        server.addReply("/slow.html", test::Reply{200, "late", "text/html", {}, 1500});
        server.addPage("/a b.html", "<html>space</html>");
        test::Reply picky{200, "<html>who</html>"};
        picky.needsUserAgent = true;
        server.addReply("/picky.html", picky);
        server.addPage("/", "<html>query</html>");
        server.addPage("/stra\xC3\x9F"
                       "e/\xD1\x84.html",
                       "<html>non-ASCII</html>");
        ASSERT_TRUE(server.start());
    }
    QByteArray url(const char* path) const {
        return server.url(QString::fromLatin1(path)).toString().toUtf8();
    }

    test::LocalWebServer server;
    test::TempFolder folder;
};

TEST_F(NetRequest, statusIsTheServersAnswerWithoutFollowingRedirections) {
    const struct {
        const char* path;
        int status;
    } cases[] = {{"/ok.html", 200},
                 {"/moved.html", 301},
                 {"/found.html", 302},
                 {"/missing.html", 404},
                 {"/broken.html", 500}};
    for (const auto& c : cases)
        EXPECT_EQ(RequestHttpStatus(url(c.path), {}, 5), std::optional<int>(c.status)) << c.path;
    EXPECT_EQ(server.requestCount("/ok.html"), 1) << "no redirection was followed";
}

TEST_F(NetRequest, noAnswerIsNoStatus) {
    EXPECT_EQ(RequestHttpStatus("http://127.0.0.1:1/", {}, 5), std::nullopt);
    EXPECT_EQ(RequestHttpStatus("file:///etc/passwd", {}, 5), std::nullopt) << "only http and https";
    EXPECT_EQ(RequestHttpStatus("not an address", {}, 5), std::nullopt);
    EXPECT_EQ(RequestHttpStatus(url("/slow.html"), {}, 1), std::nullopt) << "the time limit";
    const std::atomic<bool> aborted{true};
    EXPECT_EQ(RequestHttpStatus(url("/ok.html"), {}, 5, &aborted), std::nullopt);
}

TEST_F(NetRequest, downloadKeepsOnlyAWholeSuccessfulAnswer) {
    const QString icon = folder.file(QStringLiteral("icon.ico"));
    EXPECT_TRUE(DownloadToFile(url("/icon.ico"), icon, {}, 5, 1000));
    EXPECT_EQ(test::ReadAll(icon), QByteArray(300, 'i'));

    const QString missing = folder.file(QStringLiteral("missing.ico"));
    EXPECT_FALSE(DownloadToFile(url("/missing.html"), missing, {}, 5, 1000));
    EXPECT_FALSE(QFile::exists(missing));

    const QString tooLong = folder.file(QStringLiteral("long.ico"));
    EXPECT_FALSE(DownloadToFile(url("/icon.ico"), tooLong, {}, 5, 299));
    EXPECT_FALSE(QFile::exists(tooLong));

    const QString followed = folder.file(QStringLiteral("followed.html"));
    EXPECT_TRUE(DownloadToFile(url("/moved.html"), followed, {}, 5, 1000));
    EXPECT_EQ(test::ReadAll(followed), QByteArray("<html>ok</html>"));
}

// A server that refuses clients without a name answers a request that gives one; without one no
// User-Agent header goes out at all.
TEST_F(NetRequest, aUserAgentGivenGoesOutWithTheRequest) {
    const QByteArray agent = "Mozilla/5.0 (X11; Linux x86_64) TestEngine/1.0";
    EXPECT_EQ(RequestHttpStatus(url("/picky.html"), {}, 5), std::optional<int>(403));
    EXPECT_EQ(RequestHttpStatus(url("/picky.html"), {}, 5, nullptr, agent), std::optional<int>(200));
    const QString file = folder.file(QStringLiteral("picky.html"));
    EXPECT_FALSE(DownloadToFile(url("/picky.html"), file, {}, 5, 1000));
    EXPECT_TRUE(DownloadToFile(url("/picky.html"), file, {}, 5, 1000, nullptr, nullptr, agent));
    EXPECT_EQ(test::ReadAll(file), QByteArray("<html>who</html>"));
    EXPECT_EQ(server.userAgents("/picky.html"),
              (std::vector<std::string>{"", agent.toStdString(), "", agent.toStdString()}));
}

// libcurl refuses a space outright; the address goes out encoded, as the engine sends it.
TEST_F(NetRequest, addressesGoOutInTheFormTheEngineLoads) {
    const QByteArray base = "http://127.0.0.1:" + QByteArray::number(server.port());
    const struct {
        QByteArray address;
        std::string target;
    } cases[] = {
        {base + "/a b.html", "/a%20b.html"},
        {base + "/?q=a b", "/?q=a%20b"},
        {base + "/stra\xC3\x9F"
                "e/\xD1\x84.html",
         "/stra%C3%9Fe/%D1%84.html"},
        {"  " + base + "/a%20b.html ", "/a%20b.html"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RequestHttpStatus(c.address, {}, 5), std::optional<int>(200)) << c.address.constData();
    EXPECT_EQ(server.targetCount("/a%20b.html"), 2);
    EXPECT_EQ(server.targetCount("/?q=a%20b"), 1);
    EXPECT_EQ(server.targetCount("/stra%C3%9Fe/%D1%84.html"), 1);

    const QString file = folder.file(QStringLiteral("space.html"));
    QByteArray contentType;
    EXPECT_TRUE(DownloadToFile(base + "/a b.html", file, {}, 5, 1000, nullptr, &contentType));
    EXPECT_EQ(test::ReadAll(file), QByteArray("<html>space</html>"));
    EXPECT_EQ(contentType, QByteArray("text/html; charset=utf-8"));
}

// The proxy variables choose the proxy as for the engine; the login goes to the proxy only.
TEST_F(NetRequest, requestsGoThroughTheProxyThatTheVariablesName) {
    test::LocalProxy proxy("fixture.test", "user", "se:cret");
    proxy.addReply("/", test::Reply{200, "<html>through the proxy</html>"});
    ASSERT_TRUE(proxy.start());
    const QByteArray withLogin = "http://user:se%3Acret@127.0.0.1:" + QByteArray::number(proxy.port());
    const ProxyLogin right{"user", "se:cret"};
    const struct {
        const char* what;
        QByteArray httpProxy; // null: not set
        QByteArray noProxy;
        QByteArray address;
        ProxyLogin login;
        std::optional<int> status;
        bool proxied;
    } cases[] = {
        {"the given login", proxy.address(), {}, proxy.url("/"), right, 200, true},
        {"a wrong login", proxy.address(), {}, proxy.url("/"), {"user", "wrong"}, 407, true},
        {"no login", proxy.address(), {}, proxy.url("/"), {}, 407, true},
        {"the login written into the variable", withLogin, {}, proxy.url("/"), {}, 200, true},
        {"a given login before the variable's", withLogin, {}, proxy.url("/"), {"user", "wrong"}, 407, true},
        {"a loopback address is proxied too", proxy.address(), {}, url("/ok.html"), right, 502, true},
        {"unless no_proxy names it", proxy.address(), "localhost, 127.0.0.1", url("/ok.html"), right, 200,
         false},
        {"no_proxy names the domain", proxy.address(), ".test", proxy.url("/"), right, std::nullopt, false},
        {"a proxy for https only", {}, {}, url("/ok.html"), right, 200, false},
    };
    for (const auto& c : cases) {
        test::ScopedEnv httpProxy("http_proxy", c.httpProxy);
        test::ScopedEnv httpsProxy("https_proxy", c.httpProxy.isNull() ? proxy.address() : QByteArray());
        test::ScopedEnv noProxy("no_proxy", c.noProxy);
        const std::size_t before = proxy.requests().size();
        EXPECT_EQ(RequestHttpStatus(c.address, c.login, 5), c.status) << c.what;
        EXPECT_EQ(proxy.requests().size() > before, c.proxied) << c.what;
    }
    for (const test::LocalProxy::Request& request : proxy.requests())
        EXPECT_EQ(request.target.find("cret"), std::string::npos) << "no password in an address";
}

} // namespace
} // namespace lumora
