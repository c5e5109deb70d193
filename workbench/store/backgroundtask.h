#pragma once

#include <QObject>
#include <functional>

namespace lumora {

// Runs work on a thread of its own, so that the calling thread (the window's) goes on handling its
// events instead of waiting; done then runs on the thread of context, from its event loop, with
// work's answer. When context has gone by then, done is not called; the work itself always runs
// to its end. work must not touch anything that the calling thread changes meanwhile. The calling
// thread is the application's main thread.
void RunInBackground(QObject* context, std::function<bool()> work, std::function<void(bool)> done);

} // namespace lumora
