#pragma once

#include <QtGlobal>
#include <cerrno>
#include <csignal>

namespace lumora::test {

// Whether the process has ended and been reaped: no process of that number exists any more.
inline bool ProcessGone(qint64 pid) {
    return pid > 0 && ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH;
}

} // namespace lumora::test
