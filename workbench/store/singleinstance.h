#pragma once

#include <QString>

namespace lumora {

// Only one workbench runs per data folder: the first takes an exclusive lock on a file, held for
// the life of the process (the kernel releases it when the process dies, however it ends).
class SingleInstance {
public:
    enum class Mode {
        Exclusive, // the workbench and every command that writes the project's records
        Shared,    // the runs that share one update (each writes files of its own): any number at once
    };
    // With wait, blocks until the process that holds the lock lets it go.
    explicit SingleInstance(const QString& lockFile, bool wait = false, Mode mode = Mode::Exclusive);
    // Blocks until the process that holds the lock lets it go, for at most this long; when it
    // does not, heldElsewhere() tells so, as it does without waiting.
    struct WaitLimit {
        int seconds;
    };
    SingleInstance(const QString& lockFile, WaitLimit limit, Mode mode = Mode::Exclusive);
    ~SingleInstance();
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    // False when another process holds the lock or the lock file cannot be opened.
    bool acquired() const { return fd_ >= 0; }
    bool heldElsewhere() const { return heldElsewhere_; }
    // Why the lock file could not be opened or locked.
    QString error() const { return error_; }

private:
    // limitSeconds: -1 no waiting, 0 waiting as long as it takes.
    void take(const QString& lockFile, int limitSeconds, Mode mode);

    int fd_ = -1;
    bool heldElsewhere_ = false;
    QString error_;
};

} // namespace lumora
