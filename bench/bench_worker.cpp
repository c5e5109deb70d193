// Worker benchmark: captures 20 local pages through the worker protocol, as an update does, and
// prints per-page time from the worker's start to its completed block, the peak memory of one
// worker (with its engine processes), and throughput with 1, 3 and 10 workers at once. Beside it,
// in the same run, the engine's floor: a process that only loads the page and grabs one image.
#include "benchpool.h"
#include "common/apppaths.h"
#include "common/resultrecord.h"
#include "common/workerslots.h"
#include "fixturepages.h"
#include "processmemory.h"
#include "tests/support/localwebserver.h"
#include "workbench/update/workerslot.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QProcess>
#include <QThread>
#include <algorithm>
#include <array>
#include <cstdio>
#include <functional>
#include <memory>
#include <numeric>
#include <vector>

namespace {

using namespace lumora;

constexpr int kPages = 20;

// One page's result. The peak is the highest sampled total of the process tree, and stays 0 if no
// sample was taken.
struct Sample {
    double seconds = 0;
    qint64 peakBytes = 0;
};

// Takes a copy because it sorts. With an even count it answers the upper of the two middle values:
// for 20 pages, index 10, the eleventh smallest.
double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

// Needs at least one sample, since it divides by the count and dereferences the maximum. The
// memory shown is the highest of all samples, not a mean.
void PrintRow(const char* what, const std::vector<Sample>& samples) {
    std::vector<double> seconds;
    qint64 peak = 0;
    for (const Sample& s : samples) {
        seconds.push_back(s.seconds);
        peak = std::max(peak, s.peakBytes);
    }
    const double mean = std::accumulate(seconds.begin(), seconds.end(), 0.0) / double(seconds.size());
    std::printf("%-34s median %6.2f s  mean %6.2f s  max %6.2f s  peak memory %6.1f MiB\n", what,
                Median(seconds), mean, *std::max_element(seconds.begin(), seconds.end()),
                double(peak) / 1048576.0);
}

// The workbench's worker slots, driven by the event loop; the pool asks them in its own pace.
class Workers {
public:
    // Creates every slot and its block up front. The handlers capture `this`, so the object must
    // stay where it was built.
    Workers(const AppPaths& paths, const QString& project) : paths_(paths), project_(project) {
        for (int slot = 0; slot < kWorkerSlotCount; ++slot) {
            WorkerSlotOptions options;
            options.programFolder = paths.programFolder;
            slots_.push_back(std::make_unique<WorkerSlot>(slot, options));
            slots_.back()->createBlock();
            QObject::connect(slots_.back().get(), &WorkerSlot::resultReady, slots_.back().get(),
                             [this, slot](const QByteArray& block) {
                                 const ResultValues values = ParseResultRecord(block);
                                 // A page with another code is reported but still counts as done,
                                 // so one failure can't stall the run; its time stays in the
                                 // figures.
                                 if (values.resultCode != "7")
                                     std::fprintf(stderr, "a page ended with code %s\n",
                                                  values.resultCode.constData());
                                 done_[size_t(slot)] = true;
                             });
        }
    }

    void start(int slot, const QByteArray& url, int job) {
        LoadCommand command;
        command.url = url;
        command.projectFolder = QFile::encodeName(project_);
        // Nine letters and ten digits make 19 characters: job 7 gives "benchpage0000000007". Job
        // numbers start again at 0 in each run, so the keys repeat.
        command.urlKey = "benchpage" + QByteArray::number(job).rightJustified(10, '0');
        command.screenshotFormat = "PNG";
        command.thumbnailFormat = "JPG";
        // Cleared before the hand-over; otherwise finished() could answer true for the slot's
        // previous page.
        done_[size_t(slot)] = false;
        // The slot takes its next page once its previous worker has ended.
        while (!slots_[size_t(slot)]->available())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        slots_[size_t(slot)]->handOver(command);
    }
    // Nothing here calls app.exec(), so this polling is what lets resultReady arrive and set the
    // flag. A caller that stops polling would never see the page end.
    bool finished(int slot) {
        QCoreApplication::processEvents();
        return done_[size_t(slot)];
    }
    qint64 pid(int slot) const { return slots_[size_t(slot)]->workerProcessId(); }

private:
    AppPaths paths_;
    QString project_;
    std::vector<std::unique_ptr<WorkerSlot>> slots_;
    std::array<bool, kWorkerSlotCount> done_{};
};

// Offers the same start, finished and pid as Workers, so that both are measured by the same code,
// but launches a new process for each page.
class EngineFloor {
public:
    explicit EngineFloor(const QString& program, const QString& outFolder)
        : program_(program), out_(outFolder) {
        for (int slot = 0; slot < kWorkerSlotCount; ++slot)
            processes_.push_back(std::make_unique<QProcess>());
    }
    // The slot's QProcess is reused and must not be running. Waiting for the start means that
    // pid() is already valid at the first memory sample.
    void start(int slot, const QByteArray& url, int job) {
        QProcess& process = *processes_[size_t(slot)];
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.start(program_, {QString::fromUtf8(url), out_ + u"/floor" + QString::number(job) + u".png"});
        process.waitForStarted();
    }
    bool finished(int slot) {
        QProcess& process = *processes_[size_t(slot)];
        // The state is checked first because waitForFinished() also returns false for a process
        // that has already ended, which would look like one still running.
        if (process.state() != QProcess::NotRunning && !process.waitForFinished(0))
            return false;
        if (process.exitCode() != 0)
            std::fprintf(stderr, "the engine floor failed on a page\n");
        return true;
    }
    qint64 pid(int slot) const { return processes_[size_t(slot)]->processId(); }

private:
    QString program_;
    QString out_;
    std::vector<std::unique_ptr<QProcess>> processes_;
};

// One job at a time, each timed and its process tree's memory sampled while it runs.
template <typename Runner> std::vector<Sample> OneByOne(Runner& runner, const std::vector<QByteArray>& urls) {
    std::vector<Sample> samples;
    for (int job = 0; job < int(urls.size()); ++job) {
        // Started before the runner, so the time includes any wait for a free slot and the launch
        // of the process.
        QElapsedTimer timer;
        timer.start();
        runner.start(0, urls[size_t(job)], job);
        Sample sample;
        while (!runner.finished(0)) {
            // A pid of 0 means that there is no process to measure yet. Sampling about every 20 ms
            // can miss shorter peaks, and the end of a page is noticed up to one such pause late.
            if (const qint64 pid = runner.pid(0))
                sample.peakBytes = std::max(sample.peakBytes, bench::TreeMemory(pid_t(pid)));
            QThread::msleep(20);
        }
        sample.seconds = double(timer.elapsed()) / 1000.0;
        samples.push_back(sample);
    }
    return samples;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const AppPaths paths = AppPaths::Locate();
    const QString project = bench::MakeBenchProject(paths.projectsFolder(), QStringLiteral("bench-worker"));

    test::LocalWebServer server;
    // An empty list ends the run here, which also guarantees PrintRow its samples.
    const std::vector<QByteArray> urls = bench::ServeFixturePages(server, kPages);
    if (urls.empty())
        return 1;

    Workers workers(paths, project);
    EngineFloor floor(paths.programFolder + QStringLiteral("/bench_enginefloor"), project);
    std::printf("%d local pages, %d processor(s)\n", kPages, QThread::idealThreadCount());
    std::printf("per page, one at a time (process start to done):\n");
    PrintRow("  qzupdate (to \"7301\")", OneByOne(workers, urls));
    PrintRow("  engine floor (load and one grab)", OneByOne(floor, urls));

    std::printf("throughput over the %d pages:\n", kPages);
    // The pool numbers its slots from 0, so the largest value here must not exceed
    // kWorkerSlotCount. The two runners take turns and never compete for the processor.
    for (int concurrency : {1, 3, 10}) {
        const double ours = bench::RunPool(
            concurrency, kPages, [&](int slot, int job) { workers.start(slot, urls[size_t(job)], job); },
            [&](int slot) { return workers.finished(slot); });
        const double base = bench::RunPool(
            concurrency, kPages, [&](int slot, int job) { floor.start(slot, urls[size_t(job)], job); },
            [&](int slot) { return floor.finished(slot); });
        // For example, 20 pages in 40 s make 20 * 60 / 40 = 30 pages/min.
        std::printf(
            "  %2d at once: qzupdate %6.1f pages/min (%5.1f s)   engine floor %6.1f pages/min (%5.1f s)\n",
            concurrency, kPages * 60.0 / ours, ours, kPages * 60.0 / base, base);
    }
    return 0;
}
