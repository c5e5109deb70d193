#pragma once

#include "common/netrequest.h"

#include <QObject>
#include <QTimer>
#include <memory>
#include <thread>

namespace lumora {

class SecondsClock;

// One download of the version list into its local copy, on a thread of its own. The GUI thread
// looks every 100 ms whether it has ended, and gives up on it once the seconds clock has advanced
// by more than the time limit; a download given up on, or still running when this object goes,
// is told to abort and whatever it does afterwards is ignored.
class VersionDownload final : public QObject {
    Q_OBJECT
public:
    enum class Outcome { Downloaded, Failed, TimedOut };
    Q_ENUM(Outcome)

    explicit VersionDownload(const SecondsClock& clock, QObject* parent = nullptr);
    ~VersionDownload() override;

    // Starts the download; `finished` follows exactly once. The local copy exists afterwards only
    // when the whole answer of a successful request arrived, within kVersionListByteLimit.
    void start(const QByteArray& address, const QString& localCopy, const ProxyLogin& proxy,
               int limitSeconds = 10);
    bool isRunning() const { return poll_.isActive(); }
    // Gives up on a running download without reporting it.
    void cancel() { Abandon(); }

Q_SIGNALS:
    void finished(lumora::VersionDownload::Outcome outcome);

private:
    // What the download thread and this object share; the thread holds it as long as it runs.
    struct Shared;

    void Poll();
    void Abandon();

    const SecondsClock& clock_;
    QTimer poll_;
    std::shared_ptr<Shared> shared_;
    std::thread thread_;
    qint64 startedAt_ = 0;
    int limitSeconds_ = 10;
};

} // namespace lumora
