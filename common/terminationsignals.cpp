/*
 * Carries termination signals out of the asynchronous handler: it writes the signal's number into
 * a socket pair, and a notifier on the other end drains it and emits terminationRequested. Loops
 * without events poll the same socket through takePending.
 */
#include "common/terminationsignals.h"

#include <QSocketNotifier>
#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace lumora {

namespace {

int g_pipe[2] = {-1, -1};
constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};

// Async-signal-safe: only writes one byte, the signal's number; the notifier does the rest on the
// UI thread.
void OnSignal(int sig) {
    // The interrupted code may be about to check errno, which write can change.
    const int saved = errno;
    const char byte = char(sig);
    [[maybe_unused]] const auto written = ::write(g_pipe[1], &byte, 1);
    errno = saved;
}

} // namespace

TerminationSignals::TerminationSignals(QObject* parent) : QObject(parent) {
    // Non-blocking ends keep the handler from stalling on a full buffer and let readPending's loop
    // end.
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, g_pipe) != 0)
        return;
    notifier_ = new QSocketNotifier(g_pipe[0], QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &TerminationSignals::drain);

    struct sigaction action {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int sig : kSignals)
        ::sigaction(sig, &action, nullptr);
}

TerminationSignals::~TerminationSignals() {
    // Handlers go before the descriptors they write to are closed.
    for (int sig : kSignals)
        ::signal(sig, SIG_DFL);
    for (int& fd : g_pipe) {
        if (fd >= 0)
            ::close(fd);
        fd = -1;
    }
}

bool TerminationSignals::readPending() {
    if (g_pipe[0] < 0)
        return false;
    bool any = false;
    char buffer[64];
    ssize_t n = 0;
    while ((n = ::read(g_pipe[0], buffer, sizeof buffer)) > 0) {
        any = true;
        // Later signals don't replace the first: SIGTERM (15), then SIGINT (2), leaves 15.
        if (signal_ == 0)
            signal_ = static_cast<unsigned char>(buffer[0]);
    }
    return any;
}

bool TerminationSignals::takePending() {
    return readPending();
}

void TerminationSignals::drain() {
    readPending();
    Q_EMIT terminationRequested();
}

} // namespace lumora
