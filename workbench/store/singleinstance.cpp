#include "workbench/store/singleinstance.h"

#include <QFile>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace lumora {

namespace {

void Interrupted(int) {
}

// A blocking flock of this thread that gives up when the time is over: a timer of this thread
// sends it SIGALRM, whose handler lets the call return with EINTR.
int FlockWithin(int fd, int kind, int seconds) {
    struct sigaction quiet {};
    quiet.sa_handler = Interrupted;
    sigemptyset(&quiet.sa_mask);
    quiet.sa_flags = 0; // no SA_RESTART: the flock is to end
    struct sigaction before {};
    ::sigaction(SIGALRM, &quiet, &before);
    sigevent event{};
    event.sigev_notify = SIGEV_THREAD_ID;
    event.sigev_signo = SIGALRM;
    event._sigev_un._tid = static_cast<pid_t>(::gettid());
    timer_t timer{};
    int result = -1;
    if (::timer_create(CLOCK_MONOTONIC, &event, &timer) == 0) {
        itimerspec when{};
        when.it_value.tv_sec = seconds;
        ::timer_settime(timer, 0, &when, nullptr);
        result = ::flock(fd, kind);
        const int reason = errno;
        ::timer_delete(timer);
        errno = result == 0 ? 0 : (reason == EINTR ? EWOULDBLOCK : reason);
    }
    const int reason = errno;
    ::sigaction(SIGALRM, &before, nullptr);
    errno = reason;
    return result;
}

} // namespace

SingleInstance::SingleInstance(const QString& lockFile, bool wait, Mode mode) {
    take(lockFile, wait ? 0 : -1, mode);
}

SingleInstance::SingleInstance(const QString& lockFile, WaitLimit limit, Mode mode) {
    take(lockFile, limit.seconds > 0 ? limit.seconds : 0, mode);
}

void SingleInstance::take(const QString& lockFile, int limitSeconds, Mode mode) {
    const int fd = ::open(QFile::encodeName(lockFile).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) {
        error_ = QString::fromLocal8Bit(std::strerror(errno));
        return;
    }
    const int kind = mode == Mode::Shared ? LOCK_SH : LOCK_EX;
    const int locked = limitSeconds > 0 ? FlockWithin(fd, kind, limitSeconds)
                                        : ::flock(fd, limitSeconds == 0 ? kind : kind | LOCK_NB);
    if (locked != 0) {
        const int reason = errno;
        heldElsewhere_ = reason == EWOULDBLOCK;
        error_ = QString::fromLocal8Bit(std::strerror(reason));
        ::close(fd);
        return;
    }
    fd_ = fd;
}

SingleInstance::~SingleInstance() {
    if (fd_ >= 0)
        ::close(fd_); // closing the last descriptor releases the lock
}

} // namespace lumora
