/*
 * Every event delivery passes through one try block, so a throwing handler loses its own event,
 * not the event loop.
 */
#include "worker/workerapplication.h"

#include <cstdio>
#include <exception>

namespace lumora {

WorkerApplication::WorkerApplication(int& argc, char** argv) : QApplication(argc, argv) {
    // Otherwise closing the last window would quit the worker.
    setQuitOnLastWindowClosed(false);
}

bool WorkerApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& error) {
        report(error.what());
    } catch (...) {
        report("unknown error");
    }
    // Reached only after an exception; the event counts as unhandled.
    return false;
}

void WorkerApplication::report(const char* text) const {
    // Off until setShowErrors(true), so earlier errors are dropped.
    if (showErrors_)
        std::fprintf(stderr, "qzupdate: %s\n", text);
}

} // namespace lumora
