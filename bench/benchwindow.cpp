/*
 * Assembles window services that need no user: link opening reports success without acting, and
 * dialogs are never run. The caller keeps ownership of `messages`, which must outlive the
 * services.
 */
#include "bench/benchwindow.h"

namespace lumora {

WorkbenchServices BenchWindowServices(const QString& dataFolder, UserMessages& messages) {
    WorkbenchServices services;
    services.paths = AppPaths::Portable(dataFolder);
    services.messages = &messages;
    services.secretKeyFile = dataFolder + QStringLiteral("/secret.key");
    services.openUrl = [](const QUrl&) {
        return true;
    };
    services.runModal = [](QDialog&) {
    };
    return services;
}

} // namespace lumora
