// Update benchmark: the update run as Update Project drives it (every result merged into the list,
// the list saved at most once a second off the run's thread), over local pages, in pages per
// minute, peak memory of the whole process tree and the longest stall of the run's thread (how
// late a 5-ms timer on that thread fired). Beside it, in the same session and on the same pages:
// the engine's floor (a minimal default-engine process per page doing the same full job) and
// Debian's chromium taking the same screenshots, one `chromium --headless --screenshot` per page.
// The designs are interleaved round by round; the medians and their ratios are printed.
//
//   bench_update [--pages N] [--rounds R] [--no-chromium] [--processes] [--large] [--big-project]
//
//   --processes    adds the update run with each of the worker engine's process layouts and
//                  compares their images pixel by pixel
//   --large        larger pages (about 1 MB of text and 40 pictures each)
//   --big-project  adds the update run in a project of 100,000 URLs (the pages are among them)
#include "benchpool.h"
#include "common/apppaths.h"
#include "common/recordkey.h"
#include "common/secondscounter.h"
#include "fixturepages.h"
#include "processmemory.h"
#include "tests/support/localwebserver.h"
#include "workbench/store/coalescedsave.h"
#include "workbench/store/records.h"
#include "workbench/store/savegate.h"
#include "workbench/update/resultmerge.h"
#include "workbench/update/updaterun.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <map>
#include <memory>
#include <set>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using namespace lumora;

constexpr qsizetype kBigProjectUrls = 100'000;

// The memory of this process and all its children, sampled on a thread of its own.
class MemorySampler {
public:
    MemorySampler()
        : thread_([this] {
              while (!stop_.load()) {
                  peak_ = std::max(peak_.load(), bench::TreeMemory(getpid()));
                  std::this_thread::sleep_for(std::chrono::milliseconds(100));
              }
          }) {}
    ~MemorySampler() { stopNow(); }
    qint64 stopNow() {
        stop_ = true;
        if (thread_.joinable())
            thread_.join();
        return peak_;
    }

private:
    std::atomic<bool> stop_{false};
    std::atomic<qint64> peak_{0};
    std::thread thread_;
};

// How late a 5-ms timer on this thread fires: the longest time the thread was kept from its
// events.
class StallProbe {
public:
    StallProbe() {
        timer_.setTimerType(Qt::PreciseTimer);
        timer_.setInterval(kIntervalMs);
        QObject::connect(&timer_, &QTimer::timeout, &timer_, [this] {
            const qint64 now = clock_.nsecsElapsed();
            worst_ = std::max(worst_, now - last_ - qint64(kIntervalMs) * 1000000);
            last_ = now;
        });
        clock_.start();
        last_ = 0;
        timer_.start();
    }
    double worstMs() const { return double(worst_) / 1e6; }

private:
    static constexpr int kIntervalMs = 5;
    QTimer timer_;
    QElapsedTimer clock_;
    qint64 last_ = 0;
    qint64 worst_ = 0;
};

struct Figures {
    double seconds = 0;
    qint64 peak = 0;
    int complete = 0;
    double stallMs = -1;
    int saves = 0;
};

QByteArray UrlRecordOf(const QByteArray& url) {
    UrlList one{QByteArray(kUrlFixedLength, ' ')};
    WriteUrlField(one, 0, "0000 000", UrlField::Flags);
    WriteUrlField(one, 0, NewRecordKey(), UrlField::Key);
    WriteUrlField(one, 0, url, UrlField::Url);
    return one[0];
}

// A project of the pages alone, or of 100,000 URLs among which the pages are spread (and chosen
// with "Update Selected").
struct Project {
    UrlList list;
    std::set<qsizetype> chosen;
};

Project MakeProject(const std::vector<QByteArray>& urls, bool big) {
    Project project;
    if (!big) {
        for (const QByteArray& url : urls)
            project.list.append(UrlRecordOf(url));
        return project;
    }
    const qsizetype step = kBigProjectUrls / qsizetype(urls.size());
    for (qsizetype row = 0; row < kBigProjectUrls; ++row) {
        const qsizetype page = row / step;
        if (row % step == 0 && page < qsizetype(urls.size())) {
            project.list.append(UrlRecordOf(urls[size_t(page)]));
            project.chosen.insert(row);
        } else {
            project.list.append(UrlRecordOf("http://127.0.0.1:9/url" + QByteArray::number(row)));
        }
    }
    return project;
}

// The update run under this program's event loop, as the workbench runs it, with the coalesced
// saves of the list; the time runs until the last save has landed.
Figures UpdateProject(const AppPaths& paths, const QString& folder, Project project, int threads) {
    const QString urlsFile = folder + QStringLiteral("/urls.dat");
    SecondsCounter clock;
    SaveGate gate(clock);
    CoalescedListSaver saver(gate);
    WorkerSlotOptions options;
    options.programFolder = paths.programFolder;
    UpdateRun run(options);
    Figures figures;
    QObject::connect(&saver, &CoalescedListSaver::saved, &saver,
                     [&](const QString&, bool ok, const QString&) { figures.saves += ok; });
    UpdateRunHost host;
    host.rowCount = [&] {
        return project.list.size();
    };
    host.isSelected = [&](qsizetype row) {
        return project.chosen.count(row) > 0;
    };
    host.commandFor = [&](qsizetype row) {
        LoadCommand command;
        command.url = ReadUrlField(project.list[row], UrlField::Url).trimmed();
        command.projectFolder = QFile::encodeName(folder);
        command.urlKey = ReadUrlField(project.list[row], UrlField::Key).trimmed();
        command.screenshotFormat = "PNG";
        command.screenshotWidth = "800";
        command.screenshotHeight = "600";
        command.thumbnailFormat = "JPG";
        return std::optional<LoadCommand>(command);
    };
    host.handedOver = [](qsizetype) {
    };
    host.merge = [&](qsizetype row, const QByteArray& block) {
        if (MergeResultIntoRecord(project.list, row, block).outcomeDigit == '7')
            ++figures.complete;
        saver.request(urlsFile, project.list);
    };
    host.threadCount = [threads] {
        return threads;
    };
    const UpdateChoice choice{false, !project.chosen.empty()};

    QEventLoop loop;
    QObject::connect(&run, &UpdateRun::finished, &loop, [&] {
        saver.flush();
        if (!saver.busy())
            loop.quit();
    });
    QObject::connect(&saver, &CoalescedListSaver::settled, &loop, [&] {
        if (!run.running())
            loop.quit();
    });
    MemorySampler memory;
    QElapsedTimer wall;
    wall.start();
    {
        StallProbe probe;
        run.start(host, choice);
        loop.exec();
        figures.stallMs = probe.worstMs();
    }
    figures.seconds = double(wall.elapsed()) / 1000.0;
    figures.peak = memory.stopNow();
    return figures;
}

// One process per page, at most `concurrency` at once, each started as `arguments(job)` says.
Figures ProcessPerPage(const QString& program, int pages, int concurrency,
                       const std::function<QStringList(int job)>& arguments) {
    std::vector<std::unique_ptr<QProcess>> processes;
    for (int slot = 0; slot < concurrency; ++slot)
        processes.push_back(std::make_unique<QProcess>());
    MemorySampler memory;
    Figures figures;
    figures.seconds = bench::RunPool(
        concurrency, pages,
        [&](int slot, int job) {
            QProcess& process = *processes[size_t(slot)];
            process.setProcessChannelMode(QProcess::SeparateChannels);
            process.setStandardOutputFile(QProcess::nullDevice());
            process.setStandardErrorFile(QProcess::nullDevice());
            process.start(program, arguments(job));
        },
        [&](int slot) {
            QProcess& process = *processes[size_t(slot)];
            if (process.state() != QProcess::NotRunning && !process.waitForFinished(0))
                return false;
            figures.complete += process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
            return true;
        });
    figures.peak = memory.stopNow();
    return figures;
}

Figures Floor(const AppPaths& paths, const std::vector<QByteArray>& urls, int concurrency,
              const QString& out) {
    return ProcessPerPage(paths.programFolder + QStringLiteral("/bench_enginefloor"), int(urls.size()),
                          concurrency, [&](int job) {
                              return QStringList{QStringLiteral("--full"),
                                                 QString::fromUtf8(urls[size_t(job)]),
                                                 out + u"/floor" + QString::number(job)};
                          });
}

Figures Chromium(const QString& program, const std::vector<QByteArray>& urls, int concurrency,
                 const QString& out) {
    std::vector<std::unique_ptr<QTemporaryDir>> profiles;
    for (size_t job = 0; job < urls.size(); ++job)
        profiles.push_back(std::make_unique<QTemporaryDir>());
    return ProcessPerPage(program, int(urls.size()), concurrency, [&](int job) {
        return QStringList{QStringLiteral("--headless"),
                           QStringLiteral("--no-sandbox"),
                           QStringLiteral("--disable-gpu"),
                           QStringLiteral("--no-first-run"),
                           QStringLiteral("--disable-background-networking"),
                           QStringLiteral("--disable-component-update"),
                           QStringLiteral("--disable-sync"),
                           u"--user-data-dir="_qs + profiles[size_t(job)]->path(),
                           QStringLiteral("--window-size=1024,768"),
                           u"--screenshot="_qs + out + u"/chromium" + QString::number(job) + u".png",
                           QString::fromUtf8(urls[size_t(job)])};
    });
}

// The figures of every round of one design.
struct Design {
    QString name;
    int pages = 0;
    std::function<Figures()> measure;
    std::vector<Figures> rounds;
};

template <typename Get> double Median(const std::vector<Figures>& rounds, Get get) {
    std::vector<double> values;
    for (const Figures& f : rounds)
        values.push_back(double(get(f)));
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

double PagesPerMinute(const Design& d) {
    return Median(d.rounds, [&](const Figures& f) { return d.pages * 60.0 / f.seconds; });
}

// Compares the images the update run left under two file prefixes: identical pixels, or the
// largest difference of one channel.
QString CompareImages(const QString& folder, const std::vector<QByteArray>& keysA,
                      const std::vector<QByteArray>& keysB) {
    int identical = 0;
    int compared = 0;
    int worst = 0;
    for (size_t i = 0; i < keysA.size() && i < keysB.size(); ++i) {
        for (const char* pattern : {"Screenshot/%1.png", "Screenshot/%1.jpg"}) {
            const QImage a(folder + u'/' + QString::fromLatin1(pattern).arg(QString::fromLatin1(keysA[i])));
            const QImage b(folder + u'/' + QString::fromLatin1(pattern).arg(QString::fromLatin1(keysB[i])));
            if (a.isNull() || b.isNull() || a.size() != b.size())
                continue;
            ++compared;
            const QImage ca = a.convertToFormat(QImage::Format_RGB888);
            const QImage cb = b.convertToFormat(QImage::Format_RGB888);
            int difference = 0;
            for (int y = 0; y < ca.height(); ++y) {
                const uchar* la = ca.constScanLine(y);
                const uchar* lb = cb.constScanLine(y);
                for (int x = 0; x < ca.width() * 3; ++x)
                    difference = std::max(difference, std::abs(int(la[x]) - int(lb[x])));
            }
            identical += difference == 0;
            worst = std::max(worst, difference);
        }
    }
    return QStringLiteral("%1 of %2 images identical, largest channel difference %3")
        .arg(identical)
        .arg(compared)
        .arg(worst);
}

std::vector<QByteArray> KeysOf(const UrlList& list) {
    std::vector<QByteArray> keys;
    for (const QByteArray& record : list)
        keys.push_back(ReadUrlField(record, UrlField::Key).trimmed());
    return keys;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    const auto option = [&](const char* name) {
        return arguments.contains(QLatin1String(name));
    };
    const auto number = [&](const char* name, int fallback) {
        const qsizetype at = arguments.indexOf(QLatin1String(name));
        return at >= 0 && at + 1 < arguments.size() ? arguments.at(at + 1).toInt() : fallback;
    };
    const int pages = number("--pages", 20);
    const int rounds = number("--rounds", 1);

    const AppPaths paths = AppPaths::Locate();
    const QString folder = bench::MakeBenchProject(paths.projectsFolder(), QStringLiteral("bench-update"));
    test::LocalWebServer server;
    const std::vector<QByteArray> urls =
        option("--large") ? bench::ServeLargePages(server, pages) : bench::ServeFixturePages(server, pages);
    if (urls.empty())
        return 1;
    const QString chromium =
        option("--no-chromium") ? QString() : QStandardPaths::findExecutable(QStringLiteral("chromium"));

    std::vector<Design> designs;
    const auto addRun = [&](const QString& name, int threads, bool big, const QByteArray& processes) {
        designs.push_back({name, pages, [&, threads, big, processes] {
                               qputenv("LUMORA_ENGINE_PROCESSES", processes);
                               return UpdateProject(paths, folder, MakeProject(urls, big), threads);
                           }});
    };
    for (int threads : {3, 5, 10})
        addRun(QStringLiteral("update run, %1 threads").arg(threads), threads, false, {});
    if (option("--big-project")) {
        for (int threads : {5, 10})
            addRun(QStringLiteral("update run, 100,000 URLs, %1 thr.").arg(threads), threads, true, {});
    }
    if (option("--processes")) {
        for (const char* processes : {"separate", "in-process-gpu", "single-process"}) {
            for (int threads : {5, 10})
                addRun(QStringLiteral("run %1, %2 thr.").arg(QLatin1String(processes)).arg(threads), threads,
                       false, processes);
        }
    }
    for (int concurrency : {5, 10}) {
        designs.push_back(
            {QStringLiteral("engine floor, %1 at once").arg(concurrency), pages, [&, concurrency] {
                 return Floor(paths, urls, concurrency, folder);
             }});
    }
    if (!chromium.isEmpty()) {
        for (int concurrency : {5, 10}) {
            designs.push_back({QStringLiteral("chromium --screenshot, %1 at once").arg(concurrency), pages,
                               [&, concurrency] {
                                   return Chromium(chromium, urls, concurrency, folder);
                               }});
        }
    }

    std::printf("Update benchmark: %d %s local pages, %d round(s), %d processor(s)\n", pages,
                option("--large") ? "large" : "fixture", rounds, QThread::idealThreadCount());
    for (int round = 0; round < rounds; ++round) {
        for (Design& design : designs) {
            design.rounds.push_back(design.measure());
            const Figures& f = design.rounds.back();
            std::fprintf(stderr, "  round %d: %-40s %6.1f pages/min\n", round + 1, qPrintable(design.name),
                         design.pages * 60.0 / f.seconds);
        }
    }

    const auto find = [&](const QString& name) -> const Design* {
        for (const Design& d : designs) {
            if (d.name == name)
                return &d;
        }
        return nullptr;
    };
    std::printf("\n  %-40s %10s %8s %12s %10s %6s\n", "design (medians)", "pages/min", "complete",
                "peak memory", "max stall", "saves");
    for (const Design& d : designs) {
        const double stall = Median(d.rounds, [](const Figures& f) { return f.stallMs; });
        std::printf("  %-40s %10.1f %5.0f/%-2d %8.0f MiB %7s ms %6.0f\n", qPrintable(d.name),
                    PagesPerMinute(d), Median(d.rounds, [](const Figures& f) { return f.complete; }), d.pages,
                    Median(d.rounds, [](const Figures& f) { return f.peak; }) / 1048576.0,
                    stall < 0 ? "-" : qPrintable(QString::number(stall, 'f', 1)),
                    Median(d.rounds, [](const Figures& f) { return f.saves; }));
    }
    std::printf("\n  ratios of pages per minute:\n");
    for (int threads : {5, 10}) {
        const Design* run = find(QStringLiteral("update run, %1 threads").arg(threads));
        const Design* floor = find(QStringLiteral("engine floor, %1 at once").arg(threads));
        const Design* other = find(QStringLiteral("chromium --screenshot, %1 at once").arg(threads));
        if (run && floor)
            std::printf("    update run / engine floor at %2d: %.2f\n", threads,
                        PagesPerMinute(*run) / PagesPerMinute(*floor));
        if (run && other)
            std::printf("    update run / chromium at %2d:     %.2f\n", threads,
                        PagesPerMinute(*run) / PagesPerMinute(*other));
    }
    if (option("--processes")) {
        // The last round of each layout left its images under the keys of its own list: capture the
        // pages once more with each layout, one at a time, and compare.
        std::map<QByteArray, std::vector<QByteArray>> keys;
        for (const char* processes : {"separate", "in-process-gpu", "single-process"}) {
            qputenv("LUMORA_ENGINE_PROCESSES", processes);
            Project project = MakeProject(urls, false);
            keys[processes] = KeysOf(project.list);
            UpdateProject(paths, folder, std::move(project), 1);
        }
        for (const char* processes : {"in-process-gpu", "single-process"})
            std::printf("  %s against separate: %s\n", processes,
                        qPrintable(CompareImages(folder, keys["separate"], keys[processes])));
    }
    return 0;
}
