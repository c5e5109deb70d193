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
    // Test traffic goes only to the servers the tests start on 127.0.0.1, never to a proxy of the
    // machine; the tests of the proxy set their own.
    for (const char* name : {"http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY", "all_proxy",
                             "ALL_PROXY", "no_proxy", "NO_PROXY"})
        qunsetenv(name);
}

} // namespace lumora::test
