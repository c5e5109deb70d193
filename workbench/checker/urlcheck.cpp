#include "workbench/checker/urlcheck.h"

#include "common/detachedthreads.h"
#include "workbench/checker/checkplan.h"
#include "workbench/checker/proberelay.h"
#include "workbench/checker/probestatus.h"

#include <thread>

namespace lumora {

namespace {

std::atomic<int> liveProbeThreads{0};

} // namespace

UrlCheck::UrlCheck(const SecondsClock& clock, CheckLimits limits, QObject* parent)
    : QObject(parent), clock_(clock), limits_(limits),
      // The last probe thread to let go of the relay may be any thread: the relay is then deleted
      // on its own thread, through its event loop.
      relay_(new ProbeRelay, [](ProbeRelay* relay) { relay->deleteLater(); }) {
    connect(relay_.get(), &ProbeRelay::answered, this, &UrlCheck::answered, Qt::QueuedConnection);
    limitTimer_.setInterval(kLimitTickMs);
    connect(&limitTimer_, &QTimer::timeout, this, &UrlCheck::checkTimeLimits);
}

UrlCheck::~UrlCheck() {
    for (Slot& slot : slots_)
        abandon(slot);
}

int UrlCheck::LiveProbeThreads() {
    return liveProbeThreads.load();
}

void UrlCheck::start(QList<CheckItem> items, ProxyLogin proxy) {
    if (running_)
        return;
    items_ = std::move(items);
    proxy_ = std::move(proxy);
    next_ = 0;
    processed_ = 0;
    failed_ = 0;
    running_ = true;
    limitTimer_.start();
    handOut();
}

void UrlCheck::stop() {
    if (running_)
        finish(true);
}

void UrlCheck::answered(int slot, quint64 ticket, int status) {
    Slot& s = slots_[std::size_t(slot)];
    if (!running_ || !s.running || s.ticket != ticket)
        return; // an abandoned probe's late answer
    s.running = false;
    s.abort.reset();
    record(slot, status);
    handOut();
}

void UrlCheck::checkTimeLimits() {
    for (int slot = 0; slot < kSlotCount && running_; ++slot) {
        Slot& s = slots_[std::size_t(slot)];
        if (s.running && clock_.seconds() - s.started > limitOf(slot)) {
            abandon(s);
            record(slot, 0);
        }
    }
    handOut();
}

int UrlCheck::limitOf(int slot) const {
    const bool handingOut = next_ < items_.size();
    return handingOut && slot >= 3 ? limits_.shortSlotSeconds : limits_.longSlotSeconds;
}

// Gives every free slot the next URL, lowest slot first; finishes when no URL is left and no probe
// runs any more.
void UrlCheck::handOut() {
    while (running_) {
        int free = -1;
        bool busy = false;
        for (int slot = 0; slot < kSlotCount; ++slot) {
            if (slots_[std::size_t(slot)].running)
                busy = true;
            else if (free < 0 && slot < slotLimit_)
                free = slot;
        }
        if (next_ >= items_.size()) {
            if (!busy)
                finish(false);
            return;
        }
        if (free < 0)
            return;
        launch(free, items_[next_++]);
    }
}

void UrlCheck::launch(int slot, const CheckItem& item) {
    Slot& s = slots_[std::size_t(slot)];
    s.row = item.row;
    s.started = clock_.seconds();
    s.ticket = ++tickets_;
    Q_EMIT probeStarted(item.row);
    if (!running_)
        return;
    s.abort = std::make_shared<std::atomic<bool>>(false);
    ++liveProbeThreads;
    // The program waits for the token at its end, also when the probe was abandoned.
    DetachedThreads::Token token = DetachedThreads::Begin();
    try {
        std::thread probe([relay = relay_, abort = s.abort, address = item.address, proxy = proxy_,
                           seconds = limits_.probeSeconds, slot, ticket = s.ticket,
                           token = std::move(token)]() mutable {
            const int status = ProbeStatus(address, proxy, seconds, abort.get());
            if (!abort->load(std::memory_order_acquire))
                Q_EMIT relay->answered(slot, ticket, status);
            relay.reset();
            --liveProbeThreads;
            token.release(); // last: nothing of the program is used after it
        });
        probe.detach();
        s.running = true;
    } catch (const std::system_error&) {
        --liveProbeThreads;
        s.abort.reset();
        record(slot, 0); // the probe could not start: no status
    }
}

void UrlCheck::record(int slot, int status) {
    Slot& s = slots_[std::size_t(slot)];
    const qsizetype row = s.row;
    s.row = -1;
    s.started = 0;
    ++processed_;
    if (IsFailedStatus(status))
        ++failed_;
    Q_EMIT probeEnded(row, status);
}

void UrlCheck::abandon(Slot& slot) {
    if (slot.abort)
        slot.abort->store(true, std::memory_order_release);
    slot.abort.reset();
    slot.running = false;
}

void UrlCheck::finish(bool stopped) {
    running_ = false;
    limitTimer_.stop();
    for (Slot& slot : slots_) {
        abandon(slot);
        slot.row = -1;
    }
    Q_EMIT finished(stopped);
}

} // namespace lumora
