/*
 * Times zlib decompression in a separate python3 process and returns the median it prints.
 * Starting the interpreter and reading the file lie outside the timed part. A failed start, a
 * timeout, an error exit or unreadable output all end as -1.
 */
#include "bench/pythoninflate.h"

#include <QProcess>

namespace lumora::bench {

double PythonInflateMs(const QString& path, int runs) {
    QProcess python;
    // The path travels as its own argument, so it needs no quoting inside the script. The median
    // is the element at len // 2: the third of 5 sorted times, and also the third of 4. With runs
    // at 0 the list is empty, the script fails and the result is -1.
    python.start(QStringLiteral("python3"), {QStringLiteral("-c"),
                                             QStringLiteral("import sys, time, zlib\n"
                                                            "data = open(sys.argv[1], 'rb').read()\n"
                                                            "times = []\n"
                                                            "for _ in range(%1):\n"
                                                            "    start = time.perf_counter()\n"
                                                            "    zlib.decompress(data)\n"
                                                            "    times.append(time.perf_counter() - start)\n"
                                                            "print(sorted(times)[len(times) // 2] * 1000)\n")
                                                 .arg(runs),
                                             path});
    // Waits at most two minutes; this also returns false when the process never started.
    if (!python.waitForFinished(120'000) || python.exitCode() != 0)
        return -1;
    bool ok = false;
    const double ms = python.readAllStandardOutput().trimmed().toDouble(&ok);
    return ok ? ms : -1;
}

} // namespace lumora::bench
