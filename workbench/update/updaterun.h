#pragma once

#include "common/loadcommand.h"
#include "common/workerslots.h"
#include "workbench/update/workerhandover.h"

#include <QByteArray>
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

// What the run needs from the window that owns it. Every function is called on the GUI thread.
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
    // Read afresh on every polling pass.
    std::function<int()> threadCount;
    std::function<bool()> stopRequested;
    std::function<bool()> closing;
    // One polling pause, ProcessEventsAndSleep or one that does the same.
    std::function<void(int ms)> pause;
};

// The update run over the URL list: hands the chosen rows, in display order, to up to ten worker
// slots, polls the slots' result blocks, and hands every finished result to the host. The slots
// live as long as this object, so that a run can end the workers a previous run left behind.
class UpdateRun {
public:
    enum class End {
        Finished, // every chosen row was handed over and every worker's result taken
        Stopped,  // the stop request ended it; busy workers were told to quit
        Closing,  // the program is closing; nothing more was done
    };
    static constexpr int kPollPauseMs = 10;

    explicit UpdateRun(WorkerHandoverOptions options);
    ~UpdateRun();

    // How many rows a run with this choice takes.
    static qsizetype CountRows(const UpdateRunHost& host, const UpdateChoice& choice);

    // Runs the update; returns when it is over. The blocks exist only while it runs.
    End run(const UpdateRunHost& host, const UpdateChoice& choice);

    WorkerHandover& slot(int index) { return *slots_[size_t(index)]; }

    // Ends every slot's worker that is still alive. Safe while a run is on the stack (the program
    // is ending): the slots stay, and the run ends at its next look at the closing flag.
    void endWorkers();

private:
    // One polling pass over the slots below `slotLimit`: takes finished results and acts on time
    // limits. True when a slot acted; *freeSlot is the first free slot found, or -1.
    bool pollSlots(const UpdateRunHost& host, int slotLimit, int* freeSlot);
    std::optional<End> interrupted(const UpdateRunHost& host) const;
    void releaseBlocks();

    std::array<std::unique_ptr<WorkerHandover>, kWorkerSlotCount> slots_;
    std::array<qsizetype, kWorkerSlotCount> rowOfSlot_{};
};

} // namespace lumora
