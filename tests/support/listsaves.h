#pragma once

#include "workbench/window/lumora.h"
#include "workbench/window/urlpane/urlpane.h"

#include <QTest>

namespace lumora::test {

// Runs the event loop until the window's background saves of the URL list have landed, so that
// urls.dat holds what the last command left; false when they have not landed in time.
inline bool AwaitListSaves(const TLumora& window, int timeoutMs = 30000) {
    return QTest::qWaitFor([&] { return !window.findChild<UrlPane*>()->listSavesPending(); }, timeoutMs);
}

} // namespace lumora::test
