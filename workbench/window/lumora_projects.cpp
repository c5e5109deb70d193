// The project list: opening a project and the commands New, Rename and Delete Project.

#include "common/fixedtext.h"
#include "workbench/dialogs/projectdialog.h"
#include "workbench/store/backgroundtask.h"
#include "workbench/store/catalogue.h"
#include "workbench/store/foldertree.h"
#include "workbench/store/listfile.h"
#include "workbench/store/records.h"
#include "workbench/window/aboutwindow.h"
#include "workbench/window/listselection.h"
#include "workbench/window/lumora.h"
#include "workbench/window/mainstatusbar.h"
#include "workbench/window/projectlistmodel.h"
#include "workbench/window/reviewpane.h"
#include "workbench/window/selectionpanels.h"
#include "workbench/window/updatesession.h"
#include "workbench/window/urllistmodel.h"

#include <QAction>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QStringBuilder>
#include <QTreeView>

namespace lumora {

// Turns the selected row into the open project and keeps the catalogue and its rows in step. The
// path runs from the row in projectRows_ to the project's folder, its urls.dat, urlList_ and
// finally the sorted urlRows_. The commands change catalogue_, save it, bring projectRows_ up to
// date and set openProjectRow_ to -1, so that the next selection opens a project in full. Deleting
// works as a chain of background steps, one folder at a time, while the window is locked.
void TLumora::ListViewPreviewSelectItem() {
    OpenSelectedProject();
}

void TLumora::ShowProjectCaption(const QByteArray& row) {
    setWindowTitle(ProgramCaption() % QStringLiteral(" - ") %
                   QString::fromUtf8(TrimValue(ReadProjectField(row, ProjectField::Title))));
}

void TLumora::OpenSelectedProject() {
    const int row = SelectedRow(ListViewPreview);
    // Besides closing and an empty selection, two cases end here: a call that arrives while a
    // project is still being opened, and the row that is open already. Code that wants the same
    // row opened again must first set openProjectRow_ to -1.
    if (shared_->isClosing() || projectRows_.isEmpty() || row < 0 || openingProject_ ||
        row == openProjectRow_)
        return;
    openingProject_ = true;
    openProjectRow_ = row;
    const QByteArray& project = projectRows_[row];
    projectFolder_ = ProjectFolderPath(services_.paths.projectsFolder(), project);
    // An empty urlsFile_ stands for "no list to read or write"; the import commands test it too
    // and refuse to start.
    urlsFile_ = projectFolder_.isEmpty() ? QString() : projectFolder_ + QStringLiteral("/urls.dat");
    // The key is remembered rather than the row number, which changes with sorting.
    settings_.preview = QString::fromLatin1(TrimValue(ReadProjectField(project, ProjectField::Key)));
    ShowProjectCaption(project);

    // A damaged record names no folder: the project opens empty and nothing is created.
    urlList_.clear();
    urlRows_.clear();
    if (!urlsFile_.isEmpty()) {
        // Must come before the read: URL lists can be saved in the background, and reopening the
        // same project, as after a rename, reads the file that such a save writes.
        update_->settleSaves();
        listFiles_.open(urlsFile_, urlList_);
    }
    siteIcons_.reset(projectFolder_.isEmpty() ? QString() : projectFolder_ + QStringLiteral("/Icon"));
    ShowChangeMarks();
    // The row belonged to the previous list; eventFilter hands this value to KeepSelection after a
    // click.
    lastUrlRow_ = -1;
    ClearSelectionPanels();

    urlRows_.rebuild(urlList_);
    SortAndRefreshUrls({});
    if (!urlRows_.isEmpty())
        SelectRow(ListViewURLs, 0);
    Review->ShowReviewPage();

    StatusBar1->setProjectFolder(projectFolder_);
    openingProject_ = false;
    UpdateToolButtons();
}

// Empties what OpenSelectedProject fills, for the case that the last project was deleted. The
// model is refreshed only after both the records and the rows are gone.
void TLumora::CloseProjectView() {
    openProjectRow_ = -1;
    projectFolder_.clear();
    urlsFile_.clear();
    urlList_.clear();
    urlRows_.clear();
    urlModel_->refresh();
    ShowChangeMarks();
    siteIcons_.reset({});
    lastUrlRow_ = -1;
    setWindowTitle(ProgramCaption());
    StatusBar1->setUrlCount(0);
    StatusBar1->setProjectFolder({});
    ClearSelectionPanels();
}

QList<QByteArray> TLumora::ProjectTitles() const {
    QList<QByteArray> titles;
    titles.reserve(catalogue_.size());
    for (const QByteArray& record : catalogue_)
        titles.append(TrimValue(ReadProjectField(record, ProjectField::Title)));
    return titles;
}

void TLumora::AddProject1Click() {
    if (!CommandMayStart())
        return;
    GuardScope guard(guards_.projectDialog);
    if (!guard.entered())
        return;
    TForm4 dialog(QStringLiteral("New Project:"), ProjectTitles(), messages_, this);
    RunModal(dialog);
    if (dialog.saved()) {
        const QByteArray key =
            CreateProject(catalogue_, services_.paths.projectsFolder(), dialog.title().toUtf8(),
                          dialog.description().toUtf8(), messages_);
        // An empty key means that no project was created, so the catalogue is neither saved nor
        // rebuilt.
        if (!key.isEmpty()) {
            SaveCatalogue();
            RebuildProjectRows(catalogue_, projectRows_);
            // The new project may land on the number of the open row. With row 2 open and the new
            // project sorted to row 2, OpenSelectedProject would see 2 == 2 and return, leaving
            // the old project's URLs on display.
            openProjectRow_ = -1;
            const int row = SortAndRefreshProjects(key);
            SelectRow(ListViewPreview, row);
        }
    }
    UpdateToolButtons();
    raise();
    activateWindow();
}

void TLumora::EditProject1Click() {
    const int row = SelectedRow(ListViewPreview);
    if (!CommandMayStart() || projectRows_.isEmpty() || row < 0)
        return;
    GuardScope guard(guards_.projectDialog);
    if (!guard.entered())
        return;
    TForm4 dialog(QStringLiteral("Rename Project:"), ProjectTitles(), messages_, this);
    dialog.Edit1->setText(
        QString::fromUtf8(TrimValue(ReadProjectField(projectRows_[row], ProjectField::Title))));
    dialog.Memo1->setPlainText(
        QString::fromUtf8(TrimValue(ReadProjectField(projectRows_[row], ProjectField::Description))));
    RunModal(dialog);
    if (dialog.saved()) {
        // Rows are sorted for display, so a row number is no catalogue position: row 0 may show
        // record 5. The row carries its record's position in a field of its own.
        const qsizetype position =
            TrimValue(ReadProjectField(projectRows_[row], ProjectField::CatalogueIndex)).toLongLong();
        WriteProjectField(catalogue_, position, dialog.title().toUtf8(), ProjectField::Title);
        WriteProjectField(catalogue_, position, dialog.description().toUtf8(), ProjectField::Description);
        if (position >= 0 && position < catalogue_.size()) {
            // Only this row is rebuilt and no sort follows, so a renamed project keeps its place
            // in the list for now.
            projectRows_[row] = BuildProjectRow(catalogue_[position], position);
            SaveCatalogue();
        }
        projectModel_->refreshRow(row);
        // Makes the call below run in full for the unchanged row, which puts the new title into
        // the window caption.
        openProjectRow_ = -1;
        OpenSelectedProject();
    }
    raise();
    activateWindow();
}

void TLumora::DeleteProject1Click() {
    if (!CommandMayStart() || projectRows_.isEmpty() || SelectedRow(ListViewPreview) < 0)
        return;
    const QModelIndexList selected = ListViewPreview->selectionModel()->selectedRows();
    const QString question = QStringLiteral("Do you want to delete Projects (") %
                             QString::number(selected.size()) % QStringLiteral(")?     ");
    if (!messages_.confirmWarning(question, QStringLiteral("Confirmation")))
        return;
    // The lock outlasts this method: ProjectFoldersDeleted releases it at the end of the chain.
    LockWindow();
    QList<ProjectToDelete> projects;
    for (const QModelIndex& index : selected) {
        const QByteArray& row = projectRows_[index.row()];
        const QString folder = ProjectFolderPath(services_.paths.projectsFolder(), row);
        // Folder and key are copied out because the chain runs on after this method has returned.
        // A record that names no folder is left out and stays in the catalogue.
        if (!folder.isEmpty())
            projects.append({folder, TrimValue(ReadProjectField(row, ProjectField::Key))});
    }
    // A save of the open project's list still under way lands before its folder goes.
    update_->whenSaved([this, projects] {
        if (!shared_->isClosing())
            DeleteNextProjectFolder(projects, 0);
    });
}

// Takes one folder per call and is called again from its own completion step. Three folders that
// all go give (3 left, 0 deleted), (2, 1), (1, 2), (0, 3), and the last call reports 3; if one of
// them fails, the chain still goes on and reports 2.
void TLumora::DeleteNextProjectFolder(QList<ProjectToDelete> left, int deleted) {
    // The program is asked to end: the projects deleted so far are saved.
    if (left.isEmpty() || sessionEnd_.isRequested()) {
        ProjectFoldersDeleted(deleted);
        return;
    }
    const ProjectToDelete project = left.takeFirst();
    // The background function holds only a copy of the path; the window's members are used in the
    // completion step alone.
    RunInBackground(
        this, [folder = project.folder] { return DeleteFolderTree(folder); },
        [this, key = project.key, left = std::move(left), deleted](bool gone) mutable {
            // The window has shut down meanwhile (the event loop ended under the command): its
            // catalogue is gone, and nothing more is deleted or saved.
            if (shared_->isClosing())
                return;
            // Searched by key each time, since every erase shifts the positions of the records
            // behind it.
            const auto record = std::find_if(catalogue_.begin(), catalogue_.end(), [&](const QByteArray& r) {
                return TrimValue(ReadProjectField(r, ProjectField::Key)) == key;
            });
            if (gone && record != catalogue_.end()) {
                catalogue_.erase(record);
                ++deleted;
                // Saved folder by folder: an end that comes between two folders loses none.
                SaveCatalogue();
            }
            DeleteNextProjectFolder(std::move(left), deleted);
        });
}

// With nothing deleted, the rows and the open project stay as they are and only the lock is
// released. Otherwise the rows are rebuilt, as their stored catalogue positions are out of date,
// and -1 lets row 0 open even if row 0 was open before.
void TLumora::ProjectFoldersDeleted(int deleted) {
    if (deleted > 0) {
        RebuildProjectRows(catalogue_, projectRows_);
        openProjectRow_ = -1;
        SortAndRefreshProjects({});
        if (projectRows_.isEmpty())
            CloseProjectView();
        else
            SelectRow(ListViewPreview, 0);
    }
    UnlockWindow();
    UpdateToolButtons();
}

void TLumora::PopupMenu2Popup() {
    const bool rowChosen = !projectRows_.isEmpty() && SelectedRow(ListViewPreview) >= 0;
    Popup.NewProject->setEnabled(true);
    Popup.RenameProject->setEnabled(rowChosen);
    Popup.DeleteProject->setEnabled(rowChosen);
    // Depends on the loaded URL list, not on the chosen project row.
    Popup.ReloadReview->setEnabled(!urlList_.isEmpty());
}

} // namespace lumora
