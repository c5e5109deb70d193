#include "worker/phaselog.h"

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QtGlobal>
#include <cstdlib>
#include <ctime>
#include <unistd.h>
#include <vector>

namespace lumora {

namespace {

double Milliseconds(clockid_t clock) {
    timespec now{};
    clock_gettime(clock, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

// When the process was started, in milliseconds of the boot clock (field 22 of /proc/self/stat,
// in clock ticks); the text after the last ')' skips the program's name, which may hold spaces.
double ProcessStartMs() {
    QFile stat(QStringLiteral("/proc/self/stat"));
    if (!stat.open(QIODevice::ReadOnly))
        return Milliseconds(CLOCK_BOOTTIME);
    const QByteArray text = stat.readAll();
    const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
    // The state, field 3, comes first here: the start time is the 20th.
    if (fields.size() < 20)
        return Milliseconds(CLOCK_BOOTTIME);
    return fields.at(19).toDouble() * 1000.0 / double(sysconf(_SC_CLK_TCK));
}

struct PhaseMark {
    const char* name;
    double cpuMs;
    double wallMs;
};

struct Log {
    bool enabled = !qEnvironmentVariableIsEmpty("LUMORA_PHASE_LOG");
    double startMs = enabled ? ProcessStartMs() : 0;
    std::vector<PhaseMark> marks;
};

Log& TheLog() {
    static Log log;
    return log;
}

void Mark(Log& log, const char* name) {
    log.marks.push_back(
        {name, Milliseconds(CLOCK_PROCESS_CPUTIME_ID), Milliseconds(CLOCK_BOOTTIME) - log.startMs});
}

// Runs at exit, after main has returned and its objects (the engine's among them) are gone, or
// when the process ends at once.
void WriteLog() {
    Log& log = TheLog();
    if (!log.enabled || log.marks.empty())
        return;
    Mark(log, "exit");
    QByteArray line = "phases";
    for (const PhaseMark& mark : log.marks)
        line += ' ' + QByteArray(mark.name) + ':' + QByteArray::number(mark.cpuMs, 'f', 1) + ':' +
                QByteArray::number(mark.wallMs, 'f', 1);
    QFile file(qEnvironmentVariable("LUMORA_PHASE_LOG"));
    if (file.open(QIODevice::WriteOnly | QIODevice::Append))
        file.write(line + '\n');
    log.marks.clear();
}

} // namespace

void MarkPhase(const char* name) {
    Log& log = TheLog();
    if (!log.enabled)
        return;
    if (log.marks.empty())
        std::atexit(WriteLog);
    Mark(log, name);
}

void WritePhaseLog() {
    WriteLog();
}

} // namespace lumora
