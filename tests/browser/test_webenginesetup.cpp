#include "browser/browsercontrol.h"
#include "browser/engineproxy.h"
#include "browser/webenginesetup.h"

#include <QSet>
#include <QWebEnginePage>
#include <gtest/gtest.h>
#include <memory>
#include <unistd.h>

namespace lumora {
namespace {

TEST(WithQuietNetworkFlags, keepsTheCallersFlagsAndAddsOursOnce) {
    // Flags already given keep their places, and the missing ones follow in a fixed order. The
    // last case shows that whole flags are compared: --no-first-run-x does not stand in for
    // --no-first-run.
    const struct {
        const char* before;
        const char* after;
    } cases[] = {
        {"", "--disable-background-networking --disable-component-update --disable-sync --no-first-run"},
        {" --lang=de --no-first-run ", "--lang=de --no-first-run --disable-background-networking "
                                       "--disable-component-update --disable-sync"},
        {"--disable-sync --disable-background-networking --disable-component-update --no-first-run",
         "--disable-sync --disable-background-networking --disable-component-update --no-first-run"},
        {"--no-first-run-x", "--no-first-run-x --disable-background-networking --disable-component-update "
                             "--disable-sync --no-first-run"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(WithQuietNetworkFlags(QByteArray(c.before)), QByteArray(c.after)) << c.before;
        // Applied to its own result the function must change nothing, so a string that passes
        // through twice does not grow.
        EXPECT_EQ(WithQuietNetworkFlags(WithQuietNetworkFlags(QByteArray(c.before))), QByteArray(c.after));
    }
}

// The worker's process layout adds at most one flag; none for the engine's default layout.
TEST(WithEngineFlags, addsAFlagOnceAndNothingForNone) {
    EXPECT_EQ(WithEngineFlags("--lang=de", {"--single-process"}), QByteArray("--lang=de --single-process"));
    EXPECT_EQ(WithEngineFlags("--single-process", {"--single-process"}), QByteArray("--single-process"));
    // An empty flag adds nothing, not even a space, and the outer spaces are trimmed.
    EXPECT_EQ(WithEngineFlags(" --lang=de ", {QByteArray()}), QByteArray("--lang=de"));
    EXPECT_EQ(WithEngineFlags("", {QByteArray()}), QByteArray());
}

// A workbench's flags reach its workers through the environment; each program puts the proxy
// switches of its own environment in place of those it inherited.
TEST(WithEngineProxySwitches, replacesEveryInheritedProxySwitch) {
    ProxyEnvironment proxied;
    proxied.http = "p.example:3128";
    EXPECT_EQ(WithEngineProxySwitches("--lang=de --proxy-server=old:1 --proxy-bypass-list=x  --no-first-run "
                                      "--proxy-pac-url=http://pac --proxy-auto-detect",
                                      proxied),
              QByteArray("--lang=de --no-first-run --proxy-server=http=http://p.example:3128 "
                         "--proxy-bypass-list=<-loopback>"));
    // Without a proxy in the environment the inherited switches are not merely removed; an
    // explicit --no-proxy-server takes their place.
    EXPECT_EQ(
        WithEngineProxySwitches("--proxy-server=http=http://p.example:3128 --proxy-bypass-list=<-loopback>",
                                ProxyEnvironment{}),
        QByteArray("--no-proxy-server"));
}

QSet<QByteArray> EnvironmentNames() {
    QSet<QByteArray> names;
    for (char** entry = environ; *entry; ++entry) {
        const QByteArray text(*entry);
        names.insert(text.left(text.indexOf('=')));
    }
    return names;
}

// The worker's status check reads the environment on its own thread while the engine starts, so
// the engine's start must not add a variable: that reallocates the table the check is reading.
// The test's main has prepared the environment as the programs do; this test makes the engine's
// first profile and page.
TEST(PrepareWebEngineEnvironment, theEnginesStartAddsNoVariable) {
    const QSet<QByteArray> before = EnvironmentNames();
    QObject owner;
    QWebEngineProfile* profile = BrowserControl::NewOffTheRecordProfile(&owner);
    const auto page = std::make_unique<QWebEnginePage>(profile);
    page->setHtml(QStringLiteral("<p>started</p>"));
    const QSet<QByteArray> added = EnvironmentNames() - before;
    EXPECT_TRUE(added.isEmpty()) << added.values().join(' ').toStdString();
}

} // namespace
} // namespace lumora
