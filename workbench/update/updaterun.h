#pragma once

#include "common/loadcommand.h"
#include "common/workerslots.h"
#include "workbench/update/workerslot.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QTimer>
#include <array>
#include <functional>
#include <memory>
#include <optional>

namespace lumora {

// Which rows a run takes: all, all from the first selected one on, or only the selected ones.
struct UpdateChoice {
    bool startFromSelected = false;
    bool updateSelected = false;
};

// What the run needs from the window that owns it. Every function is called on the run's thread.
struct UpdateRunHost {
    std::function<qsizetype()> rowCount;
    std::function<bool(qsizetype row)> isSelected;
    // The load command of a display row; empty when the row cannot be updated now (its project
    // folders are missing and cannot be made): the row is then skipped.
    std::function<std::optional<LoadCommand>(qsizetype row)> commandFor;
    // The row went to a worker: mark it as being updated.
    std::function<void(qsizetype row)> handedOver;
    // A worker's result for the row: merge it, save it, show it, advance the progress.
    std::function<void(qsizetype row, const QByteArray& blockText)> merge;
    // Read afresh on every dispatch pass.
    std::function<int()> threadCount;
};

// The update run over the URL list, driven by the event loop: hands the chosen rows, in display
// order, to up to ten worker slots whenever one is free, and hands every result to the host as it
// comes. Nothing in it waits; finished() tells the end. The slots live as long as this object, so
// that a run can end the workers a previous run left behind.
class UpdateRun final : public QObject {
    Q_OBJECT
public:
    enum class End {
        Finished, // every chosen row was handed over and every worker's result taken
        Stopped,  // stop() ended it; busy workers were told to quit
        Closing,  // close() ended it: the program is ending, the workers are being ended
    };
    Q_ENUM(End)
    // The dispatch pass also runs on this timer, so that a raised thread count is seen.
    static constexpr int kPassIntervalMs = 10;

    explicit UpdateRun(WorkerSlotOptions options, QObject* parent = nullptr);
    ~UpdateRun() override;

    // How many rows a run with this choice takes.
    static qsizetype CountRows(const UpdateRunHost& host, const UpdateChoice& choice);

    enum class Start {
        Started,
        AlreadyRunning,
        NoResultBlocks, // a result block could not be made: nothing was handed out (blockError())
    };
    // Begins a run: ends the workers an earlier run left behind, creates the blocks and hands out
    // the first rows. finished() follows a run that started, also one with nothing to do.
    [[nodiscard]] Start start(UpdateRunHost host, const UpdateChoice& choice);
    // Why the blocks of the last start could not be made.
    const QString& blockError() const { return blockError_; }
    bool running() const { return running_; }

    // The stop request: no more hand-overs; busy workers are told to quit; finished(Stopped).
    void stop();
    // The program is ending: every worker is ended; finished(Closing), without the end steps.
    void close();

    // At most this many workers may be starting at once (handed over, not yet answered); 0 for
    // no bound beyond the thread count.
    void setMaxStarting(int count) { maxStarting_ = count; }

    WorkerSlot& slot(int index) { return *slots_[size_t(index)]; }

Q_SIGNALS:
    // Sent from the event loop once the run is over.
    void finished(lumora::UpdateRun::End end);

private:
    // Ends every slot's worker that is still alive, without waiting for it.
    void endWorkers();
    void pass();
    // Hands the next row to a free slot; false when none could be handed over now.
    bool dispatch();
    void resultOf(int slot, const QByteArray& blockText);
    bool anyBusy() const;
    int startingCount() const;
    void finish(End end);

    std::array<std::unique_ptr<WorkerSlot>, kWorkerSlotCount> slots_;
    std::array<qsizetype, kWorkerSlotCount> rowOfSlot_{};
    UpdateRunHost host_;
    UpdateChoice choice_;
    QTimer passTimer_;
    QTimer nextPass_;
    qsizetype nextRow_ = 0;
    bool anyHandedOver_ = false;
    bool running_ = false;
    bool inPass_ = false;
    bool passAgain_ = false;
    int maxStarting_ = 0;
    QString blockError_;
};

} // namespace lumora
