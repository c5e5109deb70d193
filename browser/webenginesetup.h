#pragma once

#include <QByteArray>

namespace lumora {

// Prepares the process for Qt WebEngine. Call it before the application object exists:
// Chromium reads its flags and the sandbox switch when the first page is made, and Qt wants
// shared OpenGL contexts decided before the application starts.
//
// - Chromium refuses to run as root with its sandbox, so for an effective user id of 0 the
//   sandbox is switched off (QTWEBENGINE_DISABLE_SANDBOX=1).
// - Flags that keep Chromium's own traffic off the network (background requests, component
//   updates, sync, first-run tasks) are appended to QTWEBENGINE_CHROMIUM_FLAGS, after any
//   flags the caller set there, each only once.
// - The engine takes the proxy that the environment's proxy variables name, as libcurl does
//   (WithEngineProxySwitches).
// - The variable the engine adds to the environment as it starts is set beforehand, so that the
//   engine's start never grows the environment while other threads read it.
// - The engine's report of its graphics set-up is silenced.
void PrepareWebEngineEnvironment();

// The Chromium flags with those that keep its own traffic off the network appended, in order,
// each one only when it is not there yet.
QByteArray WithQuietNetworkFlags(const QByteArray& flags);
// The engine flags with each wanted flag added once, after the caller's own.
QByteArray WithEngineFlags(const QByteArray& flags, const QList<QByteArray>& wanted);

} // namespace lumora
