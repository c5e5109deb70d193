#pragma once

#include <QtGlobal>
#include <sys/types.h>

namespace lumora::bench {

// The proportional set size of a process and all its descendants, in bytes: what the process tree
// costs the machine, shared pages counted once over the processes that share them. 0 when the
// process is gone.
qint64 TreeMemory(pid_t root);

} // namespace lumora::bench
