#include "cli/runstop.h"

#include <QMetaObject>

namespace lumora::cli {

RunStop::RunStop(CliStreams& streams, QObject* parent) : QObject(parent), streams_(streams) {
    connect(&signals_, &TerminationSignals::terminationRequested, this,
            [this] { request(signals_.signalNumber()); });
    // stdout is lost in the middle of a write, deep in whatever reported a result: the stop
    // comes from the event loop.
    streams_.outputLost = [this] {
        QMetaObject::invokeMethod(
            this, [this] { request(0); }, Qt::QueuedConnection);
    };
    if (streams_.outLost())
        streams_.outputLost();
}

RunStop::~RunStop() {
    streams_.outputLost = nullptr;
}

bool RunStop::poll() {
    if (!requested_ && signals_.takePending())
        request(signals_.signalNumber());
    if (!requested_ && streams_.outLost())
        request(0); // writeOut has kept SIGPIPE for a closed pipe
    return requested_;
}

void RunStop::request(int signal) {
    if (streams_.stopSignal == 0 && signal > 0)
        streams_.stopSignal = signal;
    if (requested_)
        return;
    requested_ = true;
    Q_EMIT stopRequested();
}

} // namespace lumora::cli
