#pragma once

#include "workbench/checker/checkurlsfrm.h"
#include "workbench/rows/urlrows.h"
#include "workbench/search/tform5.h"
#include "workbench/store/recordlist.h"
#include "workbench/update/updaterun.h"
#include "workbench/window/mainactions.h"
#include "workbench/window/siteicons.h"

#include <QObject>
#include <functional>
#include <memory>

class QDialog;
class QMenu;
class QToolBar;
class QTreeView;
class QWidget;

namespace lumora {

struct DialogGuards;
class ListFiles;
class MainStatusBar;
class ProjectChoice;
class SecondsCounter;
class SessionEnd;
struct Settings;
class TStopFrm;
class TUpdatePreviewFrm;
class UpdateSession;
class UrlImport;
class UrlListModel;
class UrlRowsSorter;
class UserMessages;
class WindowShared;
struct ImportOutcome;
struct ImportResult;
struct OpenProject;
struct PageLinks;
struct WorkbenchServices;

// The URL manager's list of the open project: urls.dat, its rows, model and sort, the URL toolbar,
// the URL commands (New, Edit, Delete, Cut, Copy, Paste, the selection commands, Browse URL), the
// URL clipboard, the imports, the URL check, the search, the history, the review pages, the update
// of the project and the list's pop-up menu. The window places the list and the toolbar.
class UrlPane final : public QObject {
    Q_OBJECT
public:
    // The widgets are made with `window`, which also owns the dialogs; `projects` tells which
    // project is chosen.
    UrlPane(WindowShared& shared, MainStatusBar& statusBar, const ProjectChoice& projects, QWidget* window);
    ~UrlPane() override;

    QTreeView* view() const { return ListViewURLs; }
    QToolBar* toolBar() const { return ToolBar4; }
    QMenu* popupMenu() const { return PopupMenu1; }
    const UrlPopupActions& popupActions() const { return Popup; }
    const UrlToolButtons& urlToolButtons() const { return UrlButtons; }
    const UrlList& urlList() const { return urlList_; }
    const UrlRows& urlRows() const { return urlRows_; }
    // The menus' and the main toolbar's entries run the URL commands too; the " URL " menu gets
    // its History... entry.
    void ConnectMenu(MainMenuActions& Menu, const MainToolButtons& Buttons);
    void ApplyColumns();
    void CaptureColumnWidths();

    // The list of the project that opened (the shared object names it), or of none.
    void OpenList();
    void CloseList();
    // The program ends: the list goes, an import still collecting links is dropped.
    void Close();

    // Write the open project's urls.dat; false when the file could not be written.
    bool SaveUrlList();
    // The update run's save of urls.dat: at most once a second, off the GUI thread (failures are
    // told like those of SaveUrlList).
    void SaveUrlListSoon();
    // True while a background save of the URL list is waiting or running.
    bool listSavesPending() const;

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
    // Adds the links of the loader's page to the open project; `done` hears how many were added
    // once the list is saved, or why nothing was.
    void AddPageLinks(PageLinks page, std::function<void(const ImportResult&)> done);

    // The review pages.
    void GeneratePreview1Click();
    // Writes the three review pages of the open project, advancing ProgressBar1 by one for every
    // URL row of each page. False when there is no open project folder or a page could not be
    // written (the user has been told which).
    bool GenerateReviews();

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
    TUpdatePreviewFrm* updateDialog() const { return updateDialog_; }
    TStopFrm* stopOverlay() const;
    bool stopRequested() const;

    // The URL check and the search of the open project.
    void CheckURL1Click();
    void Search1Click();

    // URL > History...: the captures of the selected URL and their comparison.
    void History1Click();

    // The URL list.
    void ListViewURLsSelectItem();
    void ListViewURLsColumnClick(int section);
    void PopupMenu1Popup();
    // True while the URL rows are being sorted off the window's thread: the window is held as by a
    // command, and the rows keep their order until the sorted ones come.
    bool sortingUrls() const;

Q_SIGNALS:
    // The selected URL, to be shown in the selection panels (a URL row of the open project).
    void urlShown(const QByteArray& urlRow);
    // Nothing is selected: the panels and the review view go blank.
    void selectionCleared();
    // The review view shows the review page again, or a blank page.
    void reviewWanted();
    void reviewBlanked();
    // A command changed what the toolbars may offer.
    void enablingChanged();
    // The project list's choice is taken again (a project that lost its place opens again).
    void projectReselected();
    // The update run: the chosen project shows it is being updated, or no longer; its update time
    // is now; the main toolbar's Update Project button is held down or let go.
    void updating(bool updating);
    void projectUpdated();
    void updateButtonDown(bool down);
    // The update dialog asks for the tray; closed while no run went on; a run ended and the windows
    // come back from the tray.
    void trayRequested();
    void trayDismissed();
    void windowsBack();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The URL commands' save of urls.dat: started at once, off the GUI thread (below
    // backgroundSaveRows records, on it). `landed` hears through the event loop whether the list
    // as it is now reached the disk; a failure is told as one of SaveUrlList is, and the next save
    // writes the whole list again.
    void SaveUrlListInBackground(std::function<void(bool saved)> landed = {});
    // The same pages written off the window's thread, without the bar; `then` follows once they are
    // written (or have failed, which the user has been told).
    void GenerateReviewsInBackground(std::function<void()> then);
    // The run's end steps: the last save, the project's update time, the review pages.
    void UpdateRunEnded(UpdateRun::End end);
    // The run keeps the earlier captures of the URLs it updates.
    void KeepHistoryOfRun(UpdateRunHost& host);
    // The marks of the URLs the last update of the open project changed.
    void ShowChangeMarks();
    int SortAndRefreshUrls(const QByteArray& key);
    // Shows the selected URL in the selection panels; `force` shows it again when it is the one
    // shown.
    void ShowSelectedUrl(bool force = false);
    void BuildUrlToolbar();
    void BuildPopupMenus();
    void BuildHistoryCommands(MainMenuActions& Menu);
    // Update and Update Not Ok of the dialog: locks the window and starts the run over the rows.
    void BeginDialogUpdate(UpdateRows rows);
    // Puts the records and files of the keys on the URL clipboard; false after telling the user.
    bool ClipUrls(const RecordList& records, bool forCut);
    // Cut and Copy go on here once the old clip is emptied (off the GUI thread).
    void CutToEmptiedClip(const QList<QByteArray>& keys, int remembered);
    void CopyToEmptiedClip(const RecordList& clipped);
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
    void MergeUpdateResult(qsizetype row, const QByteArray& block);
    void UpdateDialogEnded(bool runCompleted);
    CheckUrlsHost UrlCheckHost();
    SearchHost UrlSearchHost();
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

    WindowShared& shared_;
    const ProjectChoice& projects_;
    QWidget* window_;
    MainStatusBar* StatusBar1;
    // What the moved commands reach through the shared object, by the names they had.
    WorkbenchServices& services_;
    SessionEnd& sessionEnd_;
    UserMessages& messages_;
    SecondsCounter& counter_;
    ListFiles& listFiles_;
    Settings& settings_;
    DialogGuards& guards_;
    UpdateSession* update_;
    int& openProjectRow_;
    QString& projectFolder_;
    QString& urlsFile_;

    UrlList urlList_;
    UrlRows urlRows_;
    SiteIcons siteIcons_;
    UrlListModel* urlModel_ = nullptr;
    UrlRowsSorter* urlSorter_ = nullptr;
    std::unique_ptr<UrlImport> import_;
    TUpdatePreviewFrm* updateDialog_ = nullptr;
    int lastUrlRow_ = -1;
    bool showingSelection_ = false;

    // Controls, named as in the window's layout.
    QTreeView* ListViewURLs = nullptr;
    QToolBar* ToolBar4 = nullptr;
    UrlToolButtons UrlButtons;
    UrlPopupActions Popup;
    QMenu* PopupMenu1 = nullptr;
};

} // namespace lumora
