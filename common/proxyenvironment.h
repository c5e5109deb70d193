#pragma once

#include <QByteArray>
#include <QByteArrayList>
#include <QString>
#include <functional>
#include <optional>

// The proxy of both programs. It is chosen by the standard environment variables, read as libcurl
// reads them, once for every user of the network: libcurl's requests (status checks, downloads)
// and the browser engine (the worker's page, the workbench's browsers) go through the same proxy
// for the same address, or both go straight to the server. A proxy that asks for a user name and
// password gets the same ones from both.
namespace lumora {

// What the programs answer a proxy that asks who is there. The user name and password go to the
// proxy only: never into an address, a command line or a log.
struct ProxyLogin {
    QByteArray user;
    QByteArray password;
};

// A proxy that a variable names: "[scheme://][user[:password]@]host[:port]".
struct ProxyServer {
    QString scheme;   // "http" (also when none is written), "https", "socks4", "socks4a", "socks5", "socks5h"
    QString host;     // an IPv6 address without its brackets
    int port = 0;     // as written, else 1080 (443 for an https proxy), as libcurl assumes
    ProxyLogin login; // the user name and password written into the variable, decoded

    // "scheme://host:port", without the user name and password, for libcurl.
    QByteArray address() const;
};

// The proxy variables of the environment, as libcurl reads them:
// - for http addresses: http_proxy (never HTTP_PROXY), else all_proxy, else ALL_PROXY;
// - for https addresses: https_proxy, else HTTPS_PROXY, else all_proxy, else ALL_PROXY;
// - hosts that go straight to the server: no_proxy, else NO_PROXY.
// A variable that is set but empty means "no proxy" and is not passed over for the next one.
struct ProxyEnvironment {
    using Lookup = std::function<std::optional<QByteArray>(const char* name)>;

    // From the process's environment.
    static ProxyEnvironment Read();
    // From any source of variables (tests); an empty optional is a variable that is not set.
    static ProxyEnvironment Read(const Lookup& lookup);

    // The proxy for addresses of the scheme ("http" or "https"); none for another scheme, when
    // the variables name none, or when the value names no usable proxy.
    std::optional<ProxyServer> proxyForScheme(const QString& scheme) const;

    // The user name and password for the proxy on the host: the given ones when a user name is
    // given; otherwise those written into the variable that names that proxy; else none.
    ProxyLogin loginFor(const QString& proxyHost, const ProxyLogin& given) const;

    QByteArray http;    // the value chosen for http addresses; empty: none
    QByteArray https;   // the value chosen for https addresses; empty: none
    QByteArray noProxy; // the hosts that go straight to the server, as written
};

// Reads a proxy value as libcurl does; none when it names no host or a scheme libcurl lacks.
std::optional<ProxyServer> ParseProxyServer(const QByteArray& value);

// The Chromium switches that make the browser engine choose as libcurl does for the same
// variables: a proxy per scheme, the no_proxy hosts as bypass rules (a name also covers its
// subdomains, as in libcurl), and loopback addresses proxied as well unless no_proxy lists them
// (Chromium alone would never proxy them). "--no-proxy-server" when nothing is proxied. The
// switches never hold a user name or password.
QByteArrayList EngineProxySwitches(const ProxyEnvironment& environment);

} // namespace lumora
