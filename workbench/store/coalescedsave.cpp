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
        if (inFlight_.valid()) {
            inFlight_.wait();
            landed();
        } else if (pending_) {
            startSave();
        } else {
            return;
        }
    }
}

// One save at a time; the next starts when the previous has landed and the interval since the
// previous start has passed.
void CoalescedListSaver::schedule() {
    if (!pending_ || inFlight_.valid())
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
    if (!pending_ || inFlight_.valid())
        return;
    timer_.stop();
    pending_ = false;
    flushing_ = false;
    lastStart_.start();
    RecordList list = std::exchange(pendingList_, RecordList());
    inFlight_ = std::async(
        std::launch::async, [this, &gate = gate_, path = pendingPath_, list = std::move(list)]() mutable {
            Outcome outcome{path, false, {}};
            outcome.ok = SaveList(path, list, gate, &outcome.error);
            // The records go here, off the caller's thread, unless the caller still shares them.
            list = RecordList();
            // The object outlives the save: its destructor waits for it.
            QMetaObject::invokeMethod(this, &CoalescedListSaver::landed, Qt::QueuedConnection);
            return outcome;
        });
}

void CoalescedListSaver::landed() {
    if (!inFlight_.valid() || inFlight_.wait_for(std::chrono::seconds(0)) != std::future_status::ready)
        return;
    const Outcome outcome = inFlight_.get();
    Q_EMIT saved(outcome.path, outcome.ok, outcome.error);
    if (pending_)
        schedule();
    else
        Q_EMIT settled();
}

} // namespace lumora
