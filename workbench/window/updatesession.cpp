/*
 * Holds the state that outlives a single update run and lets the window wait for the list's
 * background saves, whose latest result lastSaved_ carries from the saver's signal to
 * whenLanded().
 */
#include "workbench/window/updatesession.h"

#include "workbench/history/image/screenshotchange.h"

namespace lumora {

UpdateSession::UpdateSession(WorkerSlotOptions options, SaveGate& gate, QObject* parent)
    : QObject(parent), run_(std::move(options)), saver_(gate) {
    connect(&saver_, &CoalescedListSaver::saved, this,
            [this](const QString&, bool ok, const QString&) { lastSaved_ = ok; });
}

void UpdateSession::begin() {
    stopRequested_ = false;
    failed_ = 0;
    leftOut_ = 0;
}

CaptureHistory& UpdateSession::beginHistory(const QString& projectFolder, HistoryLimits limits) {
    // The new history is built before the assignment destroys the old one; references from an
    // earlier call dangle afterwards.
    history_ = std::make_unique<CaptureHistory>(projectFolder, limits, MeasureScreenshotChange);
    return *history_;
}

void UpdateSession::requestStop() {
    stopRequested_ = true;
    run_.stop();
}

void UpdateSession::closeOverlay() {
    if (!overlay_)
        return;
    overlay_->allowClose();
    overlay_->close();
}

void UpdateSession::whenSaved(std::function<void()> then) {
    // Flushing comes before the busy test, so that a pending save is started and waited for;
    // `then` runs either inside this call or once from settled().
    saver_.flush();
    if (!saver_.busy()) {
        then();
        return;
    }
    connect(&saver_, &CoalescedListSaver::settled, this, std::move(then), Qt::SingleShotConnection);
}

void UpdateSession::whenLanded(std::function<void(bool saved)> then) {
    whenSaved([this, then = std::move(then)] { then(lastSaved_); });
}

void UpdateSession::close() {
    stopRequested_ = true;
    run_.close();
    saver_.finish();
}

} // namespace lumora
