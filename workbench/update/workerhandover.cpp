/*
 * Drives one worker process through one URL at a time, using a socket for commands and a result
 * block for the outcome. createBlock() has to come first; handOver() then blocks while it starts
 * the program, finds its socket and sends the command, and later poll() calls read the block.
 * busy_ links these steps: it is set before the worker starts and cleared when a result is taken,
 * the slot is abandoned or the block is released. The pauses may process events, so other code of
 * the program can run in the middle of handOver().
 */
#include "workbench/update/workerhandover.h"

#include "common/workerchannel.h"
#include "common/workerslots.h"

#include <QCoreApplication>
#include <QProcess>
#include <QThread>

namespace lumora {

namespace {

// Starting a program is quick; this only bounds a system that is thrashing.
constexpr int kStartTimeoutMs = 10000;

} // namespace

void ProcessEventsAndSleep(int milliseconds) {
    QCoreApplication::processEvents();
    QThread::msleep(static_cast<unsigned long>(milliseconds));
}

WorkerHandover::WorkerHandover(int slot, WorkerHandoverOptions options)
    : slot_(slot), options_(std::move(options)) {
    if (options_.workerProgram.isEmpty())
        options_.workerProgram = options_.programFolder + QStringLiteral("/qzupdate");
    const QString workerNamespace = WorkerNamespace(options_.programFolder);
    socketPath_ = WorkerSocketPath(workerNamespace, slot_);
    blockName_ = ResultBlockName(workerNamespace, slot_);
}

WorkerHandover::~WorkerHandover() {
    // Runs before the members are destroyed, so the process is ended while the block still exists.
    endWorker();
}

bool WorkerHandover::createBlock() {
    releaseBlock();
    block_ = ResultBlock::Create(blockName_);
    return block_.has_value();
}

void WorkerHandover::releaseBlock() {
    block_.reset();
    busy_ = false;
}

bool WorkerHandover::handOver(const LoadCommand& command) {
    if (!block_ || !options_.clock)
        return false;
    // A late write of the previous worker must not be taken for the new worker's result.
    endWorker();
    block_->fillSpaces();
    // Set before the start is tried, so a failed start still leaves a busy slot for poll() to
    // bring to its time limit.
    busy_ = true;
    timeLimitActed_ = false;
    bool delivered = false;
    if (startWorker())
        delivered = deliverLoadCommand(EncodeLoadCommand(command));
    // Taken after the delivery attempt, successful or not, so the time spent searching for the
    // socket does not count towards the limit.
    sentAt_ = options_.clock->seconds();
    return delivered;
}

HandoverPoll WorkerHandover::poll() {
    HandoverPoll result;
    if (!busy_ || !block_)
        return result;
    if (block_->isComplete()) {
        result.state = HandoverPoll::State::Complete;
        result.blockText = block_->read();
        result.values = ParseResultRecord(result.blockText);
        block_->fillSpaces();
        busy_ = false;
        return result;
    }
    // With a command sent at second 100, this acts from second 490 on. The flag keeps quit from
    // being sent twice, and marking the block complete lets the next poll take whatever text it
    // holds.
    if (!timeLimitActed_ && options_.clock->seconds() - sentAt_ >= kTimeLimitSeconds) {
        sendQuit();
        block_->markComplete();
        timeLimitActed_ = true;
        result.state = HandoverPoll::State::TimeLimit;
        return result;
    }
    result.state = HandoverPoll::State::Waiting;
    return result;
}

void WorkerHandover::abandon() {
    if (!busy_)
        return;
    sendQuit();
    // The process is left running here; the next handOver() or the destructor ends it if it has
    // not gone by then.
    busy_ = false;
}

void WorkerHandover::endWorker() {
    if (!process_)
        return;
    if (process_->state() != QProcess::NotRunning) {
        process_->terminate();
        // Each wait blocks for up to 2 seconds, so a stubborn worker can hold the caller for about
        // 4.
        if (!process_->waitForFinished(kTerminateGraceMs)) {
            process_->kill();
            process_->waitForFinished(kTerminateGraceMs);
        }
    }
    process_.reset();
    // A worker ended by a signal had no chance to remove its socket.
    RemoveStaleSocket(socketPath_);
}

qint64 WorkerHandover::workerProcessId() const {
    return process_ ? process_->processId() : 0;
}

bool WorkerHandover::startWorker() {
    process_ = std::make_unique<QProcess>();
    process_->setProgram(options_.workerProgram);
    process_->setArguments({WorkerArgument(slot_)});
    process_->setStandardInputFile(QProcess::nullDevice());
    process_->setStandardOutputFile(QProcess::nullDevice());
    process_->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process_->start();
    if (process_->waitForStarted(kStartTimeoutMs))
        return true;
    process_.reset();
    return false;
}

bool WorkerHandover::deliverLoadCommand(const QByteArray& commandText) {
    // Finding the worker means connecting to its socket, which it opens once it is up.
    const qint64 firstTry = options_.clock->seconds();
    std::optional<WorkerConnection> connection;
    for (;;) {
        connection = WorkerConnection::Connect(socketPath_);
        if (connection)
            break;
        pause(kTryPauseMs);
        // The clock counts whole seconds: a search begun at 10 still tries at 13 and gives up at
        // 14.
        if (options_.clock->seconds() - firstTry > kSearchSeconds || closing())
            return false;
    }
    const bool answered =
        !commandText.isEmpty() && connection->send(kLoadTag, commandText, options_.answerTimeoutMs);
    pause(kTryPauseMs);
    return answered;
}

bool WorkerHandover::sendQuit() {
    return SendFrame(socketPath_, kQuitTag, QuitCommandData(), options_.answerTimeoutMs);
}

void WorkerHandover::pause(int milliseconds) {
    if (options_.pause)
        options_.pause(milliseconds);
    else
        ProcessEventsAndSleep(milliseconds);
}

} // namespace lumora
