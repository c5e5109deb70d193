#include "workbench/window/workbenchmain.h"

#include "common/detachedthreads.h"
#include "common/terminationsignals.h"
#include "workbench/store/secretstore.h"
#include "workbench/store/singleinstance.h"
#include "workbench/window/lumora.h"
#include "workbench/window/lumoraapplication.h"
#include "workbench/window/widgetmessages.h"

#include <QDir>
#include <cstdio>
#include <optional>

namespace lumora {

namespace {

// The longest a status probe runs (30 s), and time for it to let go of the network library.
constexpr int kDetachedThreadsLimitMs = 35'000;

} // namespace

int RunWorkbench(LumoraApplication& app, const WorkbenchStart& start) {
    // A termination signal is caught from the start, so that one sent while the window opens
    // (its data folder taken, its catalogue written) still ends it in order once the event loop
    // runs.
    TerminationSignals signals;
    WidgetMessages widgetMessages;
    UserMessages& messages = start.messages ? *start.messages : widgetMessages;

    QDir().mkpath(start.paths.dataFolder);
    std::optional<SingleInstance> instance(std::in_place, start.paths.instanceLockFile());
    if (instance->heldElsewhere())
        return 0; // another workbench runs: end silently
    if (!instance->acquired()) {
        const QString folder = QDir::toNativeSeparators(start.paths.dataFolder);
        std::fprintf(stderr, "kvt: unable to write to the data folder %s: %s\n", qPrintable(folder),
                     qPrintable(instance->error()));
        messages.error(QStringLiteral("Unable to write to the data folder \"%1\":\n%2.    ")
                           .arg(folder, instance->error()));
        return 1;
    }

    WorkbenchServices services;
    services.paths = start.paths;
    services.messages = &messages;
    services.secretKeyFile = SecretStore::DefaultKeyFilePath();
    TLumora window(std::move(services));
    if (!window.Start())
        return 1;

    // A signal or the end of the session asks the window to end; it ends when no command runs.
    QObject::connect(&signals, &TerminationSignals::terminationRequested, &window, &TLumora::EndSession);
    QObject::connect(&app, &QGuiApplication::commitDataRequest, &window, &TLumora::CommitSessionData);

    window.ShowStarted();
    if (start.started)
        start.started(window);
    const int status = app.exec();
    // The event loop can also end without the window (the session manager quits the
    // application): the ordered shutdown still runs.
    window.EndSessionNow();
    // A status probe or a search given up on the way still runs on a thread of its own: the
    // program ends when they have ended, each at its own time limit at the latest. The event loop
    // goes on meanwhile; the window is already gone. Everything is saved by now, and those threads
    // only read or remove what nobody uses any more: the data folder is let go first, so that a
    // workbench or lumora started meanwhile is not turned away.
    window.hide();
    instance.reset();
    DetachedThreads::AwaitAll(kDetachedThreadsLimitMs);
    return status;
}

} // namespace lumora
