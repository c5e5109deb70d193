#pragma once

#include "common/proxyenvironment.h"

#include <QByteArray>
#include <QString>
#include <functional>

namespace lumora {

// The Chromium flags with the proxy switches that the environment's proxy variables give
// (EngineProxySwitches) in place of any proxy switches they held, so that the engine and libcurl
// choose the same proxy. A child process that inherits the flags gets them replaced again.
QByteArray WithEngineProxySwitches(const QByteArray& flags, const ProxyEnvironment& environment);

// Where the pages of the engine find the user name and password for a proxy that asks for them:
// the worker gives those of its load command, the workbench those of its settings when the proxy
// is on. Set once per program, on the GUI thread; an empty source answers no user name.
using ProxyLoginSource = std::function<ProxyLogin()>;
void SetEngineProxyLoginSource(ProxyLoginSource source);

// What the engine answers the proxy on the host: the source's user name and password, or when it
// gives no user name those written into the proxy variable (as libcurl does).
ProxyLogin EngineProxyLogin(const QString& proxyHost);

} // namespace lumora
