// Checks the statuses of 1,000 local URLs with ten probes, against a server that answers at once,
// and prints URLs per second and the longest stall of the GUI thread during the check. Three ways
// side by side: ten plain threads asking in a loop (the ceiling that the server and libcurl allow),
// the check on its own (UrlCheck, no window), and the Check URL command of the real main window.
//   bench_checker [url count] [rounds]

#include "bench/benchurls.h"
#include "common/netrequest.h"
#include "common/usermessages.h"
#include "tests/support/localwebserver.h"
#include "workbench/checker/checkurlsfrm.h"
#include "workbench/checker/urlcheck.h"
#include "workbench/store/listfile.h"
#include "workbench/store/records.h"
#include "workbench/window/listselection.h"
#include "workbench/window/lumora.h"
#include "workbench/window/lumoraapplication.h"
#include "workbench/window/urlpane/urlpane.h"

#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeView>
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <thread>
#include <vector>

using namespace lumora;

namespace {

constexpr int kProbes = 10;
constexpr int kTickMs = 5;

// Watches the GUI thread: a timer that should fire every 5 ms; how late it comes is how long the
// thread was held.
class StallMeter {
public:
    StallMeter() {
        timer_.setInterval(kTickMs);
        timer_.setTimerType(Qt::PreciseTimer);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            const qint64 now = clock_.nsecsElapsed();
            if (last_ >= 0)
                worst_ = std::max(worst_, (now - last_) / 1000000.0 - kTickMs);
            last_ = now;
        });
        clock_.start();
        timer_.start();
    }
    double worstMs() const { return worst_; }

private:
    QTimer timer_;
    QElapsedTimer clock_;
    qint64 last_ = -1;
    double worst_ = 0;
};

std::vector<QByteArray> Addresses(const test::LocalWebServer& server, int count) {
    std::vector<QByteArray> addresses;
    for (int i = 0; i < count; ++i)
        addresses.push_back(server.url(QStringLiteral("/page")).toString().toUtf8() +
                            "?n=" + QByteArray::number(i));
    return addresses;
}

// Ten threads asking one after the other, nothing else.
double PlainThreads(const std::vector<QByteArray>& addresses) {
    std::atomic<std::size_t> next{0};
    std::atomic<int> failed{0};
    QElapsedTimer timer;
    timer.start();
    std::vector<std::thread> threads;
    for (int t = 0; t < kProbes; ++t) {
        threads.emplace_back([&] {
            for (std::size_t i = next++; i < addresses.size(); i = next++) {
                if (RequestHttpStatus(addresses[i], {}, 30) != std::optional<int>(200))
                    ++failed;
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    if (failed)
        std::printf("  (%d requests failed)\n", failed.load());
    return timer.nsecsElapsed() / 1e9;
}

struct Figures {
    double seconds = 0;
    double worstStallMs = 0;
    int failed = 0;
    double withSaveMs = 0; // the longest stall once the list has been saved at the end
};

Figures CheckOnly(const std::vector<QByteArray>& addresses, const SecondsClock& clock) {
    QList<CheckItem> items;
    for (const QByteArray& address : addresses)
        items.append({items.size(), address});
    UrlCheck check(clock);
    QEventLoop loop;
    QObject::connect(&check, &UrlCheck::finished, &loop, &QEventLoop::quit);
    StallMeter meter;
    QElapsedTimer timer;
    timer.start();
    check.start(items, {});
    loop.exec();
    return {timer.nsecsElapsed() / 1e9, meter.worstMs(), check.failed()};
}

QByteArray Record(int i, const QByteArray& address) {
    UrlList list{QByteArray(kUrlFixedLength, ' ')};
    WriteUrlField(list, 0, "00007000", UrlField::Flags);
    WriteUrlField(list, 0,
                  QByteArray(QByteArray("bench") + QByteArray(14, '0') + QByteArray::number(i)).right(19),
                  UrlField::Key);
    WriteUrlField(list, 0, "00000000", UrlField::ProjectFolder);
    WriteUrlField(list, 0, "01/02/2020 10:00:00", UrlField::Created);
    WriteUrlField(list, 0, QByteArray(100, '0'), UrlField::Reserved7);
    WriteUrlField(list, 0, "Page " + QByteArray::number(i), UrlField::PageTitle);
    WriteUrlField(list, 0, address, UrlField::Url);
    return list[0];
}

// The Check URL command of the main window over a project of these URLs.
Figures WindowCheck(const std::vector<QByteArray>& addresses) {
    QTemporaryDir dir;
    const QString projects = dir.path() + QStringLiteral("/Projects");
    QDir().mkpath(projects + QStringLiteral("/00000000/Data"));
    SecondsCounter counter;
    SaveGate gate(counter);
    UrlList urls;
    for (const QByteArray& address : addresses)
        urls.append(Record(int(urls.size()), address));
    SaveList(projects + QStringLiteral("/00000000/urls.dat"), urls, gate);
    SaveBenchCatalogue(projects, gate);

    Figures figures;
    RecordedMessages messages;
    WorkbenchServices services;
    services.paths = AppPaths::Portable(dir.path());
    services.messages = &messages;
    services.secretKeyFile = dir.path() + QStringLiteral("/secret.key");
    services.openUrl = [](const QUrl&) {
        return true;
    };
    services.showReview = [](const QUrl&) {
    };
    services.runModal = [&figures](QDialog& dialog) {
        auto* form = qobject_cast<TCheckURLsFrm*>(&dialog);
        if (!form)
            return;
        form->show();
        QEventLoop loop;
        QObject::connect(&form->check(), &UrlCheck::finished, &loop, &QEventLoop::quit);
        StallMeter meter;
        QElapsedTimer timer;
        timer.start();
        form->Btn1->click();
        loop.exec();
        const double seconds = timer.nsecsElapsed() / 1e9;
        // The list's last save is handed to the background saver when the check ends, just before
        // the loop is left: the timer's next tick shows how long the GUI thread was held by it.
        const double during = meter.worstMs();
        QTimer::singleShot(50, &loop, &QEventLoop::quit);
        loop.exec();
        figures = {seconds, during, form->check().failed(), meter.worstMs()};
    };
    TLumora window(std::move(services));
    window.Start();
    window.ShowStarted();
    window.AppLoadedTimerTimer();
    SelectRow(window.findChild<UrlPane*>()->view(), 0);
    QCoreApplication::processEvents();
    window.findChild<UrlPane*>()->CheckURL1Click();
    window.EndSession();
    return figures;
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    LumoraApplication app(argc, argv);
    const int count = argc > 1 ? std::atoi(argv[1]) : 1000;
    const int rounds = argc > 2 ? std::atoi(argv[2]) : 3;
    test::LocalWebServer server;
    server.addPage("/page", "<html>ok</html>");
    if (!server.start())
        return 1;
    const std::vector<QByteArray> addresses = Addresses(server, count);
    SecondsCounter clock;

    std::vector<double> plain, alone, windowed, aloneStall, windowStall, saveStall;
    for (int round = 0; round < rounds; ++round) {
        plain.push_back(count / PlainThreads(addresses));
        const Figures a = CheckOnly(addresses, clock);
        alone.push_back(count / a.seconds);
        aloneStall.push_back(a.worstStallMs);
        const Figures w = WindowCheck(addresses);
        windowed.push_back(count / w.seconds);
        windowStall.push_back(w.worstStallMs);
        saveStall.push_back(w.withSaveMs);
        std::printf(
            "round %d: plain threads %.0f URLs/s; check alone %.0f URLs/s (stall %.1f ms, %d failed); "
            "window %.0f URLs/s (stall %.1f ms, with the final save %.1f ms, %d failed)\n",
            round + 1, plain.back(), alone.back(), a.worstStallMs, a.failed, windowed.back(), w.worstStallMs,
            w.withSaveMs, w.failed);
    }
    std::printf("URL check of %d local URLs, %d probes, medians of %d rounds:\n", count, kProbes, rounds);
    std::printf("  ten plain threads (the ceiling):  %6.0f URLs/s\n", Median(plain));
    std::printf(
        "  the check alone (UrlCheck):       %6.0f URLs/s (%.2fx the ceiling), longest GUI stall %.1f ms\n",
        Median(alone), Median(alone) / Median(plain), Median(aloneStall));
    std::printf(
        "  Check URL in the main window:     %6.0f URLs/s (%.2fx the ceiling), longest GUI stall %.1f ms "
        "(%.1f ms with the list's save at the end)\n",
        Median(windowed), Median(windowed) / Median(plain), Median(windowStall), Median(saveStall));
    return 0;
}
