// Start-up, closing and the ordered shutdown of the main window.

#include "common/screensize.h"
#include "common/usermessages.h"
#include "workbench/dialogs/updatepreviewfrm.h"
#include "workbench/rows/projectrows.h"
#include "workbench/store/foldertree.h"
#include "workbench/store/listfile.h"
#include "workbench/store/records.h"
#include "workbench/urls/urlimport.h"
#include "workbench/window/listselection.h"
#include "workbench/window/lumora.h"
#include "workbench/window/lumoraapplication.h"
#include "workbench/window/mainmenus.h"
#include "workbench/window/mainstatusbar.h"
#include "workbench/window/panesizes.h"
#include "workbench/window/projectlistmodel.h"
#include "workbench/window/projectpane.h"
#include "workbench/window/selectionpanels.h"
#include "workbench/window/trayicon.h"
#include "workbench/window/updatesession.h"
#include "workbench/window/urllistmodel.h"
#include "workbench/window/urlpane/urlpane.h"
#include "workbench/window/windowplacement.h"

#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QCursor>
#include <QDialog>
#include <QDir>
#include <QGuiApplication>
#include <QLayout>
#include <QMenu>
#include <QScreen>
#include <QSplitter>

namespace lumora {

bool TLumora::CreateFolder(const QString& path, const QString& failureText) {
    QDir().mkpath(path);
    if (QFileInfo(path).isDir())
        return true;
    messages_.error(failureText);
    return false;
}

bool TLumora::Start() {
    const AppPaths& paths = services_.paths;
    QDir::setCurrent(paths.dataFolder);
    if (!CreateFolder(paths.projectsFolder(), QStringLiteral("Unable to create \"Projects\" folder!    ")))
        return false;
    if (!CreateFolder(paths.tmpFolder(), QStringLiteral("Unable to create \"Tmp\" folder!    ")))
        return false;
    shared_->WithHtmlProgram({}); // looked up now, so that Browse URL finds it ready
    showErrors_ = QFile::exists(paths.showErrorsFile());
    if (auto* app = qobject_cast<LumoraApplication*>(QCoreApplication::instance()))
        app->setErrorReporting(&messages_, showErrors_);

    Projects->OpenCatalogue();

    QString passwordProblem;
    settings_ = ReadSettings(paths.settingsFile(), ScreenSize(screen()), secrets_, &passwordProblem);
    ApplySettings();
    if (!passwordProblem.isEmpty())
        messages_.error(QStringLiteral("The proxy password cannot be read.\n") + passwordProblem);

    Projects->ShowProjects();
    started_ = true;
    return true;
}

void TLumora::ApplySettings() {
    const WindowSettings& w = settings_.window;
    if (!w.winMax) {
        const QScreen* shown = screen();
        move(InsideAvailableArea(QPoint(w.left, w.top), shown ? shown->availableGeometry() : QRect()));
        resize(w.width, w.height);
    }
    ApplyPaneSizes();
    ApplyColumns();
    Menus->ShowView(w.showMode);
}

void TLumora::ApplyPaneSizes() {
    // Lay the window out at its start-up size so that the work area can be measured, and give both
    // splitters their size now: the panes of a view that is not shown yet are otherwise laid out
    // only when it first appears.
    layout()->activate();
    centralWidget()->layout()->activate();
    const QSize area = Panel1->size();
    const int handle = Splitter1->handleWidth();
    Splitter1->resize(area);
    const int projectHeight = ClampPane(settings_.window.sh, area.height());
    Splitter1->setSizes({qMax(1, area.height() - handle - projectHeight), projectHeight});
    Splitter2->resize(area.width(), qMax(1, area.height() - projectHeight - handle - Panel8->height()));
    const int propertiesWidth = ClampPane(settings_.window.wu, area.width());
    Splitter2->setSizes({qMax(1, area.width() - handle - propertiesWidth), propertiesWidth});
}

void TLumora::ShowStarted() {
    if (settings_.window.winMax)
        showMaximized();
    else
        show();
    AppLoadedTimer.start();
}

void TLumora::AppLoadedTimerTimer() {
    if (shared_->isClosing())
        return;
    Projects->SelectRemembered();
    Menus->UpdateToolButtons();
}

void TLumora::Exit1Click() {
    close();
}

void TLumora::closeEvent(QCloseEvent* event) {
    if (shared_->isClosing()) {
        event->accept();
        return;
    }
    if (!shared_->updateRunActive() && (!shared_->isIdle() || sessionEnd_.commandRunning())) {
        event->ignore(); // a command holds the window: refused silently
        return;
    }
    if (shared_->updateRunActive()) {
        event->ignore();
        if (messages_.confirm(QStringLiteral("Do you want to terminate the update process?     "))) {
            Urls->StopUpdate();
            ClosingTmr.start();
        }
        return;
    }
    Shutdown();
    event->accept();
}

void TLumora::ClosingTmrTimer() {
    if (shared_->updateRunActive())
        return;
    ClosingTmr.stop();
    close();
}

void TLumora::EndSession() {
    sessionEnd_.request();
}

void TLumora::EndSessionNow() {
    if (!shared_->isClosing())
        Shutdown();
}

void TLumora::CloseModalWindows() {
    // Their commands see the answer "cancel" and return.
    for (QWidget* window : QApplication::topLevelWidgets()) {
        auto* dialog = qobject_cast<QDialog*>(window);
        if (dialog && dialog->isVisible() && dialog->isModal())
            dialog->reject();
    }
}

void TLumora::FinishSession() {
    if (!shared_->isClosing())
        Shutdown();
    close();
    QCoreApplication::quit();
}

void TLumora::CommitSessionData() {
    if (!started_ || shared_->isClosing())
        return;
    CaptureWindowSettings();
    WriteAllSettings();
}

void TLumora::WriteAllSettings() {
    const QString file = services_.paths.settingsFile();
    QString error;
    // The window's part is written also when the proxy password could not be stored.
    const bool program = WriteProgramSettings(file, settings_, secrets_, &error);
    if (!WriteWindowSettings(file, settings_))
        error = QStringLiteral("the settings file cannot be written");
    saveNotices_.note(file, program && error.isEmpty(), error);
}

void TLumora::CaptureWindowSettings() {
    WindowSettings& w = settings_.window;
    w.winMax = isMaximized();
    w.top = pos().y();
    w.left = pos().x();
    w.height = height();
    w.width = width();
    w.sh = Projects->height();
    w.wu = Selection->propertiesPaneWidth();
    w.showMode = Menus->showMode();
    CaptureColumnWidths();
}

void TLumora::Shutdown() {
    shared_->setClosing();
    // A run still under way ends without its end steps, its workers are ended, and the last
    // background save of the URL list is written and waited for.
    shared_->update().close();
    AppLoadedTimer.stop();
    ClosingTmr.stop();
    Menus->trayIcon()->stopAnimation();
    // Only what this program put on the clipboard goes; the user's own clippings stay.
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (clipboard && clipboard->ownsClipboard())
        clipboard->clear();

    if (started_) {
        CaptureWindowSettings();
        WriteAllSettings();
        EmptyFolder(services_.paths.tmpFolder());
    }
    Projects->Clear();
    Urls->Close();
    Menus->trayIcon()->remove();
    counter_.stop();
}

// Brings back the windows that an update sent to the tray, the update dialog in front.
void TLumora::ShowWindow2Click() {
    TUpdatePreviewFrm* updateDialog = Urls->updateDialog();
    const bool dialogInTray = updateDialog && updateDialog->minimizeToTray() && isHidden();
    if (isHidden())
        show();
    raise();
    activateWindow();
    if (!updateDialog)
        return;
    if (dialogInTray)
        updateDialog->show();
    updateDialog->raise();
    updateDialog->activateWindow();
}

} // namespace lumora
