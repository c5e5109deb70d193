#include "browser/webenginesetup.h"
#include "workbench/window/lumoraapplication.h"
#include "workbench/window/workbenchmain.h"

int main(int argc, char** argv) {
    using namespace lumora;
    // The review view's browser engine reads its settings before the application exists.
    PrepareWebEngineEnvironment();
    LumoraApplication app(argc, argv);
    return RunWorkbench(app, {AppPaths::Locate(), nullptr, {}});
}
