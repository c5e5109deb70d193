#include "workbench/store/coalescedsave.h"

#include "workbench/store/listfile.h"

#include <QMetaObject>
#include <utility>

namespace lumora {

CoalescedListSaver::CoalescedListSaver(SaveGate& gate, QObject* parent) : QObject(parent), gate_(gate) {
    timer_.setSingleShot(true);
    connect(&timer_, &QTimer::timeout, this, &CoalescedListSaver::startSave);
}

CoalescedListSaver::~CoalescedListSaver() {
    finish();
}

void CoalescedListSaver::request(const QString& path, const RecordList& list) {
    if (pending_ && path != pendingPath_)
        finish();
    pendingPath_ = path;
    pendingList_ = list;
    pending_ = true;
    schedule();
}

void CoalescedListSaver::flush() {
    if (!pending_)
        return;
    flushing_ = true;
    schedule();
}

void CoalescedListSaver::finish() {
    timer_.stop();
    for (;;) {
        if (flight_.joinable()) {
            flight_.join();
            landed();
        } else if (pending_) {
            startSave();
        } else {
            return;
        }
    }
}

void CoalescedListSaver::discardPending(const QString& path) {
    if (!pending_ || path != pendingPath_)
        return;
    timer_.stop();
    pending_ = false;
    flushing_ = false;
    pendingList_ = RecordList();
    if (!flight_.joinable())
        Q_EMIT settled();
}

// One save at a time; the next starts when the previous has landed and the interval since the
// previous start has passed.
void CoalescedListSaver::schedule() {
    if (!pending_ || flight_.joinable())
        return;
    const qint64 since = lastStart_.isValid() ? lastStart_.elapsed() : intervalMs_;
    if (flushing_ || since >= intervalMs_) {
        timer_.stop();
        startSave();
    } else if (!timer_.isActive()) {
        timer_.start(int(intervalMs_ - since));
    }
}

void CoalescedListSaver::startSave() {
    if (!pending_ || flight_.joinable())
        return;
    timer_.stop();
    pending_ = false;
    flushing_ = false;
    lastStart_.start();
    outcome_ = std::make_shared<Outcome>();
    outcome_->path = pendingPath_;
    flight_ = std::thread([this, &gate = gate_, outcome = outcome_,
                           list = std::exchange(pendingList_, RecordList())]() mutable {
        outcome->ok = SaveList(outcome->path, list, gate, &outcome->error);
        // The records go here, off the caller's thread, unless the caller still shares them.
        list = RecordList();
        outcome->done.store(true, std::memory_order_release);
        // The object outlives the thread: its destructor joins it.
        QMetaObject::invokeMethod(this, &CoalescedListSaver::landed, Qt::QueuedConnection);
    });
}

void CoalescedListSaver::landed() {
    if (!outcome_ || !outcome_->done.load(std::memory_order_acquire))
        return;
    // The thread has only its last call left; finish() may have joined it already.
    if (flight_.joinable())
        flight_.join();
    const std::shared_ptr<Outcome> outcome = std::move(outcome_);
    Q_EMIT saved(outcome->path, outcome->ok, outcome->error);
    if (pending_)
        schedule();
    else
        Q_EMIT settled();
}

} // namespace lumora
