#include "browser/webenginesetup.h"

#include <QCoreApplication>
#include <QList>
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

void AppendChromiumFlags() {
    QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS").trimmed();
    const QList<QByteArray> present = flags.split(' ');
    for (const QByteArray& flag : kQuietNetworkFlags) {
        if (present.contains(flag))
            continue;
        if (!flags.isEmpty())
            flags += ' ';
        flags += flag;
    }
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", flags);
}

} // namespace

void PrepareWebEngineEnvironment() {
    if (geteuid() == 0)
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    AppendChromiumFlags();
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
}

} // namespace lumora
