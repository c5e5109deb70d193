#pragma once

#include "workbench/rows/projectrows.h"
#include "workbench/store/recordlist.h"
#include "workbench/window/mainactions.h"
#include "workbench/window/projectchoice.h"

#include <QWidget>

class QMenu;
class QTreeView;

namespace lumora {

class MainStatusBar;
class ProjectListModel;
class WindowShared;
struct OpenProject;

// The project list at the bottom of the window: the catalogue projects.dat, its rows, model and
// sort, the project commands (New, Rename, Delete Project) and the list's pop-up menu. Choosing a
// project opens it: the pane sets the open project of the shared object and tells the window.
class ProjectPane final : public QWidget, public ProjectChoice {
    Q_OBJECT
public:
    ProjectPane(WindowShared& shared, MainStatusBar& statusBar, QWidget* parent = nullptr);

    QTreeView* view() const { return ListViewPreview; }
    QMenu* popupMenu() const { return PopupMenu2; }
    const ProjectPopupActions& popupActions() const { return Popup; }
    const ProjectCatalogue& catalogue() const { return catalogue_; }
    const ProjectRows& projectRows() const { return projectRows_; }

    // Reads projects.dat; then, once the settings are there, shows the rows in their order.
    void OpenCatalogue();
    void ShowProjects();
    // Selects the project that was open when the program last ended (else the first).
    void SelectRemembered();
    void ApplyColumns();
    void CaptureColumnWidths();
    // The program ends: the rows go.
    void Clear();
    // Writes projects.dat; false when the file could not be written.
    bool SaveCatalogue();

    // The project list and the project commands.
    void AddProject1Click();
    void EditProject1Click();
    void DeleteProject1Click();
    void ListViewPreviewSelectItem();
    void ListViewPreviewColumnClick(int section);
    void PopupMenu2Popup();
    // The end of an update run: the chosen project's update time is now.
    void StampProjectUpdated();
    // The chosen project's row shows that it is being updated, or no longer.
    void ShowUpdating(bool updating);
    // The menu's and the main toolbar's entries run the project commands too.
    void ConnectMenu(const MainMenuActions& menu, const MainToolButtons& buttons);

    bool projectChosen() const override;
    QString chosenTitle() const override;

Q_SIGNALS:
    // Another project is open now (the shared object names it), or none.
    void projectOpened();
    void projectClosed();
    // A command changed what the toolbars may offer.
    void enablingChanged();
    // The pop-up menu's Reload Review.
    void reviewRequested();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Rebuilds nothing; sorts the rows by the sort column (when one is set), refreshes the view and
    // the project count, and returns the display row of the project with this key, or -1.
    int SortAndRefreshProjects(const QByteArray& key);
    // Delete Project: the project folders go one by one off the GUI thread; the catalogue follows
    // each folder that is gone, and an end of the session stops the deletion between folders.
    struct ProjectToDelete {
        QString folder;
        QByteArray key;
    };
    void DeleteNextProjectFolder(QList<ProjectToDelete> left, int deleted);
    void ProjectFoldersDeleted(int deleted);
    void OpenSelectedProject();
    void CloseProjectView();
    void ShowProjectCaption(const QByteArray& row);
    QList<QByteArray> ProjectTitles() const;

    WindowShared& shared_;
    OpenProject& project_;
    MainStatusBar* StatusBar1;
    ProjectCatalogue catalogue_;
    ProjectRows projectRows_;
    ProjectListModel* projectModel_ = nullptr;
    bool openingProject_ = false;

    QTreeView* ListViewPreview = nullptr;
    QMenu* PopupMenu2 = nullptr;
    ProjectPopupActions Popup;
};

} // namespace lumora
