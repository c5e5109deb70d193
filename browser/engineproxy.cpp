/*
 * Replaces the proxy switches in a Chromium flag string with those of the environment, and answers
 * a proxy's request for a login. The login source is shared by the whole process and asked anew at
 * each call.
 */
#include "browser/engineproxy.h"

#include <QByteArrayList>

namespace lumora {

namespace {

ProxyLoginSource& LoginSource() {
    static ProxyLoginSource source;
    return source;
}

bool IsProxySwitch(const QByteArray& flag) {
    return flag == "--no-proxy-server" || flag == "--proxy-auto-detect" ||
           flag.startsWith("--proxy-server=") || flag.startsWith("--proxy-bypass-list=") ||
           flag.startsWith("--proxy-pac-url=");
}

} // namespace

QByteArray WithEngineProxySwitches(const QByteArray& flags, const ProxyEnvironment& environment) {
    QByteArrayList kept;
    for (const QByteArray& flag : flags.split(' ')) {
        if (!flag.isEmpty() && !IsProxySwitch(flag))
            kept.append(flag);
    }
    return (kept + EngineProxySwitches(environment)).join(' ');
}

void SetEngineProxyLoginSource(ProxyLoginSource source) {
    LoginSource() = std::move(source);
}

ProxyLogin EngineProxyLogin(const QString& proxyHost) {
    // Calling an empty std::function would throw, so an unset source counts as an empty login.
    const ProxyLogin given = LoginSource() ? LoginSource()() : ProxyLogin{};
    return ProxyEnvironment::Read().loginFor(proxyHost, given);
}

} // namespace lumora
