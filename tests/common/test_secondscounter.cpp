/*
 * Checks a counter that starts ticking once a second when it is constructed and keeps its last
 * value after a prompt stop.
 */
#include "common/secondscounter.h"

#include <chrono>
#include <gtest/gtest.h>
#include <thread>

namespace lumora {
namespace {

using Clock = std::chrono::steady_clock;

TEST(SecondsCounter, AdvancesOncePerSecondAndHoldsAfterStop) {
    const auto start = Clock::now();
    SecondsCounter counter;
    EXPECT_TRUE(counter.running());
    // The ten-second limit ends the loop if the counter never ticks, so the test fails instead of
    // hanging.
    while (counter.seconds() < 2 && Clock::now() - start < std::chrono::seconds(10))
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // Two ticks can never come sooner than two seconds after the counter started.
    ASSERT_EQ(counter.seconds(), 2);
    EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(1990));

    const auto stopAt = Clock::now();
    counter.stop();
    EXPECT_LT(Clock::now() - stopAt, std::chrono::milliseconds(900))
        << "stop must not wait for the next tick";
    EXPECT_FALSE(counter.running());
    const qint64 last = counter.seconds();
    // Longer than one tick, so a counter still at work would have moved on.
    std::this_thread::sleep_for(std::chrono::milliseconds(1100));
    EXPECT_EQ(counter.seconds(), last);
}

} // namespace
} // namespace lumora
