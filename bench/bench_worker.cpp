// Worker benchmark: captures 20 local pages through the worker protocol, as an update does, and
// prints per-page time from the worker's start to its completed block, the peak memory of one
// worker (with its engine processes), and throughput with 1, 3 and 10 workers at once. Beside it,
// in the same run, the engine's floor: a process that only loads the page and grabs one image.
#include "common/apppaths.h"
#include "common/secondscounter.h"
#include "common/workerslots.h"
#include "processmemory.h"
#include "tests/support/localwebserver.h"
#include "workbench/update/workerhandover.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QProcess>
#include <QThread>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <numeric>
#include <vector>

namespace {

using namespace lumora;

constexpr int kPages = 20;

QByteArray Picture(int n) {
    QImage image(320, 200, QImage::Format_RGB888);
    image.fill(QColor::fromHsv((n * 37) % 360, 160, 220));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// A page like many on the web, without scripts: headings, paragraphs, links, blocks and a picture.
QByteArray Page(int n) {
    QByteArray page = "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>Fixture page " +
                      QByteArray::number(n) +
                      "</title><meta name=\"description\" content=\"A page for the benchmark\">"
                      "<style>body{font-family:sans-serif;margin:20px} .box{display:inline-block;width:180px;"
                      "height:90px;margin:6px;background:#d8e4f0}</style></head><body>";
    page +=
        "<h1>Page " + QByteArray::number(n) + "</h1><img src=\"/picture" + QByteArray::number(n) + ".png\">";
    for (int i = 0; i < 30; ++i) {
        page += "<h2>Section " + QByteArray::number(i) + "</h2><p>" +
                QByteArray("Some words of running text that fill a paragraph. ").repeated(8) + "</p>";
        page += "<div class=\"box\">Block " + QByteArray::number(i) + "</div><a href=\"/page" +
                QByteArray::number((n + i) % kPages) + ".html\">Link " + QByteArray::number(i) + "</a>";
    }
    return page + "</body></html>";
}

struct Sample {
    double seconds = 0;
    qint64 peakBytes = 0;
};

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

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

// Runs the jobs with at most `concurrency` at once: start(slot, job) begins a job in a free slot,
// finished(slot) says whether the slot's job is done. Answers the wall time in seconds.
double RunPool(int concurrency, int jobs, const std::function<void(int, int)>& start,
               const std::function<bool(int)>& finished) {
    QElapsedTimer wall;
    wall.start();
    std::vector<bool> busy(size_t(concurrency), false);
    int next = 0;
    int done = 0;
    while (done < jobs) {
        for (int slot = 0; slot < concurrency; ++slot) {
            if (busy[size_t(slot)] && finished(slot)) {
                busy[size_t(slot)] = false;
                ++done;
            }
            if (!busy[size_t(slot)] && next < jobs) {
                start(slot, next++);
                busy[size_t(slot)] = true;
            }
        }
        QThread::msleep(5);
    }
    return double(wall.elapsed()) / 1000.0;
}

class Workers {
public:
    Workers(const AppPaths& paths, const QString& project) : paths_(paths), project_(project) {
        for (int slot = 0; slot < kWorkerSlotCount; ++slot) {
            WorkerHandoverOptions options;
            options.programFolder = paths.programFolder;
            options.clock = &clock_;
            slots_.push_back(std::make_unique<WorkerHandover>(slot, options));
            slots_.back()->createBlock();
        }
    }

    void start(int slot, const QByteArray& url, int job) {
        LoadCommand command;
        command.url = url;
        command.projectFolder = QFile::encodeName(project_);
        command.urlKey = "benchpage" + QByteArray::number(job).rightJustified(10, '0');
        command.screenshotFormat = "PNG";
        command.thumbnailFormat = "JPG";
        slots_[size_t(slot)]->handOver(command);
    }
    bool finished(int slot) {
        const HandoverPoll poll = slots_[size_t(slot)]->poll();
        if (poll.state == HandoverPoll::State::Complete && poll.values.resultCode != "7")
            std::fprintf(stderr, "a page ended with code %s\n", poll.values.resultCode.constData());
        return poll.state == HandoverPoll::State::Complete;
    }
    qint64 pid(int slot) const { return slots_[size_t(slot)]->workerProcessId(); }

private:
    AppPaths paths_;
    QString project_;
    SecondsCounter clock_;
    std::vector<std::unique_ptr<WorkerHandover>> slots_;
};

class EngineFloor {
public:
    explicit EngineFloor(const QString& program, const QString& outFolder)
        : program_(program), out_(outFolder) {
        for (int slot = 0; slot < kWorkerSlotCount; ++slot)
            processes_.push_back(std::make_unique<QProcess>());
    }
    void start(int slot, const QByteArray& url, int job) {
        QProcess& process = *processes_[size_t(slot)];
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.start(program_, {QString::fromUtf8(url), out_ + u"/floor" + QString::number(job) + u".png"});
        process.waitForStarted();
    }
    bool finished(int slot) {
        QProcess& process = *processes_[size_t(slot)];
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
        QElapsedTimer timer;
        timer.start();
        runner.start(0, urls[size_t(job)], job);
        Sample sample;
        while (!runner.finished(0)) {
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
    const QString project = paths.projectsFolder() + QStringLiteral("/bench-worker");
    for (const char* sub : {"Data", "Icon", "Screenshot"})
        QDir().mkpath(project + u'/' + QLatin1String(sub));

    test::LocalWebServer server;
    std::vector<QByteArray> urls;
    for (int n = 0; n < kPages; ++n) {
        server.addPage("/page" + std::to_string(n) + ".html", Page(n));
        server.addPage("/picture" + std::to_string(n) + ".png", Picture(n), "image/png");
    }
    if (!server.start())
        return 1;
    for (int n = 0; n < kPages; ++n)
        urls.push_back(server.url(u"/page" + QString::number(n) + u".html").toString().toUtf8());

    Workers workers(paths, project);
    EngineFloor floor(paths.programFolder + QStringLiteral("/bench_enginefloor"), project);
    std::printf("%d local pages, %d processor(s)\n", kPages, QThread::idealThreadCount());
    std::printf("per page, one at a time (process start to done):\n");
    PrintRow("  qzupdate (to \"7301\")", OneByOne(workers, urls));
    PrintRow("  engine floor (load and one grab)", OneByOne(floor, urls));

    std::printf("throughput over the %d pages:\n", kPages);
    for (int concurrency : {1, 3, 10}) {
        const double ours = RunPool(
            concurrency, kPages, [&](int slot, int job) { workers.start(slot, urls[size_t(job)], job); },
            [&](int slot) { return workers.finished(slot); });
        const double base = RunPool(
            concurrency, kPages, [&](int slot, int job) { floor.start(slot, urls[size_t(job)], job); },
            [&](int slot) { return floor.finished(slot); });
        std::printf(
            "  %2d at once: qzupdate %6.1f pages/min (%5.1f s)   engine floor %6.1f pages/min (%5.1f s)\n",
            concurrency, kPages * 60.0 / ours, ours, kPages * 60.0 / base, base);
    }
    return 0;
}
