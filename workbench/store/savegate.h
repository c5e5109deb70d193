#pragma once

#include "common/secondscounter.h"

#include <atomic>

// The one lock of the data store: held by every save while it writes a list file.
namespace lumora {

class SaveGate {
public:
    explicit SaveGate(const SecondsClock& clock) : clock_(clock) {}
    SaveGate(const SaveGate&) = delete;
    SaveGate& operator=(const SaveGate&) = delete;

    // Takes the gate at once when it is free. Otherwise polls, without sleeping, until it is
    // released, and gives up with false once the clock has advanced by 5 seconds or more.
    bool acquire();
    void release();
    bool isHeld() const { return held_.load(std::memory_order_acquire); }

    static constexpr qint64 kWaitSeconds = 5;

private:
    bool tryTake();

    const SecondsClock& clock_;
    std::atomic<bool> held_{false};
};

// Holds the gate for a scope when acquire succeeded; check taken() before writing.
class SaveGateHold {
public:
    explicit SaveGateHold(SaveGate& gate) : gate_(gate), taken_(gate.acquire()) {}
    ~SaveGateHold() {
        if (taken_)
            gate_.release();
    }
    SaveGateHold(const SaveGateHold&) = delete;
    SaveGateHold& operator=(const SaveGateHold&) = delete;

    bool taken() const { return taken_; }

private:
    SaveGate& gate_;
    bool taken_;
};

} // namespace lumora
