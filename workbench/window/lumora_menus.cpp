// The view switch, the project list's show and hide, the tray and the columns of both lists.

#include "workbench/dialogs/updatepreviewfrm.h"
#include "workbench/window/lumora.h"
#include "workbench/window/mainmenus.h"
#include "workbench/window/projectpane.h"
#include "workbench/window/reviewpane.h"
#include "workbench/window/selectionpanels.h"
#include "workbench/window/trayicon.h"
#include "workbench/window/urlpane/urlpane.h"

#include <QStackedLayout>
#include <QToolButton>

namespace lumora {

// Passes window-wide actions on to the parts that own the widgets: Projects and Urls handle
// visibility and columns, Menus the buttons and the tray icon.
void TLumora::ToolButton4Click() {
    const bool show = Projects->isHidden();
    Projects->setVisible(show);
    Menus->toolButtons().ToolButton4->setChecked(show);
}

void TLumora::HideToTray() {
    TrayIcon* Tray = Menus->trayIcon();
    // The icon is in the tray before the window hides, so the program stays reachable. The update
    // dialog exists only at times, hence the null check below.
    Tray->add();
    Tray->refresh(windowTitle());
    if (Urls->updateDialog())
        Urls->updateDialog()->hide();
    hide();
    Tray->startAnimation(windowTitle());
}

void TLumora::ApplyColumns() {
    Projects->ApplyColumns();
    Urls->ApplyColumns();
}

void TLumora::CaptureColumnWidths() {
    Projects->CaptureColumnWidths();
    Urls->CaptureColumnWidths();
}

} // namespace lumora
