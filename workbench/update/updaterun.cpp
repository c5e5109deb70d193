#include "workbench/update/updaterun.h"

#include <QMetaObject>
#include <algorithm>
#include <cerrno>

namespace lumora {

namespace {

// The skip rules of both the count and the dispatch: "start from selected" skips the rows before
// the first selected one; "update selected" skips every row that is not selected.
bool Skips(const UpdateRunHost& host, const UpdateChoice& choice, qsizetype row, bool anyTaken) {
    const bool selected = host.isSelected(row);
    return (choice.startFromSelected && !selected && !anyTaken) || (choice.updateSelected && !selected);
}

} // namespace

UpdateRun::UpdateRun(WorkerSlotOptions options, QObject* parent) : QObject(parent) {
    for (int index = 0; index < kWorkerSlotCount; ++index) {
        auto slot = std::make_unique<WorkerSlot>(index, options);
        connect(slot.get(), &WorkerSlot::resultReady, this,
                [this, index](const QByteArray& block) { resultOf(index, block); });
        connect(slot.get(), &WorkerSlot::becameAvailable, this, &UpdateRun::pass);
        slots_[size_t(index)] = std::move(slot);
    }
    passTimer_.setInterval(kPassIntervalMs);
    connect(&passTimer_, &QTimer::timeout, this, &UpdateRun::pass);
    nextPass_.setSingleShot(true);
    nextPass_.setInterval(0);
    connect(&nextPass_, &QTimer::timeout, this, &UpdateRun::pass);
}

UpdateRun::~UpdateRun() = default;

qsizetype UpdateRun::CountRows(const UpdateRunHost& host, const UpdateChoice& choice) {
    qsizetype counted = 0;
    for (qsizetype row = 0; row < host.rowCount(); ++row) {
        if (!Skips(host, choice, row, counted > 0))
            ++counted;
    }
    return counted;
}

UpdateRun::Start UpdateRun::start(UpdateRunHost host, const UpdateChoice& choice) {
    if (running_)
        return Start::AlreadyRunning;
    // A worker of an earlier run that still lives is ended; its slot is taken once it has gone.
    for (auto& slot : slots_)
        slot->endWorker();
    blockError_.clear();
    for (auto& slot : slots_) {
        if (!slot->createBlock()) {
            blockError_ = qt_error_string(errno);
            for (auto& made : slots_)
                made->releaseBlock();
            return Start::NoResultBlocks;
        }
    }
    host_ = std::move(host);
    choice_ = choice;
    nextRow_ = 0;
    anyHandedOver_ = false;
    running_ = true;
    passTimer_.start();
    pass();
    return Start::Started;
}

void UpdateRun::pass() {
    if (!running_)
        return;
    // A merge or a hand-over may lead back here; the pass then runs once more.
    if (inPass_) {
        passAgain_ = true;
        return;
    }
    inPass_ = true;
    bool handedOver = false;
    do {
        passAgain_ = false;
        handedOver = dispatch() || handedOver;
    } while (passAgain_ && running_ && !handedOver);
    inPass_ = false;
    if (!running_)
        return;
    // One worker start per pass: a start forks this process, and the events between two starts
    // are not kept waiting for all of them.
    if (handedOver)
        nextPass_.start();
    else if (nextRow_ >= host_.rowCount() && !anyBusy())
        finish(End::Finished);
}

bool UpdateRun::dispatch() {
    const int slotLimit = std::clamp(host_.threadCount(), 1, kWorkerSlotCount);
    while (running_ && nextRow_ < host_.rowCount()) {
        if (Skips(host_, choice_, nextRow_, anyHandedOver_)) {
            ++nextRow_;
            continue;
        }
        if (maxStarting_ > 0 && startingCount() >= maxStarting_)
            return false;
        int free = -1;
        for (int k = 0; k < slotLimit && free < 0; ++k) {
            if (slots_[size_t(k)]->available())
                free = k;
        }
        if (free < 0)
            return false;
        const qsizetype row = nextRow_++;
        const std::optional<LoadCommand> command = host_.commandFor(row);
        if (!command)
            continue;
        rowOfSlot_[size_t(free)] = row;
        anyHandedOver_ = true;
        // Told first: a worker that cannot be started at all gives its result within handOver().
        host_.handedOver(row);
        slots_[size_t(free)]->handOver(*command);
        return true;
    }
    return false;
}

void UpdateRun::resultOf(int slot, const QByteArray& blockText) {
    if (!running_)
        return;
    host_.merge(rowOfSlot_[size_t(slot)], blockText);
    pass();
}

bool UpdateRun::anyBusy() const {
    return std::any_of(slots_.begin(), slots_.end(), [](const auto& slot) { return slot->busy(); });
}

int UpdateRun::startingCount() const {
    return int(
        std::count_if(slots_.begin(), slots_.end(), [](const auto& slot) { return slot->starting(); }));
}

void UpdateRun::stop() {
    if (!running_)
        return;
    for (auto& slot : slots_)
        slot->abandon();
    finish(End::Stopped);
}

void UpdateRun::close() {
    if (running_) {
        for (auto& slot : slots_)
            slot->abandon();
        finish(End::Closing);
    }
    endWorkers();
}

void UpdateRun::endWorkers() {
    for (auto& slot : slots_)
        slot->endWorker();
}

void UpdateRun::finish(End end) {
    running_ = false;
    passTimer_.stop();
    nextPass_.stop();
    for (auto& slot : slots_)
        slot->releaseBlock();
    // From the event loop: the caller may be a slot's signal, and the end steps may open windows.
    QMetaObject::invokeMethod(
        this, [this, end] { Q_EMIT finished(end); }, Qt::QueuedConnection);
}

} // namespace lumora
