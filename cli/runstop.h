#pragma once

#include "cli/clisession.h"
#include "common/terminationsignals.h"

#include <QObject>

namespace lumora::cli {

// What stops a command that runs for a while: SIGINT, SIGTERM, SIGHUP, or the reader of stdout
// going away (a pipe closed early). The first of them is kept in the streams' stopSignal, which
// makes the exit status 128 + its number. One per command, for as long as it runs.
class RunStop final : public QObject {
    Q_OBJECT
public:
    explicit RunStop(CliStreams& streams, QObject* parent = nullptr);
    ~RunStop() override;
    RunStop(const RunStop&) = delete;
    RunStop& operator=(const RunStop&) = delete;

    bool requested() const { return requested_; }
    // For a loop that runs without the event loop: takes what came meanwhile; true once a stop is
    // asked for (stopRequested is emitted as well).
    bool poll();

Q_SIGNALS:
    // Once, from the event loop.
    void stopRequested();

private:
    void request(int signal);

    CliStreams& streams_;
    TerminationSignals signals_;
    bool requested_ = false;
};

} // namespace lumora::cli
