#pragma once

#include "workbench/window/menuenabling.h"
#include "workbench/window/windowshared.h"

#include <QMainWindow>
#include <QTimer>

class QSplitter;
class QStackedLayout;

namespace lumora {

class MainMenus;
class MainStatusBar;
class ProjectPane;
class ReviewPane;
class SelectionPanels;
class UrlPane;

// The main window: the project list at the bottom, the URL manager or the review view above it,
// the main menu, two toolbars, the status bar and the tray icon. It builds the panes, places them
// and connects them; each pane does its own work.
class TLumora final : public QMainWindow {
    Q_OBJECT
public:
    explicit TLumora(WorkbenchServices services, QWidget* parent = nullptr);
    ~TLumora() override;

    // Creates the data folders, loads the catalogue and applies the settings. False when the program
    // cannot go on (the user has been told why).
    bool Start();
    // Shows the window as the settings left it (maximised or not) and arms the start-up timer.
    void ShowStarted();
    // Asks the program to end without asking the user (SIGTERM, SIGINT, SIGHUP): the command that
    // runs stops at a safe point, and the ordered shutdown follows once none runs any more.
    void EndSession();
    // The desktop session is about to end: saves what is not saved yet (the settings; the lists
    // are saved with every change). The program goes on: the user may still cancel the logout.
    void CommitSessionData();
    // The ordered shutdown at once, when it has not run yet: for the end of the event loop.
    void EndSessionNow();

    // Handlers of the menus, toolbars and timers that move the window and its panes.
    void Exit1Click();
    void ToolButton4Click();
    void ShowWindow2Click();
    void AppLoadedTimerTimer();
    void ClosingTmrTimer();

    // The program settings, which the browser engine reads its proxy from.
    const Settings& settings() const { return settings_; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void BuildLayout();
    // What the enabling rules of the menus and toolbars look at.
    MenuContext menuContext() const;
    void ConnectPanes();
    void ApplySettings();
    void ApplyPaneSizes();
    void CaptureWindowSettings();
    // Writes the program and the window settings; the user hears of a failure once.
    void WriteAllSettings();
    void Shutdown();
    void CloseModalWindows();
    void FinishSession();
    bool CreateFolder(const QString& path, const QString& failureText);
    void HideToTray();
    void ApplyColumns();
    void CaptureColumnWidths();

    // Made first and gone last: every pane holds it.
    WindowShared* shared_;
    WorkbenchServices& services_;
    SessionEnd& sessionEnd_;
    UserMessages& messages_;
    SecondsCounter& counter_;
    SaveNotices& saveNotices_;
    SecretStore& secrets_;
    Settings& settings_;
    DialogGuards& guards_;
    bool showErrors_ = false;
    bool started_ = false;

    // The panes.
    ProjectPane* Projects = nullptr; // Panel5
    UrlPane* Urls = nullptr;
    SelectionPanels* Selection = nullptr;
    ReviewPane* Review = nullptr; // PanelWeb
    MainMenus* Menus = nullptr;

    // Controls, named as in the window's layout.
    QWidget* Panel1 = nullptr; // work area: Panel4, Splitter1, Panel5
    QWidget* Panel2 = nullptr; // toolbar area
    QWidget* Panel4 = nullptr;
    QStackedLayout* Panel4Views = nullptr;
    QWidget* PanelURLs = nullptr;
    QWidget* Panel8 = nullptr;
    QWidget* PanelW = nullptr;
    QSplitter* Splitter1 = nullptr;
    QSplitter* Splitter2 = nullptr;
    MainStatusBar* StatusBar1 = nullptr;
    QTimer AppLoadedTimer;
    QTimer ClosingTmr;
};

} // namespace lumora
