// Update benchmark: the update run as Update Project drives it (every result merged into the list,
// the list saved at most once a second off the run's thread), over local pages, in pages per
// minute, peak memory of the whole process tree and the longest stall of the run's thread (how
// late a 5-ms timer on that thread fired). Beside it, in the same session and on the same pages:
// the engine's floors (a minimal engine process per page doing the same full job: once with the
// engine's default process layout, once with the worker's, the engine in one process) and Debian's
// chromium taking the same screenshots, one `chromium --headless --screenshot` per page. The
// designs are interleaved round by round; the medians and their ratios are printed, and the
// processor time of the child processes per page.
//
//   bench_update [--pages N] [--rounds R] [--no-chromium] [--processes] [--starts] [--images] [--large]
//                [--big-project] [--only-images] [--other-worker PROGRAM] [--only TEXT] [--history]
//
//   --processes    adds the update run with each of the worker engine's process layouts
//   --starts       adds the update run at 10 threads with at most 1, 2 or 3 workers starting at once
//   --images       captures the pages with each layout, one at a time, and compares the images
//                  pixel by pixel
//   --large        larger pages (about 1 MB of text and 40 pictures each)
//   --big-project  adds the update run in a project of 100,000 URLs (the pages are among them),
//                  on its own and as the main window drives it (Update Selected, with the merges,
//                  the marks of the rows, the selected URL's details, the saves and the end steps on
//                  the window's thread)
//   --only TEXT    runs only the designs whose names hold TEXT ("single-process floor, 5", say),
//                  for a profiler run over them; "A|B" keeps those that hold A or B
//   --history      adds the update run at 5 and 10 threads with the capture history on, once with
//                  the pages as they are and once with every earlier capture's text altered before
//                  the run (each page then counts as changed: kept, diffed and compared pixel by
//                  pixel), and prints the ratios to the run without history
//   --other-worker adds the update run at 5 and 10 threads with another build of qzupdate (an
//                  earlier one, say), interleaved with this build's, and prints the ratio; with
//                  --images, the captures of both workers are compared too (images pixel by pixel,
//                  text, HTML and outline files and the record values byte for byte)
//
// The workers of this build log every wait for a painted frame; they and the single-process floor
// log the processor and wall time of the phases of their job. The medians and 99th percentiles of
// those waits (and those of the other worker apart, when it logs them), and the mean time of each
// phase at 5 and 10 threads, are printed at the end.
#include "bench/benchurls.h"
#include "bench/stallprobe.h"
#include "browser/webenginesetup.h"
#include "common/apppaths.h"
#include "common/recordkey.h"
#include "common/secondscounter.h"
#include "common/usermessages.h"
#include "fixturepages.h"
#include "processmemory.h"
#include "tests/support/localwebserver.h"
#include "workbench/history/capturehistory.h"
#include "workbench/history/image/screenshotchange.h"
#include "workbench/store/coalescedsave.h"
#include "workbench/store/listfile.h"
#include "workbench/store/records.h"
#include "workbench/store/savegate.h"
#include "workbench/update/resultmerge.h"
#include "workbench/update/updatecommand.h"
#include "workbench/update/updaterun.h"
#include "workbench/window/lumora.h"
#include "workbench/window/lumoraapplication.h"
#include "workbench/window/urlpane/urlpane.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QImage>
#include <QItemSelectionModel>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QTreeView>
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <sys/resource.h>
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
                  peak_ = std::max(peak_.load(), bench::OwnTreeMemory());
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

using bench::StallProbe;

struct Figures {
    double seconds = 0;
    qint64 peak = 0;
    int complete = 0;
    double stallMs = -1;
    int saves = 0;
    double childCpuSeconds = 0; // user and system time of the child processes that ended
};

// Whether this process has children that have not been waited for yet.
bool HasChildren() {
    for (const QString& task :
         QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile children(u"/proc/self/task/"_qs + task + u"/children"_qs);
        if (children.open(QIODevice::ReadOnly) && !children.readAll().trimmed().isEmpty())
            return true;
    }
    return false;
}

// The processor time of this process's children once every one has ended and been waited for
// (a worker may still be ending after its record is in); at most 20 seconds are waited.
double ChildCpuSeconds() {
    QElapsedTimer waited;
    waited.start();
    while (HasChildren() && waited.elapsed() < 20000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(5);
    }
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    const auto seconds = [](const timeval& t) {
        return double(t.tv_sec) + double(t.tv_usec) / 1e6;
    };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

QByteArray UrlRecordOf(const QByteArray& url) {
    // Distinct keys without waiting for the clock between them, as an import makes them.
    static RecordKeySequence keys;
    UrlList one{QByteArray(kUrlFixedLength, ' ')};
    WriteUrlField(one, 0, "0000 000", UrlField::Flags);
    WriteUrlField(one, 0, keys.next(), UrlField::Key);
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
enum class History { Off, On, EveryPageChanged };

// Alters the current text of every URL: the next update then finds each page changed.
void AlterEarlierCaptures(const QString& folder, const Project& project) {
    for (const QByteArray& record : project.list) {
        QFile text(folder + QStringLiteral("/Data/") +
                   QString::fromLatin1(ReadUrlField(record, UrlField::Key).trimmed()) +
                   QStringLiteral(".txt"));
        if (text.exists() && text.open(QIODevice::Append))
            text.write("an earlier line\r\n");
    }
}

Figures UpdateProject(const AppPaths& paths, const QString& folder, Project project, int threads,
                      int maxStarting = 0, const QString& workerProgram = {}, History history = History::Off,
                      UrlList* records = nullptr) {
    const QString urlsFile = folder + QStringLiteral("/urls.dat");
    SecondsCounter clock;
    SaveGate gate(clock);
    CoalescedListSaver saver(gate);
    WorkerSlotOptions options;
    options.programFolder = paths.programFolder;
    if (!workerProgram.isEmpty()) {
        // A worker from elsewhere finds the data folder through its environment.
        options.workerProgram = workerProgram;
        options.dataFolder = paths.dataFolder;
    }
    UpdateRun run(options);
    run.setMaxStarting(maxStarting);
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
    // The records carry no capture time: each run keeps its earlier captures under new folder names.
    CaptureHistory keeper(folder, HistoryLimits{history == History::Off ? 0 : 10, qint64(1024) << 20},
                          MeasureScreenshotChange);
    if (history == History::EveryPageChanged)
        AlterEarlierCaptures(folder, project);
    AttachHistory(host, keeper, [&](qsizetype row) { return project.list[row]; });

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
    const double cpuBefore = ChildCpuSeconds();
    QElapsedTimer wall;
    wall.start();
    {
        StallProbe probe;
        if (run.start(host, choice) != UpdateRun::Start::Started) {
            std::fprintf(stderr, "the result blocks cannot be created: %s\n", qPrintable(run.blockError()));
            std::exit(1);
        }
        loop.exec();
        // The run ends when its history has ended too.
        keeper.finish();
        if (!keeper.settledNow()) {
            QEventLoop settling;
            QObject::connect(&keeper, &CaptureHistory::settled, &settling, &QEventLoop::quit);
            settling.exec();
        }
        figures.stallMs = probe.worstMs();
    }
    figures.seconds = double(wall.elapsed()) / 1000.0;
    figures.childCpuSeconds = ChildCpuSeconds() - cpuBefore;
    figures.peak = memory.stopNow();
    if (records)
        *records = project.list;
    return figures;
}

// The update run of the pages among 100,000 URLs as the main window drives it: Update Selected over
// the rows of the pages, from the run's start until its end steps (the last save, the project's
// update time and the review pages) are done; the stall probe watches the window's thread.
Figures WindowUpdate(const AppPaths& paths, const std::vector<QByteArray>& urls, int threads) {
    QTemporaryDir data;
    const QString projectFolder = data.path() + QStringLiteral("/Projects/00000000");
    QDir().mkpath(projectFolder);
    const Project project = MakeProject(urls, true);
    SecondsCounter counter;
    SaveGate gate(counter);
    SaveList(projectFolder + QStringLiteral("/urls.dat"), project.list, gate);
    SaveBenchCatalogue(data.path() + QStringLiteral("/Projects"), gate);
    QFile ini(data.path() + QStringLiteral("/kvt.ini"));
    ini.open(QIODevice::WriteOnly);
    ini.write("[Window]\nSortColURLs=URL\nSortPlusURLs=1\n[Update]\nThreadCount=" +
              QByteArray::number(threads) + "\n[Screenshot]\nScrSize=6\nScrWidth=800\nScrHeight=600\n");
    ini.close();

    // The workers write only below their own data folder, which is their program folder when that
    // is writable: a copy of this build's worker makes the scratch folder both.
    QFile::copy(paths.workerProgram(), data.path() + QStringLiteral("/qzupdate"));
    RecordedMessages messages;
    WorkbenchServices services;
    services.paths = AppPaths::Portable(data.path());
    services.messages = &messages;
    services.secretKeyFile = data.path() + QStringLiteral("/secret.key");
    services.openUrl = [](const QUrl&) {
        return true;
    };
    services.runModal = [](QDialog&) {
    };
    services.showReview = [](const QUrl&) {
    };
    Figures figures;
    {
        TLumora window(std::move(services));
        window.Start();
        window.ShowStarted();
        window.AppLoadedTimerTimer();
        QItemSelection pages;
        const UrlRows& rows = window.findChild<UrlPane*>()->urlRows();
        for (qsizetype row = 0; row < rows.size(); ++row) {
            if (project.chosen.count(rows.recordIndex(row))) {
                const QModelIndex index = window.findChild<UrlPane*>()->view()->model()->index(int(row), 0);
                pages.select(index, index);
            }
        }
        window.findChild<UrlPane*>()->view()->selectionModel()->select(
            pages, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        QCoreApplication::processEvents();
        MemorySampler memory;
        QElapsedTimer wall;
        wall.start();
        {
            StallProbe probe;
            if (!window.findChild<UrlPane*>()->StartUpdateRun(UpdateChoice{false, true})) {
                std::fprintf(stderr, "the window's update run did not start\n");
                std::exit(1);
            }
            bench::RunEventsUntil([&] { return !window.findChild<WindowShared*>()->updateRunActive(); });
            figures.stallMs = probe.worstMs();
        }
        figures.seconds = double(wall.elapsed()) / 1000.0;
        figures.peak = memory.stopNow();
        for (const qsizetype record : project.chosen)
            figures.complete += UpdateEndedOk(window.findChild<UrlPane*>()->urlList()[record]);
        for (const auto& shown : messages.shown)
            std::fprintf(stderr, "  the window said: %s\n", qPrintable(shown.text));
        window.EndSession();
        window.EndSessionNow();
    }
    return figures;
}

// One process per page, at most `concurrency` at once, each started as `arguments(job)` says, driven
// by this program's event loop like the update run, with the same stall probe: what the probe
// shows here is the lateness that the machine's load alone causes.
Figures ProcessPerPage(const QString& program, int pages, int concurrency,
                       const std::function<QStringList(int job)>& arguments,
                       const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment()) {
    Figures figures;
    QEventLoop loop;
    int next = 0;
    int done = 0;
    std::vector<std::unique_ptr<QProcess>> processes;
    std::function<void(QProcess&)> startNext = [&](QProcess& process) {
        if (next >= pages)
            return;
        process.start(program, arguments(next++));
    };
    for (int slot = 0; slot < concurrency; ++slot) {
        auto process = std::make_unique<QProcess>();
        process->setStandardOutputFile(QProcess::nullDevice());
        process->setStandardErrorFile(QProcess::nullDevice());
        process->setProcessEnvironment(environment);
        QProcess* raw = process.get();
        QObject::connect(raw, &QProcess::finished, &loop, [&, raw](int code, QProcess::ExitStatus status) {
            figures.complete += status == QProcess::NormalExit && code == 0;
            if (++done == pages)
                loop.quit();
            else
                startNext(*raw);
        });
        processes.push_back(std::move(process));
    }
    MemorySampler memory;
    const double cpuBefore = ChildCpuSeconds();
    QElapsedTimer wall;
    wall.start();
    {
        StallProbe probe;
        for (auto& process : processes)
            startNext(*process);
        loop.exec();
        figures.stallMs = probe.worstMs();
    }
    figures.seconds = double(wall.elapsed()) / 1000.0;
    figures.childCpuSeconds = ChildCpuSeconds() - cpuBefore;
    figures.peak = memory.stopNow();
    return figures;
}

// The floor with the engine's default process layout, or with the worker's: the engine in one
// process, asked for with the same flag qzupdate gives it.
Figures Floor(const AppPaths& paths, const std::vector<QByteArray>& urls, int concurrency, const QString& out,
              bool singleProcess) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    if (singleProcess) {
        const QString flags = environment.value(QStringLiteral("QTWEBENGINE_CHROMIUM_FLAGS"));
        environment.insert(QStringLiteral("QTWEBENGINE_CHROMIUM_FLAGS"),
                           QString(flags + u" --single-process"_qs).trimmed());
    }
    return ProcessPerPage(
        paths.programFolder + QStringLiteral("/bench_enginefloor"), int(urls.size()), concurrency,
        [&](int job) {
            return QStringList{QStringLiteral("--full"), QString::fromUtf8(urls[size_t(job)]),
                               out + u"/floor" + QString::number(job)};
        },
        environment);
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

QImage CapturedImage(const QString& folder, const char* pattern, const QByteArray& key) {
    return QImage(folder + u'/' + QString::fromLatin1(pattern).arg(QString::fromLatin1(key)))
        .convertToFormat(QImage::Format_RGB888);
}

// The share of pixels that differ and the largest difference of one channel.
std::pair<double, int> Difference(const QImage& a, const QImage& b) {
    if (a.isNull() || b.isNull() || a.size() != b.size())
        return {100.0, 255};
    int largest = 0;
    qint64 pixels = 0;
    for (int y = 0; y < a.height(); ++y) {
        const uchar* la = a.constScanLine(y);
        const uchar* lb = b.constScanLine(y);
        for (int x = 0; x < a.width(); ++x) {
            int pixel = 0;
            for (int c = 0; c < 3; ++c)
                pixel = std::max(pixel, std::abs(int(la[3 * x + c]) - int(lb[3 * x + c])));
            pixels += pixel > 0;
            largest = std::max(largest, pixel);
        }
    }
    return {100.0 * double(pixels) / double(a.width() * a.height()), largest};
}

// Compares the images of one capture of the pages with those of the reference captures: an image
// counts as the same when it equals, pixel for pixel, that page's image in one of the references.
QString CompareImages(const QString& folder, const std::vector<std::vector<QByteArray>>& references,
                      const std::vector<QByteArray>& keys) {
    int same = 0;
    int compared = 0;
    QStringList differences;
    for (size_t page = 0; page < keys.size(); ++page) {
        for (const char* pattern : {"Screenshot/%1.png", "Screenshot/%1.jpg"}) {
            const QImage image = CapturedImage(folder, pattern, keys[page]);
            ++compared;
            std::pair<double, int> nearest{100.0, 255};
            for (const std::vector<QByteArray>& reference : references)
                nearest =
                    std::min(nearest, Difference(image, CapturedImage(folder, pattern, reference[page])));
            if (nearest.second == 0)
                ++same;
            else
                differences.append(QStringLiteral("page %1 %2: %3% of the pixels, by up to %4")
                                       .arg(page)
                                       .arg(QString::fromLatin1(pattern).section(u'.', 1))
                                       .arg(nearest.first, 0, 'f', 2)
                                       .arg(nearest.second));
        }
    }
    QString text = QStringLiteral("%1 of %2 images the same").arg(same).arg(compared);
    for (const QString& difference : differences)
        text += QStringLiteral("\n      ") + difference;
    return text;
}

// Compares what two captures of the same pages wrote besides the images: the text, HTML and outline
// files byte for byte, and the values of the records (title, keywords, description, status and
// header values but the modification time; the keys and times differ by nature).
QString CompareFilesAndRecords(const QString& folder, const UrlList& ours, const UrlList& theirs) {
    int same = 0;
    int compared = 0;
    QStringList differences;
    for (qsizetype page = 0; page < std::min(ours.size(), theirs.size()); ++page) {
        const QByteArray a = ReadUrlField(ours[page], UrlField::Key).trimmed();
        const QByteArray b = ReadUrlField(theirs[page], UrlField::Key).trimmed();
        for (const char* suffix : {".txt", ".htm", ".dt"}) {
            const auto read = [&](const QByteArray& key) {
                QFile file(folder + u"/Data/" + QString::fromLatin1(key) + QLatin1String(suffix));
                return file.open(QIODevice::ReadOnly) ? std::optional<QByteArray>(file.readAll())
                                                      : std::nullopt;
            };
            ++compared;
            const std::optional<QByteArray> mine = read(a);
            const std::optional<QByteArray> other = read(b);
            if (mine && other && *mine == *other)
                ++same;
            else
                differences.append(QStringLiteral("page %1 %2: %3 / %4 bytes")
                                       .arg(page)
                                       .arg(QLatin1String(suffix))
                                       .arg(mine ? mine->size() : -1)
                                       .arg(other ? other->size() : -1));
        }
        ++compared;
        QStringList fields;
        for (UrlField field : {UrlField::Flags, UrlField::HttpStatus, UrlField::PageTitle, UrlField::Keywords,
                               UrlField::PageDescription, UrlField::HeaderInfo, UrlField::Url}) {
            QByteArray mine = ReadUrlField(ours[page], field);
            QByteArray other = ReadUrlField(theirs[page], field);
            // The pages are served with the time of the request as their modification time.
            if (field == UrlField::HeaderInfo) {
                const auto stable = [](const QByteArray& info) -> QByteArray {
                    return ReadHeaderPart(info, HeaderPart::ContentLength) + ' ' +
                           ReadHeaderPart(info, HeaderPart::Protocol) + ' ' +
                           ReadHeaderPart(info, HeaderPart::Charset);
                };
                mine = stable(mine);
                other = stable(other);
            }
            if (mine != other)
                fields.append(QString::fromUtf8(mine.trimmed() + " / " + other.trimmed()));
        }
        if (fields.isEmpty())
            ++same;
        else
            differences.append(QStringLiteral("page %1 record: %2").arg(page).arg(fields.join(u", ")));
    }
    QString text = QStringLiteral("%1 of %2 files and records the same").arg(same).arg(compared);
    for (const QString& difference : differences)
        text += QStringLiteral("\n      ") + difference;
    return text;
}

// The frame waits the workers logged: for each pass, the median and the 99th percentile of the
// milliseconds waited, and how many waits found no frame that could stand.
void PrintFrameWaits(const QString& logFile, const char* whose) {
    QFile log(logFile);
    if (!log.open(QIODevice::ReadOnly))
        return;
    std::map<QByteArray, std::vector<qint64>> waits;
    std::map<QByteArray, int> none;
    std::map<QByteArray, int> retaken;
    for (const QByteArray& line : log.readAll().split('\n')) {
        const QList<QByteArray> fields = line.split(' ');
        if (fields.size() != 4)
            continue;
        waits[fields[0]].push_back(fields[1].toLongLong());
        none[fields[0]] += fields[3] == "none";
        retaken[fields[0]] += fields[2].toInt() > 1;
    }
    std::printf("\n  frame waits of %s (all rounds):\n", whose);
    for (auto& [pass, values] : waits) {
        std::sort(values.begin(), values.end());
        const auto at = [&](double share) {
            return values[std::min(values.size() - 1, size_t(share * double(values.size())))];
        };
        std::printf("    %-10s %5zu waits, median %5lld ms, 99th percentile %5lld ms, longest %5lld ms, "
                    "%d grabbed again, %d without a frame\n",
                    pass.constData(), values.size(), at(0.5), at(0.99), values.back(), retaken[pass],
                    none[pass]);
    }
}

// The phases the workers of one design logged: for each, the mean processor time and the median
// wall time from the phase before, over all jobs; "main" counts from the start of the process.
void PrintPhases(const QString& name, const QString& logFile) {
    QFile log(logFile);
    if (!log.open(QIODevice::ReadOnly))
        return;
    std::vector<QByteArray> order;
    std::map<QByteArray, std::vector<double>> cpu;
    std::map<QByteArray, std::vector<double>> wall;
    int jobs = 0;
    for (const QByteArray& line : log.readAll().split('\n')) {
        const QList<QByteArray> fields = line.split(' ');
        if (fields.size() < 2 || fields[0] != "phases")
            continue;
        ++jobs;
        double cpuBefore = 0;
        double wallBefore = 0;
        for (qsizetype i = 1; i < fields.size(); ++i) {
            const QList<QByteArray> mark = fields[i].split(':');
            if (mark.size() != 3)
                continue;
            if (std::find(order.begin(), order.end(), mark[0]) == order.end())
                order.push_back(mark[0]);
            cpu[mark[0]].push_back(mark[1].toDouble() - cpuBefore);
            wall[mark[0]].push_back(mark[2].toDouble() - wallBefore);
            cpuBefore = mark[1].toDouble();
            wallBefore = mark[2].toDouble();
        }
    }
    if (jobs == 0)
        return;
    std::printf("\n  phases of %s (%d jobs; CPU mean, wall median, in ms):\n", qPrintable(name), jobs);
    double total = 0;
    for (const QByteArray& phase : order) {
        std::vector<double>& w = wall[phase];
        std::sort(w.begin(), w.end());
        double sum = 0;
        for (double value : cpu[phase])
            sum += value;
        const double mean = sum / double(cpu[phase].size());
        total += mean;
        std::printf("    %-12s CPU %7.1f   wall %7.1f\n", phase.constData(), mean, w[w.size() / 2]);
    }
    std::printf("    %-12s CPU %7.1f\n", "all", total);
}

std::vector<QByteArray> KeysOf(const UrlList& list) {
    std::vector<QByteArray> keys;
    for (const QByteArray& record : list)
        keys.push_back(ReadUrlField(record, UrlField::Key).trimmed());
    return keys;
}

} // namespace

int main(int argc, char** argv) {
    // The window's run needs a window; nothing is shown.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    PrepareWebEngineEnvironment();
    LumoraApplication app(argc, argv);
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
    // The other worker logs its frame waits apart, when it logs them at all.
    const QString frameWaitLog = folder + QStringLiteral("/frame-waits.log");
    const QString otherFrameWaitLog = folder + QStringLiteral("/frame-waits-other.log");
    QFile::remove(frameWaitLog);
    QFile::remove(otherFrameWaitLog);
    qputenv("LUMORA_FRAME_WAIT_LOG", QFile::encodeName(frameWaitLog));
    const qsizetype otherAt = arguments.indexOf(QStringLiteral("--other-worker"));
    const QString otherWorker =
        otherAt >= 0 && otherAt + 1 < arguments.size() ? arguments.at(otherAt + 1) : QString();
    const auto phaseLogOf = [&](const QString& name) -> QString {
        return folder + u"/phases-" + QString(name).replace(u' ', u'-').remove(u',') + u".log";
    };
    const auto addRun = [&](const QString& name, int threads, bool big, const QByteArray& processes,
                            int maxStarting = 0, const QString& workerProgram = {},
                            History history = History::Off) {
        QFile::remove(phaseLogOf(name));
        designs.push_back(
            {name, pages, [&, name, threads, big, processes, maxStarting, workerProgram, history] {
                 qputenv("LUMORA_ENGINE_PROCESSES", processes);
                 qputenv("LUMORA_PHASE_LOG", QFile::encodeName(phaseLogOf(name)));
                 if (!workerProgram.isEmpty())
                     qputenv("LUMORA_FRAME_WAIT_LOG", QFile::encodeName(otherFrameWaitLog));
                 Figures figures = UpdateProject(paths, folder, MakeProject(urls, big), threads, maxStarting,
                                                 workerProgram, history);
                 qputenv("LUMORA_FRAME_WAIT_LOG", QFile::encodeName(frameWaitLog));
                 return figures;
             }});
    };
    for (int threads : {3, 5, 10}) {
        addRun(QStringLiteral("update run, %1 threads").arg(threads), threads, false, {});
        if (!otherWorker.isEmpty() && threads != 3)
            addRun(QStringLiteral("update run, %1 threads, other worker").arg(threads), threads, false, {}, 0,
                   otherWorker);
    }
    if (option("--history")) {
        for (int threads : {5, 10}) {
            addRun(QStringLiteral("update run, %1 threads, history").arg(threads), threads, false, {}, 0, {},
                   History::On);
            addRun(QStringLiteral("update run, %1 thr., history, all changed").arg(threads), threads, false,
                   {}, 0, {}, History::EveryPageChanged);
        }
    }
    if (option("--big-project")) {
        for (int threads : {5, 10})
            addRun(QStringLiteral("update run, 100,000 URLs, %1 thr.").arg(threads), threads, true, {});
        for (int threads : {5, 10}) {
            designs.push_back(
                {QStringLiteral("window's run, 100,000 URLs, %1 thr.").arg(threads), pages, [&, threads] {
                     return WindowUpdate(paths, urls, threads);
                 }});
        }
    }
    if (option("--starts")) {
        for (int maxStarting : {1, 2, 3})
            addRun(QStringLiteral("update run, 10 thr., %1 starting").arg(maxStarting), 10, false, {},
                   maxStarting);
    }
    if (option("--processes")) {
        for (const char* processes : {"separate", "in-process-gpu", "single-process"}) {
            for (int threads : {5, 10})
                addRun(QStringLiteral("run %1, %2 thr.").arg(QLatin1String(processes)).arg(threads), threads,
                       false, processes);
        }
    }
    for (int concurrency : {5, 10}) {
        QFile::remove(phaseLogOf(QStringLiteral("single-process floor, %1 at once").arg(concurrency)));
        designs.push_back(
            {QStringLiteral("single-process floor, %1 at once").arg(concurrency), pages, [&, concurrency] {
                 qputenv("LUMORA_PHASE_LOG",
                         QFile::encodeName(phaseLogOf(
                             QStringLiteral("single-process floor, %1 at once").arg(concurrency))));
                 Figures figures = Floor(paths, urls, concurrency, folder, true);
                 qunsetenv("LUMORA_PHASE_LOG");
                 return figures;
             }});
        designs.push_back(
            {QStringLiteral("engine floor, %1 at once").arg(concurrency), pages, [&, concurrency] {
                 return Floor(paths, urls, concurrency, folder, false);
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
    if (option("--only-images"))
        designs.clear();
    // --only TEXT keeps the designs whose names hold the text.
    // Several texts are separated by "|": a design stays when its name holds one of them.
    const qsizetype onlyAt = arguments.indexOf(QStringLiteral("--only"));
    if (onlyAt >= 0 && onlyAt + 1 < arguments.size()) {
        const QStringList only = arguments.at(onlyAt + 1).split(u'|', Qt::SkipEmptyParts);
        std::erase_if(designs, [&](const Design& d) {
            return std::none_of(only.begin(), only.end(),
                                [&](const QString& text) { return d.name.contains(text); });
        });
    }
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
    std::printf("\n  %-40s %10s %8s %12s %10s %6s %9s\n", "design (medians)", "pages/min", "complete",
                "peak memory", "max stall", "saves", "CPU/page");
    for (const Design& d : designs) {
        const double stall = Median(d.rounds, [](const Figures& f) { return f.stallMs; });
        std::printf("  %-40s %10.1f %5.0f/%-2d %8.0f MiB %7s ms %6.0f %6.1f ms\n", qPrintable(d.name),
                    PagesPerMinute(d), Median(d.rounds, [](const Figures& f) { return f.complete; }), d.pages,
                    Median(d.rounds, [](const Figures& f) { return f.peak; }) / 1048576.0,
                    stall < 0 ? "-" : qPrintable(QString::number(stall, 'f', 1)),
                    Median(d.rounds, [](const Figures& f) { return f.saves; }),
                    Median(d.rounds, [&](const Figures& f) { return 1000 * f.childCpuSeconds / d.pages; }));
    }
    std::printf("\n  ratios of pages per minute:\n");
    for (int threads : {5, 10}) {
        const Design* run = find(QStringLiteral("update run, %1 threads").arg(threads));
        const Design* single = find(QStringLiteral("single-process floor, %1 at once").arg(threads));
        const Design* floor = find(QStringLiteral("engine floor, %1 at once").arg(threads));
        const Design* other = find(QStringLiteral("chromium --screenshot, %1 at once").arg(threads));
        const Design* otherRun = find(QStringLiteral("update run, %1 threads, other worker").arg(threads));
        if (run && single)
            std::printf("    update run / single-process floor at %2d:   %.2f\n", threads,
                        PagesPerMinute(*run) / PagesPerMinute(*single));
        if (otherRun && single)
            std::printf("    other worker / single-process floor at %2d: %.2f\n", threads,
                        PagesPerMinute(*otherRun) / PagesPerMinute(*single));
        if (run && floor)
            std::printf("    update run / engine floor at %2d:           %.2f\n", threads,
                        PagesPerMinute(*run) / PagesPerMinute(*floor));
        if (run && other)
            std::printf("    update run / chromium at %2d:               %.2f\n", threads,
                        PagesPerMinute(*run) / PagesPerMinute(*other));
        if (run && otherRun)
            std::printf("    update run / other worker at %2d:           %.3f\n", threads,
                        PagesPerMinute(*run) / PagesPerMinute(*otherRun));
        for (const char* history : {"threads, history", "thr., history, all changed"}) {
            const Design* kept =
                find(QStringLiteral("update run, %1 %2").arg(threads).arg(QLatin1String(history)));
            if (run && kept)
                std::printf("    %s / without at %2d: %.3f\n", history, threads,
                            PagesPerMinute(*kept) / PagesPerMinute(*run));
        }
    }
    PrintFrameWaits(frameWaitLog, "this build's workers");
    PrintFrameWaits(otherFrameWaitLog, "the other worker");
    for (int threads : {5, 10}) {
        for (const QString& name : {QStringLiteral("update run, %1 threads").arg(threads),
                                    QStringLiteral("update run, %1 threads, other worker").arg(threads),
                                    QStringLiteral("single-process floor, %1 at once").arg(threads)})
            PrintPhases(name, phaseLogOf(name));
    }
    qunsetenv("LUMORA_PHASE_LOG");
    if (option("--images") || option("--only-images")) {
        // The relayout for the thumbnail is grabbed at whichever frame is there after two animation
        // frames, and that differs from one capture to the next: each layout is compared with two
        // captures of the default one, and the default ones with each other.
        std::map<QByteArray, std::vector<QByteArray>> keys;
        const char* captures[] = {"separate", "separate again", "in-process-gpu", "single-process"};
        for (const char* processes : captures) {
            qputenv("LUMORA_ENGINE_PROCESSES", QByteArray(processes).split(' ').front());
            Project project = MakeProject(urls, false);
            keys[processes] = KeysOf(project.list);
            UpdateProject(paths, folder, std::move(project), 1);
        }
        std::printf("\n  images, captured one page at a time:\n");
        std::printf("    separate again against separate: %s\n",
                    qPrintable(CompareImages(folder, {keys["separate"]}, keys["separate again"])));
        for (const char* processes : {"in-process-gpu", "single-process"})
            std::printf("    %s against both separate captures: %s\n", processes,
                        qPrintable(CompareImages(folder, {keys["separate"], keys["separate again"]},
                                                 keys[processes])));
        if (!otherWorker.isEmpty()) {
            // This build's captures against the other worker's, both with the worker's own layout:
            // two of each, so that a frame that differs from one capture to the next shows as such.
            qunsetenv("LUMORA_ENGINE_PROCESSES");
            std::map<QString, std::vector<QByteArray>> ours;
            std::map<QString, UrlList> records;
            for (const QString& capture : {u"this"_qs, u"other"_qs, u"this again"_qs, u"other again"_qs}) {
                Project project = MakeProject(urls, false);
                ours[capture] = KeysOf(project.list);
                UpdateProject(paths, folder, std::move(project), 1, 0,
                              capture.startsWith(u"other") ? otherWorker : QString(), History::Off,
                              &records[capture]);
            }
            std::printf("    this build against the other worker: %s\n",
                        qPrintable(CompareImages(folder, {ours[u"other"_qs], ours[u"other again"_qs]},
                                                 ours[u"this"_qs])));
            std::printf("    this build again against the other worker: %s\n",
                        qPrintable(CompareImages(folder, {ours[u"other"_qs], ours[u"other again"_qs]},
                                                 ours[u"this again"_qs])));
            std::printf("    the other worker against itself: %s\n",
                        qPrintable(CompareImages(folder, {ours[u"other"_qs]}, ours[u"other again"_qs])));
            std::printf(
                "    this build's files against the other worker's: %s\n",
                qPrintable(CompareFilesAndRecords(folder, records[u"this"_qs], records[u"other"_qs])));
        }
    }
    return 0;
}
