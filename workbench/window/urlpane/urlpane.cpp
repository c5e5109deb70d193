// The URL list of the open project: its toolbar and pop-up menu and their enabling rules, its
// columns, header clicks and sorting, the selection, and the saves of urls.dat.

#include "workbench/window/urlpane/urlpane.h"

#include "workbench/rows/rowssorter.h"
#include "workbench/urls/urlimport.h"
#include "workbench/window/icons.h"
#include "workbench/window/listcolumns.h"
#include "workbench/window/listselection.h"
#include "workbench/window/listviews.h"
#include "workbench/window/mainstatusbar.h"
#include "workbench/window/panelparts.h"
#include "workbench/window/projectchoice.h"
#include "workbench/window/toolbuttons.h"
#include "workbench/window/updatesession.h"
#include "workbench/window/urllistmodel.h"
#include "workbench/window/windowshared.h"

#include <QAction>
#include <QFile>
#include <QGuiApplication>
#include <QHeaderView>
#include <QMenu>
#include <QMouseEvent>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>

namespace lumora {

namespace {

QAction* PopupEntry(QMenu* menu, const char* caption) {
    return menu->addAction(QString::fromLatin1(caption));
}

} // namespace

UrlPane::UrlPane(WindowShared& shared, MainStatusBar& statusBar, const ProjectChoice& projects,
                 QWidget* window)
    : QObject(window), shared_(shared), projects_(projects), window_(window), StatusBar1(&statusBar),
      services_(shared.services()), sessionEnd_(shared.sessionEnd()), messages_(shared.messages()),
      counter_(shared.counter()), listFiles_(shared.listFiles()), settings_(shared.settings()),
      guards_(shared.guards()), update_(&shared.update()), openProjectRow_(shared.project().row),
      projectFolder_(shared.project().folder), urlsFile_(shared.project().urlsFile) {
    ListViewURLs = ReportView(window);
    ToolBar4 = PanelToolBar(window);
    urlModel_ = new UrlListModel(urlRows_, urlList_, siteIcons_, this);
    urlSorter_ = new UrlRowsSorter(urlRows_, urlList_, this);
    shared_.setSortRunning([this] { return sortingUrls(); });
    PrepareView(ListViewURLs, urlModel_, this);
    ListViewURLs->setIconSize(UrlListModel::DecorationSize());
    connect(ListViewURLs->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &UrlPane::ListViewURLsSelectItem);
    connect(ListViewURLs->header(), &QHeaderView::sectionClicked, this, &UrlPane::ListViewURLsColumnClick);
    BuildUrlToolbar();
    BuildPopupMenus();
    connect(&update_->run(), &UpdateRun::finished, this, &UrlPane::UpdateRunEnded);
    connect(&sessionEnd_, &SessionEnd::requested, this, [this] {
        update_->requestStop();
        if (import_)
            import_->cancel();
    });
}

UrlPane::~UrlPane() = default;

void UrlPane::Close() {
    urlList_.clear();
    urlRows_.clear();
    urlModel_->refresh();
    // An import still collecting links is dropped: it has changed nothing yet.
    import_.reset();
}

bool UrlPane::eventFilter(QObject* watched, QEvent* event) {
    // The view finishes its own handling of the click first; the check runs right after it.
    if (event->type() == QEvent::MouseButtonRelease && !shared_.isClosing() &&
        watched == ListViewURLs->viewport())
        QMetaObject::invokeMethod(
            this, [this] { lastUrlRow_ = KeepSelection(ListViewURLs, lastUrlRow_); }, Qt::QueuedConnection);
    return QObject::eventFilter(watched, event);
}

void UrlPane::BuildUrlToolbar() {
    UrlButtons.NewUrl = AddFlatButton(ToolBar4, icons::NewUrl(), "New URL");
    UrlButtons.Cut = AddFlatButton(ToolBar4, icons::Cut(), "Cut");
    UrlButtons.Copy = AddFlatButton(ToolBar4, icons::Copy(), "Copy");
    UrlButtons.Paste = AddFlatButton(ToolBar4, icons::Paste(), "Paste");
    UrlButtons.DeleteSelected = AddFlatButton(ToolBar4, icons::DeleteSelected(), "Delete Selected URLs");
    UrlButtons.DeleteFailed = AddFlatButton(ToolBar4, icons::DeleteFailed(), "Delete Failed URLs");
    ToolBar4->addSeparator();
    UrlButtons.SelectAll = AddFlatButton(ToolBar4, icons::SelectAll(), "Select All");
    UrlButtons.DeselectAll = AddFlatButton(ToolBar4, icons::DeselectAll(), "Deselect All");
    UrlButtons.Invert = AddFlatButton(ToolBar4, icons::InvertSelection(), "Invert Selection");
    ToolBar4->addSeparator();
    UrlButtons.CheckUrl = AddFlatButton(ToolBar4, icons::CheckUrl(), "Check URL");
    // The strip gives the toolbar no more than it asks for when the layout is built; it asks for
    // all its buttons.
    ToolBar4->setMinimumWidth(ToolBar4->sizeHint().width());
}

void UrlPane::BuildPopupMenus() {
    PopupMenu1 = new QMenu(window_);
    Popup.OpenUrl = PopupEntry(PopupMenu1, "Open URL");
    PopupMenu1->addSeparator();
    Popup.NewUrl = PopupEntry(PopupMenu1, "New URL");
    Popup.NewUrl->setShortcut(QKeySequence(Qt::Key_Insert));
    Popup.EditUrl = PopupEntry(PopupMenu1, "Edit");
    Popup.DeleteUrl = PopupEntry(PopupMenu1, "Delete");
    Popup.DeleteUrl->setShortcut(QKeySequence(Qt::Key_Delete));
    PopupMenu1->addSeparator();
    Popup.CutUrl = PopupEntry(PopupMenu1, "Cut");
    Popup.CopyUrl = PopupEntry(PopupMenu1, "Copy");
    Popup.PasteUrl = PopupEntry(PopupMenu1, "Paste");
    connect(PopupMenu1, &QMenu::aboutToShow, this, &UrlPane::PopupMenu1Popup);
    connect(ListViewURLs, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { PopupMenu1->popup(ListViewURLs->viewport()->mapToGlobal(at)); });
}

void UrlPane::PopupMenu1Popup() {
    const bool project = projects_.projectChosen();
    const bool url = project && !urlRows_.isEmpty() && SelectedRow(ListViewURLs) >= 0;
    Popup.NewUrl->setEnabled(project);
    Popup.PasteUrl->setEnabled(project && QFile::exists(services_.paths.clipFile()));
    for (QAction* entry : {Popup.OpenUrl, Popup.EditUrl, Popup.DeleteUrl, Popup.CutUrl, Popup.CopyUrl})
        entry->setEnabled(url);
}

void UrlPane::ListViewURLsSelectItem() {
    if (shared_.isClosing())
        return;
    ShowSelectedUrl();
    Q_EMIT enablingChanged();
}

void UrlPane::ShowSelectedUrl(bool force) {
    const int row = SelectedRow(ListViewURLs);
    if (shared_.isClosing() || urlRows_.isEmpty() || row < 0 || showingSelection_ ||
        (row == lastUrlRow_ && !force))
        return;
    showingSelection_ = true;
    lastUrlRow_ = row;
    Q_EMIT urlShown(urlRows_.row(row, urlList_));
    showingSelection_ = false;
}

void UrlPane::OpenList() {
    // A damaged record names no folder: the project opens empty and nothing is created.
    urlList_.clear();
    urlRows_.clear();
    if (!urlsFile_.isEmpty()) {
        update_->settleSaves();
        listFiles_.open(urlsFile_, urlList_);
    }
    siteIcons_.reset(projectFolder_.isEmpty() ? QString() : projectFolder_ + QStringLiteral("/Icon"));
    ShowChangeMarks();
    lastUrlRow_ = -1;
    Q_EMIT selectionCleared();

    urlRows_.rebuild(urlList_);
    SortAndRefreshUrls({});
    if (!urlRows_.isEmpty())
        SelectRow(ListViewURLs, 0);
    Q_EMIT reviewWanted();
}

void UrlPane::CloseList() {
    urlList_.clear();
    urlRows_.clear();
    urlModel_->refresh();
    ShowChangeMarks();
    siteIcons_.reset({});
    lastUrlRow_ = -1;
    StatusBar1->setUrlCount(0);
    Q_EMIT selectionCleared();
}

void UrlPane::ApplyColumns() {
    WindowSettings& w = settings_.window;
    urlModel_->setColumns(ShownColumns<UrlColumn>(w.urlColumns));
    SetColumnWidths(*ListViewURLs, urlModel_->columns(), w.urlColumnWidths);
}

void UrlPane::CaptureColumnWidths() {
    ReadColumnWidths(*ListViewURLs, urlModel_->columns(), settings_.window.urlColumnWidths);
}

int UrlPane::SortAndRefreshUrls(const QByteArray& key) {
    const WindowSettings& w = settings_.window;
    const UrlColumn column = UrlColumnFromCaption(w.sortColURLs);
    if (column != UrlColumn::None)
        urlRows_.sort(column, w.sortPlusURLs != 0, urlList_);
    return RefreshUrls(key);
}

int UrlPane::RefreshUrls(const QByteArray& key) {
    const WindowSettings& w = settings_.window;
    const UrlColumn column = UrlColumnFromCaption(w.sortColURLs);
    ShowSortArrow(ListViewURLs, urlModel_->sectionOf(column), w.sortPlusURLs != 0);
    const int found = static_cast<int>(urlRows_.find(key, urlList_));
    urlModel_->refresh();
    StatusBar1->setUrlCount(urlRows_.size());
    return found;
}

void UrlPane::ListViewURLsColumnClick(int section) {
    if (shared_.isClosing() || urlRows_.isEmpty() || section < 0 || section >= urlModel_->columns().size())
        return;
    int row = SelectedRow(ListViewURLs);
    if (row < 0)
        row = 0;
    const QByteArray remembered = urlRows_.key(row, urlList_);
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    WindowSettings& w = settings_.window;
    const QString clicked = UrlColumnCaption(urlModel_->columns()[section]);
    w.sortPlusURLs = NextAscending(clicked, w.sortColURLs, w.sortPlusURLs != 0) ? 1 : 0;
    w.sortColURLs = clicked;
    if (urlRows_.size() < services_.backgroundSortRows) {
        const int again = SortAndRefreshUrls(remembered);
        SelectRow(ListViewURLs, again >= 0 ? again : 0);
        QGuiApplication::restoreOverrideCursor();
        return;
    }
    // A long list is sorted off this thread: the arrow turns at once, the rows follow with the
    // hourglass off. A click meanwhile drops this sort for its own; each restores its cursor.
    ShowSortArrow(ListViewURLs, section, w.sortPlusURLs != 0);
    // The remembered URL is found again by its record, without reading a hundred thousand keys.
    const qsizetype record = urlRows_.recordIndex(row);
    urlSorter_->start(RowsSource::Current, UrlColumnFromCaption(clicked), w.sortPlusURLs != 0,
                      [this, record](std::optional<UrlRows> sorted) {
                          QGuiApplication::restoreOverrideCursor();
                          if (!sorted || shared_.isClosing())
                              return;
                          urlRows_.adopt(std::move(*sorted));
                          RefreshUrls({});
                          SelectRow(ListViewURLs, int(std::max<qsizetype>(urlRows_.rowOfRecord(record), 0)));
                      });
}

bool UrlPane::sortingUrls() const {
    return urlSorter_ && urlSorter_->busy();
}

bool UrlPane::SaveUrlList() {
    if (urlsFile_.isEmpty())
        return false;
    // A background save of an older list must not land after this one, and one still waiting
    // would only write an older list before this one.
    update_->saver().discardPending(urlsFile_);
    update_->settleSaves();
    return listFiles_.save(urlsFile_, urlList_);
}

void UrlPane::SaveUrlListSoon() {
    if (!urlsFile_.isEmpty() && listFiles_.mayWrite(urlsFile_))
        update_->saver().request(urlsFile_, urlList_);
}

void UrlPane::SaveUrlListInBackground(std::function<void(bool saved)> landed) {
    if (urlsFile_.isEmpty() || !listFiles_.mayWrite(urlsFile_)) {
        if (landed)
            landed(false);
        return;
    }
    if (urlList_.size() < services_.backgroundSaveRows) {
        const bool saved = SaveUrlList();
        if (landed)
            landed(saved);
        return;
    }
    update_->saver().request(urlsFile_, urlList_);
    update_->saver().flush();
    if (landed)
        update_->whenLanded(std::move(landed));
}

bool UrlPane::listSavesPending() const {
    return update_->saver().busy();
}

} // namespace lumora
