#pragma once

class QTreeView;

namespace lumora {

// The row a list acts on: the first selected row, whichever row has the focus; -1 when nothing
// is selected.
int SelectedRow(const QTreeView* view);
int SelectedRowCount(const QTreeView* view);

// Makes the row the only selected and the current one, and scrolls it into view.
void SelectRow(QTreeView* view, int row);

} // namespace lumora
