#include "browser/engineuseragent.h"

#include <QtWebEngineCore/qtwebenginecoreglobal.h>
#include <sys/utsname.h>

namespace lumora {

QByteArray ExpectedEngineUserAgent() {
    utsname names{};
    QByteArray system = "Linux x86_64";
    if (uname(&names) == 0) {
        // A 32-bit program on a 64-bit kernel names both machines, as the engine does.
        const QByteArray machine = names.machine;
        system = QByteArray(names.sysname);
        system += ' ';
        system += sizeof(void*) == 4 && machine == "x86_64" ? QByteArray("i686 (x86_64)") : machine;
    }
    QByteArray agent = QByteArrayLiteral("Mozilla/5.0 (X11; ");
    agent += system;
    agent += ") AppleWebKit/537.36 (KHTML, like Gecko) QtWebEngine/";
    agent += qWebEngineVersion();
    agent += " Chrome/";
    agent += qWebEngineChromiumVersion();
    agent += " Safari/537.36";
    return agent;
}

} // namespace lumora
