#pragma once

#include "workbench/rows/urlrows.h"
#include "workbench/store/recordlist.h"

#include <QAbstractTableModel>
#include <QColor>
#include <QRect>
#include <QSet>
#include <QSize>

namespace lumora {

class SiteIcons;

// The URL list's model over UrlRows: cells, the state image beside each row's own site icon, and
// the row colours of running and failed URLs, all computed when the view draws a row.
class UrlListModel final : public QAbstractTableModel {
    Q_OBJECT
public:
    UrlListModel(const UrlRows& rows, const UrlList& list, SiteIcons& icons, QObject* parent = nullptr);

    void setColumns(const QList<UrlColumn>& columns);
    const QList<UrlColumn>& columns() const { return columns_; }
    int sectionOf(UrlColumn column) const { return static_cast<int>(columns_.indexOf(column)); }
    void refresh();
    void refreshRow(int row);

    // The URLs whose last update changed their page carry a mark on their state image.
    void setChangedKeys(QSet<QByteArray> keys);
    void setChanged(const QByteArray& key, bool changed);
    bool isMarkedChanged(int row) const;
    bool isMarkedChanged(const QByteArray& key) const;
    // Where the mark lies in the decoration picture.
    static QRect ChangeMarkRect() { return {10, 9, 7, 7}; }

    // The background of a row: light green while updated, light yellow-green while probed, light
    // red when failed; invalid (the view's own colour) otherwise.
    static QColor RowColour(UrlState state);
    // Size of the picture in the first column: the state image and the site icon side by side.
    static QSize DecorationSize() { return {34, 16}; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    QPixmap decoration(int row) const;

    const UrlRows& rows_;
    const UrlList& list_;
    SiteIcons& icons_;
    QList<UrlColumn> columns_;
    QSet<QByteArray> changedKeys_;
};

} // namespace lumora
