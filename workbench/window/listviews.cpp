// What the project and URL lists share: their set-up, the sort arrow and the rule that a click on
// empty space keeps the selection.
#include "workbench/window/listviews.h"

#include "workbench/window/listselection.h"

#include <QHeaderView>
#include <QTreeView>

namespace lumora {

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

int KeepSelection(QTreeView* view, int remembered) {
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
