#pragma once

#include "workbench/rows/projectrows.h"
#include "workbench/store/recordlist.h"

#include <QAbstractTableModel>

namespace lumora {

// The project list's model over ProjectRows: the cells are read from the rows when the view draws
// them.
class ProjectListModel final : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit ProjectListModel(const ProjectRows& rows, QObject* parent = nullptr);

    void setColumns(const QList<ProjectColumn>& columns);
    const QList<ProjectColumn>& columns() const { return columns_; }
    int sectionOf(ProjectColumn column) const { return static_cast<int>(columns_.indexOf(column)); }
    // The rows changed as a whole: the view drops its rows and asks for them again.
    void refresh();
    void refreshRow(int row);
    // The row that shows the picture of a project being updated; -1 for none.
    void setUpdatingRow(int row);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    const ProjectRows& rows_;
    QList<ProjectColumn> columns_;
    int updatingRow_ = -1;
};

} // namespace lumora
