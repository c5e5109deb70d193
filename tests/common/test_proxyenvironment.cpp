#include "common/proxyenvironment.h"

#include <gtest/gtest.h>
#include <map>
#include <string>

namespace lumora {
namespace {

using Variables = std::map<std::string, QByteArray>;

ProxyEnvironment EnvironmentOf(const Variables& variables) {
    return ProxyEnvironment::Read([&variables](const char* name) -> std::optional<QByteArray> {
        const auto found = variables.find(name);
        return found == variables.end() ? std::nullopt : std::optional<QByteArray>(found->second);
    });
}

// The engine is told the proxy that libcurl takes for the same variables, and never a password.
TEST(EngineProxySwitches, nameTheProxiesLibcurlTakesForTheSameVariables) {
    const struct {
        const char* what;
        Variables variables;
        QByteArrayList switches;
    } cases[] = {
        {"nothing set", {}, {"--no-proxy-server"}},
        {"http only, default scheme",
         {{"http_proxy", "proxy.example:3128"}},
         {"--proxy-server=http=http://proxy.example:3128", "--proxy-bypass-list=<-loopback>"}},
        {"libcurl never reads HTTP_PROXY", {{"HTTP_PROXY", "proxy.example:3128"}}, {"--no-proxy-server"}},
        {"upper-case https, default port of an https proxy",
         {{"HTTPS_PROXY", "https://secure.example"}},
         {"--proxy-server=https=https://secure.example:443", "--proxy-bypass-list=<-loopback>"}},
        {"lower case first",
         {{"https_proxy", "a.example:1"}, {"HTTPS_PROXY", "b.example:2"}},
         {"--proxy-server=https=http://a.example:1", "--proxy-bypass-list=<-loopback>"}},
        {"all_proxy for both, default port 1080",
         {{"all_proxy", "socks5h://socks.example"}},
         {"--proxy-server=http=socks5://socks.example:1080;https=socks5://socks.example:1080",
          "--proxy-bypass-list=<-loopback>"}},
        {"an empty variable means no proxy and is not passed over",
         {{"http_proxy", ""}, {"ALL_PROXY", "p.example:8"}},
         {"--proxy-server=https=http://p.example:8", "--proxy-bypass-list=<-loopback>"}},
        {"credentials stay out",
         {{"http_proxy", "http://user:se%40cret@p.example:8080/"}},
         {"--proxy-server=http=http://p.example:8080", "--proxy-bypass-list=<-loopback>"}},
        {"an IPv6 proxy",
         {{"http_proxy", "[::1]:3128"}},
         {"--proxy-server=http=http://[::1]:3128", "--proxy-bypass-list=<-loopback>"}},
        {"a scheme libcurl lacks names no proxy",
         {{"http_proxy", "ftp://p.example:21"}},
         {"--no-proxy-server"}},
        {"no_proxy * turns every proxy off",
         {{"http_proxy", "p.example:1"}, {"no_proxy", "*"}},
         {"--no-proxy-server"}},
        {"no_proxy names as libcurl matches them",
         {{"http_proxy", "p.example:1"},
          {"NO_PROXY", "example.com, .internal.net.,10.0.0.0/8 ,::1,fe80::/10,host:8080,*.wild,127.0.0.1/0,"
                       "10.1.2.3/33,b\xC3\xBC"
                       "cher.de,,last.example other.example,never.example"}},
         {"--proxy-server=http=http://p.example:1",
          "--proxy-bypass-list=example.com;*.example.com;internal.net;*.internal.net;10.0.0.0/8;[::1];"
          "fe80::/10;127.0.0.1;last.example;*.last.example;<-loopback>"}},
        {"no_proxy before NO_PROXY",
         {{"http_proxy", "p.example:1"}, {"no_proxy", "a.example"}, {"NO_PROXY", "b.example"}},
         {"--proxy-server=http=http://p.example:1", "--proxy-bypass-list=a.example;*.a.example;<-loopback>"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(EngineProxySwitches(EnvironmentOf(c.variables)), c.switches) << c.what;
}

TEST(ProxyEnvironment, givesLibcurlTheSameProxyAndTheLoginThatApplies) {
    const ProxyEnvironment environment = EnvironmentOf(
        {{"http_proxy", "http://user:se%40cret@p.example:8080"}, {"https_proxy", "socks5h://[::1]"}});
    const std::optional<ProxyServer> http = environment.proxyForScheme(QStringLiteral("HTTP"));
    ASSERT_TRUE(http);
    EXPECT_EQ(http->address(), QByteArray("http://p.example:8080"));
    EXPECT_EQ(environment.proxyForScheme(QStringLiteral("https"))->address(),
              QByteArray("socks5h://[::1]:1080"));
    EXPECT_FALSE(environment.proxyForScheme(QStringLiteral("ftp")));

    const ProxyLogin given{"given", "pass"};
    const ProxyLogin fromVariable = environment.loginFor(QStringLiteral("P.example"), {});
    EXPECT_EQ(fromVariable.user, QByteArray("user"));
    EXPECT_EQ(fromVariable.password, QByteArray("se@cret"));
    EXPECT_EQ(environment.loginFor(QStringLiteral("p.example"), given).user, QByteArray("given"));
    EXPECT_TRUE(environment.loginFor(QStringLiteral("other.example"), {}).user.isEmpty());
}

} // namespace
} // namespace lumora
