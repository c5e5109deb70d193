// Opens a project of 100,000 URLs in the real main window and prints how long opening and
// re-sorting take and how much memory the open project costs. The re-sorts by every column run in
// two windows side by side: one that sorts on its own thread at once (as every list did before) and
// one that sorts long lists off it; for each, the time until the sorted rows show and the longest
// stall of the window's thread meanwhile.
//   bench_urllist [url count]

#include "bench/benchurls.h"
#include "bench/benchwindow.h"
#include "bench/stallprobe.h"
#include "browser/webenginesetup.h"
#include "common/fixedtext.h"
#include "common/secondscounter.h"
#include "common/usermessages.h"
#include "workbench/store/listfile.h"
#include "workbench/store/records.h"
#include "workbench/window/listselection.h"
#include "workbench/window/lumora.h"
#include "workbench/window/lumoraapplication.h"
#include "workbench/window/urllistmodel.h"
#include "workbench/window/urlpane/urlpane.h"

#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeView>
#include <cstdio>
#include <limits>

using namespace lumora;

namespace {

// Reads the file afresh on each call. A line such as "VmRSS:  123456 kB" loses its field name, is
// trimmed and cut at the first space, leaving 123456. The caller passes the colon too, as the
// match is by prefix. An unreadable file or unmatched field gives 0.
qint64 ProcStatusKiB(const char* field) {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(qstrlen(field)).trimmed().split(' ').value(0).toLongLong();
    }
    return 0;
}

// Resets the peak so that VmHWM measures what comes after.
void ResetPeak() {
    // Writing 5 makes the kernel drop VmHWM to the current resident size. If the file can't be
    // opened the old peak stays, and later peaks still include building and saving the list.
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

// Fills record 0 of a one-record list, because WriteUrlField addresses a record by its index in a
// list. The varying fields derive from i alone, so each run sorts the same data.
QByteArray Record(int i) {
    static const char* statuses[] = {"200", "404", "", "302", "500", "200", "200", "0"};
    const QByteArray n = QByteArray::number(i);
    UrlList list{QByteArray(kUrlFixedLength, ' ')};
    WriteUrlField(list, 0, QByteArray("00007000"), UrlField::Flags);
    // Keeps the last 19 characters, so the digits survive and the prefix gives way: 7 becomes
    // "ench000000000000007" and 42 becomes "nch0000000000000042". Keys therefore stay distinct.
    WriteUrlField(list, 0, QByteArray(QByteArray("bench") + QByteArray(14, '0') + n).right(19),
                  UrlField::Key);
    WriteUrlField(list, 0, "00000000", UrlField::ProjectFolder);
    // For i = 12 this gives "04/12/2020 10:00:00". Only 90 different values occur, so sorting by
    // this column meets many ties.
    WriteUrlField(list, 0,
                  "0" + QByteArray::number(1 + i % 9) + "/1" + QByteArray::number(i % 10) + "/2020 10:00:00",
                  UrlField::Created);
    WriteUrlField(list, 0, "02/01/2021 1" + QByteArray::number(i % 10) + ":00:00", UrlField::Updated);
    WriteUrlField(list, 0, QByteArray(100, '0'), UrlField::Reserved7);
    WriteUrlField(list, 0, statuses[i % 8], UrlField::HttpStatus);
    // 7919 shares no factor with 100000, so the first 100,000 titles have different numbers, in an
    // order unlike the list's: i = 13 gives 102947 % 100000 = 2947.
    WriteUrlField(list, 0, "Page " + QByteArray::number((i * 7919) % 100000) + " of a site about things",
                  UrlField::PageTitle);
    WriteUrlField(list, 0, "keywords, more keywords", UrlField::Keywords);
    WriteUrlField(list, 0, "A description of the page that is a little longer than its title.",
                  UrlField::PageDescription);
    WriteUrlField(list, 0, BuildHeaderInfo("12345", "HyperText Transfer Protocol", "utf-8", ""),
                  UrlField::HeaderInfo);
    WriteUrlField(list, 0,
                  "https://www.example" + QByteArray::number(i % 977) + ".test/section/" + n + "/index.html",
                  UrlField::Url);
    return list[0];
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // The window's review view is a browser, as in the workbench itself.
    PrepareWebEngineEnvironment();
    LumoraApplication app(argc, argv);
    const int count = argc > 1 ? std::atoi(argv[1]) : 100000;

    QTemporaryDir dir;
    dir.setAutoRemove(qEnvironmentVariableIsEmpty("BENCH_KEEP"));
    std::printf("data folder %s\n", qPrintable(dir.path()));
    const QString projects = dir.path() + QStringLiteral("/Projects");
    QDir().mkpath(projects + QStringLiteral("/00000000/Icon"));
    SecondsCounter clock;
    SaveGate gate(clock);
    UrlList urls;
    urls.reserve(count);
    qint64 textBytes = 0;
    for (int i = 0; i < count; ++i) {
        urls.append(Record(i));
        textBytes += urls.last().size() + 2;
    }
    QElapsedTimer saving;
    saving.start();
    SaveList(projects + QStringLiteral("/00000000/urls.dat"), urls, gate);
    std::printf("save the list (compress and write): %lld ms\n", static_cast<long long>(saving.elapsed()));
    urls = UrlList();
    SaveBenchCatalogue(projects, gate);
    QFile ini(dir.path() + QStringLiteral("/kvt.ini"));
    ini.open(QIODevice::WriteOnly);
    ini.write("[Window]\nSortColURLs=URL\nSortPlusURLs=1\n");
    ini.close();

    // The first window sorts every list at once on its thread; the second sorts long lists off it.
    RecordedMessages atOnceMessages;
    WorkbenchServices atOnceServices = BenchWindowServices(dir.path(), atOnceMessages);
    atOnceServices.backgroundSortRows = std::numeric_limits<qsizetype>::max();
    TLumora atOnce(std::move(atOnceServices));
    atOnce.Start();
    atOnce.ShowStarted();
    atOnce.AppLoadedTimerTimer();
    atOnce.grab();

    RecordedMessages messages;
    WorkbenchServices services = BenchWindowServices(dir.path(), messages);
    TLumora window(std::move(services));
    window.Start();
    window.ShowStarted();
    QCoreApplication::processEvents();
    window.grab();

    const qint64 baseKiB = ProcStatusKiB("VmRSS:");
    ResetPeak();
    QElapsedTimer timer;
    timer.start();
    window.AppLoadedTimerTimer(); // selects the project: load, build rows, sort by URL, refresh
    const qint64 openMs = timer.elapsed();
    window.grab(); // the first paint of the open project
    const qint64 paintedMs = timer.elapsed();
    const qint64 peakKiB = ProcStatusKiB("VmHWM:");
    const qint64 afterKiB = ProcStatusKiB("VmRSS:");

    std::printf("URLs: %d, list text %.1f MiB\n",
                window.findChild<UrlPane*>()->urlRows().size() > 0 ? count : 0, textBytes / 1048576.0);
    std::printf("open project (load, rows, sort by URL): %lld ms; with first paint: %lld ms\n",
                static_cast<long long>(openMs), static_cast<long long>(paintedMs));
    std::printf(
        "memory of the open project: %.1f MiB resident (%.2fx the list text), peak %.1f MiB (%.2fx)\n",
        (afterKiB - baseKiB) / 1024.0, (afterKiB - baseKiB) * 1024.0 / textBytes,
        (peakKiB - baseKiB) / 1024.0, (peakKiB - baseKiB) * 1024.0 / textBytes);

    // A header click from the event loop, as the user's comes, until the sorted rows show.
    struct Sorted {
        qint64 ms;
        double stallMs;
    };
    bench::StallProbe probe;
    const auto clickHeader = [&](TLumora& target, int section) {
        bool clicked = false;
        QElapsedTimer shown;
        shown.start();
        probe.reset();
        QTimer::singleShot(0, &target, [&] {
            target.findChild<UrlPane*>()->ListViewURLsColumnClick(section);
            clicked = true;
        });
        qint64 ms = -1;
        bench::RunEventsUntil([&] {
            if (clicked && !target.findChild<UrlPane*>()->sortingUrls() && ms < 0)
                ms = shown.elapsed();
            return ms >= 0;
        });
        return Sorted{ms, probe.worstMs()};
    };
    const auto* model = static_cast<const UrlListModel*>(window.findChild<UrlPane*>()->view()->model());
    std::printf("\n  %-24s %14s %14s %14s %14s\n", "re-sort", "at once: shown", "longest stall", "off: shown",
                "longest stall");
    double worstAtOnce = 0;
    double worstOff = 0;
    for (UrlColumn column :
         {UrlColumn::Url, UrlColumn::Title, UrlColumn::Created, UrlColumn::Status, UrlColumn::Updated}) {
        for (int pass = 0; pass < 2; ++pass) {
            const Sorted before = clickHeader(atOnce, model->sectionOf(column));
            const Sorted after = clickHeader(window, model->sectionOf(column));
            worstAtOnce = std::max(worstAtOnce, before.stallMs);
            worstOff = std::max(worstOff, after.stallMs);
            const QByteArray name = UrlColumnCaption(column).toUtf8() + " " +
                                    (window.settings().window.sortPlusURLs ? "ascending" : "descending");
            std::printf("  %-24s %11lld ms %11.1f ms %11lld ms %11.1f ms\n", name.constData(),
                        static_cast<long long>(before.ms), before.stallMs, static_cast<long long>(after.ms),
                        after.stallMs);
        }
    }
    std::printf("  longest stall of all re-sorts: at once %.1f ms, off the thread %.1f ms (%.2fx)\n\n",
                worstAtOnce, worstOff, worstOff / std::max(worstAtOnce, 0.001));
    std::printf("peak memory since opening: %.1f MiB (%.2fx the list text)\n",
                (ProcStatusKiB("VmHWM:") - baseKiB) / 1024.0,
                (ProcStatusKiB("VmHWM:") - baseKiB) * 1024.0 / textBytes);
    {
        // The parts of opening on their own, after the figures above so as not to disturb them.
        QElapsedTimer part;
        part.start();
        UrlList loaded;
        LoadList(projects + QStringLiteral("/00000000/urls.dat"), loaded);
        const qint64 loadMs = part.restart();
        UrlRows rows;
        rows.rebuild(loaded);
        const qint64 rowsMs = part.restart();
        rows.sort(UrlColumn::Url, true, loaded);
        const qint64 sortMs = part.restart();
        std::printf("parts: load %lld ms, rows %lld ms, sort by URL %lld ms\n",
                    static_cast<long long>(loadMs), static_cast<long long>(rowsMs),
                    static_cast<long long>(sortMs));
    }

    window.EndSession();
    atOnce.EndSession();
    return 0;
}
