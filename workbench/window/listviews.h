#pragma once

#include <QString>

class QAbstractItemModel;
class QObject;
class QTreeView;

namespace lumora {

// Gives the list its model, extended selection, clickable headers and a selection that stays
// visible without the focus; `clickWatcher` sees the clicks on its rows.
void PrepareView(QTreeView* view, QAbstractItemModel* model, QObject* clickWatcher);
// Shows the sort arrow on the sort column (up when ascending), none when the list is unsorted.
void ShowSortArrow(QTreeView* view, int section, bool ascending);
// The direction after a click on a header: descending only when the clicked column is the sort
// column and the list is ascending.
bool NextAscending(const QString& clicked, const QString& sortColumn, bool ascending);
// After a mouse press on a list: selects the remembered row again when the press left nothing
// selected; returns the row selected now.
int KeepSelection(QTreeView* view, int remembered);

} // namespace lumora
