#include "browser/webenginesetup.h"
#include "tests/support/testenvironment.h"
#include "workbench/window/lumoraapplication.h"

#include <gtest/gtest.h>

// Window tests run on the offscreen platform with the workbench's own application object.
int main(int argc, char** argv) {
    lumora::test::SetTestEnvironmentDefaults();
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Only the tests that ask for the window's own review browser start the engine.
    lumora::PrepareWebEngineEnvironment();
    lumora::LumoraApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
