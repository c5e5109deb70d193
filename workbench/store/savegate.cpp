/*
 * Implements a lock as one atomic flag that waiters poll, yielding the processor between tries.
 */
#include "workbench/store/savegate.h"

#include <thread>

namespace lumora {

bool SaveGate::tryTake() {
    bool expected = false;
    // Acquire pairs with the release store in release(), so a new holder sees what the last one
    // wrote.
    return held_.compare_exchange_strong(expected, true, std::memory_order_acquire,
                                         std::memory_order_relaxed);
}

bool SaveGate::acquire() {
    if (tryTake())
        return true;
    const qint64 waitBegan = clock_.seconds();
    for (;;) {
        std::this_thread::yield();
        if (tryTake())
            return true;
        if (clock_.seconds() - waitBegan >= kWaitSeconds)
            return false;
    }
}

void SaveGate::release() {
    held_.store(false, std::memory_order_release);
}

} // namespace lumora
