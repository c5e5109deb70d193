#pragma once

#include "workbench/dialogs/stopfrm.h"
#include "workbench/history/capturehistory.h"
#include "workbench/store/coalescedsave.h"
#include "workbench/update/updaterun.h"

#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>

namespace lumora {

// What the main window keeps of its update run: the run and its worker slots, the coalesced
// background saves of the URL list, the failed count, the stop request and the overlay that shows
// while a stopped run winds down. It lives as long as the window, so that the next run and the
// window's close find the workers and saves an earlier run left behind.
class UpdateSession final : public QObject {
    Q_OBJECT
public:
    UpdateSession(WorkerSlotOptions options, SaveGate& gate, QObject* parent = nullptr);

    UpdateRun& run() { return run_; }
    CoalescedListSaver& saver() { return saver_; }

    // A new run: the stop request and the failed and left-out counts start afresh.
    void begin();

    // The history of the new run over the project in projectFolder; the one of the run before
    // goes (its comparisons are waited for).
    CaptureHistory& beginHistory(const QString& projectFolder, HistoryLimits limits);
    CaptureHistory* history() const { return history_.get(); }

    bool stopRequested() const { return stopRequested_; }
    // Marks the stop request; a run under way stops at once (busy workers are told to quit) and
    // its finished() follows from the event loop.
    void requestStop();

    // One more merged URL recorded as failed; answers the new count.
    int countFailure() { return ++failed_; }
    // One more URL the run left out because its worker's command could not be made (the
    // project's folders cannot be created).
    void countLeftOut() { ++leftOut_; }
    int leftOut() const { return leftOut_; }

    void setOverlay(TStopFrm* overlay) { overlay_ = overlay; }
    TStopFrm* overlay() const { return overlay_; }
    // Lets the overlay close and closes it (it goes about 100 ms later).
    void closeOverlay();

    // Writes the pending save of the URL list now and calls `then` once every save has landed:
    // at once when none is pending or running.
    void whenSaved(std::function<void()> then);
    // The same, and `then` hears whether the last save that landed wrote its list.
    void whenLanded(std::function<void(bool saved)> then);
    // Blocks until the background saves have landed: before the window reads or writes the list
    // file itself, so that an older list never lands after a newer one.
    void settleSaves() { saver_.finish(); }

    // The program ends: a run under way ends without its end steps, every worker is ended and
    // the pending save is written and waited for.
    void close();

private:
    UpdateRun run_;
    std::unique_ptr<CaptureHistory> history_;
    CoalescedListSaver saver_;
    QPointer<TStopFrm> overlay_;
    int failed_ = 0;
    int leftOut_ = 0;
    bool lastSaved_ = true;
    bool stopRequested_ = false;
};

} // namespace lumora
