#pragma once

#include "common/netrequest.h"
#include "common/secondscounter.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QTimer>
#include <algorithm>
#include <array>
#include <memory>

namespace lumora {

class ProbeRelay;

// One URL of a check: its display row and the address to ask.
struct CheckItem {
    qsizetype row = -1;
    QByteArray address;
};

// The time limits of a check, in seconds.
struct CheckLimits {
    int probeSeconds = 30; // one status request
    // A probe still running after this long is abandoned and its URL recorded without a status:
    // slots 0 to 2 always, and every slot once all URLs have been handed out,
    int longSlotSeconds = 40;
    // slots 3 to 9 while URLs are still being handed out.
    int shortSlotSeconds = 30;
};

// The status check of a list of URLs through up to ten probes at a time. Each probe is a status
// request on a thread of its own; its answer reaches this object, on the thread it lives on, as a
// queued signal, so that nothing here ever waits for the network. A probe that is abandoned (its
// time limit, stop) is told to abort, and whatever it answers later is dropped.
class UrlCheck final : public QObject {
    Q_OBJECT
public:
    static constexpr int kSlotCount = 10;
    static constexpr int kLimitTickMs = 250;

    explicit UrlCheck(const SecondsClock& clock, CheckLimits limits = {}, QObject* parent = nullptr);
    ~UrlCheck() override;

    // How many probes may run at once, 1 to kSlotCount (the default); read when a URL is handed out.
    void setSlotLimit(int limit) { slotLimit_ = std::clamp(limit, 1, kSlotCount); }
    // Checks the URLs in their order. A check of no URL finishes at once.
    void start(QList<CheckItem> items, ProxyLogin proxy);
    // Hands out no further URL and abandons the running probes; their URLs stay unrecorded.
    void stop();

    bool isRunning() const { return running_; }
    int total() const { return int(items_.size()); }
    int processed() const { return processed_; }
    int failed() const { return failed_; }
    // Probes whose threads have not ended yet, abandoned ones included.
    static int LiveProbeThreads();

Q_SIGNALS:
    // The URL of the row went to a probe.
    void probeStarted(qsizetype row);
    // The row's result: its status (ProbeStatus), 0 when there was none (no answer, the time
    // limit, a probe that could not start), kUncheckableStatus for an address that cannot be
    // checked.
    void probeEnded(qsizetype row, int status);
    // No URL is left to check (stopped: false) or stop() ended the check (stopped: true).
    void finished(bool stopped);

private:
    struct Slot {
        qsizetype row = -1;
        bool running = false;
        qint64 started = 0;
        quint64 ticket = 0;
        std::shared_ptr<std::atomic<bool>> abort;
    };

    void answered(int slot, quint64 ticket, int status);
    void checkTimeLimits();
    void handOut();
    void launch(int slot, const CheckItem& item);
    void record(int slot, int status);
    void abandon(Slot& slot);
    void finish(bool stopped);
    int limitOf(int slot) const;

    const SecondsClock& clock_;
    CheckLimits limits_;
    std::shared_ptr<ProbeRelay> relay_;
    QTimer limitTimer_;
    QList<CheckItem> items_;
    ProxyLogin proxy_;
    std::array<Slot, kSlotCount> slots_{};
    qsizetype next_ = 0;
    quint64 tickets_ = 0;
    int processed_ = 0;
    int failed_ = 0;
    int slotLimit_ = kSlotCount;
    bool running_ = false;
};

} // namespace lumora
