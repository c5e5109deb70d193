#pragma once

#include "workbench/window/mainactions.h"
#include "workbench/window/menuenabling.h"

#include <QList>
#include <QObject>
#include <functional>

class QActionGroup;
class QMainWindow;
class QMenu;
class QToolBar;

namespace lumora {

class TrayIcon;
class WindowShared;

// The main menu, the main toolbar and the view switch, their enabling rules, the tray icon and its
// menu, and the commands of the Tools and Help menus that belong to no list (Options, Help, About,
// Check for Updates). The window places the two toolbars and runs the commands that move its panes.
class MainMenus final : public QObject {
    Q_OBJECT
public:
    // Builds the menu bar of `window`; `context` tells what the enabling rules look at.
    MainMenus(WindowShared& shared, QMainWindow& window, std::function<MenuContext()> context);

    MainMenuActions& menuActions() { return Menu; }
    const MainMenuActions& menuActions() const { return Menu; }
    const MainToolButtons& toolButtons() const { return Buttons; }
    QToolBar* toolBar() const { return ToolBar1; }
    QToolBar* viewSwitch() const { return ToolBar2; }
    TrayIcon* trayIcon() const { return Tray; }
    QMenu* trayMenu() const { return TrayMenu; }
    // The URL toolbar follows the toolbar rule of the whole window.
    void setUrlToolButtons(const UrlToolButtons& buttons) { urlButtons_ = &buttons; }
    // The menus of the menu bar while a command holds the window, or again.
    void setLocked(bool locked);

    // Handlers of the menus and toolbars.
    void Help_1Click();
    void About1Click();
    void Options1Click();
    void CheckforUpdates1Click();
    void StyleClick(int style);
    void MainMenuPopup();
    // F10: opens the first menu of the menu bar that is enabled, as desktop programs do.
    void OpenMenuBar();
    void TrayIconContext();
    void UpdateToolButtons();
    MenuContext menuContext() const { return context_(); }
    // The view switch: the view above the project list, 1 the URL manager, 2 the review.
    void ShowView(int mode);
    void ToolBCheck1Click(); // "   Review"
    void ToolBCheck2Click(); // " URL Manager "
    int showMode() const { return showMode_; }

Q_SIGNALS:
    // Exit of the File menu or of the tray menu.
    void exitRequested();
    // Show Window of the tray menu, or a click on the tray icon.
    void showWindowRequested();
    // Another review style or the review view is chosen: the review view shows its page.
    void reviewRequested();
    // The view switch chose this view (1 the URL manager, 2 the review): the window shows it.
    void viewChosen(int mode);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildMenus();
    void BuildToolbars();

    WindowShared& shared_;
    QMainWindow& window_;
    std::function<MenuContext()> context_;
    const UrlToolButtons* urlButtons_ = nullptr;
    int showMode_ = 1;

    // Controls, named as in the window's layout.
    QToolBar* ToolBar1 = nullptr;
    QToolBar* ToolBar2 = nullptr;
    MainMenuActions Menu;
    MainToolButtons Buttons;
    QList<QMenu*> TopMenus;
    QMenu* TrayMenu = nullptr;
    TrayIcon* Tray = nullptr;
    QActionGroup* StyleGroup = nullptr;
};

} // namespace lumora
