// The project list: its rows and sort, opening a project and the commands New, Rename and
// Delete Project.

#include "workbench/window/projectpane.h"

#include "common/fixedtext.h"
#include "common/timestamp.h"
#include "common/usermessages.h"
#include "workbench/dialogs/projectdialog.h"
#include "workbench/rows/projectrows.h"
#include "workbench/store/backgroundtask.h"
#include "workbench/store/catalogue.h"
#include "workbench/store/foldertree.h"
#include "workbench/store/listfile.h"
#include "workbench/store/records.h"
#include "workbench/window/aboutwindow.h"
#include "workbench/window/listcolumns.h"
#include "workbench/window/listselection.h"
#include "workbench/window/listviews.h"
#include "workbench/window/mainstatusbar.h"
#include "workbench/window/panelparts.h"
#include "workbench/window/projectlistmodel.h"
#include "workbench/window/updatesession.h"
#include "workbench/window/windowshared.h"

#include <QAction>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QStringBuilder>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

namespace lumora {

// Keeps the project list in two layers: catalogue_ holds the stored records, and projectRows_
// holds display rows derived from them, each carrying the index of its record. A command changes
// the catalogue, saves it, rebuilds the affected rows and refreshes the model. Selecting a row
// leads to OpenSelectedProject, which fills the shared open project before projectOpened lets the
// other panes follow. project_.row is both the open row and the test for "already open", so code
// that moves or rebuilds rows resets it to -1 or recomputes it before selecting again.
ProjectPane::ProjectPane(WindowShared& shared, MainStatusBar& statusBar, QWidget* parent)
    : QWidget(parent), shared_(shared), project_(shared.project()), StatusBar1(&statusBar) {
    setMinimumHeight(1);
    QVBoxLayout* projectLayout = TightColumn(this);
    ListViewPreview = ReportView(this);
    SetBaseColour(ListViewPreview, QColor(0xFA, 0xFA, 0xFA));
    projectLayout->addWidget(ListViewPreview);

    // The model keeps a reference to projectRows_ and copies nothing, so a change to the rows
    // shows only after refresh or refreshRow.
    projectModel_ = new ProjectListModel(projectRows_, this);
    PrepareView(ListViewPreview, projectModel_, this);
    connect(ListViewPreview->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &ProjectPane::ListViewPreviewSelectItem);
    connect(ListViewPreview->header(), &QHeaderView::sectionClicked, this,
            &ProjectPane::ListViewPreviewColumnClick);

    PopupMenu2 = new QMenu(this);
    Popup.NewProject = PopupMenu2->addAction(QStringLiteral("New Project"));
    Popup.RenameProject = PopupMenu2->addAction(QStringLiteral("Rename Project"));
    Popup.DeleteProject = PopupMenu2->addAction(QStringLiteral("Delete Project"));
    // Shown in the menu; the key itself is taken by the project list (see eventFilter), so that Del
    // there deletes projects while the " URL " menu's Del serves everywhere else.
    Popup.DeleteProject->setShortcut(QKeySequence(Qt::Key_Delete));
    Popup.DeleteProject->setShortcutContext(Qt::WidgetShortcut);
    ListViewPreview->installEventFilter(this);
    PopupMenu2->addSeparator();
    // The pane does not handle the review itself; the entry is passed on as a signal.
    Popup.ReloadReview = PopupMenu2->addAction(QStringLiteral("Reload Review"));
    connect(Popup.ReloadReview, &QAction::triggered, this, &ProjectPane::reviewRequested);
    // The entries are enabled just before the menu appears, so they match the selection of that
    // moment.
    connect(PopupMenu2, &QMenu::aboutToShow, this, &ProjectPane::PopupMenu2Popup);
    connect(ListViewPreview, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { PopupMenu2->popup(ListViewPreview->viewport()->mapToGlobal(at)); });
    connect(Popup.NewProject, &QAction::triggered, this, &ProjectPane::AddProject1Click);
    connect(Popup.RenameProject, &QAction::triggered, this, &ProjectPane::EditProject1Click);
    connect(Popup.DeleteProject, &QAction::triggered, this, &ProjectPane::DeleteProject1Click);
}

// These entries share the slots of the pop-up menu, so the checks inside each command hold
// whichever way it is started.
void ProjectPane::ConnectMenu(const MainMenuActions& menu, const MainToolButtons& buttons) {
    connect(menu.AddProject1, &QAction::triggered, this, &ProjectPane::AddProject1Click);
    connect(menu.EditProject1, &QAction::triggered, this, &ProjectPane::EditProject1Click);
    connect(menu.DeleteProject1, &QAction::triggered, this, &ProjectPane::DeleteProject1Click);
    connect(buttons.NewProject, &QToolButton::clicked, this, &ProjectPane::AddProject1Click);
}

void ProjectPane::OpenCatalogue() {
    shared_.listFiles().open(shared_.services().paths.projectsFile(), catalogue_);
}

// Must follow OpenCatalogue and the loading of the settings, since the rows come from catalogue_
// and the sort column from the settings. No key is looked up here, so nothing is selected;
// SelectRemembered does that.
void ProjectPane::ShowProjects() {
    RebuildProjectRows(catalogue_, projectRows_);
    SortAndRefreshProjects({});
}

void ProjectPane::SelectRemembered() {
    if (!projectRows_.isEmpty()) {
        // The remembered value is the key OpenSelectedProject stored. If that project is no longer
        // listed the search gives -1 and row 0 is taken.
        const int row = static_cast<int>(FindProjectRow(projectRows_, shared_.settings().preview.toLatin1()));
        SelectRow(ListViewPreview, row >= 0 ? row : 0);
    }
}

void ProjectPane::ApplyColumns() {
    WindowSettings& w = shared_.settings().window;
    // The columns are set before the widths, because the widths are applied to the columns the
    // model then has.
    projectModel_->setColumns(ShownColumns<ProjectColumn>(w.projectColumns));
    SetColumnWidths(*ListViewPreview, projectModel_->columns(), w.projectColumnWidths);
}

void ProjectPane::CaptureColumnWidths() {
    ReadColumnWidths(*ListViewPreview, projectModel_->columns(),
                     shared_.settings().window.projectColumnWidths);
}

void ProjectPane::Clear() {
    // Both lists are emptied before the refresh, so that the view finds no rows when it asks
    // again.
    catalogue_.clear();
    projectRows_.clear();
    projectModel_->refresh();
}

// Writes the whole catalogue as it stands in memory, so it must not be called once Clear has
// emptied it.
bool ProjectPane::SaveCatalogue() {
    return shared_.listFiles().save(shared_.services().paths.projectsFile(), catalogue_);
}

bool ProjectPane::projectChosen() const {
    return !projectRows_.isEmpty() && SelectedRow(ListViewPreview) >= 0;
}

QString ProjectPane::chosenTitle() const {
    // SelectedRow is negative when nothing is selected; the answer is then an empty title.
    const int project = SelectedRow(ListViewPreview);
    if (project >= 0 && project < projectRows_.size())
        return QString::fromUtf8(TrimValue(ReadProjectField(projectRows_[project], ProjectField::Title)));
    return {};
}

void ProjectPane::ShowUpdating(bool updating) {
    // -1 takes the updating picture away from whichever row has it.
    projectModel_->setUpdatingRow(updating ? SelectedRow(ListViewPreview) : -1);
}

bool ProjectPane::eventFilter(QObject* watched, QEvent* event) {
    if (watched == ListViewPreview &&
        (event->type() == QEvent::ShortcutOverride || event->type() == QEvent::KeyPress) &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete &&
        static_cast<QKeyEvent*>(event)->modifiers() == Qt::NoModifier) {
        // Claiming the key in ShortcutOverride keeps the window-wide Del of the " URL " menu from firing.
        event->accept();
        // One press of Del arrives twice, first as ShortcutOverride and then as KeyPress. Both are
        // consumed, but only the second deletes; acting on both would ask the question twice. Del
        // with a modifier is not taken here.
        if (event->type() == QEvent::KeyPress)
            DeleteProject1Click();
        return true;
    }
    // The view finishes its own handling of the click first; the check runs right after it.
    if (event->type() == QEvent::MouseButtonRelease && !shared_.isClosing() &&
        watched == ListViewPreview->viewport())
        QMetaObject::invokeMethod(
            this, [this] { KeepSelection(ListViewPreview, project_.row); }, Qt::QueuedConnection);
    return QWidget::eventFilter(watched, event);
}

// Sorting changes row numbers, but project_.row is left alone here: the caller has to set it
// before selecting a row. An empty key is passed where the returned row is not needed.
int ProjectPane::SortAndRefreshProjects(const QByteArray& key) {
    const WindowSettings& w = shared_.settings().window;
    const ProjectColumn column = ProjectColumnFromCaption(w.sortColPreview);
    // Without a sort column the rows keep the order they were built in.
    if (column != ProjectColumn::None)
        SortProjectRows(projectRows_, column, w.sortPlusPreview != 0);
    // sectionOf gives -1 when the sort column is not among the shown ones; the rows are still
    // sorted by it.
    ShowSortArrow(ListViewPreview, projectModel_->sectionOf(column), w.sortPlusPreview != 0);
    const int found = static_cast<int>(FindProjectRow(projectRows_, key));
    projectModel_->refresh();
    StatusBar1->setProjectCount(projectRows_.size());
    return found;
}

void ProjectPane::ListViewPreviewColumnClick(int section) {
    if (shared_.isClosing() || projectRows_.isEmpty() || section < 0 ||
        section >= projectModel_->columns().size())
        return;
    // With no selection the first row stands in, so there is always a row to select after the
    // sort.
    int row = SelectedRow(ListViewPreview);
    if (row < 0)
        row = 0;
    // A copy, not a reference: the sort moves the rows, and the copied bytes are what finds this
    // one again.
    const QByteArray remembered = projectRows_[row];
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    WindowSettings& w = shared_.settings().window;
    const QString clicked = ProjectColumnCaption(projectModel_->columns()[section]);
    // The direction has to be worked out while sortColPreview still holds the previous column,
    // because NextAscending compares the two; the assignment below overwrites it.
    w.sortPlusPreview = NextAscending(clicked, w.sortColPreview, w.sortPlusPreview != 0) ? 1 : 0;
    w.sortColPreview = clicked;
    // The open project is remembered by the content of its row, as its number is about to change.
    // For example, if row 4 moves to row 1, the search after the sort sets project_.row to 1.
    const QByteArray openKey =
        project_.row >= 0 && project_.row < projectRows_.size() ? projectRows_[project_.row] : QByteArray();
    SortAndRefreshProjects({});
    // The open project keeps being the open one at its new place; selecting it again changes nothing.
    project_.row = static_cast<int>(projectRows_.indexOf(openKey));
    const int again = static_cast<int>(projectRows_.indexOf(remembered));
    SelectRow(ListViewPreview, again >= 0 ? again : 0);
    QGuiApplication::restoreOverrideCursor();
}

void ProjectPane::ListViewPreviewSelectItem() {
    OpenSelectedProject();
}

void ProjectPane::ShowProjectCaption(const QByteArray& row) {
    window()->setWindowTitle(ProgramCaption() % QStringLiteral(" - ") %
                             QString::fromUtf8(TrimValue(ReadProjectField(row, ProjectField::Title))));
}

// Selection changes and commands that need the project opened afresh both end here. Nothing
// happens when the row is already the open one, so a caller that wants a reopening first sets
// project_.row to -1.
void ProjectPane::OpenSelectedProject() {
    const int row = SelectedRow(ListViewPreview);
    if (shared_.isClosing() || projectRows_.isEmpty() || row < 0 || openingProject_ || row == project_.row)
        return;
    // Listeners of projectOpened run inside this call; the flag turns away a selection change they
    // might cause until the opening is complete.
    openingProject_ = true;
    project_.row = row;
    const QByteArray& project = projectRows_[row];
    project_.folder = ProjectFolderPath(shared_.services().paths.projectsFolder(), project);
    // A project without a folder path gets an empty file name too, rather than "/urls.dat" at the
    // root.
    project_.urlsFile = project_.folder.isEmpty() ? QString() : project_.folder + QStringLiteral("/urls.dat");
    project_.folderName = TrimValue(ReadProjectField(project, ProjectField::Folder));
    // The key is stored rather than the row number, so the choice survives sorting and can be
    // found again by SelectRemembered.
    shared_.settings().preview = QString::fromLatin1(TrimValue(ReadProjectField(project, ProjectField::Key)));
    ShowProjectCaption(project);

    // The URL list, the panels of the selection and the review follow.
    Q_EMIT projectOpened();

    StatusBar1->setProjectFolder(project_.folder);
    openingProject_ = false;
    Q_EMIT enablingChanged();
}

// Used when the last project has been deleted. The shared project is emptied before the signal, so
// that listeners already see that none is open.
void ProjectPane::CloseProjectView() {
    project_.row = -1;
    project_.folder.clear();
    project_.urlsFile.clear();
    project_.folderName.clear();
    // The URL list and the panels of the selection go blank.
    Q_EMIT projectClosed();
    window()->setWindowTitle(ProgramCaption());
    StatusBar1->setProjectFolder({});
}

// Read from the catalogue rather than the rows, so the titles come in stored order whatever the
// sort.
QList<QByteArray> ProjectPane::ProjectTitles() const {
    QList<QByteArray> titles;
    titles.reserve(catalogue_.size());
    for (const QByteArray& record : catalogue_)
        titles.append(TrimValue(ReadProjectField(record, ProjectField::Title)));
    return titles;
}

void ProjectPane::AddProject1Click() {
    if (!shared_.CommandMayStart())
        return;
    // New and Rename share this guard, so only one project dialog can be open at a time.
    GuardScope guard(shared_.guards().projectDialog);
    if (!guard.entered())
        return;
    TForm4 dialog(QStringLiteral("New Project:"), ProjectTitles(), shared_.messages(), window());
    shared_.RunModal(dialog);
    if (dialog.saved()) {
        const QByteArray key =
            CreateProject(catalogue_, shared_.services().paths.projectsFolder(), dialog.title().toUtf8(),
                          dialog.description().toUtf8(), shared_.messages());
        // An empty key means that no project was created, and the catalogue is not saved.
        if (!key.isEmpty()) {
            SaveCatalogue();
            RebuildProjectRows(catalogue_, projectRows_);
            // The new project may land on the number of the open one. If row 2 is open and the new
            // project sorts to row 2, OpenSelectedProject would take it as already open without
            // this reset.
            project_.row = -1;
            const int row = SortAndRefreshProjects(key);
            SelectRow(ListViewPreview, row);
        }
    }
    Q_EMIT enablingChanged();
    window()->raise();
    window()->activateWindow();
}

void ProjectPane::EditProject1Click() {
    const int row = SelectedRow(ListViewPreview);
    if (!shared_.CommandMayStart() || projectRows_.isEmpty() || row < 0)
        return;
    GuardScope guard(shared_.guards().projectDialog);
    if (!guard.entered())
        return;
    TForm4 dialog(QStringLiteral("Rename Project:"), ProjectTitles(), shared_.messages(), window());
    dialog.Edit1->setText(
        QString::fromUtf8(TrimValue(ReadProjectField(projectRows_[row], ProjectField::Title))));
    dialog.Memo1->setPlainText(
        QString::fromUtf8(TrimValue(ReadProjectField(projectRows_[row], ProjectField::Description))));
    shared_.RunModal(dialog);
    if (dialog.saved()) {
        // The row number is a place in the sorted list, not in the catalogue. A project shown at
        // row 0 may be record 4, and the index kept in its row leads back to it.
        const qsizetype position =
            TrimValue(ReadProjectField(projectRows_[row], ProjectField::CatalogueIndex)).toLongLong();
        WriteProjectField(catalogue_, position, dialog.title().toUtf8(), ProjectField::Title);
        WriteProjectField(catalogue_, position, dialog.description().toUtf8(), ProjectField::Description);
        if (position >= 0 && position < catalogue_.size()) {
            // The row is derived from the record again with the same index, so the link between
            // the two stays intact. The list is not sorted again, so a renamed project keeps its
            // place for now.
            projectRows_[row] = BuildProjectRow(catalogue_[position], position);
            SaveCatalogue();
        }
        projectModel_->refreshRow(row);
        // The row number has not changed, so only this reset lets the project open again and bring
        // its new title to the window caption.
        project_.row = -1;
        OpenSelectedProject();
    }
    window()->raise();
    window()->activateWindow();
}

void ProjectPane::DeleteProject1Click() {
    if (!shared_.CommandMayStart() || projectRows_.isEmpty() || SelectedRow(ListViewPreview) < 0)
        return;
    const QModelIndexList selected = ListViewPreview->selectionModel()->selectedRows();
    const QString question = QStringLiteral("Do you want to delete Projects (") %
                             QString::number(selected.size()) % QStringLiteral(")?     ");
    if (!shared_.messages().confirmWarning(question, QStringLiteral("Confirmation")))
        return;
    // Stays locked through the whole background deletion; ProjectFoldersDeleted unlocks it, even
    // if nothing was deleted.
    shared_.LockWindow();
    // Folder and key are copied out now, because the deletion runs on after this method returns
    // and does not rely on row numbers. A project without a folder path is left out.
    QList<ProjectToDelete> projects;
    for (const QModelIndex& index : selected) {
        const QByteArray& row = projectRows_[index.row()];
        const QString folder = ProjectFolderPath(shared_.services().paths.projectsFolder(), row);
        if (!folder.isEmpty())
            projects.append({folder, TrimValue(ReadProjectField(row, ProjectField::Key))});
    }
    // A save of the open project's list still under way lands before its folder goes.
    shared_.update().whenSaved([this, projects] {
        if (!shared_.isClosing())
            DeleteNextProjectFolder(projects, 0);
    });
}

// Deletes one folder, then calls itself with the rest from the completion callback, so folders
// never go in parallel. A folder that could not be removed keeps its record and the next one
// follows.
void ProjectPane::DeleteNextProjectFolder(QList<ProjectToDelete> left, int deleted) {
    // The program is asked to end: the projects deleted so far are saved.
    if (left.isEmpty() || shared_.sessionEnd().isRequested()) {
        ProjectFoldersDeleted(deleted);
        return;
    }
    const ProjectToDelete project = left.takeFirst();
    // The background part gets only its own copy of the folder path; the catalogue is touched in
    // the completion callback alone.
    RunInBackground(
        this, [folder = project.folder] { return DeleteFolderTree(folder); },
        [this, key = project.key, left = std::move(left), deleted](bool gone) mutable {
            // The window has shut down meanwhile (the event loop ended under the command): its
            // catalogue is gone, and nothing more is deleted or saved.
            if (shared_.isClosing())
                return;
            // The record is searched by key because earlier deletions shift positions: once record
            // 1 is erased, the former record 3 sits at 2.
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

void ProjectPane::ProjectFoldersDeleted(int deleted) {
    // If nothing was deleted, the rows, the selection and the open project stay as they are.
    if (deleted > 0) {
        RebuildProjectRows(catalogue_, projectRows_);
        // Without the reset, selecting row 0 would open nothing if row 0 had been open before,
        // though another project may stand there now.
        project_.row = -1;
        SortAndRefreshProjects({});
        if (projectRows_.isEmpty())
            CloseProjectView();
        else
            SelectRow(ListViewPreview, 0);
    }
    shared_.UnlockWindow();
    Q_EMIT enablingChanged();
}

void ProjectPane::PopupMenu2Popup() {
    const bool rowChosen = !projectRows_.isEmpty() && SelectedRow(ListViewPreview) >= 0;
    Popup.NewProject->setEnabled(true);
    Popup.RenameProject->setEnabled(rowChosen);
    Popup.DeleteProject->setEnabled(rowChosen);
}

void ProjectPane::StampProjectUpdated() {
    const int row = SelectedRow(ListViewPreview);
    if (row < 0 || row >= projectRows_.size())
        return;
    const QByteArray now = NewTimeStamp();
    bool isNumber = false;
    const qsizetype position =
        TrimValue(ReadProjectField(projectRows_[row], ProjectField::CatalogueIndex)).toLongLong(&isNumber);
    // Text that is not a number converts to 0, which would pass the range check and stamp the
    // first record; isNumber prevents that.
    if (!isNumber || position < 0 || position >= catalogue_.size())
        return;
    WriteProjectField(catalogue_, position, now, ProjectField::Updated);
    // The row is rebuilt from the stamped record so that list and catalogue agree. It keeps its
    // place even when the list is sorted by update time.
    projectRows_[row] = BuildProjectRow(catalogue_[position], position);
    projectModel_->refreshRow(row);
    SaveCatalogue();
}

} // namespace lumora
