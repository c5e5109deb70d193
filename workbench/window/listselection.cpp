/*
 * Finds, counts and sets the selected rows of a tree view through its selection model, so callers
 * work with plain row numbers.
 */
#include "workbench/window/listselection.h"

#include <QItemSelectionModel>
#include <QTreeView>
#include <algorithm>

namespace lumora {

int SelectedRow(const QTreeView* view) {
    const QItemSelectionModel* selection = view->selectionModel();
    if (!selection || !selection->hasSelection())
        return -1;
    // The first selected row, whichever row has the focus; the ranges, not every selected row.
    int first = -1;
    for (const QItemSelectionRange& range : selection->selection()) {
        // Ranges need not come in row order, so the smallest top wins: 7-9 followed by 2-3 gives
        // 2.
        if (range.isValid() && (first < 0 || range.top() < first))
            first = range.top();
    }
    return first;
}

int SelectedRowCount(const QTreeView* view) {
    const QItemSelectionModel* selection = view->selectionModel();
    // Counts rows selected across all their columns.
    return selection ? static_cast<int>(selection->selectedRows().size()) : 0;
}

void SelectRow(QTreeView* view, int row) {
    const QModelIndex index = view->model()->index(row, 0);
    // A row outside the model, such as -1, leaves the selection unchanged.
    if (!index.isValid())
        return;
    view->selectionModel()->setCurrentIndex(index,
                                            QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    view->scrollTo(index);
}

} // namespace lumora
