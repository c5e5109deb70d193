#include "browser/engineproxy.h"
#include "browser/webenginesetup.h"
#include "workbench/window/lumora.h"
#include "workbench/window/lumoraapplication.h"
#include "workbench/window/workbenchmain.h"

int main(int argc, char** argv) {
    using namespace lumora;
    // The review view's browser engine reads its settings before the application exists.
    PrepareWebEngineEnvironment();
    LumoraApplication app(argc, argv);
    WorkbenchStart start{AppPaths::Locate(), nullptr, {}};
    // The workbench's browsers answer a proxy that asks who is there as its URL check does: with
    // the proxy user and password of the settings, as they stand, when the proxy is on.
    start.started = [](TLumora& window) {
        SetEngineProxyLoginSource([&window] { return ProxyLoginOf(window.settings()); });
    };
    const int status = RunWorkbench(app, start);
    SetEngineProxyLoginSource({});
    return status;
}
