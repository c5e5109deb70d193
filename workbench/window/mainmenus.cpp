// The main menu, the toolbars and their enabling rules, the tray icon, and the commands of the
// Tools and Help menus that belong to no list: Options, Help, About and Check for Updates.

#include "workbench/window/mainmenus.h"

#include "common/screensize.h"
#include "common/usermessages.h"
#include "workbench/dialogs/optionsdialog.h"
#include "workbench/versioncheck/latestreleases.h"
#include "workbench/window/aboutwindow.h"
#include "workbench/window/icons.h"
#include "workbench/window/panelparts.h"
#include "workbench/window/toolbuttons.h"
#include "workbench/window/trayicon.h"
#include "workbench/window/windowshared.h"

#include <QActionGroup>
#include <QApplication>
#include <QCursor>
#include <QDir>
#include <QFile>
#include <QMainWindow>
#include <QMenuBar>
#include <QStandardPaths>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>

namespace lumora {

namespace {

// The object name lets the action be found by its control name, whatever its caption. An ampersand
// in the caption marks the mnemonic key.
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
    // Auto-exclusive buttons exclude each other among siblings of one parent, here the toolbar.
    // Pressing one releases the other, and a click on the pressed one does not release it.
    button->setAutoExclusive(true);
    button->setMinimumWidth(100);
    button->setFixedHeight(26);
    bar->addWidget(button);
    return button;
}

} // namespace

// The window is the QObject parent and so deletes this object. `context` is only stored here and
// first called when a menu opens, a key arrives or the buttons are updated. The toolbars must
// exist before BuildToolbars fills them, and the filter goes in last because MainMenuPopup, which
// it calls, needs all the menu's actions.
MainMenus::MainMenus(WindowShared& shared, QMainWindow& window, std::function<MenuContext()> context)
    : QObject(&window), shared_(shared), window_(window), context_(std::move(context)) {
    ToolBar1 = PanelToolBar(&window);
    ToolBar1->setFixedWidth(212);
    ToolBar2 = PanelToolBar(&window);
    ToolBar2->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    BuildMenus();
    BuildToolbars();
    // Keyboard shortcuts follow the enabling rules as they stand when the key is pressed.
    qApp->installEventFilter(this);
}

// Switches only the titles in TopMenus; the entries below keep their own state, which the next
// MainMenuPopup computes anew. The tray menu is not in that list and stays usable.
void MainMenus::setLocked(bool locked) {
    for (QMenu* top : TopMenus)
        top->menuAction()->setEnabled(!locked);
}

// Connects just the commands this class runs or passes on as signals. The other entries are
// created without a handler, and the window reaches them through menuActions().
void MainMenus::BuildMenus() {
    QMenuBar* bar = window_.menuBar();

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
    // An action group is exclusive by default, so choosing one style unchecks the one before.
    StyleGroup = new QActionGroup(this);
    Menu.Prost1 = Entry(Menu.Style, "&Simple", "Prost1");
    Menu.Galery1 = Entry(Menu.Style, "&Gallery", "Galery1");
    Menu.GrayGranit1 = Entry(Menu.Style, "G&ray Granite", "GrayGranit1");
    // The position in the list is the style number: Prost1 is 1, Galery1 is 2 and GrayGranit1 is
    // 3. MainMenuPopup compares checkedStyle with the same numbers, so the order here and the
    // tests there must change together.
    int style = 1;
    for (QAction* item : {Menu.Prost1, Menu.Galery1, Menu.GrayGranit1}) {
        item->setCheckable(true);
        StyleGroup->addAction(item);
        // `style` is captured by value, which gives each action its own number; a reference would
        // point to a local that is gone when the action is triggered.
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

    // The order matters to OpenMenuBar, which takes the first enabled menu. A new top menu has to
    // be added here as well, or it is neither locked nor refreshed before it opens.
    TopMenus = {Menu.File, Menu.Review, Menu.Url, Menu.Screenshot, Menu.Tools, Menu.HelpMenu};
    for (QMenu* top : TopMenus)
        connect(top, &QMenu::aboutToShow, this, &MainMenus::MainMenuPopup);
    // The action belongs to no menu, so it is added to the window itself; a shortcut works only
    // once its action is attached to a widget.
    auto* menuBarKey = new QAction(this);
    menuBarKey->setShortcut(QKeySequence(Qt::Key_F10));
    menuBarKey->setShortcutContext(Qt::WindowShortcut);
    window_.addAction(menuBarKey);
    connect(menuBarKey, &QAction::triggered, this, &MainMenus::OpenMenuBar);

    connect(Menu.Exit1, &QAction::triggered, this, &MainMenus::exitRequested);
    connect(Menu.Help_1, &QAction::triggered, this, &MainMenus::Help_1Click);
    connect(Menu.About1, &QAction::triggered, this, &MainMenus::About1Click);
    connect(Menu.Options1, &QAction::triggered, this, &MainMenus::Options1Click);
    connect(Menu.CheckforUpdates1, &QAction::triggered, this, &MainMenus::CheckforUpdates1Click);

    // Kept apart from TopMenus: its two entries follow no enabling rule, and they emit the same
    // signals as File > Exit and a click on the tray icon.
    TrayMenu = new QMenu(&window_);
    Menu.ShowWindow2 = Entry(TrayMenu, "&Show Window", "ShowWindow2");
    Menu.TrayExit = Entry(TrayMenu, "E&xit", "Exit2");
    connect(Menu.ShowWindow2, &QAction::triggered, this, &MainMenus::showWindowRequested);
    connect(Menu.TrayExit, &QAction::triggered, this, &MainMenus::exitRequested);

    Tray = new TrayIcon(this);
    connect(Tray, &TrayIcon::contextRequested, this, &MainMenus::TrayIconContext);
    connect(Tray, &TrayIcon::clicked, this, &MainMenus::showWindowRequested);
}

// Help and Options share their handlers with the menu entries. The New Project, Search, Update
// Project and Show/Hide Projects buttons get no handler here and are handed out by toolButtons().
void MainMenus::BuildToolbars() {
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
    connect(Buttons.Help, &QToolButton::clicked, this, &MainMenus::Help_1Click);
    connect(Buttons.Options, &QToolButton::clicked, this, &MainMenus::Options1Click);

    Buttons.ToolBCheck2 = ViewButton(ToolBar2, icons::UrlManager(), " URL Manager ");
    Buttons.ToolBCheck1 = ViewButton(ToolBar2, icons::Review(), "   Review");
    Buttons.ToolBCheck1->setChecked(true);
    connect(Buttons.ToolBCheck2, &QToolButton::clicked, this, &MainMenus::ToolBCheck2Click);
    connect(Buttons.ToolBCheck1, &QToolButton::clicked, this, &MainMenus::ToolBCheck1Click);
}

// Any mode other than 2 counts as 1, so ShowView(0) shows the URL manager. The mode is stored
// before the signal goes out, so that a slot asking showMode() gets the new view. Checking the
// button matters when the call comes from code and not from a click; setChecked emits no clicked
// signal, so the handlers are not entered again.
void MainMenus::ShowView(int mode) {
    showMode_ = mode == 2 ? 2 : 1;
    Q_EMIT viewChosen(showMode_);
    (showMode_ == 1 ? Buttons.ToolBCheck2 : Buttons.ToolBCheck1)->setChecked(true);
}

// The view is switched first and the page requested after it. ShowView(2) on its own switches the
// view without requesting the page.
void MainMenus::ToolBCheck1Click() {
    ShowView(2);
    Q_EMIT reviewRequested();
}

// The numbers run crosswise: ToolBCheck2 stands for mode 1 and ToolBCheck1 for mode 2.
void MainMenus::ToolBCheck2Click() {
    ShowView(1);
}

// Runs when a top menu opens and, through eventFilter, before a shortcut is matched. The whole
// menu is computed from one context, so no entry depends on which menu was opened. With a project
// selected but no URLs in it, New URL and Import URL are enabled while Reload, Generate and Style
// are disabled.
void MainMenus::MainMenuPopup() {
    const MenuEnabling e = ComputeMenuEnabling(context_());
    Menu.AddProject1->setEnabled(e.newProject);
    Menu.EditProject1->setEnabled(e.renameProject);
    Menu.DeleteProject1->setEnabled(e.deleteProject);

    Menu.Reload1->setEnabled(e.reloadReview);
    Menu.GeneratePreview1->setEnabled(e.generateReview);
    // A submenu is disabled through its menuAction, the entry that stands for it in the parent
    // menu.
    Menu.Style->menuAction()->setEnabled(e.style);
    // setChecked emits toggled but not triggered, so showing the current style does not run
    // StyleClick and reload the review.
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

    // One flag serves all four: a screenshot must be shown and its file must exist.
    for (QAction* entry : {Menu.OpenSCR1, Menu.CopySCRToClipboard1, Menu.SaveSCRToFile1, Menu.Thumbnail1})
        entry->setEnabled(e.screenshot);

    Menu.CheckURL1->setEnabled(e.checkUrl);
    Menu.Update1->setEnabled(e.updateProject);
    Menu.Search1->setEnabled(e.search);
    Menu.Options1->setEnabled(e.options);
}

// While setLocked has disabled every top menu, the loop finds none and F10 does nothing.
void MainMenus::OpenMenuBar() {
    for (QMenu* top : TopMenus) {
        if (top->menuAction()->isEnabled()) {
            window_.menuBar()->setActiveAction(top->menuAction());
            return;
        }
    }
}

// The setting is changed before the signal, so whoever builds the page in response reads the new
// style.
void MainMenus::StyleClick(int style) {
    shared_.settings().previewStyle = style;
    Q_EMIT reviewRequested();
}

// The file is checked first, so a missing help file gives a message and the system is not asked to
// open it.
void MainMenus::Help_1Click() {
    const QString help = shared_.services().paths.helpFile();
    if (!QFile::exists(help)) {
        shared_.messages().error(QStringLiteral("Help file not found!"));
        return;
    }
    shared_.services().openUrl(QUrl::fromLocalFile(help));
}

void MainMenus::About1Click() {
    // exec() runs its own event loop, in which the command could be triggered again; the guard
    // turns a second call away while the box is open. TrayIconContext reads the same flag.
    GuardScope guard(shared_.guards().about);
    if (!guard.entered())
        return;
    TAboutBox about(&window_);
    about.exec();
}

void MainMenus::UpdateToolButtons() {
    const MenuContext c = context_();
    // setUrlToolButtons must have been called before. It keeps the address and not a copy, so the
    // window's struct has to outlive this object.
    const UrlToolButtons& tools = *urlButtons_;
    const bool urlChosen = !c.urlListEmpty && c.urlSelected;
    Buttons.Search->setEnabled(urlChosen);
    Buttons.UpdateProject->setEnabled(urlChosen);
    for (QToolButton* button :
         {tools.Cut, tools.Copy, tools.DeleteSelected, tools.DeleteFailed, tools.CheckUrl})
        button->setEnabled(urlChosen);
    // Selecting needs only a filled list, not a selected URL.
    for (QToolButton* button : {tools.SelectAll, tools.DeselectAll, tools.Invert})
        button->setEnabled(!c.urlListEmpty);
    tools.NewUrl->setEnabled(c.projectSelected);
    tools.Paste->setEnabled(c.projectSelected && !c.urlClipboardEmpty);
}

// Installed on the application, the filter sees the events of all its objects. The widget test
// makes the cast valid, and the window test leaves out keys typed in dialogs, which are windows of
// their own.
bool MainMenus::eventFilter(QObject* watched, QEvent* event) {
    // Before a key is matched against the shortcuts, their actions get the enabling of now.
    if (event->type() == QEvent::ShortcutOverride && !shared_.isClosing() && watched->isWidgetType() &&
        static_cast<QWidget*>(watched)->window() == &window_)
        MainMenuPopup();
    // The base class returns false, so the key goes on to its receiver.
    return QObject::eventFilter(watched, event);
}

// The window comes to the front in either case, but the menu stays away while the About box is
// open.
void MainMenus::TrayIconContext() {
    window_.raise();
    window_.activateWindow();
    if (!shared_.guards().about)
        TrayMenu->popup(QCursor::pos());
}

// The lambdas capture `this` and the dialog lives on the stack, so neither outlasts the call. The
// guard holds until the function returns, which keeps a second dialog from opening meanwhile.
void MainMenus::Options1Click() {
    if (!shared_.CommandMayStart())
        return;
    GuardScope guard(shared_.guards().options);
    if (!guard.entered())
        return;
    const auto write = [this](const Settings& settings) {
        const QString file = shared_.services().paths.settingsFile();
        QString error;
        shared_.saveNotices().note(file, WriteProgramSettings(file, settings, shared_.secrets(), &error),
                                   error);
    };
    // Asked at each call, so a window moved to another monitor gives the size of the screen it is
    // on now.
    const auto screenSize = [this] {
        return ScreenSize(window_.screen());
    };
    TForm2 dialog(shared_.settings(), write, shared_.messages(), screenSize, &window_);
    shared_.RunModal(dialog);
    // When the session is ending, the window is not pulled to the front again.
    if (shared_.sessionEnd().isRequested())
        return;
    window_.raise();
    window_.activateWindow();
}

void MainMenus::CheckforUpdates1Click() {
    if (!shared_.CommandMayStart())
        return;
    GuardScope guard(shared_.guards().checkForUpdates);
    if (!guard.entered())
        return;
    VersionCheckSetup setup;
    setup.releaseSite = shared_.settings().releaseSite;
    setup.localCopy = shared_.services().paths.versionListCopy();
    setup.productName = QLatin1String(kProductName);
    setup.version = kVersion;
    setup.build = kBuild;
    // A login is passed on only if the proxy is in use and has a user name. With useProxy set and
    // an empty proxyUser, setup.proxy keeps its initial value.
    if (shared_.settings().useProxy && !shared_.settings().proxyUser.isEmpty())
        setup.proxy =
            ProxyLogin{shared_.settings().proxyUser.toUtf8(), shared_.settings().proxyPassw.toUtf8()};
    setup.downloadFolder = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    // writableLocation returns an empty string when the system names no such folder; the home
    // folder then takes its place.
    if (setup.downloadFolder.isEmpty())
        setup.downloadFolder = QDir::homePath();
    setup.askWhereToSave = [this](const QString& folder, const QString& name, QWidget* parent) {
        FileRequest request;
        request.mode = FileRequest::Mode::Save;
        request.caption = QStringLiteral("Save As...");
        request.folder = folder;
        request.fileName = name;
        request.filters = QStringLiteral("All Files (*)");
        return shared_.services().dialogs.chooseFiles(request, parent).file();
    };
    setup.openInBrowser = [this](const QString& address) {
        // The address is copied into the inner lambda, so it stays valid even if the callback runs
        // after this function has returned. For the same reason isClosing() is asked inside the
        // callback and not before it.
        shared_.WithHtmlProgram([this, address](const QString& program) {
            if (!shared_.isClosing())
                shared_.services().openWith(program, address);
        });
    };
    // `setup` is moved from here and must not be read afterwards.
    TForm20 window(std::move(setup), shared_.messages(), shared_.counter(), &window_);
    shared_.RunModal(window);
    if (shared_.sessionEnd().isRequested())
        return;
    window_.raise();
    window_.activateWindow();
}

} // namespace lumora
