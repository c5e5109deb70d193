// The two lists of the main window: their models and columns, header clicks and sorting, and the
// rule that a click on empty space keeps the selection.

#include "workbench/rows/rowssorter.h"
#include "workbench/window/listcolumns.h"
#include "workbench/window/listselection.h"
#include "workbench/window/listviews.h"
#include "workbench/window/lumora.h"
#include "workbench/window/mainstatusbar.h"
#include "workbench/window/projectlistmodel.h"
#include "workbench/window/projectpane.h"
#include "workbench/window/urllistmodel.h"

#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTreeView>

namespace lumora {

void TLumora::BuildListViews() {
    urlModel_ = new UrlListModel(urlRows_, urlList_, siteIcons_, this);
    urlSorter_ = new UrlRowsSorter(urlRows_, urlList_, this);
    shared_->setSortRunning([this] { return sortingUrls(); });
    PrepareView(ListViewURLs, urlModel_, this);
    ListViewURLs->setIconSize(UrlListModel::DecorationSize());

    connect(ListViewURLs->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &TLumora::ListViewURLsSelectItem);
    connect(ListViewURLs->header(), &QHeaderView::sectionClicked, this, &TLumora::ListViewURLsColumnClick);
}

void TLumora::ApplyColumns() {
    Projects->ApplyColumns();
    WindowSettings& w = settings_.window;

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
    Projects->CaptureColumnWidths();
    WindowSettings& w = settings_.window;
    const QList<UrlColumn>& urlColumns = urlModel_->columns();
    for (int section = 0; section < urlColumns.size(); ++section)
        w.urlColumnWidths[static_cast<int>(urlColumns[section]) - 1] = ListViewURLs->columnWidth(section);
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
    // The view finishes its own handling of the click first; the check runs right after it.
    if (event->type() == QEvent::MouseButtonRelease && !shared_->isClosing()) {
        if (watched == ListViewURLs->viewport())
            QMetaObject::invokeMethod(
                this, [this] { lastUrlRow_ = KeepSelection(ListViewURLs, lastUrlRow_); },
                Qt::QueuedConnection);
    }
    return QMainWindow::eventFilter(watched, event);
}

} // namespace lumora
