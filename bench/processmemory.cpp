/*
 * Measures the memory of a process tree on Linux by reading /proc. One pass over all processes
 * gives a map from parent to children; TreeSum then walks down from the root and adds up each
 * process's share. The tree is a snapshot: processes that start after the pass are not counted,
 * and those that have ended add 0.
 */
#include "processmemory.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <map>
#include <unistd.h>
#include <vector>

namespace lumora::bench {

namespace {

// A process can end between the listing and the read, so a file that does not open counts as empty
// and the callers skip it.
QByteArray ReadProcFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The parent of every process, from /proc/<pid>/stat (field 4, after the command in parentheses).
std::multimap<pid_t, pid_t> ChildrenByParent() {
    std::multimap<pid_t, pid_t> children;
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& entry : entries) {
        bool numeric = false;
        const pid_t pid = entry.toInt(&numeric);
        if (!numeric)
            continue;
        const QByteArray stat = ReadProcFile(u"/proc/" + entry + u"/stat");
        // The command may itself contain spaces and parentheses, so the last one is the reliable
        // mark. From "42 (a) b) S 7 ..." the text after it splits into "S", "7", ..., and the
        // parent is the second field.
        const qsizetype close = stat.lastIndexOf(')');
        if (close < 0)
            continue;
        const QList<QByteArray> fields = stat.mid(close + 2).split(' ');
        if (fields.size() > 1)
            children.emplace(pid_t(fields.at(1).toInt()), pid);
    }
    return children;
}

qint64 Pss(pid_t pid) {
    const QByteArray rollup = ReadProcFile(u"/proc/" + QString::number(pid) + u"/smaps_rollup");
    for (const QByteArray& line : rollup.split('\n')) {
        // The kernel gives the value in kB: "Pss: 1234 kB" becomes 1234 * 1024 = 1,263,616 bytes.
        if (line.startsWith("Pss:"))
            return line.mid(4).trimmed().split(' ').value(0).toLongLong() * 1024;
    }
    return 0;
}

// With rootResident set, root must be this very process, because its size is read from /proc/self.
qint64 TreeSum(pid_t root, bool rootResident) {
    const std::multimap<pid_t, pid_t> children = ChildrenByParent();
    qint64 total = 0;
    if (rootResident) {
        // The second number in statm is the resident size, in pages.
        const QList<QByteArray> pages = ReadProcFile(QStringLiteral("/proc/self/statm")).split(' ');
        total += pages.value(1).toLongLong() * sysconf(_SC_PAGESIZE);
    }
    std::vector<pid_t> pending;
    if (rootResident) {
        // Starts from the children, since the root is already in the total and would otherwise be
        // counted twice.
        const auto [first, last] = children.equal_range(root);
        for (auto child = first; child != last; ++child)
            pending.push_back(child->second);
    } else {
        pending.push_back(root);
    }
    while (!pending.empty()) {
        const pid_t pid = pending.back();
        pending.pop_back();
        total += Pss(pid);
        const auto [first, last] = children.equal_range(pid);
        for (auto child = first; child != last; ++child)
            pending.push_back(child->second);
    }
    return total;
}

} // namespace

qint64 TreeMemory(pid_t root) {
    return TreeSum(root, false);
}

qint64 OwnTreeMemory() {
    return TreeSum(getpid(), true);
}

} // namespace lumora::bench
