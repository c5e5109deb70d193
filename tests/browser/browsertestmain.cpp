#include "browser/webenginesetup.h"
#include "tests/support/testenvironment.h"

#include <QApplication>
#include <gtest/gtest.h>

// Browser tests run on the offscreen platform. WebEngine reads its environment and Qt its
// OpenGL sharing before the application object exists, so this main prepares both first.
int main(int argc, char** argv) {
    lumora::test::SetTestEnvironmentDefaults();
    qputenv("QT_QPA_PLATFORM", "offscreen");
    lumora::PrepareWebEngineEnvironment();
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
