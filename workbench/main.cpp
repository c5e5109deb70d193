#include "browser/webenginesetup.h"
#include "workbench/store/secretstore.h"
#include "workbench/window/lumora.h"
#include "workbench/window/lumoraapplication.h"
#include "workbench/window/singleinstance.h"
#include "workbench/window/terminationsignals.h"
#include "workbench/window/widgetmessages.h"

#include <QDir>

int main(int argc, char** argv) {
    using namespace lumora;
    // The review view's browser engine reads its settings before the application exists.
    PrepareWebEngineEnvironment();
    LumoraApplication app(argc, argv);

    const AppPaths paths = AppPaths::Locate();
    QDir().mkpath(paths.dataFolder);
    SingleInstance instance(paths.instanceLockFile());
    if (!instance.acquired())
        return 0; // another workbench runs: end silently

    WidgetMessages messages;
    WorkbenchServices services;
    services.paths = paths;
    services.messages = &messages;
    services.secretKeyFile = SecretStore::DefaultKeyFilePath();
    TLumora window(std::move(services));
    if (!window.Start())
        return 1;

    TerminationSignals signals;
    QObject::connect(&signals, &TerminationSignals::terminationRequested, &window, &TLumora::EndSession);
    QObject::connect(&app, &QGuiApplication::commitDataRequest, &window, [&window] { window.EndSession(); });

    window.ShowStarted();
    return app.exec();
}
