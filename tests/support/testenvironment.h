#pragma once

#include <QByteArray>
#include <QtGlobal>

namespace lumora::test {

// Where the tests find their data and leave pictures to look at, unless the environment says
// otherwise. ctest cannot hand a test more than one variable through test discovery, so the build
// compiles the defaults in.
inline void SetTestEnvironmentDefaults() {
    if (!qEnvironmentVariableIsSet("LUMORA_TEST_DATA"))
        qputenv("LUMORA_TEST_DATA", QByteArray(LUMORA_DEFAULT_TEST_DATA));
    if (!qEnvironmentVariableIsSet("LUMORA_SCREENSHOT_DIR"))
        qputenv("LUMORA_SCREENSHOT_DIR", QByteArray(LUMORA_DEFAULT_SCREENSHOT_DIR));
}

} // namespace lumora::test
