// The main menu, the toolbars and their enabling rules.

#include "common/usermessages.h"
#include "workbench/dialogs/updatepreviewfrm.h"
#include "workbench/window/aboutwindow.h"
#include "workbench/window/icons.h"
#include "workbench/window/listselection.h"
#include "workbench/window/lumora.h"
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

namespace {

QAction* Entry(QMenu* menu, const char* caption, const char* controlName) {
    QAction* action = menu->addAction(QString::fromLatin1(caption));
    action->setObjectName(QLatin1String(controlName));
    return action;
}

QToolButton* ViewButton(QToolBar* bar, const QIcon& icon, const char* caption) {
    auto* button = new QToolButton(bar);
    button->setAutoRaise(true);
    button->setIcon(icon);
    button->setText(QString::fromLatin1(caption));
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    button->setCheckable(true);
    button->setAutoExclusive(true);
    button->setMinimumWidth(100);
    button->setFixedHeight(26);
    bar->addWidget(button);
    return button;
}

} // namespace

void TLumora::BuildMenus() {
    QMenuBar* bar = menuBar();

    Menu.File = bar->addMenu(QStringLiteral(" &File "));
    Menu.AddProject1 = Entry(Menu.File, "&New Project", "AddProject1");
    Menu.EditProject1 = Entry(Menu.File, "&Rename Project", "EditProject1");
    Menu.DeleteProject1 = Entry(Menu.File, "&Delete Project", "DeleteProject1");
    Menu.File->addSeparator();
    Menu.Exit1 = Entry(Menu.File, "E&xit", "Exit1");

    Menu.Review = bar->addMenu(QStringLiteral(" &Review"));
    Menu.Reload1 = Entry(Menu.Review, "&Reload Review", "Reload1");
    Menu.GeneratePreview1 = Entry(Menu.Review, "&Generate Review", "GeneratePreview1");
    Menu.Review->addSeparator();
    Menu.Style = Menu.Review->addMenu(QStringLiteral("&Style"));
    StyleGroup = new QActionGroup(this);
    Menu.Prost1 = Entry(Menu.Style, "&Simple", "Prost1");
    Menu.Galery1 = Entry(Menu.Style, "&Gallery", "Galery1");
    Menu.GrayGranit1 = Entry(Menu.Style, "G&ray Granite", "GrayGranit1");
    int style = 1;
    for (QAction* item : {Menu.Prost1, Menu.Galery1, Menu.GrayGranit1}) {
        item->setCheckable(true);
        StyleGroup->addAction(item);
        connect(item, &QAction::triggered, this, [this, style] { StyleClick(style); });
        ++style;
    }

    Menu.Url = bar->addMenu(QStringLiteral(" &URL "));
    Menu.OpenURL1 = Entry(Menu.Url, "&Browse URL", "OpenURL1");
    Menu.Url->addSeparator();
    Menu.AddURL1 = Entry(Menu.Url, "&New URL", "AddURL1");
    Menu.AddURL1->setShortcut(QKeySequence(Qt::Key_Insert));
    Menu.EditURL1 = Entry(Menu.Url, "&Edit", "EditURL1");
    Menu.DeleteURL1 = Entry(Menu.Url, "&Delete", "DeleteURL1");
    Menu.DeleteURL1->setShortcut(QKeySequence(Qt::Key_Delete));
    Menu.Url->addSeparator();
    Menu.CutURL1 = Entry(Menu.Url, "Cu&t", "CutURL1");
    Menu.CopyURL1 = Entry(Menu.Url, "&Copy", "CopyURL1");
    Menu.PasteURL1 = Entry(Menu.Url, "&Paste", "PasteURL1");
    Menu.Url->addSeparator();
    Menu.ImportURL = Menu.Url->addMenu(QStringLiteral("&Import URL"));
    Menu.ImportURLsFromFile1 = Entry(Menu.ImportURL, "&File", "ImportURLsFromFile1");
    Menu.ImportURLsFromClipboard1 = Entry(Menu.ImportURL, "Windows &Clipboard", "ImportURLsFromClipboard1");
    Menu.ImportURLsFromWebPage1 = Entry(Menu.ImportURL, "&Web Page", "ImportURLsFromWebPage1");

    Menu.Screenshot = bar->addMenu(QStringLiteral("&Screenshot "));
    Menu.OpenSCR1 = Entry(Menu.Screenshot, "&Open", "OpenSCR1");
    Menu.CopySCRToClipboard1 = Entry(Menu.Screenshot, "&Copy to Clipboard", "CopySCRToClipboard1");
    Menu.SaveSCRToFile1 = Entry(Menu.Screenshot, "&Save to File", "SaveSCRToFile1");
    Menu.Screenshot->addSeparator();
    Menu.Thumbnail1 = Entry(Menu.Screenshot, "&Thumbnail", "Thumbnail1");

    Menu.Tools = bar->addMenu(QStringLiteral(" &Tools "));
    Menu.CheckURL1 = Entry(Menu.Tools, "&Check URL", "CheckURL1");
    Menu.Update1 = Entry(Menu.Tools, "&Update Project", "Update1");
    Menu.Search1 = Entry(Menu.Tools, "&Search", "Search1");
    Menu.Options1 = Entry(Menu.Tools, "&Options", "Options1");

    Menu.HelpMenu = bar->addMenu(QStringLiteral(" &Help "));
    Menu.Help_1 = Entry(Menu.HelpMenu, "&Help", "Help_1");
    Menu.About1 = Entry(Menu.HelpMenu, "&About...", "About1");
    Menu.CheckforUpdates1 = Entry(Menu.HelpMenu, "Check for &Updates", "CheckforUpdates1");

    TopMenus = {Menu.File, Menu.Review, Menu.Url, Menu.Screenshot, Menu.Tools, Menu.HelpMenu};
    for (QMenu* top : TopMenus)
        connect(top, &QMenu::aboutToShow, this, &TLumora::MainMenuPopup);
    auto* menuBarKey = new QAction(this);
    menuBarKey->setShortcut(QKeySequence(Qt::Key_F10));
    menuBarKey->setShortcutContext(Qt::WindowShortcut);
    addAction(menuBarKey);
    connect(menuBarKey, &QAction::triggered, this, &TLumora::OpenMenuBar);

    connect(Menu.Exit1, &QAction::triggered, this, &TLumora::Exit1Click);
    connect(Menu.Help_1, &QAction::triggered, this, &TLumora::Help_1Click);
    connect(Menu.About1, &QAction::triggered, this, &TLumora::About1Click);
    connect(Menu.Options1, &QAction::triggered, this, &TLumora::Options1Click);
    connect(Menu.CheckforUpdates1, &QAction::triggered, this, &TLumora::CheckforUpdates1Click);

    TrayMenu = new QMenu(this);
    Menu.ShowWindow2 = Entry(TrayMenu, "&Show Window", "ShowWindow2");
    Menu.TrayExit = Entry(TrayMenu, "E&xit", "Exit2");
    connect(Menu.ShowWindow2, &QAction::triggered, this, &TLumora::ShowWindow2Click);
    connect(Menu.TrayExit, &QAction::triggered, this, &TLumora::Exit1Click);

    Tray = new TrayIcon(this);
    connect(Tray, &TrayIcon::contextRequested, this, &TLumora::TrayIconContext);
    connect(Tray, &TrayIcon::clicked, this, &TLumora::ShowWindow2Click);
}

void TLumora::BuildToolbars() {
    Buttons.NewProject = AddFlatButton(ToolBar1, icons::NewProject(), "New Project");
    Buttons.Search = AddFlatButton(ToolBar1, icons::Search(), "Search");
    Buttons.UpdateProject = AddFlatButton(ToolBar1, icons::UpdateProject(), "Update Project");
    ToolBar1->addSeparator();
    Buttons.Options = AddFlatButton(ToolBar1, icons::Options(), "Options");
    Buttons.Help = AddFlatButton(ToolBar1, icons::Help(), "Help");
    ToolBar1->addSeparator();
    Buttons.ToolButton4 = AddFlatButton(ToolBar1, icons::ShowHideProjects(), "Show/Hide Projects");
    Buttons.ToolButton4->setCheckable(true);
    Buttons.ToolButton4->setChecked(true);
    connect(Buttons.Help, &QToolButton::clicked, this, &TLumora::Help_1Click);
    connect(Buttons.Options, &QToolButton::clicked, this, &TLumora::Options1Click);
    connect(Buttons.ToolButton4, &QToolButton::clicked, this, &TLumora::ToolButton4Click);

    Buttons.ToolBCheck2 = ViewButton(ToolBar2, icons::UrlManager(), " URL Manager ");
    Buttons.ToolBCheck1 = ViewButton(ToolBar2, icons::Review(), "   Review");
    Buttons.ToolBCheck1->setChecked(true);
    connect(Buttons.ToolBCheck2, &QToolButton::clicked, this, &TLumora::ToolBCheck2Click);
    connect(Buttons.ToolBCheck1, &QToolButton::clicked, this, &TLumora::ToolBCheck1Click);
}

MenuContext TLumora::menuContext() const {
    MenuContext c;
    c.projectSelected = Projects->projectChosen();
    c.urlListEmpty = Urls->urlRows().isEmpty();
    c.urlSelected = !c.urlListEmpty && SelectedRow(Urls->view()) >= 0;
    c.urlClipboardEmpty = !QFile::exists(services_.paths.clipFile());
    c.screenshotShown = Selection->screenshotShown();
    c.screenshotFileExists = Selection->screenshotFileExists();
    c.previewStyle = settings_.previewStyle;
    return c;
}

void TLumora::MainMenuPopup() {
    const MenuEnabling e = ComputeMenuEnabling(menuContext());
    Menu.AddProject1->setEnabled(e.newProject);
    Menu.EditProject1->setEnabled(e.renameProject);
    Menu.DeleteProject1->setEnabled(e.deleteProject);

    Menu.Reload1->setEnabled(e.reloadReview);
    Menu.GeneratePreview1->setEnabled(e.generateReview);
    Menu.Style->menuAction()->setEnabled(e.style);
    Menu.Prost1->setChecked(e.checkedStyle == 1);
    Menu.Galery1->setChecked(e.checkedStyle == 2);
    Menu.GrayGranit1->setChecked(e.checkedStyle == 3);

    Menu.OpenURL1->setEnabled(e.browseUrl);
    Menu.AddURL1->setEnabled(e.newUrl);
    Menu.EditURL1->setEnabled(e.editUrl);
    Menu.DeleteURL1->setEnabled(e.deleteUrl);
    Menu.CutURL1->setEnabled(e.cutUrl);
    Menu.CopyURL1->setEnabled(e.copyUrl);
    Menu.PasteURL1->setEnabled(e.pasteUrl);
    Menu.ImportURL->menuAction()->setEnabled(e.importUrl);

    for (QAction* entry : {Menu.OpenSCR1, Menu.CopySCRToClipboard1, Menu.SaveSCRToFile1, Menu.Thumbnail1})
        entry->setEnabled(e.screenshot);

    Menu.CheckURL1->setEnabled(e.checkUrl);
    Menu.Update1->setEnabled(e.updateProject);
    Menu.Search1->setEnabled(e.search);
    Menu.Options1->setEnabled(e.options);
}

void TLumora::OpenMenuBar() {
    for (QMenu* top : TopMenus) {
        if (top->menuAction()->isEnabled()) {
            menuBar()->setActiveAction(top->menuAction());
            return;
        }
    }
}

void TLumora::ShowView(int mode) {
    showMode_ = mode == 2 ? 2 : 1;
    Panel4Views->setCurrentWidget(showMode_ == 1 ? PanelURLs : static_cast<QWidget*>(Review));
    (showMode_ == 1 ? Buttons.ToolBCheck2 : Buttons.ToolBCheck1)->setChecked(true);
}

void TLumora::ToolBCheck1Click() {
    ShowView(2);
    Review->ShowReviewPage();
}

void TLumora::ToolBCheck2Click() {
    ShowView(1);
}

void TLumora::StyleClick(int style) {
    settings_.previewStyle = style;
    Review->ShowReviewPage();
}

void TLumora::ToolButton4Click() {
    const bool show = Projects->isHidden();
    Projects->setVisible(show);
    Buttons.ToolButton4->setChecked(show);
}

void TLumora::Help_1Click() {
    const QString help = services_.paths.helpFile();
    if (!QFile::exists(help)) {
        messages_.error(QStringLiteral("Help file not found!"));
        return;
    }
    services_.openUrl(QUrl::fromLocalFile(help));
}

void TLumora::About1Click() {
    GuardScope guard(guards_.about);
    if (!guard.entered())
        return;
    TAboutBox about(this);
    about.exec();
}

void TLumora::UpdateToolButtons() {
    const MenuContext c = menuContext();
    const UrlToolButtons& tools = Urls->urlToolButtons();
    const bool urlChosen = !c.urlListEmpty && c.urlSelected;
    Buttons.Search->setEnabled(urlChosen);
    Buttons.UpdateProject->setEnabled(urlChosen);
    for (QToolButton* button :
         {tools.Cut, tools.Copy, tools.DeleteSelected, tools.DeleteFailed, tools.CheckUrl})
        button->setEnabled(urlChosen);
    for (QToolButton* button : {tools.SelectAll, tools.DeselectAll, tools.Invert})
        button->setEnabled(!c.urlListEmpty);
    tools.NewUrl->setEnabled(c.projectSelected);
    tools.Paste->setEnabled(c.projectSelected && !c.urlClipboardEmpty);
}

void TLumora::HideToTray() {
    Tray->add();
    Tray->refresh(windowTitle());
    if (Urls->updateDialog())
        Urls->updateDialog()->hide();
    hide();
    Tray->startAnimation(windowTitle());
}

bool TLumora::eventFilter(QObject* watched, QEvent* event) {
    // Before a key is matched against the shortcuts, their actions get the enabling of now.
    if (event->type() == QEvent::ShortcutOverride && !shared_->isClosing() && watched->isWidgetType() &&
        static_cast<QWidget*>(watched)->window() == this)
        MainMenuPopup();
    return QMainWindow::eventFilter(watched, event);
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
