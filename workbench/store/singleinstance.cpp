#include "workbench/store/singleinstance.h"

#include <QFile>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace lumora {

SingleInstance::SingleInstance(const QString& lockFile, bool wait, Mode mode) {
    const int fd = ::open(QFile::encodeName(lockFile).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) {
        error_ = QString::fromLocal8Bit(std::strerror(errno));
        return;
    }
    const int kind = mode == Mode::Shared ? LOCK_SH : LOCK_EX;
    if (::flock(fd, wait ? kind : kind | LOCK_NB) != 0) {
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
