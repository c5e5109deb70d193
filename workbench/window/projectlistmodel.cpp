/*
 * Serves a table view straight from a ProjectRows object that the model only refers to and never
 * changes. That object must outlive the model, and code that alters it has to call refresh() or
 * refreshRow() so that the view learns of it. Changing the columns resets the model, because the
 * meaning of each section changes.
 */
#include "workbench/window/projectlistmodel.h"

#include "workbench/window/icons.h"

namespace lumora {

ProjectListModel::ProjectListModel(const ProjectRows& rows, QObject* parent)
    : QAbstractTableModel(parent), rows_(rows), columns_{ProjectColumn::Title} {
}

void ProjectListModel::setColumns(const QList<ProjectColumn>& columns) {
    beginResetModel();
    columns_ = columns;
    endResetModel();
}

void ProjectListModel::refresh() {
    // The reset leaves updatingRow_ as it is: it holds a row number and does not follow a project
    // to a new position.
    beginResetModel();
    endResetModel();
}

void ProjectListModel::refreshRow(int row) {
    Q_EMIT dataChanged(index(row, 0), index(row, columnCount() - 1));
}

void ProjectListModel::setUpdatingRow(int row) {
    const int before = updatingRow_;
    updatingRow_ = row;
    // Both the row losing the picture and the row gaining it are redrawn. The range check skips -1
    // and an old row number that lies past the end of a list that has since shrunk.
    for (const int changed : {before, row}) {
        if (changed >= 0 && changed < rowCount())
            refreshRow(changed);
    }
}

int ProjectListModel::rowCount(const QModelIndex& parent) const {
    // A table's cells have no children, so a valid parent has no rows.
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int ProjectListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(columns_.size());
}

QVariant ProjectListModel::data(const QModelIndex& index, int role) const {
    // The rows can shrink before the view is told, so the index is checked against their present
    // size.
    if (!index.isValid() || index.row() >= rows_.size() || index.column() >= columns_.size())
        return {};
    const ProjectColumn column = columns_[index.column()];
    switch (role) {
    case Qt::DisplayRole:
        return QString::fromUtf8(ProjectCellText(rows_[index.row()], column));
    case Qt::DecorationRole:
        if (index.column() == 0) {
            // The icons are built at the first request and then shared by all rows and models.
            static const QIcon diamond = icons::Project();
            static const QIcon beingUpdated = icons::ProjectBeingUpdated();
            return index.row() == updatingRow_ ? beingUpdated : diamond;
        }
        return {};
    case Qt::TextAlignmentRole: {
        const bool centred = column == ProjectColumn::Created || column == ProjectColumn::Updated;
        return QVariant::fromValue(Qt::AlignVCenter | (centred ? Qt::AlignHCenter : Qt::AlignLeft));
    }
    default:
        return {};
    }
}

QVariant ProjectListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || section < 0 || section >= columns_.size())
        return {};
    if (role == Qt::DisplayRole)
        return ProjectColumnCaption(columns_[section]);
    return {};
}

} // namespace lumora
