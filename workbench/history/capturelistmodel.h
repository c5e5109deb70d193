#pragma once

#include "workbench/history/capturelisting.h"

#include <QAbstractTableModel>

namespace lumora {

// The captures of one URL in the history window: time, status, title, text lines added and
// removed, and the share of the screenshot changed against the capture before it.
class CaptureListModel final : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { Time, Status, Title, Text, Image, ColumnCount };

    explicit CaptureListModel(QObject* parent = nullptr);

    void setCaptures(QList<ListedCapture> captures);
    const QList<ListedCapture>& captures() const { return captures_; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    // The time of a capture as the window shows it: local time, with "(current)" for the newest.
    static QString TimeText(const ListedCapture& capture);

private:
    QList<ListedCapture> captures_;
};

} // namespace lumora
