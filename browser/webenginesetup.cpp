#include "browser/webenginesetup.h"

#include "browser/engineproxy.h"

#include <QCoreApplication>
#include <QList>
#include <QLoggingCategory>
#include <QtGlobal>
#include <unistd.h>

namespace lumora {

namespace {

// Nothing may leave the machine but the requests of the page being loaded.
const QList<QByteArray> kQuietNetworkFlags = {
    QByteArrayLiteral("--disable-background-networking"),
    QByteArrayLiteral("--disable-component-update"),
    QByteArrayLiteral("--disable-sync"),
    QByteArrayLiteral("--no-first-run"),
};

// The variable the engine adds to the environment when it starts.
constexpr char kEngineAddedVariable[] = "force_s3tc_enable";

} // namespace

QByteArray WithQuietNetworkFlags(const QByteArray& flags) {
    return WithEngineFlags(flags, kQuietNetworkFlags);
}

QByteArray WithEngineFlags(const QByteArray& flags, const QList<QByteArray>& wanted) {
    QByteArray result = flags.trimmed();
    const QList<QByteArray> present = result.split(' ');
    for (const QByteArray& flag : wanted) {
        if (flag.isEmpty() || present.contains(flag))
            continue;
        if (!result.isEmpty())
            result += ' ';
        result += flag;
    }
    return result;
}

void PrepareWebEngineEnvironment() {
    if (geteuid() == 0)
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", WithQuietNetworkFlags(qgetenv("QTWEBENGINE_CHROMIUM_FLAGS")));
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS",
            WithEngineProxySwitches(qgetenv("QTWEBENGINE_CHROMIUM_FLAGS"), ProxyEnvironment::Read()));
    // The engine puts force_s3tc_enable=true in the environment when it makes its first profile.
    // Adding a variable reallocates the environment's table, which another thread may be reading
    // at that moment (libcurl looks up proxy variables while the worker's engine starts), and that
    // reader then crashes; a variable that is there already is only given its new value.
    if (!qEnvironmentVariableIsSet(kEngineAddedVariable))
        qputenv(kEngineAddedVariable, "true");
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    // Without a GPU the engine dumps its whole graphics set-up on every start; QT_LOGGING_RULES
    // can still bring it back.
    QLoggingCategory::setFilterRules(QStringLiteral("qt.webenginecontext.debug=false\n"
                                                    "qt.webenginecontext.info=false"));
}

} // namespace lumora
