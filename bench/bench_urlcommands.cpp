// The URL commands New, Edit, Delete, Cut and Paste of one URL in a project of 100,000 URLs (sorted by URL),
// through the real main window, in two windows side by side: one that writes urls.dat and sorts the
// rows at once on its own thread (as the commands did before) and one that does both off it. For
// each, the time until the list has landed and the rows show, the longest stall of the window's
// thread meanwhile and the processor time that thread used (of the pass with the longest stall);
// the save alone, on the thread, is measured beside them.
//   bench_urlcommands [url count] [passes]

#include "bench/benchurls.h"
#include "bench/benchwindow.h"
#include "bench/stallprobe.h"
#include "browser/webenginesetup.h"
#include "common/fixedtext.h"
#include "common/secondscounter.h"
#include "common/usermessages.h"
#include "workbench/dialogs/urldialog.h"
#include "workbench/store/listfile.h"
#include "workbench/store/records.h"
#include "workbench/window/listselection.h"
#include "workbench/window/lumora.h"
#include "workbench/window/lumoraapplication.h"
#include "workbench/window/urlpane/urlpane.h"

#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeView>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <limits>
#include <memory>
#include <time.h>

using namespace lumora;

namespace {

// A data folder with one project of `urls`, sorted by URL.
void WriteDataFolder(const QString& data, const RecordList& urls) {
    const QString projects = data + QStringLiteral("/Projects");
    QDir().mkpath(projects + QStringLiteral("/00000000/Icon"));
    SecondsCounter clock;
    SaveGate gate(clock);
    SaveList(projects + QStringLiteral("/00000000/urls.dat"), urls, gate);
    SaveBenchCatalogue(projects, gate);
    QFile ini(data + QStringLiteral("/kvt.ini"));
    ini.open(QIODevice::WriteOnly);
    ini.write("[Window]\nSortColURLs=URL\nSortPlusURLs=1\n");
}

// A window over its own data folder, as the program makes it or one that saves and sorts every
// list at once on its thread; the dialog of New URL and Edit URL is answered with a fresh address.
struct BenchWindow {
    BenchWindow(const QString& data, bool atOnce) {
        WorkbenchServices services = BenchWindowServices(data, messages);
        if (atOnce) {
            services.backgroundSaveRows = std::numeric_limits<qsizetype>::max();
            services.backgroundSortRows = std::numeric_limits<qsizetype>::max();
        }
        services.runModal = [this](QDialog& dialog) {
            if (auto* form = qobject_cast<TForm3*>(&dialog)) {
                form->Edit1->setText(QStringLiteral("https://new.test/%1").arg(++added));
                form->Button1Click();
            }
        };
        window = std::make_unique<TLumora>(std::move(services));
        window->Start();
        window->ShowStarted();
        window->AppLoadedTimerTimer();
        window->grab();
    }
    RecordedMessages messages;
    int added = 0;
    std::unique_ptr<TLumora> window;
};

struct Figure {
    qint64 ms = 0;
    double stallMs = 0;
    double stallCpuMs = 0;
    double threadCpuMs = 0;
};

// The processor time this thread has used so far.
double ThreadCpuMs() {
    return double(bench::ThreadCpuNs()) / 1e6;
}

// Runs the command from the event loop, as the user's comes, until the window is free again with
// its list on disk.
Figure Run(bench::StallProbe& probe, TLumora& window, const std::function<void()>& command) {
    bool returned = false;
    QElapsedTimer timer;
    timer.start();
    const double cpuBefore = ThreadCpuMs();
    probe.reset();
    QTimer::singleShot(0, &window, [&] {
        command();
        returned = true;
    });
    qint64 ms = -1;
    bench::RunEventsUntil([&] {
        if (returned && ms < 0 && window.findChild<WindowShared*>()->isIdle() &&
            !window.findChild<UrlPane*>()->listSavesPending() && !window.findChild<UrlPane*>()->sortingUrls())
            ms = timer.elapsed();
        return ms >= 0;
    });
    return Figure{ms, probe.worstMs(), probe.worstCpuMs(), ThreadCpuMs() - cpuBefore};
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    PrepareWebEngineEnvironment();
    LumoraApplication app(argc, argv);
    const int count = argc > 1 ? std::atoi(argv[1]) : 100000;
    const int passes = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;

    QTemporaryDir dir;
    {
        const RecordList urls = BenchUrlRecords(count);
        WriteDataFolder(dir.path() + QStringLiteral("/atonce"), urls);
        WriteDataFolder(dir.path() + QStringLiteral("/background"), urls);
    }
    BenchWindow atOnce(dir.path() + QStringLiteral("/atonce"), true);
    BenchWindow background(dir.path() + QStringLiteral("/background"), false);
    std::printf("URLs: %lld in each window\n",
                static_cast<long long>(background.window->findChild<UrlPane*>()->urlList().size()));

    bench::StallProbe probe;
    // The save alone, on the window's thread, as every command made it before.
    double saveOnly = 0;
    for (int pass = 0; pass < passes; ++pass)
        saveOnly = std::max(saveOnly, Run(probe, *atOnce.window, [&] {
                                          atOnce.window->findChild<UrlPane*>()->SaveUrlList();
                                      }).stallMs);
    std::printf("the save of urls.dat alone on the window's thread: longest stall %.1f ms\n", saveOnly);
    // The same save off the thread, the window doing nothing else: what the save's threads alone
    // cost the window's thread on this machine.
    double saveOff = 0;
    for (int pass = 0; pass < passes; ++pass) {
        saveOff = std::max(saveOff, Run(probe, *background.window, [&] {
                                        background.window->findChild<UrlPane*>()->SaveUrlListSoon();
                                    }).stallMs);
    }
    std::printf("the same save off the window's thread: longest stall %.1f ms\n", saveOff);
    // The floor: the lateness of the probe's timer over 150 ms with nothing to do.
    double idle = 0;
    for (int pass = 0; pass < passes; ++pass) {
        QElapsedTimer waited;
        waited.start();
        probe.reset();
        bench::RunEventsUntil([&] { return waited.elapsed() >= 150; });
        idle = std::max(idle, probe.worstMs());
    }
    std::printf("the event loop with nothing to do for 150 ms: longest stall %.1f ms\n\n", idle);

    struct Command {
        const char* name;
        std::function<void(BenchWindow&)> prepare;
        std::function<void(BenchWindow&)> run;
    };
    const std::vector<Command> commands = {
        {"New URL", [](BenchWindow&) {},
         [](BenchWindow& w) {
             w.window->findChild<UrlPane*>()->AddURL1Click();
         }},
        {"Edit one URL", [](BenchWindow& w) { SelectRow(w.window->findChild<UrlPane*>()->view(), 3); },
         [](BenchWindow& w) {
             w.window->findChild<UrlPane*>()->EditURL1Click();
         }},
        {"Delete one URL",
         [](BenchWindow& w) {
             SelectRow(w.window->findChild<UrlPane*>()->view(), 1);
             w.messages.answers = {MessageAnswer::Yes};
         },
         [](BenchWindow& w) {
             w.window->findChild<UrlPane*>()->DeleteURL1Click();
         }},
        {"Cut one URL", [](BenchWindow& w) { SelectRow(w.window->findChild<UrlPane*>()->view(), 4); },
         [](BenchWindow& w) {
             w.window->findChild<UrlPane*>()->CutURL1Click();
         }},
        {"Paste one URL",
         [&probe](BenchWindow& w) {
             SelectRow(w.window->findChild<UrlPane*>()->view(), 2);
             Run(probe, *w.window, [&] { w.window->findChild<UrlPane*>()->CopyURL1Click(); });
         },
         [](BenchWindow& w) {
             w.window->findChild<UrlPane*>()->PasteURL1Click();
         }},
    };
    std::printf("  %-16s %16s %14s %10s %16s %14s %12s %10s %8s\n", "command", "at once: landed",
                "longest stall", "its cpu", "off: landed", "longest stall", "cpu in it", "its cpu", "ratio");
    double worstAtOnce = 0;
    double worstOff = 0;
    for (const Command& command : commands) {
        Figure before;
        Figure after;
        for (int pass = 0; pass < passes; ++pass) {
            command.prepare(atOnce);
            const Figure a = Run(probe, *atOnce.window, [&] { command.run(atOnce); });
            command.prepare(background);
            const Figure b = Run(probe, *background.window, [&] { command.run(background); });
            before = a.stallMs > before.stallMs ? a : before;
            after = b.stallMs > after.stallMs ? b : after;
        }
        worstAtOnce = std::max(worstAtOnce, before.stallMs);
        worstOff = std::max(worstOff, after.stallMs);
        std::printf("  %-16s %13lld ms %11.1f ms %7.1f ms %13lld ms %11.1f ms %9.1f ms %7.1f ms %7.2fx\n",
                    command.name, static_cast<long long>(before.ms), before.stallMs, before.threadCpuMs,
                    static_cast<long long>(after.ms), after.stallMs, after.stallCpuMs, after.threadCpuMs,
                    after.stallMs / std::max(before.stallMs, 0.001));
    }
    std::printf("  longest stall of all commands (worst of %d passes): at once %.1f ms, off the thread "
                "%.1f ms (%.2fx); goal under 50 ms: %s\n",
                passes, worstAtOnce, worstOff, worstOff / std::max(worstAtOnce, 0.001),
                worstOff < 50 ? "met" : "not met");
    std::printf("lists left: at once %lld URLs, off the thread %lld URLs\n",
                static_cast<long long>(atOnce.window->findChild<UrlPane*>()->urlList().size()),
                static_cast<long long>(background.window->findChild<UrlPane*>()->urlList().size()));
    atOnce.window->EndSessionNow();
    background.window->EndSessionNow();
    return 0;
}
