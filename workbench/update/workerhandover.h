#pragma once

#include "common/loadcommand.h"
#include "common/resultblock.h"
#include "common/resultrecord.h"
#include "common/secondscounter.h"

#include <QByteArray>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

class QProcess;

namespace lumora {

// The pause of the update's polling loops on the GUI thread: processes pending events, then sleeps.
void ProcessEventsAndSleep(int milliseconds);

struct WorkerHandoverOptions {
    // The program folder: where qzupdate lies, and the folder that names the slot's socket and block.
    QString programFolder;
    // The worker program; empty means programFolder + "/qzupdate".
    QString workerProgram;
    // Counts whole seconds for the worker search and the slot's time limit. Must outlive the hand-over.
    const SecondsClock* clock = nullptr;
    // Ends the worker search early; empty: never.
    std::function<bool()> isClosing;
    // The short pauses between tries; empty: ProcessEventsAndSleep.
    std::function<void(int milliseconds)> pause;
    // How long a command may wait for the worker's answer.
    int answerTimeoutMs = 5000;
};

struct HandoverPoll {
    enum class State {
        Idle,      // no URL in the slot
        Waiting,   // the worker is still at it
        TimeLimit, // the slot's time ran out: quit sent, block completed; the next poll takes it
        Complete,  // the result is taken and the block is spaces again; the slot is free
    };
    State state = State::Idle;
    QByteArray blockText; // Complete: the block's 2048 bytes, marker included
    ResultValues values;  // Complete: its fields, trimmed
};

// One worker slot on the workbench's side: starts the slot's worker for one URL, hands it the load
// command and watches the slot's result block until the worker has completed it or the slot's time
// is up. The update run owns one per slot and calls it from its polling loop; nothing here reports
// to the user.
class WorkerHandover {
public:
    // A slot's worker gets 390 seconds counted from its load command.
    static constexpr qint64 kTimeLimitSeconds = 390;
    // The search for the worker's socket gives up once the clock has moved on by more than this.
    static constexpr qint64 kSearchSeconds = 3;
    static constexpr int kTryPauseMs = 50;
    // A worker that does not go on SIGTERM gets SIGKILL after this.
    static constexpr int kTerminateGraceMs = 2000;

    WorkerHandover(int slot, WorkerHandoverOptions options);
    // Ends a worker that is still running and releases the block.
    ~WorkerHandover();
    WorkerHandover(const WorkerHandover&) = delete;
    WorkerHandover& operator=(const WorkerHandover&) = delete;

    int slot() const { return slot_; }
    const QString& socketPath() const { return socketPath_; }
    const QByteArray& blockName() const { return blockName_; }

    // The update run's start: creates the slot's block, filled with spaces.
    bool createBlock();
    // The update run's end: removes the block; a busy slot becomes free without a result.
    void releaseBlock();
    bool hasBlock() const { return block_.has_value(); }

    // Hands one URL to the slot: ends the slot's previous worker if it still runs, empties the block,
    // starts a new worker, looks for its socket and sends the load command. The slot is busy from
    // here on even when the worker could not be started or found (its time limit frees it). True
    // when the worker answered the command; false too without a block, and then the slot stays free.
    bool handOver(const LoadCommand& command);

    // Takes a completed result, or acts on the time limit. See HandoverPoll.
    HandoverPoll poll();

    // Stopping a run: sends the quit command (one try) and frees the slot without its result.
    void abandon();

    // Ends the slot's worker process if it is still alive: SIGTERM, then SIGKILL after 2 s.
    void endWorker();

    bool busy() const { return busy_; }
    // The clock's value when the last load command went out (or the search gave up).
    qint64 commandSentAt() const { return sentAt_; }
    // The current worker's process id, 0 when there is none.
    qint64 workerProcessId() const;

private:
    bool startWorker();
    bool deliverLoadCommand(const QByteArray& commandText);
    bool sendQuit();
    void pause(int milliseconds);
    bool closing() const { return options_.isClosing && options_.isClosing(); }

    int slot_;
    WorkerHandoverOptions options_;
    QString socketPath_;
    QByteArray blockName_;
    std::optional<ResultBlock> block_;
    std::unique_ptr<QProcess> process_;
    bool busy_ = false;
    bool timeLimitActed_ = false;
    qint64 sentAt_ = 0;
};

} // namespace lumora
