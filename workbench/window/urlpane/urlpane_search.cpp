// The search of the open project: the Search command and the search window's view of the URL list.
#include "workbench/search/tform5.h"
#include "workbench/window/listselection.h"
#include "workbench/window/urllistmodel.h"
#include "workbench/window/urlpane/urlpane.h"
#include "workbench/window/windowshared.h"

#include <QItemSelectionModel>
#include <QTreeView>

namespace lumora {

// The selection is emptied before the modal dialog opens, so a row selected afterwards came from
// the search; if there is none, the earlier row is selected again.
void UrlPane::Search1Click() {
    if (!shared_.CommandMayStart())
        return;
    GuardScope guard(guards_.search);
    if (!guard.entered())
        return;
    // With nothing selected this becomes 0, so the first row is chosen afterwards; an empty list
    // fails the size check below.
    const int remembered = qMax(0, SelectedRow(ListViewURLs));
    ListViewURLs->clearSelection();
    TForm5 dialog(UrlSearchHost(), messages_, window_);
    // The dialog is the connection's context: the lambda's reference to this local ends with it.
    connect(&sessionEnd_, &SessionEnd::requested, &dialog, [&dialog] {
        dialog.AbandonSearch();
        dialog.reject();
    });
    shared_.RunModal(dialog);
    if (sessionEnd_.isRequested())
        return;
    window_->raise();
    window_->activateWindow();
    if (SelectedRow(ListViewURLs) < 0 && remembered < urlRows_.size()) {
        const QModelIndex index = urlModel_->index(remembered, 0);
        ListViewURLs->selectionModel()->select(index,
                                               QItemSelectionModel::Select | QItemSelectionModel::Rows);
        ListViewURLs->scrollTo(index);
    }
    ListViewURLs->setFocus();
}

SearchHost UrlPane::UrlSearchHost() {
    SearchHost host;
    // Entries follow the display order, so an entry's position is the row number that selectRows
    // takes.
    host.rows = [this] {
        QList<SearchRow> rows;
        rows.reserve(urlRows_.size());
        for (qsizetype row = 0; row < urlRows_.size(); ++row)
            rows.append(SearchRowOf(urlList_[urlRows_.recordIndex(row)], projectFolder_));
        return rows;
    };
    host.selectRows = [this](const QList<qsizetype>& rows) {
        if (shared_.isClosing())
            return;
        // Runs of neighbouring rows become one range each: one selection change for the lot.
        QItemSelection selection;
        const int columns = qMax(1, urlModel_->columnCount());
        // Rows 2, 3, 4, 7 give two ranges, 2 to 4 and 7 alone; a run reaching outside the list is
        // left out whole.
        for (qsizetype i = 0; i < rows.size();) {
            qsizetype last = i;
            while (last + 1 < rows.size() && rows[last + 1] == rows[last] + 1)
                ++last;
            if (rows[i] >= 0 && rows[last] < urlRows_.size())
                selection.select(urlModel_->index(int(rows[i]), 0),
                                 urlModel_->index(int(rows[last]), columns - 1));
            i = last + 1;
        }
        // Select without Clear adds to what is already selected.
        ListViewURLs->selectionModel()->select(selection, QItemSelectionModel::Select);
        if (!rows.isEmpty() && rows.last() < urlRows_.size())
            ListViewURLs->scrollTo(urlModel_->index(int(rows.last()), 0));
    };
    return host;
}

} // namespace lumora
