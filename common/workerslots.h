#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>
#include <sys/types.h>

// The ten worker slots and the names under which kvt and qzupdate meet. Every name lives in a
// namespace of its own per user and per installation, so that two installations, or two test
// folders, never find each other's workers or blocks.
namespace lumora {

inline constexpr int kWorkerSlotCount = 10;
inline constexpr qsizetype kSlotNameWidth = 24;

// The worker's one argument for a slot: "qz0" to "qz9"; empty for a slot out of range.
QString WorkerArgument(int slot);

// The slot named by a worker argument, "qz0" to "qz9" exactly (case-sensitive); -1 for anything else.
int SlotOfWorkerArgument(QStringView argument);

// The slot's fixed 24-digit name, whose first digit is the slot number; empty out of range.
QByteArray SlotName(int slot);

// Set in the environment of a worker that a command-line run starts for a data folder of its own
// (not the one beside the programs): the worker writes into that folder's projects only, and its
// slots are named after that folder instead of the program folder, so that runs on different
// data folders never meet.
inline constexpr char kWorkerDataFolderVariable[] = "LUMORA_DATA_FOLDER";

// Set in the environment of the workers of a shard run (one of the runs that share a project's
// update): the shard's name, "K-of-N". The slots' names carry it besides the folder's, so that the
// shards of one data folder that run on one host never meet.
inline constexpr char kWorkerShardVariable[] = "LUMORA_WORKER_SHARD";

// FNV-1a, 32 bits.
quint32 Fnv1a32(QByteArrayView bytes);

// "lumora-" + uid + "-" + the FNV-1a hash of the program folder's canonical path in 8 lowercase hex
// digits. A folder that does not exist (no canonical path) hashes its cleaned absolute path.
QString WorkerNamespace(const QString& programFolder, uid_t uid);
// The namespace of the current (effective) user.
QString WorkerNamespace(const QString& programFolder);

// The namespace of a shard's slots: the folder's namespace + "-" + the shard's name ("K-of-N",
// decimal digits). Any other shard name gives an empty namespace, which names no block or socket.
QString ShardWorkerNamespace(const QString& workerNamespace, QStringView shardName);

// The POSIX shared-memory name of the slot's result block: "/" + namespace + "-" + slot name.
QByteArray ResultBlockName(const QString& workerNamespace, int slot);

// Where the slot's worker listens: $XDG_RUNTIME_DIR/<namespace>-<slot name>, or /tmp/... when
// XDG_RUNTIME_DIR is unset or not an absolute path.
QString WorkerSocketPath(const QString& workerNamespace, int slot);

} // namespace lumora
