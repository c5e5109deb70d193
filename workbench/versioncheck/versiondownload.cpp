#include "workbench/versioncheck/versiondownload.h"

#include "common/secondscounter.h"
#include "workbench/versioncheck/versionlist.h"

#include <QFile>
#include <atomic>

namespace lumora {

struct VersionDownload::Shared {
    std::atomic<bool> abort{false};
    std::atomic<bool> done{false};
    bool downloaded = false; // written before done
};

VersionDownload::VersionDownload(const SecondsClock& clock, QObject* parent)
    : QObject(parent), clock_(clock) {
    poll_.setInterval(100);
    connect(&poll_, &QTimer::timeout, this, &VersionDownload::Poll);
}

VersionDownload::~VersionDownload() {
    Abandon();
}

void VersionDownload::start(const QByteArray& address, const QString& localCopy, const ProxyLogin& proxy,
                            int limitSeconds) {
    Abandon();
    shared_ = std::make_shared<Shared>();
    startedAt_ = clock_.seconds();
    limitSeconds_ = limitSeconds;
    // libcurl's own limit ends the thread soon after the GUI has given up on it.
    thread_ = std::thread([shared = shared_, address, localCopy, proxy, limitSeconds] {
        const bool ok = DownloadToFile(address, localCopy, proxy, limitSeconds + 1, kVersionListByteLimit,
                                       &shared->abort) &&
                        QFile::exists(localCopy);
        shared->downloaded = ok;
        shared->done.store(true, std::memory_order_release);
    });
    poll_.start();
}

void VersionDownload::Poll() {
    if (shared_->done.load(std::memory_order_acquire)) {
        poll_.stop();
        thread_.join();
        Q_EMIT finished(shared_->downloaded ? Outcome::Downloaded : Outcome::Failed);
        return;
    }
    if (clock_.seconds() - startedAt_ > limitSeconds_) {
        Abandon();
        Q_EMIT finished(Outcome::TimedOut);
    }
}

// A thread that has ended is joined; one still running is told to abort and left to end alone,
// so the GUI thread never waits for it.
void VersionDownload::Abandon() {
    poll_.stop();
    if (!thread_.joinable())
        return;
    shared_->abort.store(true, std::memory_order_release);
    if (shared_->done.load(std::memory_order_acquire))
        thread_.join();
    else
        thread_.detach();
}

} // namespace lumora
