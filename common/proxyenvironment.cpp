#include "common/proxyenvironment.h"

#include <QUrl>
#include <algorithm>
#include <arpa/inet.h>

namespace lumora {

namespace {

std::optional<QByteArray> FromProcess(const char* name) {
    if (!qEnvironmentVariableIsSet(name))
        return std::nullopt;
    return qgetenv(name);
}

// The first of the variables that is set, empty or not; empty when none is.
QByteArray FirstSet(const ProxyEnvironment::Lookup& lookup, std::initializer_list<const char*> names) {
    for (const char* name : names) {
        if (std::optional<QByteArray> value = lookup(name))
            return *value;
    }
    return {};
}

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

// The names of no_proxy as libcurl walks them: separated by commas, blanks around them skipped;
// a name followed by a blank and no comma is the last one read.
QByteArrayList NoProxyNames(const QByteArray& noProxy) {
    QByteArrayList names;
    qsizetype p = 0;
    const qsizetype n = noProxy.size();
    while (p < n) {
        while (p < n && IsBlank(noProxy[p]))
            ++p;
        const qsizetype start = p;
        while (p < n && !IsBlank(noProxy[p]) && noProxy[p] != ',')
            ++p;
        if (p > start)
            names.append(noProxy.mid(start, p - start));
        while (p < n && IsBlank(noProxy[p]))
            ++p;
        if (p >= n || noProxy[p] != ',')
            break;
        while (p < n && noProxy[p] == ',')
            ++p;
    }
    return names;
}

bool IsAddress(int family, const QByteArray& text) {
    unsigned char buffer[16];
    return inet_pton(family, text.constData(), buffer) == 1;
}

// The prefix length after "/" as libcurl reads it (atoi): the leading digits, 0 when none.
int PrefixBits(const QByteArray& text) {
    int bits = 0;
    for (char c : text) {
        if (c < '0' || c > '9' || bits > 1000)
            break;
        bits = bits * 10 + (c - '0');
    }
    return bits;
}

// An address name of no_proxy (with an optional "/bits") as a Chromium bypass rule that covers
// the same addresses as in libcurl, where no bits (or 0) means the one address: none when the
// name is no address, an empty rule when it is one that matches nothing (more bits than the
// address has).
std::optional<QByteArray> AddressRule(const QByteArray& name) {
    const qsizetype slash = name.indexOf('/');
    const QByteArray address = slash < 0 ? name : name.left(slash);
    const int bits = slash < 0 ? 0 : PrefixBits(name.mid(slash + 1));
    const QByteArray range = address + '/' + QByteArray::number(bits);
    if (IsAddress(AF_INET, address)) {
        if (bits > 32)
            return QByteArray();
        return bits == 0 || bits == 32 ? address : range;
    }
    if (IsAddress(AF_INET6, address)) {
        if (bits > 128)
            return QByteArray();
        return bits == 0 || bits == 128 ? QByteArray('[' + address + ']') : range;
    }
    return std::nullopt;
}

bool IsHostNameCharacter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '.' || c == '_';
}

// A no_proxy name as Chromium bypass rules: an address (or address range) as such; a host name,
// its leading and trailing dot dropped, for itself and its subdomains. A name that libcurl could
// never match against a host (a port, a wildcard, a character no host name has) gives none.
QByteArrayList BypassRules(const QByteArray& name) {
    if (const std::optional<QByteArray> address = AddressRule(name))
        return address->isEmpty() ? QByteArrayList() : QByteArrayList{*address};
    QByteArray host = name;
    if (host.endsWith('.'))
        host.chop(1);
    if (host.startsWith('.'))
        host.remove(0, 1);
    if (host.isEmpty() || !std::all_of(host.begin(), host.end(), IsHostNameCharacter) || AddressRule(host))
        return {};
    return {host, "*." + host};
}

// The proxy as Chromium names it: "scheme://host:port".
QByteArray EngineProxyUri(const ProxyServer& proxy) {
    QByteArray scheme = "http";
    if (proxy.scheme == u"https")
        scheme = "https";
    else if (proxy.scheme.startsWith(u"socks4"))
        scheme = "socks4";
    else if (proxy.scheme.startsWith(u"socks5"))
        scheme = "socks5";
    ProxyServer shown = proxy;
    shown.scheme = QString::fromLatin1(scheme);
    return shown.address();
}

} // namespace

QByteArray ProxyServer::address() const {
    const QString shownHost = host.contains(u':') ? u'[' + host + u']' : host;
    return (scheme + u"://" + shownHost + u':' + QString::number(port)).toUtf8();
}

std::optional<ProxyServer> ParseProxyServer(const QByteArray& value) {
    const QByteArray trimmed = value.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    const QUrl url(QString::fromUtf8(trimmed.contains("://") ? trimmed : "http://" + trimmed),
                   QUrl::TolerantMode);
    ProxyServer proxy;
    proxy.scheme = url.scheme().toLower();
    static const QStringList kSchemes = {QStringLiteral("http"),   QStringLiteral("https"),
                                         QStringLiteral("socks4"), QStringLiteral("socks4a"),
                                         QStringLiteral("socks5"), QStringLiteral("socks5h")};
    if (!url.isValid() || !kSchemes.contains(proxy.scheme))
        return std::nullopt;
    proxy.host = url.host(QUrl::FullyEncoded);
    if (proxy.host.isEmpty())
        return std::nullopt;
    proxy.port = url.port(proxy.scheme == u"https" ? 443 : 1080);
    proxy.login.user = url.userName(QUrl::FullyDecoded).toUtf8();
    proxy.login.password = url.password(QUrl::FullyDecoded).toUtf8();
    return proxy;
}

ProxyEnvironment ProxyEnvironment::Read() {
    return Read(&FromProcess);
}

ProxyEnvironment ProxyEnvironment::Read(const Lookup& lookup) {
    ProxyEnvironment environment;
    // libcurl leaves HTTP_PROXY alone: under CGI it would be the client's "Proxy:" header.
    environment.http = FirstSet(lookup, {"http_proxy", "all_proxy", "ALL_PROXY"});
    environment.https = FirstSet(lookup, {"https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"});
    environment.noProxy = FirstSet(lookup, {"no_proxy", "NO_PROXY"});
    return environment;
}

std::optional<ProxyServer> ProxyEnvironment::proxyForScheme(const QString& scheme) const {
    if (scheme.compare(u"http", Qt::CaseInsensitive) == 0)
        return ParseProxyServer(http);
    if (scheme.compare(u"https", Qt::CaseInsensitive) == 0)
        return ParseProxyServer(https);
    return std::nullopt;
}

ProxyLogin ProxyEnvironment::loginFor(const QString& proxyHost, const ProxyLogin& given) const {
    if (!given.user.isEmpty())
        return given;
    for (const QByteArray& value : {http, https}) {
        const std::optional<ProxyServer> proxy = ParseProxyServer(value);
        if (proxy && !proxy->login.user.isEmpty() && proxy->host.compare(proxyHost, Qt::CaseInsensitive) == 0)
            return proxy->login;
    }
    return {};
}

QByteArrayList EngineProxySwitches(const ProxyEnvironment& environment) {
    const std::optional<ProxyServer> http = environment.proxyForScheme(QStringLiteral("http"));
    const std::optional<ProxyServer> https = environment.proxyForScheme(QStringLiteral("https"));
    if ((!http && !https) || environment.noProxy == "*")
        return {QByteArrayLiteral("--no-proxy-server")};
    QByteArrayList schemes;
    if (http)
        schemes.append("http=" + EngineProxyUri(*http));
    if (https)
        schemes.append("https=" + EngineProxyUri(*https));
    QByteArrayList bypass;
    for (const QByteArray& name : NoProxyNames(environment.noProxy))
        bypass += BypassRules(name);
    bypass.append("<-loopback>");
    return {"--proxy-server=" + schemes.join(';'), "--proxy-bypass-list=" + bypass.join(';')};
}

} // namespace lumora
