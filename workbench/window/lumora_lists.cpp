// The two lists of the main window: their models and columns, header clicks and sorting, and the
// rule that a click on empty space keeps the selection.

#include "workbench/rows/rowssorter.h"
#include "workbench/window/listcolumns.h"
#include "workbench/window/listselection.h"
#include "workbench/window/lumora.h"
#include "workbench/window/mainstatusbar.h"
#include "workbench/window/projectlistmodel.h"
#include "workbench/window/urllistmodel.h"

#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTreeView>

namespace lumora {

namespace {

void PrepareView(QTreeView* view, QAbstractItemModel* model, QObject* clickWatcher) {
    view->setModel(model);
    view->setSelectionMode(QAbstractItemView::ExtendedSelection);
    view->setContextMenuPolicy(Qt::CustomContextMenu);
    QHeaderView* header = view->header();
    header->setSectionsClickable(true);
    header->setSectionsMovable(false);
    header->setStretchLastSection(true);
    header->setSortIndicatorShown(false);
    header->setMinimumSectionSize(4);
    header->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    view->viewport()->installEventFilter(clickWatcher);
    // The selection stays visible when the list loses the focus.
    QPalette palette = view->palette();
    palette.setColor(QPalette::Inactive, QPalette::Highlight,
                     palette.color(QPalette::Active, QPalette::Highlight));
    palette.setColor(QPalette::Inactive, QPalette::HighlightedText,
                     palette.color(QPalette::Active, QPalette::HighlightedText));
    view->setPalette(palette);
}

// Shows the sort arrow on the sort column (up when ascending), none when the list is unsorted.
void ShowSortArrow(QTreeView* view, int section, bool ascending) {
    QHeaderView* header = view->header();
    header->setSortIndicatorShown(section >= 0);
    if (section >= 0)
        header->setSortIndicator(section, ascending ? Qt::AscendingOrder : Qt::DescendingOrder);
}

// The direction after a click on a header: descending only when the clicked column is the sort
// column and the list is ascending.
bool NextAscending(const QString& clicked, const QString& sortColumn, bool ascending) {
    return !(clicked == sortColumn && ascending);
}

} // namespace

void TLumora::BuildListViews() {
    projectModel_ = new ProjectListModel(projectRows_, this);
    PrepareView(ListViewPreview, projectModel_, this);
    urlModel_ = new UrlListModel(urlRows_, urlList_, siteIcons_, this);
    urlSorter_ = new UrlRowsSorter(urlRows_, urlList_, this);
    shared_->setSortRunning([this] { return sortingUrls(); });
    PrepareView(ListViewURLs, urlModel_, this);
    ListViewURLs->setIconSize(UrlListModel::DecorationSize());

    connect(ListViewPreview->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &TLumora::ListViewPreviewSelectItem);
    connect(ListViewPreview->header(), &QHeaderView::sectionClicked, this,
            &TLumora::ListViewPreviewColumnClick);
    connect(ListViewURLs->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &TLumora::ListViewURLsSelectItem);
    connect(ListViewURLs->header(), &QHeaderView::sectionClicked, this, &TLumora::ListViewURLsColumnClick);
}

void TLumora::ApplyColumns() {
    WindowSettings& w = settings_.window;
    QList<ProjectColumn> projectColumns;
    for (int kind : ColumnKinds(w.projectColumns))
        projectColumns.append(static_cast<ProjectColumn>(kind));
    projectModel_->setColumns(projectColumns);
    for (int section = 0; section < projectColumns.size(); ++section) {
        const int kind = static_cast<int>(projectColumns[section]);
        ListViewPreview->setColumnWidth(section, ColumnWidth(w.projectColumnWidths[kind - 1]));
    }

    QList<UrlColumn> urlColumns;
    for (int kind : ColumnKinds(w.urlColumns))
        urlColumns.append(static_cast<UrlColumn>(kind));
    urlModel_->setColumns(urlColumns);
    for (int section = 0; section < urlColumns.size(); ++section) {
        const int kind = static_cast<int>(urlColumns[section]);
        ListViewURLs->setColumnWidth(section, ColumnWidth(w.urlColumnWidths[kind - 1]));
    }
}

void TLumora::CaptureColumnWidths() {
    WindowSettings& w = settings_.window;
    const QList<ProjectColumn>& projectColumns = projectModel_->columns();
    for (int section = 0; section < projectColumns.size(); ++section)
        w.projectColumnWidths[static_cast<int>(projectColumns[section]) - 1] =
            ListViewPreview->columnWidth(section);
    const QList<UrlColumn>& urlColumns = urlModel_->columns();
    for (int section = 0; section < urlColumns.size(); ++section)
        w.urlColumnWidths[static_cast<int>(urlColumns[section]) - 1] = ListViewURLs->columnWidth(section);
}

int TLumora::SortAndRefreshProjects(const QByteArray& key) {
    const WindowSettings& w = settings_.window;
    const ProjectColumn column = ProjectColumnFromCaption(w.sortColPreview);
    if (column != ProjectColumn::None)
        SortProjectRows(projectRows_, column, w.sortPlusPreview != 0);
    ShowSortArrow(ListViewPreview, projectModel_->sectionOf(column), w.sortPlusPreview != 0);
    const int found = static_cast<int>(FindProjectRow(projectRows_, key));
    projectModel_->refresh();
    StatusBar1->setProjectCount(projectRows_.size());
    return found;
}

int TLumora::SortAndRefreshUrls(const QByteArray& key) {
    const WindowSettings& w = settings_.window;
    const UrlColumn column = UrlColumnFromCaption(w.sortColURLs);
    if (column != UrlColumn::None)
        urlRows_.sort(column, w.sortPlusURLs != 0, urlList_);
    return RefreshUrls(key);
}

int TLumora::RefreshUrls(const QByteArray& key) {
    const WindowSettings& w = settings_.window;
    const UrlColumn column = UrlColumnFromCaption(w.sortColURLs);
    ShowSortArrow(ListViewURLs, urlModel_->sectionOf(column), w.sortPlusURLs != 0);
    const int found = static_cast<int>(urlRows_.find(key, urlList_));
    urlModel_->refresh();
    StatusBar1->setUrlCount(urlRows_.size());
    return found;
}

void TLumora::ListViewPreviewColumnClick(int section) {
    if (shared_->isClosing() || projectRows_.isEmpty() || section < 0 ||
        section >= projectModel_->columns().size())
        return;
    int row = SelectedRow(ListViewPreview);
    if (row < 0)
        row = 0;
    const QByteArray remembered = projectRows_[row];
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    WindowSettings& w = settings_.window;
    const QString clicked = ProjectColumnCaption(projectModel_->columns()[section]);
    w.sortPlusPreview = NextAscending(clicked, w.sortColPreview, w.sortPlusPreview != 0) ? 1 : 0;
    w.sortColPreview = clicked;
    const QByteArray openKey = openProjectRow_ >= 0 && openProjectRow_ < projectRows_.size()
                                   ? projectRows_[openProjectRow_]
                                   : QByteArray();
    SortAndRefreshProjects({});
    // The open project keeps being the open one at its new place; selecting it again changes nothing.
    openProjectRow_ = static_cast<int>(projectRows_.indexOf(openKey));
    const int again = static_cast<int>(projectRows_.indexOf(remembered));
    SelectRow(ListViewPreview, again >= 0 ? again : 0);
    QGuiApplication::restoreOverrideCursor();
}

void TLumora::ListViewURLsColumnClick(int section) {
    if (shared_->isClosing() || urlRows_.isEmpty() || section < 0 || section >= urlModel_->columns().size())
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
                          if (!sorted || shared_->isClosing())
                              return;
                          urlRows_.adopt(std::move(*sorted));
                          RefreshUrls({});
                          SelectRow(ListViewURLs, int(std::max<qsizetype>(urlRows_.rowOfRecord(record), 0)));
                      });
}

bool TLumora::sortingUrls() const {
    return urlSorter_ && urlSorter_->busy();
}

bool TLumora::eventFilter(QObject* watched, QEvent* event) {
    // Before a key is matched against the shortcuts, their actions get the enabling of now.
    if (event->type() == QEvent::ShortcutOverride && !shared_->isClosing() && watched->isWidgetType() &&
        static_cast<QWidget*>(watched)->window() == this)
        MainMenuPopup();
    if (watched == ListViewPreview &&
        (event->type() == QEvent::ShortcutOverride || event->type() == QEvent::KeyPress) &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete &&
        static_cast<QKeyEvent*>(event)->modifiers() == Qt::NoModifier) {
        // Claiming the key in ShortcutOverride keeps the window-wide Del of the " URL " menu from firing.
        event->accept();
        if (event->type() == QEvent::KeyPress)
            DeleteProject1Click();
        return true;
    }
    // The view finishes its own handling of the click first; the check runs right after it.
    if (event->type() == QEvent::MouseButtonRelease && !shared_->isClosing()) {
        if (watched == ListViewPreview->viewport())
            QMetaObject::invokeMethod(
                this, [this] { KeepSelection(ListViewPreview, openProjectRow_); }, Qt::QueuedConnection);
        else if (watched == ListViewURLs->viewport())
            QMetaObject::invokeMethod(
                this, [this] { lastUrlRow_ = KeepSelection(ListViewURLs, lastUrlRow_); },
                Qt::QueuedConnection);
    }
    return QMainWindow::eventFilter(watched, event);
}

int TLumora::KeepSelection(QTreeView* view, int remembered) {
    const int rows = view->model()->rowCount();
    const int selected = SelectedRow(view);
    if (rows == 0 || selected >= 0)
        return selected;
    if (remembered < 0)
        return remembered;
    // A click on empty space: the remembered row (or the last one) is selected again.
    SelectRow(view, qMin(remembered, rows - 1));
    return SelectedRow(view);
}

} // namespace lumora
