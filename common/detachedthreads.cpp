/*
 * Keeps one count of running detached threads behind a mutex. Begin raises it and hands out a
 * token; releasing the token lowers it through End, and the End that reaches zero wakes the event
 * loop that AwaitAll has registered.
 */
#include "common/detachedthreads.h"

#include <QEventLoop>
#include <QTimer>
#include <mutex>

namespace lumora {

namespace {

std::mutex& Lock() {
    static std::mutex lock;
    return lock;
}

// Guarded by Lock().
int live = 0;
QEventLoop* waiter = nullptr;

void End() {
    const std::lock_guard<std::mutex> guard(Lock());
    // The quit is queued because End runs on the ending thread, not on the loop's. Posting under
    // the lock keeps the loop alive meanwhile: AwaitAll needs the same lock to clear waiter before
    // the loop is destroyed.
    if (--live == 0 && waiter)
        QMetaObject::invokeMethod(waiter, &QEventLoop::quit, Qt::QueuedConnection);
}

} // namespace

DetachedThreads::Token& DetachedThreads::Token::operator=(Token&& other) noexcept {
    if (this != &other) {
        release();
        held_ = other.held_;
        other.held_ = false;
    }
    return *this;
}

void DetachedThreads::Token::release() {
    if (held_) {
        held_ = false;
        End();
    }
}

DetachedThreads::Token DetachedThreads::Begin() {
    const std::lock_guard<std::mutex> guard(Lock());
    ++live;
    Token token;
    token.held_ = true;
    return token;
}

int DetachedThreads::Live() {
    const std::lock_guard<std::mutex> guard(Lock());
    return live;
}

bool DetachedThreads::AwaitAll(int limitMs) {
    QEventLoop loop;
    QTimer limit;
    limit.setSingleShot(true);
    QObject::connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
    {
        const std::lock_guard<std::mutex> guard(Lock());
        if (live == 0)
            return true;
        // Set under the same lock as the test for zero, so the last End cannot slip in between. A
        // quit queued before exec starts is delivered once it runs.
        waiter = &loop;
    }
    limit.start(limitMs);
    loop.exec();
    const std::lock_guard<std::mutex> guard(Lock());
    waiter = nullptr;
    return live == 0;
}

} // namespace lumora
