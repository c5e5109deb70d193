// Imports an HTML file of 100,000 links into a project of 100,000 URLs (sorted by URL) through the
// real main window, and prints how long it takes, end to end with the list saved, beside Python's
// bare zlib.decompress of the urls.dat it leaves, and how much memory it costs next to the file's
// size. Two windows side by side: one that sorts the grown list at once on its own thread (as
// before) and one that sorts it off that thread; for each, the longest stall of the window's thread
// during the import. The extraction alone is measured too, in its two designs side by side:
// scanning the file's UTF-8 bytes as they are, and decoding them to UTF-16 first.
//   bench_import [link count]
// With --lines, a text file of that many lines (each address repeated so that there are `distinct`
// different ones, all different by default) goes through the import alone, into an empty list:
// time and peak memory against the urls.dat text the import makes.
//   bench_import --lines 3000000 [distinct]

#include "bench/benchurls.h"
#include "bench/benchwindow.h"
#include "bench/pythoninflate.h"
#include "bench/stallprobe.h"
#include "browser/webenginesetup.h"
#include "common/secondscounter.h"
#include "common/usermessages.h"
#include "workbench/store/listfile.h"
#include "workbench/store/listroom.h"
#include "workbench/store/records.h"
#include "workbench/urls/filelinks.h"
#include "workbench/urls/urlimport.h"
#include "workbench/window/listselection.h"
#include "workbench/window/lumora.h"
#include "workbench/window/lumoraapplication.h"
#include "workbench/window/projectpane.h"
#include "workbench/window/urlpane/urlpane.h"

#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeView>
#include <algorithm>
#include <cstdio>
#include <limits>
#include <malloc.h>
#include <memory>
#include <vector>

using namespace lumora;

namespace {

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
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

// A page as sites write them: a link per list item, with text around it.
QByteArray LinkPage(int count) {
    QByteArray page =
        "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>Links</title></head><body><ul>\n";
    for (int i = 0; i < count; ++i) {
        const QByteArray n = QByteArray::number(i);
        page += "<li><a href=\"https://www.site" + QByteArray::number(i % 997) + ".test/section/" + n +
                "/article.html\" class=\"item\">Article number " + n + " of the list</a></li>\n";
    }
    return page + "</ul></body></html>\n";
}

struct Figures {
    qint64 ms;
    double peakMiB;
};

// Memory freed by earlier work goes back to the system first, so that the peak counts only what
// this work holds.
template <typename Work> Figures Measure(Work work) {
    malloc_trim(0);
    const qint64 baseKiB = ProcStatusKiB("VmRSS:");
    ResetPeak();
    QElapsedTimer timer;
    timer.start();
    work();
    const qint64 ms = timer.elapsed();
    return {ms, (ProcStatusKiB("VmHWM:") - baseKiB) / 1024.0};
}

int LinesBench(qint64 lines, qint64 distinct) {
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("lines.txt"));
    {
        QFile out(file);
        out.open(QIODevice::WriteOnly);
        QByteArray chunk;
        for (qint64 i = 0; i < lines; ++i) {
            chunk += "http://host" + QByteArray::number(i % distinct % 997) + ".test/p/" +
                     QByteArray::number(i % distinct) + "\n";
            if (chunk.size() > (1 << 20)) {
                out.write(chunk);
                chunk.clear();
            }
        }
        out.write(chunk);
    }
    const double fileMiB = QFileInfo(file).size() / 1048576.0;
    std::printf("text file: %lld lines, %lld different, %.1f MiB\n", static_cast<long long>(lines),
                static_cast<long long>(distinct), fileMiB);
    ImportOutcome outcome;
    const Figures figures = Measure([&] {
        UrlImport import({}, "00000000", ListRoom({}));
        QEventLoop loop;
        QObject::connect(&import, &UrlImport::finished, &loop, [&](const ImportOutcome& made) {
            outcome = made;
            loop.quit();
        });
        import.startFile(file);
        loop.exec();
    });
    const double textMiB = ListTextBytes(outcome.records) / 1048576.0;
    if (outcome.tooLarge) {
        std::printf(
            "import: refused (beyond what a list may hold) after %lld ms, peak +%.1f MiB (%.2fx the file)\n",
            static_cast<long long>(figures.ms), figures.peakMiB, figures.peakMiB / fileMiB);
    } else {
        std::printf(
            "import: %lld records, urls.dat text %.1f MiB, %lld ms, peak +%.1f MiB = %.2fx the text\n",
            static_cast<long long>(outcome.records.size()), textMiB, static_cast<long long>(figures.ms),
            figures.peakMiB, figures.peakMiB / std::max(textMiB, 0.001));
    }
    return 0;
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    PrepareWebEngineEnvironment();
    LumoraApplication app(argc, argv);
    if (argc > 2 && qstrcmp(argv[1], "--lines") == 0) {
        const qint64 lines = std::atoll(argv[2]);
        return LinesBench(lines, argc > 3 ? std::atoll(argv[3]) : lines);
    }
    const int count = argc > 1 ? std::atoi(argv[1]) : 100000;

    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("links.html"));
    {
        QFile out(file);
        out.open(QIODevice::WriteOnly);
        out.write(LinkPage(count));
    }
    const double fileMiB = QFileInfo(file).size() / 1048576.0;
    std::printf("file: %d links, %.1f MiB\n", count, fileMiB);

    // The extraction alone, both designs interleaved, five rounds each.
    std::vector<double> bytesMs, bytesPeak, wideMs, widePeak;
    for (int round = 0; round < 5; ++round) {
        const Figures bytes = Measure([&] {
            LinkList list;
            ImportHtmlFile(file, list);
            if (list.sorted().size() != count)
                std::printf("unexpected link count %lld\n", static_cast<long long>(list.size()));
        });
        const Figures wide = Measure([&] {
            QFile in(file);
            in.open(QIODevice::ReadOnly);
            const QString text = QString::fromUtf8(in.readAll());
            LinkList list;
            ScanTextForLinks(QStringView(text), list, QString());
            list.sorted();
        });
        bytesMs.push_back(double(bytes.ms));
        bytesPeak.push_back(bytes.peakMiB);
        wideMs.push_back(double(wide.ms));
        widePeak.push_back(wide.peakMiB);
    }
    std::printf("extract and sort, UTF-8 bytes: %.0f ms, peak +%.1f MiB (%.2fx the file)\n", Median(bytesMs),
                Median(bytesPeak), Median(bytesPeak) / fileMiB);
    std::printf(
        "extract and sort, UTF-16 copy: %.0f ms, peak +%.1f MiB (%.2fx the file); bytes/UTF-16 time %.2f\n",
        Median(wideMs), Median(widePeak), Median(widePeak) / fileMiB, Median(bytesMs) / Median(wideMs));

    // A project of as many URLs, opened in the real window.
    const QString projects = dir.path() + QStringLiteral("/Projects");
    QDir().mkpath(projects + QStringLiteral("/00000000"));
    SecondsCounter clock;
    SaveGate gate(clock);
    UrlList urls = BenchUrlRecords(count);
    const double recordsMiB = count * (urls.first().size() + 2) / 1048576.0;
    SaveList(projects + QStringLiteral("/00000000/urls.dat"), urls, gate);
    urls = UrlList();
    SaveBenchCatalogue(projects, gate);

    QFile ini(dir.path() + QStringLiteral("/kvt.ini"));
    ini.open(QIODevice::WriteOnly);
    ini.write("[Window]\nSortColURLs=URL\nSortPlusURLs=1\n");
    ini.close();
    const QString urlsFile = projects + QStringLiteral("/00000000/urls.dat");
    QFile original(urlsFile);
    original.open(QIODevice::ReadOnly);
    const QByteArray originalBytes = original.readAll();
    original.close();

    struct Imported {
        qint64 ms = 0;
        double peakMiB = 0;
        double stallMs = 0;
    };
    // The import through a fresh window over the project as it was at first.
    const auto importInto = [&](bool sortAtOnce, RecordedMessages& messages, bool report) {
        QFile restore(urlsFile);
        restore.open(QIODevice::WriteOnly | QIODevice::Truncate);
        restore.write(originalBytes);
        restore.close();
        WorkbenchServices services = BenchWindowServices(dir.path(), messages);
        if (sortAtOnce)
            services.backgroundSortRows = std::numeric_limits<qsizetype>::max();
        services.dialogs.chooseFiles = [&file](const FileRequest&, QWidget*) {
            return FileChoice{{file}, {}};
        };
        auto window = std::make_unique<TLumora>(std::move(services));
        window->Start();
        window->ShowStarted();
        window->AppLoadedTimerTimer();
        SelectRow(window->findChild<ProjectPane*>()->view(), 0);
        QCoreApplication::processEvents();
        Imported figures;
        const Figures measured = Measure([&] {
            bench::StallProbe probe;
            // The command comes from the event loop, as the user's does.
            bool started = false;
            QTimer::singleShot(0, window.get(), [&] {
                window->findChild<UrlPane*>()->ImportURLsFromFile1Click();
                started = true;
            });
            bench::RunEventsUntil([&] {
                return started && !window->findChild<UrlPane*>()->runningImport() &&
                       window->findChild<WindowShared*>()->isIdle() &&
                       !window->findChild<UrlPane*>()->sortingUrls();
            });
            figures.stallMs = probe.worstMs();
        });
        figures.ms = measured.ms;
        figures.peakMiB = measured.peakMiB;
        if (report) {
            // The one save an import makes, on its own: every command that changes this list pays it.
            const Figures save = Measure([&] { window->findChild<UrlPane*>()->SaveUrlList(); });
            std::printf("  one save of the grown urls.dat alone: %lld ms, peak +%.1f MiB\n",
                        static_cast<long long>(save.ms), save.peakMiB);
            std::printf("  URLs now: %lld; message: %s\n",
                        static_cast<long long>(window->findChild<UrlPane*>()->urlList().size()),
                        messages.shown.isEmpty() ? "none" : qPrintable(messages.shown.last().text));
        }
        window->EndSession();
        return figures;
    };
    RecordedMessages atOnceMessages;
    RecordedMessages messages;
    const Imported atOnce = importInto(true, atOnceMessages, false);
    const Imported import = importInto(false, messages, false);
    const double pythonMs = bench::PythonInflateMs(urlsFile, 5);
    std::printf(
        "import into the open project of %d URLs (collect, records, add, rows, save): %lld ms, peak +%.1f "
        "MiB\n",
        count, static_cast<long long>(import.ms), import.peakMiB);
    const double ratio = pythonMs > 0 ? double(import.ms) / pythonMs : 0.0;
    std::printf(
        "  import %lld ms beside its anchor, Python's zlib.decompress of the urls.dat it leaves, %.0f "
        "ms: ratio %.2f (goal: under 2000 ms and at most 1.00: %s)\n",
        static_cast<long long>(import.ms), pythonMs, ratio,
        import.ms < 2000 && ratio <= 1.0 ? "met" : "not met");
    std::printf(
        "  of which the %d new records themselves hold %.1f MiB; peak less the records: %.2fx the file\n",
        count, recordsMiB, (import.peakMiB - recordsMiB) / fileMiB);
    std::printf(
        "  longest stall of the window's thread: rows sorted off it %.1f ms; sorted at once on it %.1f "
        "ms (import %lld ms); ratio %.2f\n",
        import.stallMs, atOnce.stallMs, static_cast<long long>(atOnce.ms),
        import.stallMs / std::max(atOnce.stallMs, 0.001));
    RecordedMessages againMessages;
    importInto(false, againMessages, true);
    return 0;
}
