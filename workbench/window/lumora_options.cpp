// The Options dialog and the check for a newer release.

#include "common/screensize.h"
#include "workbench/dialogs/optionsdialog.h"
#include "workbench/versioncheck/latestreleases.h"
#include "workbench/window/aboutwindow.h"
#include "workbench/window/lumora.h"

#include <QDir>
#include <QGuiApplication>
#include <QScreen>
#include <QStandardPaths>

namespace lumora {

// Runs two modal dialogs along the same path: ask whether a command may start, enter the dialog's
// own guard, collect data and callbacks, run the dialog, then bring the main window back to the
// front. The dialogs reach files, settings and the browser through what is handed to them here.
// When a session end was requested meanwhile, the method returns without touching the window
// again.
void TLumora::Options1Click() {
    if (!shared_->CommandMayStart())
        return;
    GuardScope guard(guards_.options);
    if (!guard.entered())
        return;
    // Covers the program's settings only; the window's part is written separately by
    // WriteAllSettings.
    const auto write = [this](const Settings& settings) {
        const QString file = services_.paths.settingsFile();
        QString error;
        saveNotices_.note(file, WriteProgramSettings(file, settings, secrets_, &error), error);
    };
    // Asked at each call rather than once, because the window may have moved to another screen.
    const auto screenSize = [this] {
        return ScreenSize(screen());
    };
    TForm2 dialog(settings_, write, messages_, screenSize, this);
    shared_->RunModal(dialog);
    if (sessionEnd_.isRequested())
        return;
    raise();
    activateWindow();
}

void TLumora::CheckforUpdates1Click() {
    if (!shared_->CommandMayStart())
        return;
    GuardScope guard(guards_.checkForUpdates);
    if (!guard.entered())
        return;
    VersionCheckSetup setup;
    setup.releaseSite = settings_.releaseSite;
    setup.localCopy = services_.paths.versionListCopy();
    setup.productName = QLatin1String(kProductName);
    setup.version = kVersion;
    setup.build = kBuild;
    // Without both the switch and a user name, setup.proxy keeps its default value.
    if (settings_.useProxy && !settings_.proxyUser.isEmpty())
        setup.proxy = ProxyLogin{settings_.proxyUser.toUtf8(), settings_.proxyPassw.toUtf8()};
    setup.downloadFolder = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    // Qt returns an empty path when it cannot determine the location; the home folder then takes
    // its place.
    if (setup.downloadFolder.isEmpty())
        setup.downloadFolder = QDir::homePath();
    setup.askWhereToSave = [this](const QString& folder, const QString& name, QWidget* parent) {
        FileRequest request;
        request.mode = FileRequest::Mode::Save;
        request.caption = QStringLiteral("Save As...");
        request.folder = folder;
        request.fileName = name;
        request.filters = QStringLiteral("All Files (*)");
        return services_.dialogs.chooseFiles(request, parent).file();
    };
    setup.openInBrowser = [this](const QString& address) {
        shared_->WithHtmlProgram([this, address](const QString& program) {
            // The program arrives through a callback, so closing is checked when it runs, not when
            // the address was requested.
            if (!shared_->isClosing())
                services_.openWith(program, address);
        });
    };
    TForm20 window(std::move(setup), messages_, counter_, this);
    shared_->RunModal(window);
    if (sessionEnd_.isRequested())
        return;
    raise();
    activateWindow();
}

} // namespace lumora
