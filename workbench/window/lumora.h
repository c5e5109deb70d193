#pragma once

#include "common/apppaths.h"
#include "common/secondscounter.h"
#include "workbench/checker/checkurlsfrm.h"
#include "workbench/dialogs/desktopdialogs.h"
#include "workbench/rows/urlrows.h"
#include "workbench/search/tform5.h"
#include "workbench/store/listcodec.h"
#include "workbench/store/recordlist.h"
#include "workbench/store/savegate.h"
#include "workbench/store/secretstore.h"
#include "workbench/store/settings.h"
#include "workbench/update/updaterun.h"
#include "workbench/window/dialogguards.h"
#include "workbench/window/listfiles.h"
#include "workbench/window/mainactions.h"
#include "workbench/window/menuenabling.h"
#include "workbench/window/savenotices.h"
#include "workbench/window/sessionend.h"
#include "workbench/window/siteicons.h"
#include "workbench/window/windowshared.h"
#include "workbench/window/workbenchservices.h"

#include <QMainWindow>
#include <QTimer>
#include <QUrl>
#include <functional>
#include <memory>
#include <optional>

class QActionGroup;
class QDialog;
class QLabel;
class QMenu;
class QSplitter;
class QStackedLayout;
class QToolBar;
class QToolButton;
class QTreeView;

namespace lumora {

class MainStatusBar;
class BrowserControl;
class ProjectPane;
class ReviewPane;
class SelectionPanels;
class ImageSaveAs;
class TPropertiesPane;
class TStopFrm;
class TUpdatePreviewFrm;
class ProjectListModel;
class TrayIcon;
class UrlImport;
struct ImportOutcome;
struct ImportResult;
struct PageLinks;
class UrlListModel;
class UrlRowsSorter;
class UpdateSession;
class UserMessages;

// The main window: the project list at the bottom, the URL manager or the review view above it,
// the main menu, two toolbars, the status bar and the tray icon.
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
    const SessionEnd& sessionEnd() const { return sessionEnd_; }

    // Write the open project's urls.dat and projects.dat; false when the file could not be written.
    bool SaveUrlList();
    // The update run's save of urls.dat: at most once a second, off the GUI thread (failures are
    // told like those of SaveUrlList).
    void SaveUrlListSoon();
    // The URL commands' save of urls.dat: started at once, off the GUI thread (below
    // backgroundSaveRows records, on it). `landed` hears through the event loop whether the list
    // as it is now reached the disk; a failure is told as one of SaveUrlList is, and the next save
    // writes the whole list again.
    void SaveUrlListInBackground(std::function<void(bool saved)> landed = {});
    // True while a background save of the URL list is waiting or running.
    bool listSavesPending() const;

    // The window lock of long commands.
    void LockWindow();
    void UnlockWindow();
    bool isIdle() const { return shared_->isIdle(); }
    bool isClosing() const { return shared_->isClosing(); }
    // False while another command holds the window or once the program is ending: a command
    // that arrives then is ignored.
    bool CommandMayStart() const;

    // Handlers of the menus, toolbars and timers.
    void Exit1Click();
    void Help_1Click();
    void About1Click();
    void Options1Click();
    void CheckforUpdates1Click();
    void ToolButton4Click();
    void ToolBCheck1Click(); // "   Review"
    void ToolBCheck2Click(); // " URL Manager "
    void StyleClick(int style);
    void MainMenuPopup();
    // F10: opens the first menu of the menu bar that is enabled, as desktop programs do.
    void OpenMenuBar();
    void ShowWindow2Click();
    void TrayIconContext();
    void AppLoadedTimerTimer();
    void ClosingTmrTimer();
    void UpdateToolButtons();

    // The URL commands.
    void OpenURL1Click();
    void AddURL1Click();
    void EditURL1Click();
    void DeleteURL1Click();
    void ToolButton25Click(); // Delete Failed URLs
    void CutURL1Click();
    void CopyURL1Click();
    void PasteURL1Click();
    void ToolButton26Click(); // Select All
    void ToolButton27Click(); // Deselect All
    void ToolButton28Click(); // Invert Selection

    // The imports of the "Import URL" submenu.
    void ImportURLsFromFile1Click();
    void ImportURLsFromClipboard1Click();
    void ImportURLsFromWebPage1Click();
    // The file or clipboard import that runs now, or none.
    UrlImport* runningImport() const { return import_.get(); }
    // Adds one record per address to the open project and saves urls.dat once; the number added.
    // Adds the links of the loader's page to the open project; `done` hears how many were added
    // once the list is saved, or why nothing was.
    void AddPageLinks(PageLinks page, std::function<void(const ImportResult&)> done);

    // The review pages.
    void GeneratePreview1Click();
    // Writes the three review pages of the open project, advancing ProgressBar1 by one for every
    // URL row of each page. False when there is no open project folder or a page could not be
    // written (the user has been told which).
    bool GenerateReviews();
    // The same pages written off the window's thread, without the bar; `then` follows once they are
    // written (or have failed, which the user has been told).
    void GenerateReviewsInBackground(std::function<void()> then);

    // The update of the open project.
    void Update1Click();
    void UpdateBtn1Click();
    // The dialog's Update Not Ok: a run over every URL whose last update did not end "Ok" (failed,
    // with errors or never updated), whatever the run options and the selection say.
    void UpdateNotOkClick();
    // The stop request of a running update; also the window's close asks for it.
    void StopUpdate();
    // Starts the run, which hands the chosen rows to the workers and merges their results; false
    // when it cannot start. UpdateRunEnded() follows from the event loop.
    enum class UpdateRows { ByChoice, NotOk };
    bool StartUpdateRun(const UpdateChoice& choice, UpdateRows rows = UpdateRows::ByChoice);
    // The run's end steps: the last save, the project's update time, the review pages.
    void UpdateRunEnded(UpdateRun::End end);
    // The run keeps the earlier captures of the URLs it updates.
    void KeepHistoryOfRun(UpdateRunHost& host);
    TUpdatePreviewFrm* updateDialog() const { return updateDialog_; }
    TStopFrm* stopOverlay() const;

    // The URL check and the search of the open project.
    void CheckURL1Click();
    void Search1Click();

    // The selection panels and the review view.
    void ShowSelectedUrl(bool force = false);
    void ClearSelectionPanels();

    // URL > History...: the captures of the selected URL and their comparison.
    void BuildHistoryCommands();
    void History1Click();
    // The marks of the URLs the last update of the open project changed.
    void ShowChangeMarks();

    // The URL list.
    void ListViewURLsSelectItem();
    void ListViewURLsColumnClick(int section);
    void PopupMenu1Popup();
    int SortAndRefreshUrls(const QByteArray& key);
    // True while the URL rows are being sorted off the window's thread: the window is held as by a
    // command, and the rows keep their order until the sorted ones come.
    bool sortingUrls() const;

    // State the other parts of the window and the tests read.
    const Settings& settings() const { return settings_; }
    const UrlList& urlList() const { return urlList_; }
    const UrlRows& urlRows() const { return urlRows_; }
    QTreeView* urlView() const { return ListViewURLs; }
    int openProjectRow() const { return openProjectRow_; }
    QString projectFolder() const { return projectFolder_; }
    const UrlToolButtons& urlToolButtons() const { return UrlButtons; }
    const UrlPopupActions& popupActions() const { return Popup; }
    QMenu* urlPopup() const { return PopupMenu1; }
    int showMode() const { return showMode_; }
    bool projectsVisible() const;
    int projectPaneHeight() const;
    int propertiesPaneWidth() const;
    MenuContext menuContext() const;
    MainStatusBar* statusBar1() const { return StatusBar1; }
    TrayIcon* trayIcon() const { return Tray; }
    QMenu* trayMenu() const { return TrayMenu; }
    const DialogGuards& dialogGuards() const { return guards_; }
    const MainMenuActions& menuActions() const { return Menu; }
    const MainToolButtons& toolButtons() const { return Buttons; }
    bool updateRunActive() const { return shared_->updateRunActive(); }
    // Set by the update run while it is active; closing then asks first.
    void setUpdateRunActive(bool active);
    bool stopRequested() const;
    const SecondsClock& secondsCounter() const { return counter_; }

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Update and Update Not Ok of the dialog: locks the window and starts the run over the rows.
    void BeginDialogUpdate(UpdateRows rows);
    void BuildLayout();
    void BuildMenus();
    void BuildToolbars();
    void ApplySettings();
    void ApplyPaneSizes();
    void ShowView(int mode);
    void CaptureWindowSettings();
    // Writes the program and the window settings; the user hears of a failure once.
    void WriteAllSettings();
    void Shutdown();
    void CloseModalWindows();
    void FinishSession();
    // Shows a modal dialog, as a command that lets events in; not at all once the program ends.
    void RunModal(QDialog& dialog);
    // Puts the records and files of the keys on the URL clipboard; false after telling the user.
    bool ClipUrls(const RecordList& records, bool forCut);
    // Cut and Copy go on here once the old clip is emptied (off the GUI thread).
    void CutToEmptiedClip(const QList<QByteArray>& keys, int remembered);
    void CopyToEmptiedClip(const RecordList& clipped);
    bool CreateFolder(const QString& path, const QString& failureText);
    void BuildListViews();
    void BuildUrlToolbar();
    void BuildPopupMenus();
    void ApplyColumns();
    void CaptureColumnWidths();
    void ConnectUrlCommands();
    // The URL list of the project that opened, or of none.
    void OpenProjectList();
    void CloseProjectList();
    void SelectUrlRowNear(int row);
    void RemoveReviewPages();
    // After the records at the positions `gone` left the list: shows the rows that are left in
    // their order, the row nearest the remembered one selected, or removes the review pages when
    // no URL is left. The list in memory is the one shown: the file is not read again, its save is
    // under way.
    void ShowRowsAfterRemoval(int remembered, const QList<qsizetype>& gone);
    // Cut and Copy empty the URL clipboard once the saves under way have landed: a Paste's list
    // is on disk before the clip it came from goes.
    void ClipAfterSaves(std::function<void()> clip);
    QList<int> SelectedUrlRows() const;
    QList<QByteArray> KeysOfRows(const QList<int>& rows) const;
    void HideToTray();
    void MergeUpdateResult(qsizetype row, const QByteArray& block);
    void UpdateDialogEnded(bool runCompleted);
    CheckUrlsHost UrlCheckHost();
    SearchHost UrlSearchHost();
    void ConnectImports();
    void StartImport(const std::function<void(UrlImport&)>& start);
    std::unique_ptr<UrlImport> NewImport();
    // Adds the records to the list the import was started for (listFile), has it saved off this
    // thread and tells `then` what came of it; when another list is open now, nothing is added.
    void AddImportedRecords(const ImportOutcome& outcome, const QString& listFile,
                            std::function<void(const ImportResult&)> then);
    // True when the records fit in the open list within the store's limits.
    bool RecordsFit(const RecordList& records) const;
    // Rebuilds and sorts the rows after URLs were added, selects the first and calls `shown` once
    // the rows show (later, for a long list sorted off this thread).
    void ShowImportedRows(std::function<void()> shown = {});
    // The same without the selection: `shown` hears whether the new rows show (not when the sort
    // was dropped or the window closes meanwhile). Until then the view keeps the rows it had, which
    // still name the same records.
    void ShowRowsAfterAdding(std::function<void(bool rowsShown)> shown);
    // The view after its rows were sorted: the sort arrow, the rows, the count; the row of the key.
    int RefreshUrls(const QByteArray& key);

    // Made first and gone last: every pane holds it.
    WindowShared* shared_;
    WorkbenchServices& services_;
    SessionEnd& sessionEnd_;
    UserMessages& messages_;
    SecondsCounter& counter_;
    SaveNotices& saveNotices_;
    ListFiles& listFiles_;
    SecretStore& secrets_;
    Settings& settings_;
    DialogGuards& guards_;
    UpdateSession* update_;

    UrlList urlList_;
    UrlRows urlRows_;
    SiteIcons siteIcons_;
    UrlListModel* urlModel_ = nullptr;
    UrlRowsSorter* urlSorter_ = nullptr;

    // The open project.
    int& openProjectRow_;
    QString& projectFolder_;
    QString& urlsFile_;
    int lastUrlRow_ = -1;

    std::unique_ptr<UrlImport> import_;
    TUpdatePreviewFrm* updateDialog_ = nullptr;
    bool showingSelection_ = false;
    bool showErrors_ = false;
    bool started_ = false;
    int showMode_ = 1;

    // Controls, named as in the window's layout.
    QWidget* Panel1 = nullptr; // work area: Panel4, Splitter1, Panel5
    QWidget* Panel2 = nullptr; // toolbar area
    QWidget* Panel4 = nullptr;
    QStackedLayout* Panel4Views = nullptr;
    ReviewPane* Review = nullptr; // PanelWeb
    QWidget* PanelURLs = nullptr;
    ProjectPane* Projects = nullptr; // Panel5
    QWidget* Panel8 = nullptr;
    SelectionPanels* Selection = nullptr;
    QWidget* PanelW = nullptr;
    QSplitter* Splitter1 = nullptr;
    QSplitter* Splitter2 = nullptr;
    QTreeView* ListViewURLs = nullptr;
    QToolBar* ToolBar1 = nullptr;
    QToolBar* ToolBar2 = nullptr;
    QToolBar* ToolBar4 = nullptr;
    MainStatusBar* StatusBar1 = nullptr;
    MainMenuActions Menu;
    MainToolButtons Buttons;
    UrlToolButtons UrlButtons;
    UrlPopupActions Popup;
    QMenu* PopupMenu1 = nullptr;
    QList<QMenu*> TopMenus;
    QMenu* TrayMenu = nullptr;
    TrayIcon* Tray = nullptr;
    QActionGroup* StyleGroup = nullptr;
    QTimer AppLoadedTimer;
    QTimer ClosingTmr;
};

} // namespace lumora
