#pragma once

class QAction;
class QMenu;
class QToolButton;

namespace lumora {

// The entries of the main menu, named as the window's controls.
struct MainMenuActions {
    // " File "
    QMenu* File = nullptr;
    QAction* AddProject1 = nullptr;
    QAction* EditProject1 = nullptr;
    QAction* DeleteProject1 = nullptr;
    QAction* Exit1 = nullptr;
    // " Review"
    QMenu* Review = nullptr;
    QAction* Reload1 = nullptr;
    QAction* GeneratePreview1 = nullptr;
    QMenu* Style = nullptr;
    QAction* Prost1 = nullptr;
    QAction* Galery1 = nullptr;
    QAction* GrayGranit1 = nullptr;
    // " URL "
    QMenu* Url = nullptr;
    QAction* OpenURL1 = nullptr;
    QAction* AddURL1 = nullptr;
    QAction* EditURL1 = nullptr;
    QAction* DeleteURL1 = nullptr;
    QAction* CutURL1 = nullptr;
    QAction* CopyURL1 = nullptr;
    QAction* PasteURL1 = nullptr;
    QMenu* ImportURL = nullptr;
    QAction* ImportURLsFromFile1 = nullptr;
    QAction* ImportURLsFromClipboard1 = nullptr;
    QAction* ImportURLsFromWebPage1 = nullptr;
    // "Screenshot "
    QMenu* Screenshot = nullptr;
    QAction* OpenSCR1 = nullptr;
    QAction* CopySCRToClipboard1 = nullptr;
    QAction* SaveSCRToFile1 = nullptr;
    QAction* Thumbnail1 = nullptr;
    QAction* History1 = nullptr; // URL > History...
    // " Tools "
    QMenu* Tools = nullptr;
    QAction* CheckURL1 = nullptr;
    QAction* Update1 = nullptr;
    QAction* Search1 = nullptr;
    QAction* Options1 = nullptr;
    // " Help "
    QMenu* HelpMenu = nullptr;
    QAction* Help_1 = nullptr;
    QAction* About1 = nullptr;
    QAction* CheckforUpdates1 = nullptr;
    // Tray menu
    QAction* ShowWindow2 = nullptr;
    QAction* TrayExit = nullptr;
};

// The buttons of the main toolbar (ToolBar1) and the view switch (ToolBar2).
struct MainToolButtons {
    QToolButton* NewProject = nullptr;
    QToolButton* Search = nullptr;
    QToolButton* UpdateProject = nullptr;
    QToolButton* Options = nullptr;
    QToolButton* Help = nullptr;
    QToolButton* ToolButton4 = nullptr; // Show/Hide Projects
    QToolButton* ToolBCheck2 = nullptr; // " URL Manager "
    QToolButton* ToolBCheck1 = nullptr; // "   Review"
};

// The buttons of the URL toolbar (ToolBar4).
struct UrlToolButtons {
    QToolButton* NewUrl = nullptr;
    QToolButton* Cut = nullptr;
    QToolButton* Copy = nullptr;
    QToolButton* Paste = nullptr;
    QToolButton* DeleteSelected = nullptr;
    QToolButton* DeleteFailed = nullptr; // ToolButton25
    QToolButton* SelectAll = nullptr;    // ToolButton26
    QToolButton* DeselectAll = nullptr;  // ToolButton27
    QToolButton* Invert = nullptr;       // ToolButton28
    QToolButton* CheckUrl = nullptr;
};

// The entries of PopupMenu2, the project list's pop-up menu.
struct ProjectPopupActions {
    QAction* NewProject = nullptr;
    QAction* RenameProject = nullptr;
    QAction* DeleteProject = nullptr;
    QAction* ReloadReview = nullptr;
};

// The entries of PopupMenu1, the URL list's pop-up menu.
struct UrlPopupActions {
    QAction* OpenUrl = nullptr;
    QAction* NewUrl = nullptr;
    QAction* EditUrl = nullptr;
    QAction* DeleteUrl = nullptr;
    QAction* CutUrl = nullptr;
    QAction* CopyUrl = nullptr;
    QAction* PasteUrl = nullptr;
    QAction* History = nullptr;
};

} // namespace lumora
