#include "workbench/window/listselection.h"

#include <QItemSelectionModel>
#include <QTreeView>
#include <algorithm>

namespace lumora {

int SelectedRow(const QTreeView* view) {
    const QItemSelectionModel* selection = view->selectionModel();
    if (!selection || !selection->hasSelection())
        return -1;
    const QModelIndex current = selection->currentIndex();
    if (current.isValid() && selection->isRowSelected(current.row(), {}))
        return current.row();
    const QModelIndexList rows = selection->selectedRows();
    if (rows.isEmpty())
        return -1;
    return std::min_element(rows.begin(), rows.end(),
                            [](const QModelIndex& a, const QModelIndex& b) { return a.row() < b.row(); })
        ->row();
}

int SelectedRowCount(const QTreeView* view) {
    const QItemSelectionModel* selection = view->selectionModel();
    return selection ? static_cast<int>(selection->selectedRows().size()) : 0;
}

void SelectRow(QTreeView* view, int row) {
    const QModelIndex index = view->model()->index(row, 0);
    if (!index.isValid())
        return;
    view->selectionModel()->setCurrentIndex(index,
                                            QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    view->scrollTo(index);
}

} // namespace lumora
