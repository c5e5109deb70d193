// Update benchmark: an update run over a project of 50 local pages with 3 and with 10 workers at
// once, as Update Project does it (every result merged into the list and the list saved), in pages
// per minute and peak memory of the whole process tree. Beside it, in the same run, Debian's
// chromium taking the same 50 screenshots, one `chromium --headless --screenshot` process per
// page at the same concurrency.
#include "benchpool.h"
#include "common/apppaths.h"
#include "common/recordkey.h"
#include "common/secondscounter.h"
#include "fixturepages.h"
#include "processmemory.h"
#include "tests/support/localwebserver.h"
#include "workbench/store/listfile.h"
#include "workbench/store/records.h"
#include "workbench/store/savegate.h"
#include "workbench/update/resultmerge.h"
#include "workbench/update/updaterun.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <cstdio>
#include <memory>
#include <unistd.h>
#include <vector>

namespace {

using namespace lumora;

constexpr int kPages = 50;

// Samples the memory of this process and all its children while something runs.
struct PeakMemory {
    qint64 peak = 0;
    QElapsedTimer sinceSample;
    void sample() {
        if (sinceSample.isValid() && sinceSample.elapsed() < 100)
            return;
        sinceSample.start();
        peak = std::max(peak, bench::TreeMemory(getpid()));
    }
};

UrlList ProjectOf(const std::vector<QByteArray>& urls) {
    UrlList list;
    for (const QByteArray& url : urls) {
        QByteArray record(kUrlFixedLength, ' ');
        UrlList one{record};
        WriteUrlField(one, 0, "0000 000", UrlField::Flags);
        WriteUrlField(one, 0, NewRecordKey(), UrlField::Key);
        WriteUrlField(one, 0, url, UrlField::Url);
        list.append(one[0]);
    }
    return list;
}

struct RunFigures {
    double seconds = 0;
    qint64 peak = 0;
    int complete = 0;
};

RunFigures UpdateProject(const AppPaths& paths, const QString& project, UrlList& list, int threads) {
    WorkerHandoverOptions options;
    options.programFolder = paths.programFolder;
    SecondsCounter clock;
    options.clock = &clock;
    UpdateRun run(options);
    PeakMemory memory;
    RunFigures figures;
    const QString urlsFile = project + QStringLiteral("/urls.dat");
    SaveGate gate(clock);
    UpdateRunHost host;
    host.rowCount = [&] {
        return list.size();
    };
    host.isSelected = [](qsizetype) {
        return false;
    };
    host.commandFor = [&](qsizetype row) {
        LoadCommand command;
        command.url = ReadUrlField(list[row], UrlField::Url).trimmed();
        command.projectFolder = QFile::encodeName(project);
        command.urlKey = ReadUrlField(list[row], UrlField::Key).trimmed();
        command.screenshotFormat = "PNG";
        command.thumbnailFormat = "JPG";
        return std::optional<LoadCommand>(command);
    };
    host.handedOver = [](qsizetype) {
    };
    host.merge = [&](qsizetype row, const QByteArray& block) {
        if (MergeResultIntoRecord(list, row, block).outcomeDigit == '7')
            ++figures.complete;
        SaveList(urlsFile, list, gate);
    };
    host.threadCount = [threads] {
        return threads;
    };
    host.stopRequested = [] {
        return false;
    };
    host.closing = [] {
        return false;
    };
    host.pause = [&](int ms) {
        memory.sample();
        ProcessEventsAndSleep(ms);
    };
    QElapsedTimer wall;
    wall.start();
    run.run(host, UpdateChoice{});
    figures.seconds = double(wall.elapsed()) / 1000.0;
    figures.peak = memory.peak;
    return figures;
}

RunFigures Chromium(const QString& program, const std::vector<QByteArray>& urls, int concurrency,
                    const QString& out) {
    std::vector<std::unique_ptr<QProcess>> processes;
    std::vector<std::unique_ptr<QTemporaryDir>> profiles;
    profiles.resize(size_t(concurrency));
    for (int slot = 0; slot < concurrency; ++slot)
        processes.push_back(std::make_unique<QProcess>());
    PeakMemory memory;
    RunFigures figures;
    figures.seconds = bench::RunPool(
        concurrency, int(urls.size()),
        [&](int slot, int job) {
            profiles[size_t(slot)] = std::make_unique<QTemporaryDir>();
            QProcess& process = *processes[size_t(slot)];
            process.setProcessChannelMode(QProcess::SeparateChannels);
            process.start(program,
                          {QStringLiteral("--headless"), QStringLiteral("--no-sandbox"),
                           QStringLiteral("--disable-gpu"), QStringLiteral("--no-first-run"),
                           QStringLiteral("--disable-background-networking"),
                           QStringLiteral("--disable-component-update"), QStringLiteral("--disable-sync"),
                           u"--user-data-dir="_qs + profiles[size_t(slot)]->path(),
                           QStringLiteral("--window-size=1024,768"),
                           u"--screenshot="_qs + out + u"/chromium" + QString::number(job) + u".png",
                           QString::fromUtf8(urls[size_t(job)])});
        },
        [&](int slot) {
            memory.sample();
            QProcess& process = *processes[size_t(slot)];
            if (process.state() != QProcess::NotRunning && !process.waitForFinished(0))
                return false;
            figures.complete += process.exitCode() == 0;
            return true;
        });
    figures.peak = memory.peak;
    return figures;
}

void Print(const char* what, int threads, const RunFigures& f) {
    std::printf("  %-26s %2d at once: %6.1f pages/min (%5.1f s, %d of %d complete), peak memory %6.1f MiB\n",
                what, threads, kPages * 60.0 / f.seconds, f.seconds, f.complete, kPages,
                double(f.peak) / 1048576.0);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const AppPaths paths = AppPaths::Locate();
    const QString project = bench::MakeBenchProject(paths.projectsFolder(), QStringLiteral("bench-update"));
    test::LocalWebServer server;
    const std::vector<QByteArray> urls = bench::ServeFixturePages(server, kPages);
    if (urls.empty())
        return 1;
    const QString chromium = QStandardPaths::findExecutable(QStringLiteral("chromium"));
    std::printf("Update Project over %d local pages, %d processor(s)\n", kPages, QThread::idealThreadCount());
    for (int threads : {3, 10}) {
        UrlList list = ProjectOf(urls);
        Print("update run (qzupdate)", threads, UpdateProject(paths, project, list, threads));
        if (chromium.isEmpty())
            std::printf("  chromium is not installed: scripts/bench.sh installs it\n");
        else
            Print("chromium --screenshot", threads, Chromium(chromium, urls, threads, project));
    }
    return 0;
}
