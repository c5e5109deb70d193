#pragma once

#include <QtGlobal>
#include <sys/types.h>

namespace lumora::bench {

// The proportional set size of a process and all its descendants, in bytes: what the process tree
// costs the machine, shared pages counted once over the processes that share them. 0 when the
// process is gone.
qint64 TreeMemory(pid_t root);

// The same for this process and its descendants, with this process counted by its resident size:
// reading a process's proportional size walks its page tables under its memory map lock, which
// would hold up this process's own forks and mappings while it is measured.
qint64 OwnTreeMemory();

} // namespace lumora::bench
