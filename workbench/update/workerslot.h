#pragma once

#include "common/loadcommand.h"
#include "common/resultblock.h"
#include "common/workerchannel.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QObject>
#include <QProcess>
#include <QString>
#include <QTimer>
#include <memory>
#include <optional>

class QSocketNotifier;

namespace lumora {

struct WorkerSlotOptions {
    // The program folder: where qzupdate lies, and the folder that names the slot's socket and block.
    QString programFolder;
    // The worker program; empty means programFolder + "/qzupdate".
    QString workerProgram;
    // A worker's time from its hand-over to its result. Tests shorten it.
    int timeLimitMs = 390'000;
    // How long the search for a started worker's socket may take.
    int searchLimitMs = 4000;
    // How long the worker may take to answer its load command before the slot stops listening
    // for the answer (the result and the worker's exit are still awaited).
    int answerLimitMs = 5000;
    // A data folder other than the one beside the programs (a command-line run's): the worker is
    // told it in its environment and the slots are named after it. Empty for the workbench.
    QString dataFolder;
    // The shard of a shard run ("K-of-N"), whose slots carry it in their names; the worker is told
    // it in its environment. Empty for a whole run.
    QString shardName;
    // A file the workers' messages (stderr) are appended to; empty: the workbench's own stderr.
    QString errorLog;
};

// One worker slot on the workbench's side, driven by the event loop: it starts the slot's worker
// for one URL, connects to the worker's socket as soon as it is there, hands it the load command
// and watches the slot's result block and the worker process. Nothing here waits.
//
// The slot's URL ends in one of three ways, each reported by resultReady() with the block's 2048
// bytes: the worker completes the block ("7301"); the worker exits or cannot be started without
// a result (the block as it stands, so the merge records a failure); or the time limit passes
// (the worker is sent the quit command and the block is taken as it stands). A slot takes its next
// URL only once the previous worker process has ended: a worker that does not end by itself soon
// after its result is sent SIGTERM, and SIGKILL 2 s later.
class WorkerSlot final : public QObject {
    Q_OBJECT
public:
    // The block is checked this often while a URL is in the slot.
    static constexpr int kCheckIntervalMs = 10;
    // A worker that has delivered its result (or was stopped) gets this long to end by itself.
    static constexpr int kExitGraceMs = 1000;
    // A worker that does not go on SIGTERM gets SIGKILL after this.
    static constexpr int kTerminateGraceMs = 2000;

    WorkerSlot(int slot, WorkerSlotOptions options, QObject* parent = nullptr);
    // Kills a worker that is still running and releases the block.
    ~WorkerSlot() override;

    int slot() const { return slot_; }
    const QString& socketPath() const { return socketPath_; }
    const QByteArray& blockName() const { return blockName_; }

    // The update run's start: creates the slot's block, filled with spaces.
    bool createBlock();
    // The update run's end: removes the block; a URL still in the slot leaves it without a result.
    void releaseBlock();
    bool hasBlock() const { return block_.has_value(); }

    // True when the slot can take a URL now: it has a block, holds no URL and no worker process.
    bool available() const;
    // True while a URL is in the slot.
    bool busy() const { return busy_; }
    // True from the hand-over until the worker has answered its load command.
    bool starting() const { return busy_ && !answered_; }
    // True once the worker has answered the current URL's load command.
    bool answered() const { return answered_; }

    // Hands one URL to the slot: starts a worker and delivers the command when its socket appears.
    // False, and nothing happens, when the slot is not available().
    bool handOver(const LoadCommand& command);

    // Stopping a run: a worker that has its command is sent the quit command (without waiting for
    // it) and ends by itself, or is ended after the exit grace time; one that has not is ended. The
    // URL leaves the slot without a result.
    void abandon();

    // Ends the slot's worker process if it is still alive: SIGTERM now, SIGKILL 2 s later.
    void endWorker();

    // The current worker's process id, 0 when there is none.
    qint64 workerProcessId() const;

Q_SIGNALS:
    // The URL's result: the block's 2048 bytes. The block is spaces again and the slot holds no URL.
    void resultReady(const QByteArray& blockText);
    // The slot has become available() again.
    void becameAvailable();

private:
    void startWorker();
    void searchSocket();
    void readAnswer();
    void dropConnection();
    void checkBlock();
    void timeLimitReached();
    void workerEnded();
    void takeResult();
    void stopTimers();

    int slot_;
    WorkerSlotOptions options_;
    QString socketPath_;
    QByteArray blockName_;
    std::optional<ResultBlock> block_;
    QProcess* process_ = nullptr;
    std::optional<WorkerConnection> connection_;
    QSocketNotifier* answerNotifier_ = nullptr;
    QByteArray commandText_;
    bool busy_ = false;
    bool commandSent_ = false;
    bool answered_ = false;
    QElapsedTimer searchBegan_;
    QTimer searchTimer_;
    QTimer answerTimer_;
    QTimer checkTimer_;
    QTimer limitTimer_;
    QTimer exitGraceTimer_;
    QTimer killTimer_;
};

} // namespace lumora
