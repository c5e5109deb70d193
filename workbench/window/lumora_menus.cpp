// The main menu, the toolbars and their enabling rules.

#include "common/usermessages.h"
#include "workbench/dialogs/updatepreviewfrm.h"
#include "workbench/window/aboutwindow.h"
#include "workbench/window/icons.h"
#include "workbench/window/listselection.h"
#include "workbench/window/lumora.h"
#include "workbench/window/mainmenus.h"
#include "workbench/window/projectpane.h"
#include "workbench/window/propertiespane.h"
#include "workbench/window/reviewpane.h"
#include "workbench/window/selectionpanels.h"
#include "workbench/window/toolbuttons.h"
#include "workbench/window/trayicon.h"
#include "workbench/window/updatesession.h"
#include "workbench/window/urlpane/urlpane.h"

#include <QActionGroup>
#include <QFile>
#include <QKeyEvent>
#include <QMenuBar>
#include <QStackedLayout>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>
#include <QUrl>

namespace lumora {

void TLumora::ShowView(int mode) {
    showMode_ = mode == 2 ? 2 : 1;
    Panel4Views->setCurrentWidget(showMode_ == 1 ? PanelURLs : static_cast<QWidget*>(Review));
    (showMode_ == 1 ? Menus->toolButtons().ToolBCheck2 : Menus->toolButtons().ToolBCheck1)->setChecked(true);
}

void TLumora::ToolBCheck1Click() {
    ShowView(2);
    Review->ShowReviewPage();
}

void TLumora::ToolBCheck2Click() {
    ShowView(1);
}

void TLumora::ToolButton4Click() {
    const bool show = Projects->isHidden();
    Projects->setVisible(show);
    Menus->toolButtons().ToolButton4->setChecked(show);
}

void TLumora::HideToTray() {
    Menus->trayIcon()->add();
    Menus->trayIcon()->refresh(windowTitle());
    if (Urls->updateDialog())
        Urls->updateDialog()->hide();
    hide();
    Menus->trayIcon()->startAnimation(windowTitle());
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
