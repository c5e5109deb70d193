#pragma once

#include <QObject>

class QSocketNotifier;

namespace lumora {

// Turns SIGTERM, SIGINT and SIGHUP into a Qt signal on the user-interface thread, so that a
// kill or the end of the session runs the same ordered shutdown as Exit. One instance per process.
class TerminationSignals final : public QObject {
    Q_OBJECT
public:
    explicit TerminationSignals(QObject* parent = nullptr);
    ~TerminationSignals() override;

    // The first of the signals that came, 0 while none did.
    int signalNumber() const { return signal_; }
    // For a loop that runs without the event loop: takes the signals that came meanwhile and tells
    // whether any did (terminationRequested is not emitted for them).
    bool takePending();

Q_SIGNALS:
    void terminationRequested();

private:
    void drain();
    bool readPending();

    QSocketNotifier* notifier_ = nullptr;
    int signal_ = 0;
};

} // namespace lumora
