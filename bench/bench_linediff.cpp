// The line diff of the capture history on a megabyte of page text: libgit2's diff (the one the
// history uses) beside dtl's, on the same pairs of texts with few, some and many changed lines.
// Prints the lines each found added and removed (the smaller, the closer to a minimal diff) and
// the median time of five runs each.
#include "workbench/history/linediff.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QList>
#include <QStringBuilder>
#include <algorithm>
#include <cstdio>
#include <dtl/dtl.hpp>
#include <random>
#include <string>
#include <vector>

namespace {

std::vector<std::string> Lines(const QByteArray& text) {
    std::vector<std::string> lines;
    for (const QByteArray& line : text.split('\n'))
        lines.emplace_back(line.constData(), size_t(line.size()));
    return lines;
}

lumora::LineChanges WithDtl(const QByteArray& before, const QByteArray& after) {
    dtl::Diff<std::string> diff(Lines(before), Lines(after));
    diff.onHuge();
    diff.compose();
    lumora::LineChanges changes;
    for (const auto& element : diff.getSes().getSequence()) {
        if (element.second.type == dtl::SES_ADD)
            ++changes.added;
        else if (element.second.type == dtl::SES_DELETE)
            ++changes.removed;
    }
    return changes;
}

template <typename Diff> double MedianMs(const Diff& diff, lumora::LineChanges& found) {
    std::vector<double> times;
    for (int run = 0; run < 5; ++run) {
        QElapsedTimer timer;
        timer.start();
        found = diff();
        times.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    std::sort(times.begin(), times.end());
    return times[2];
}

} // namespace

int main() {
    std::mt19937 random(7);
    QByteArray before;
    int lines = 0;
    while (before.size() < (1 << 20))
        before += "Line " + QByteArray::number(lines++) + " of the page text with some words " +
                  QByteArray::number(random() % 100000) + "\n";
    std::printf("Line diff of %lld bytes (%d lines) of text, medians of 5 runs\n\n", qlonglong(before.size()),
                lines);
    std::printf("  %-16s %22s %22s %10s\n", "changed lines", "libgit2 (+/-, ms)", "dtl (+/-, ms)",
                "dtl/git2");
    for (int changes : {10, 1000, 10000}) {
        QByteArray after;
        const QList<QByteArray> split = before.split('\n');
        const int every = std::max(1, lines / changes);
        for (int n = 0; n < split.size(); ++n) {
            if (n % every == every / 2)
                after += "changed " + QByteArray::number(n) + (n % 2 ? "\ninserted\n" : "\n");
            else
                after += split[n] + (n + 1 < split.size() ? "\n" : "");
        }
        lumora::LineChanges git, dtl;
        const double gitMs = MedianMs([&] { return lumora::CountLineChanges(before, after); }, git);
        const double dtlMs = MedianMs([&] { return WithDtl(before, after); }, dtl);
        std::printf("  %-16d %8lld/%-6lld %6.1f %8lld/%-6lld %6.1f %10.1f\n", changes, qlonglong(git.added),
                    qlonglong(git.removed), gitMs, qlonglong(dtl.added), qlonglong(dtl.removed), dtlMs,
                    dtlMs / gitMs);
    }
    return 0;
}
