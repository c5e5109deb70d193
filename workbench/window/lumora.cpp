/*
 * Puts the main window together: the shared state is made first, then the panes, which are nested
 * in splitters and a stacked layout and at last wired with signal connections. A change in one
 * pane, such as a project being opened, leaves it as a signal and reaches the URL list, the review
 * view or the menus through a connection made here. The state the panes have in common lives in
 * one WindowShared object, which must exist before the first pane and outlive the last. The menus
 * are given a callback that gathers the state of the panes afresh at each call.
 */
#include "workbench/window/lumora.h"

#include "workbench/window/aboutwindow.h"
#include "workbench/window/icons.h"
#include "workbench/window/listselection.h"
#include "workbench/window/lumoraapplication.h"
#include "workbench/window/mainmenus.h"
#include "workbench/window/mainstatusbar.h"
#include "workbench/window/panelparts.h"
#include "workbench/window/projectpane.h"
#include "workbench/window/propertiespane.h"
#include "workbench/window/reviewpane.h"
#include "workbench/window/selectionpanels.h"
#include "workbench/window/trayicon.h"
#include "workbench/window/updatesession.h"
#include "workbench/window/urlpane/urlpane.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QSplitter>
#include <QStackedLayout>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>
#include <utility>

namespace lumora {

// The services are moved into WindowShared, so the parameter is spent afterwards and services_
// refers to the shared object's own. The other references are bound through shared_ too, which
// works because the class declares shared_ ahead of them: members are initialised in the order of
// declaration, not in the order written here.
TLumora::TLumora(WorkbenchServices services, QWidget* parent)
    : QMainWindow(parent), shared_(new WindowShared(std::move(services))), services_(shared_->services()),
      sessionEnd_(shared_->sessionEnd()), messages_(shared_->messages()), counter_(shared_->counter()),
      saveNotices_(shared_->saveNotices()), secrets_(shared_->secrets()), settings_(shared_->settings()),
      guards_(shared_->guards()) {
    setWindowTitle(ProgramCaption());
    setWindowIcon(icons::Application());
    setMinimumSize(556, 240);
    resize(775, 552);

    // The order matters: ConnectPanes dereferences the pane pointers, which are null until
    // BuildLayout has set them.
    BuildLayout();
    ConnectPanes();

    // This timer fires once per start, while ClosingTmr below repeats every 100 ms until it is
    // stopped. Neither is started here.
    AppLoadedTimer.setSingleShot(true);
    AppLoadedTimer.setInterval(100);
    connect(&AppLoadedTimer, &QTimer::timeout, this, &TLumora::AppLoadedTimerTimer);
    ClosingTmr.setInterval(100);
    connect(&ClosingTmr, &QTimer::timeout, this, &TLumora::ClosingTmrTimer);
    // The last child: it goes after every pane that holds it.
    shared_->setParent(this);
    connect(shared_, &WindowShared::lockChanged, this, [this](bool locked) {
        Menus->setLocked(locked);
        Panel1->setEnabled(!locked);
        Panel2->setEnabled(!locked);
    });
    connect(&sessionEnd_, &SessionEnd::requested, this, &TLumora::CloseModalWindows);
    connect(&sessionEnd_, &SessionEnd::due, this, &TLumora::FinishSession);
}

// The panes hear of each other's changes through the window.
void TLumora::ConnectPanes() {
    MainMenuActions& Menu = Menus->menuActions();
    const MainToolButtons& Buttons = Menus->toolButtons();
    Menus->setUrlToolButtons(Urls->urlToolButtons());
    connect(Menus, &MainMenus::exitRequested, this, &TLumora::Exit1Click);
    connect(Menus, &MainMenus::showWindowRequested, this, &TLumora::ShowWindow2Click);
    connect(Menus, &MainMenus::reviewRequested, Review, &ReviewPane::ShowReviewPage);
    connect(Buttons.ToolButton4, &QToolButton::clicked, this, &TLumora::ToolButton4Click);
    // Mode 1 brings the URL manager to the front; any other number brings up the review view.
    connect(Menus, &MainMenus::viewChosen, this, [this](int mode) {
        Panel4Views->setCurrentWidget(mode == 1 ? PanelURLs : static_cast<QWidget*>(Review));
    });
    Selection->ConnectMenu(Menu);
    Projects->ConnectMenu(Menu, Buttons);
    Urls->ConnectMenu(Menu, Buttons);
    connect(Menu.Reload1, &QAction::triggered, Review, &ReviewPane::ShowReviewPage);

    connect(Projects, &ProjectPane::projectOpened, Urls, &UrlPane::OpenList);
    connect(Projects, &ProjectPane::projectClosed, Urls, &UrlPane::CloseList);
    connect(Projects, &ProjectPane::enablingChanged, Menus, &MainMenus::UpdateToolButtons);
    connect(Projects, &ProjectPane::reviewRequested, Review, &ReviewPane::ShowReviewPage);
    // Worked out each time the popup is about to open, so the entry follows the URL list of that
    // moment without a signal for every change to it.
    connect(Projects->popupMenu(), &QMenu::aboutToShow, this,
            [this] { Projects->popupActions().ReloadReview->setEnabled(!Urls->urlList().isEmpty()); });

    connect(Urls, &UrlPane::urlShown, this, [this](const QByteArray& urlRow) {
        Selection->ShowUrl(urlRow);
        // The review view holds the review page again; a page it already shows is not loaded anew.
        if (Menus->showMode() == 1)
            Review->ShowReviewPageAgain();
    });
    connect(Urls, &UrlPane::selectionCleared, this, [this] {
        Selection->Clear();
        Review->NavigateReview(QUrl(QStringLiteral("about:blank")));
    });
    connect(Urls, &UrlPane::reviewWanted, Review, &ReviewPane::ShowReviewPage);
    connect(Urls, &UrlPane::reviewBlanked, this,
            [this] { Review->NavigateReview(QUrl(QStringLiteral("about:blank"))); });
    connect(Urls, &UrlPane::enablingChanged, Menus, &MainMenus::UpdateToolButtons);
    connect(Urls, &UrlPane::projectReselected, Projects, &ProjectPane::ListViewPreviewSelectItem);
    connect(Urls, &UrlPane::updating, Projects, &ProjectPane::ShowUpdating);
    connect(Urls, &UrlPane::projectUpdated, Projects, &ProjectPane::StampProjectUpdated);
    connect(Urls, &UrlPane::updateButtonDown, Buttons.UpdateProject, &QToolButton::setDown);
    connect(Urls, &UrlPane::trayRequested, this, &TLumora::HideToTray);
    connect(Urls, &UrlPane::trayDismissed, Menus->trayIcon(), &TrayIcon::remove);
    // Unlike trayDismissed, which just removes the icon, this also stops the animation first and
    // then brings the window back.
    connect(Urls, &UrlPane::windowsBack, this, [this] {
        Menus->trayIcon()->stopAnimation();
        Menus->trayIcon()->remove();
        ShowWindow2Click();
    });
}

// The panes are child objects, which the base class deletes after this body has run, so they can
// still be used here.
TLumora::~TLumora() {
    // A save still under way lands while the window is whole; what waits for it sees the close.
    shared_->setClosing();
    shared_->update().saver().finish();
    // The application object must not keep reporting to messages that go away with the window.
    if (auto* app = qobject_cast<LumoraApplication*>(QCoreApplication::instance()))
        app->setErrorReporting(nullptr, false);
}

// The order of creation follows what the constructors take: the status bar comes first because the
// panes get a reference to it, and the project pane comes before the URL pane, which is handed it.
void TLumora::BuildLayout() {
    StatusBar1 = new MainStatusBar(this);
    setStatusBar(StatusBar1);
    Projects = new ProjectPane(*shared_, *StatusBar1, this);
    Urls = new UrlPane(*shared_, *StatusBar1, *Projects, this);
    Review = new ReviewPane(*shared_, *StatusBar1, this);
    // The callback reads Selection, which is still null here and is made further down with its
    // tool strip, so it must not be called before BuildLayout has got that far.
    Menus = new MainMenus(*shared_, *this, [this] { return menuContext(); });
    auto* central = new QWidget(this);
    QVBoxLayout* column = TightColumn(central);

    // Panel2: the main toolbar and the view switch, over a 2-pixel bevel line.
    Panel2 = FilledPanel(QColor(0xF0, 0xF0, 0xF0), central);
    Panel2->setFixedHeight(31);
    auto* toolRow = new QHBoxLayout(Panel2);
    // Of the fixed height of 31 pixels, the margins of 1 above and 3 below leave 27 for the
    // toolbar and the view switch.
    toolRow->setContentsMargins(2, 1, 2, 3);
    toolRow->setSpacing(0);
    toolRow->addWidget(Menus->toolBar());
    toolRow->addWidget(Menus->viewSwitch());
    toolRow->addStretch(1);
    auto* bevel = new QFrame(central);
    bevel->setFrameStyle(QFrame::HLine | QFrame::Sunken);
    bevel->setLineWidth(1);
    bevel->setFixedHeight(2);

    // Panel1: the work area (Panel4) over the project list (Panel5).
    Panel1 = new QWidget(central);
    QVBoxLayout* workLayout = TightColumn(Panel1);
    Splitter1 = new QSplitter(Qt::Vertical, Panel1);
    Splitter1->setHandleWidth(4);
    Splitter1->setChildrenCollapsible(false);
    workLayout->addWidget(Splitter1);

    Panel4 = new QWidget(Splitter1);
    Panel4Views = new QStackedLayout(Panel4);

    // The URL manager: URL toolbar, the selected URL's title and the pane switch over the URL list
    // and the properties pane.
    PanelURLs = new QWidget(Panel4);
    QVBoxLayout* urlLayout = TightColumn(PanelURLs);
    Panel8 = ToolStrip(29, PanelURLs);
    Selection = new SelectionPanels(*shared_, this, Panel8);
    Panel8->layout()->addWidget(Urls->toolBar());
    Panel8->layout()->addWidget(Selection->titleLabel());
    // QLayout itself has no addStretch, and the cast is not checked at run time, so ToolStrip has
    // to give its panel a QHBoxLayout. The stretch takes the spare width and so pushes the switch
    // bar to the right edge.
    static_cast<QHBoxLayout*>(Panel8->layout())->addStretch(1);
    Panel8->layout()->addWidget(Selection->switchBar());
    Splitter2 = new QSplitter(Qt::Horizontal, PanelURLs);
    Splitter2->setHandleWidth(4);
    Splitter2->setChildrenCollapsible(false);
    Splitter2->addWidget(Urls->view());
    Splitter2->addWidget(Selection->propertiesPane());
    // When the window is resized, the URL list takes the change in width and the properties pane
    // keeps its own as far as it can.
    Splitter2->setStretchFactor(0, 1);
    Splitter2->setStretchFactor(1, 0);
    urlLayout->addWidget(Panel8);
    urlLayout->addWidget(Splitter2, 1);

    // A stacked layout shows the first widget added to it, so the URL manager is in front until
    // another view is chosen.
    Panel4Views->addWidget(PanelURLs);
    Panel4Views->addWidget(Review);

    // Panel5: the project list.
    Splitter1->addWidget(Panel4);
    // Adding the project pane makes the splitter its parent in place of the window. It becomes
    // index 1, below the work area at index 0, and the stretch factors that follow go by these
    // indexes.
    Splitter1->addWidget(Projects);
    Splitter1->setStretchFactor(0, 1);
    Splitter1->setStretchFactor(1, 0);

    // PanelW: the invisible host of the hidden browsers that import and the page loader create.
    PanelW = new QWidget(Panel1);
    // PanelW is put into no layout, so nothing gives it a place or size other than this one:
    // empty, and left of the panel's edge.
    PanelW->setGeometry(-100, 0, 0, 0);
    PanelW->hide();

    column->addWidget(Panel2);
    column->addWidget(bevel);
    column->addWidget(Panel1, 1);
    setCentralWidget(central);
}

} // namespace lumora

namespace lumora {

MenuContext TLumora::menuContext() const {
    MenuContext c;
    c.projectSelected = Projects->projectChosen();
    c.urlListEmpty = Urls->urlRows().isEmpty();
    // SelectedRow gives -1 when nothing is selected, so row 0 counts as a selection. With an empty
    // list the view is not asked at all.
    c.urlSelected = !c.urlListEmpty && SelectedRow(Urls->view()) >= 0;
    // The file's existence alone decides: a clip file without any entries still counts as a filled
    // clipboard.
    c.urlClipboardEmpty = !QFile::exists(services_.paths.clipFile());
    c.screenshotShown = Selection->screenshotShown();
    c.screenshotFileExists = Selection->screenshotFileExists();
    c.previewStyle = settings_.previewStyle;
    return c;
}

} // namespace lumora
