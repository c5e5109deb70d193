#pragma once

#include <QtGlobal>
#include <functional>

namespace lumora {

class SecondsClock;

// The waits of a capture job. Each runs the thread's event loop, so that the browser, the
// protocol socket and the timers go on working, and checks its condition every 50 ms (sooner for
// a shorter wait); an idle wait costs no processor time. Every wait ends early when the stop
// request is set.
class JobWait {
public:
    enum class End { Done, Stopped, TimedOut };
    static constexpr int kPollMs = 50;

    JobWait(const SecondsClock& clock, const bool& stopRequest) : clock_(clock), stop_(stopRequest) {}

    // Until done() holds, or more than limitSeconds whole seconds of the seconds clock have passed.
    End untilSeconds(const std::function<bool()>& done, qint64 limitSeconds) const;
    // Until done() holds, or limitMs milliseconds have passed.
    End untilMs(const std::function<bool()>& done, int limitMs) const;
    // Processes events for ms milliseconds (the stop request ends it early).
    void pause(int ms) const;

    bool stopRequested() const { return stop_; }
    const SecondsClock& clock() const { return clock_; }
    // Checks the condition of the running wait now; an event handler calls it when something the
    // wait may be waiting for has happened.
    void wake() const;

private:
    End run(const std::function<bool()>& done, const std::function<bool()>& timedOut, int pollMs) const;

    const SecondsClock& clock_;
    const bool& stop_;
    mutable std::function<void()> wake_;
};

} // namespace lumora
