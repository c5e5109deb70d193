/*
 * Checks the count of live detached threads and the wait for it to drop to zero. Each token taken
 * with Begin adds one until it is released or overwritten. The count is shared by the tests, so
 * each has to bring it back to 0 before it ends.
 */
#include "common/detachedthreads.h"

#include <QTimer>
#include <atomic>
#include <gtest/gtest.h>
#include <semaphore>
#include <thread>

namespace lumora {
namespace {

TEST(DetachedThreadsTest, theWaitRunsTheEventLoopUntilTheLastThreadHasEnded) {
    ASSERT_EQ(DetachedThreads::Live(), 0);
    std::binary_semaphore go(0);
    std::atomic<int> finished{0};
    for (int i = 0; i < 3; ++i) {
        // The token is taken in the capture, on the starting thread, so the count is 3 after the
        // loop even if no thread has run yet.
        std::thread([&go, &finished, token = DetachedThreads::Begin()]() mutable {
            go.acquire();
            go.release(); // and on to the next one
            ++finished;
            // Comes last because the wait may end the test once the count is zero, and the
            // captured references would then dangle.
            token.release();
        }).detach();
    }
    EXPECT_EQ(DetachedThreads::Live(), 3);
    // Only a timer of this thread lets the threads go: the wait must keep the event loop running.
    QTimer::singleShot(0, [&go] { go.release(); });
    EXPECT_TRUE(DetachedThreads::AwaitAll(20'000));
    EXPECT_EQ(finished.load(), 3);
    EXPECT_EQ(DetachedThreads::Live(), 0);
}

TEST(DetachedThreadsTest, aThreadThatDoesNotEndIsGivenUpAtTheLimit) {
    std::binary_semaphore go(0);
    std::binary_semaphore done(0);
    std::thread([&go, &done, token = DetachedThreads::Begin()]() mutable {
        go.acquire();
        token.release();
        done.release();
    }).detach();
    EXPECT_FALSE(DetachedThreads::AwaitAll(50));
    EXPECT_EQ(DetachedThreads::Live(), 1);
    go.release();
    // The thread signals done after releasing its token, so the count has dropped by the time it
    // is read.
    done.acquire();
    EXPECT_EQ(DetachedThreads::Live(), 0);
    EXPECT_TRUE(DetachedThreads::AwaitAll(0)) << "nothing left to wait for";
}

TEST(DetachedThreadsTest, aTokenCountsOnceWhateverIsDoneWithIt) {
    {
        DetachedThreads::Token first = DetachedThreads::Begin();
        DetachedThreads::Token second = DetachedThreads::Begin();
        EXPECT_EQ(DetachedThreads::Live(), 2);
        // Moving hands the count over without adding one, so the total stays 2.
        DetachedThreads::Token moved = std::move(first);
        EXPECT_EQ(DetachedThreads::Live(), 2);
        moved = std::move(second); // the token it held ends
        EXPECT_EQ(DetachedThreads::Live(), 1);
        moved.release();
        moved.release();
        EXPECT_EQ(DetachedThreads::Live(), 0);
    }
    // Neither the second release nor the end of the three emptied tokens may take the count below
    // zero.
    EXPECT_EQ(DetachedThreads::Live(), 0);
}

} // namespace
} // namespace lumora
