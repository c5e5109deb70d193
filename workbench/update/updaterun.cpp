#include "workbench/update/updaterun.h"

#include <algorithm>

namespace lumora {

namespace {

// The skip rules of both the count and the dispatch: "start from selected" skips the rows before
// the first selected one; "update selected" skips every row that is not selected.
bool Skips(const UpdateRunHost& host, const UpdateChoice& choice, qsizetype row, bool anyTaken) {
    const bool selected = host.isSelected(row);
    return (choice.startFromSelected && !selected && !anyTaken) || (choice.updateSelected && !selected);
}

} // namespace

UpdateRun::UpdateRun(WorkerHandoverOptions options) {
    for (int slot = 0; slot < kWorkerSlotCount; ++slot)
        slots_[size_t(slot)] = std::make_unique<WorkerHandover>(slot, options);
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

std::optional<UpdateRun::End> UpdateRun::interrupted(const UpdateRunHost& host) const {
    if (host.closing())
        return End::Closing;
    if (host.stopRequested())
        return End::Stopped;
    return std::nullopt;
}

bool UpdateRun::pollSlots(const UpdateRunHost& host, int slotLimit, int* freeSlot) {
    if (freeSlot)
        *freeSlot = -1;
    for (int k = 0; k < slotLimit; ++k) {
        if (host.closing())
            return false;
        WorkerHandover& slot = *slots_[size_t(k)];
        if (!slot.busy()) {
            if (!freeSlot)
                continue;
            *freeSlot = k;
            return false;
        }
        const HandoverPoll poll = slot.poll();
        if (poll.state == HandoverPoll::State::Complete) {
            host.merge(rowOfSlot_[size_t(k)], poll.blockText);
            return true;
        }
        if (poll.state == HandoverPoll::State::TimeLimit)
            return true;
    }
    return false;
}

UpdateRun::End UpdateRun::run(const UpdateRunHost& host, const UpdateChoice& choice) {
    for (auto& slot : slots_) {
        slot->releaseBlock();
        slot->endWorker();
        slot->createBlock();
    }
    std::optional<End> end;
    bool anyHandedOver = false;
    for (qsizetype row = 0; row < host.rowCount() && !end; ++row) {
        if (Skips(host, choice, row, anyHandedOver))
            continue;
        if ((end = interrupted(host)))
            break;
        const std::optional<LoadCommand> command = host.commandFor(row);
        if (!command)
            continue;
        while (!(end = interrupted(host))) {
            host.pause(kPollPauseMs);
            if ((end = interrupted(host)))
                break;
            int freeSlot = -1;
            if (pollSlots(host, std::clamp(host.threadCount(), 1, kWorkerSlotCount), &freeSlot) ||
                freeSlot < 0)
                continue;
            rowOfSlot_[size_t(freeSlot)] = row;
            slots_[size_t(freeSlot)]->handOver(*command);
            host.handedOver(row);
            anyHandedOver = true;
            break;
        }
    }
    const auto anyBusy = [this] {
        return std::any_of(slots_.begin(), slots_.end(), [](const auto& slot) { return slot->busy(); });
    };
    while (!end && anyBusy()) {
        host.pause(kPollPauseMs);
        if ((end = interrupted(host)))
            break;
        pollSlots(host, kWorkerSlotCount, nullptr);
    }
    if (end == End::Closing)
        return End::Closing;
    if (end == End::Stopped) {
        for (auto& slot : slots_) {
            if (host.closing())
                return End::Closing;
            if (slot->busy())
                slot->abandon();
        }
    }
    releaseBlocks();
    return end.value_or(End::Finished);
}

void UpdateRun::endWorkers() {
    for (auto& slot : slots_)
        slot->endWorker();
}

void UpdateRun::releaseBlocks() {
    for (auto& slot : slots_)
        slot->releaseBlock();
}

} // namespace lumora
