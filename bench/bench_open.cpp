// Opens a project of 100,000 URLs in the real main window, from selecting it to its list shown, and
// prints the time beside Python's bare zlib.decompress of the same urls.dat.
//   bench_open [URL count]

#include "bench/benchurls.h"
#include "bench/benchwindow.h"
#include "bench/pythoninflate.h"
#include "browser/webenginesetup.h"
#include "common/secondscounter.h"
#include "common/usermessages.h"
#include "workbench/store/listfile.h"
#include "workbench/store/records.h"
#include "workbench/window/listselection.h"
#include "workbench/window/lumora.h"
#include "workbench/window/lumoraapplication.h"
#include "workbench/window/projectpane.h"
#include "workbench/window/urlpane/urlpane.h"

#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>

using namespace lumora;

namespace {

constexpr int kRuns = 3;

// Two projects with a list of `count` URLs each, so that the window can open one after the other.
QString WriteProjects(const QString& dataFolder, int count) {
    const QString projects = dataFolder + QStringLiteral("/Projects");
    SecondsCounter clock;
    SaveGate gate(clock);
    UrlList urls = BenchUrlRecords(count);
    ProjectCatalogue catalogue;
    for (const QByteArray& folder : {QByteArray("00000000"), QByteArray("00000001")}) {
        QDir().mkpath(projects + QLatin1Char('/') + QString::fromLatin1(folder));
        SaveList(projects + QLatin1Char('/') + QString::fromLatin1(folder) + QStringLiteral("/urls.dat"),
                 urls, gate);
        const int row = int(catalogue.size());
        catalogue.append(QByteArray(kProjectRecordLength, ' '));
        WriteProjectField(catalogue, row, "benchproject000000" + QByteArray::number(row), ProjectField::Key);
        WriteProjectField(catalogue, row, folder, ProjectField::Folder);
        WriteProjectField(catalogue, row, "Benchmark " + QByteArray::number(row), ProjectField::Title);
    }
    SaveList(projects + QStringLiteral("/projects.dat"), catalogue, gate);
    return projects + QStringLiteral("/00000000/urls.dat");
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    PrepareWebEngineEnvironment();
    LumoraApplication app(argc, argv);
    const int count = argc > 1 ? std::max(1, std::atoi(argv[1])) : 100000;

    QTemporaryDir dir;
    const QString urlsFile = WriteProjects(dir.path(), count);

    RecordedMessages messages;
    WorkbenchServices services = BenchWindowServices(dir.path(), messages);
    TLumora window(std::move(services));
    window.Start();
    window.ShowStarted();
    window.AppLoadedTimerTimer();
    QCoreApplication::processEvents();

    // The two projects in turn: each selection opens the other one.
    std::vector<double> ms;
    for (int run = 0; run < kRuns + 1; ++run) {
        QElapsedTimer timer;
        timer.start();
        SelectRow(window.findChild<ProjectPane*>()->view(), run % 2);
        QCoreApplication::processEvents();
        const double elapsed = double(timer.nsecsElapsed()) / 1e6;
        if (window.findChild<UrlPane*>()->urlList().size() != count) {
            std::printf("the project opened with %lld URLs instead of %d\n",
                        static_cast<long long>(window.findChild<UrlPane*>()->urlList().size()), count);
            return 1;
        }
        if (run > 0) // the first opening also builds the window's views once
            ms.push_back(elapsed);
    }
    std::sort(ms.begin(), ms.end());
    const double openMs = ms[ms.size() / 2];
    const double pythonMs = bench::PythonInflateMs(urlsFile, kRuns);
    const double ratio = pythonMs > 0 ? openMs / pythonMs : 0.0;
    const bool met = pythonMs > 0 && ratio <= 1.0 && openMs < 1000;
    std::printf(
        "open a %d-URL project in the window: %.1f ms; anchor python3 zlib.decompress of its urls.dat: "
        "%.1f ms; ratio %.2fx (goal: at most 1.00x and under 1000 ms): %s\n",
        count, openMs, pythonMs, ratio, met ? "met" : "not met");
    window.EndSession();
    return 0;
}
