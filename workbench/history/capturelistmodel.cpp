/*
 * Presents the listed captures to a Qt table view, one row for each capture in the order it was
 * given. setCaptures replaces the whole list, and the view then asks for counts, headers and
 * cells, which are formatted from that list on each call. Columns are told apart by the Column
 * enum, whose order the captions and the alignment rule depend on.
 */
#include "workbench/history/capturelistmodel.h"

#include <QDateTime>

namespace lumora {

CaptureListModel::CaptureListModel(QObject* parent) : QAbstractTableModel(parent) {
}

void CaptureListModel::setCaptures(QList<ListedCapture> captures) {
    // The list may change only between these two calls: the reset makes views drop the indexes
    // they hold into the old rows.
    beginResetModel();
    captures_ = std::move(captures);
    endResetModel();
}

int CaptureListModel::rowCount(const QModelIndex& parent) const {
    // A valid parent is a cell, and the cells of a table have no children.
    return parent.isValid() ? 0 : int(captures_.size());
}

int CaptureListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

QString CaptureListModel::TimeText(const ListedCapture& capture) {
    const QDateTime time =
        QDateTime::fromString(QString::fromLatin1(capture.values.captured), u"MM/dd/yyyy HH:mm:ss");
    // A stamp that is empty or does not parse reads "never".
    const QString text = time.isValid() ? time.toString(u"yyyy-MM-dd HH:mm:ss") : QStringLiteral("never");
    return capture.current ? text + QStringLiteral(" (current)") : text;
}

QVariant CaptureListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= captures_.size())
        return {};
    const ListedCapture& capture = captures_[index.row()];
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(Qt::AlignVCenter |
                                   (index.column() >= Text ? Qt::AlignRight : Qt::AlignLeft));
    if (role != Qt::DisplayRole)
        return {};
    switch (index.column()) {
    case Time:
        return TimeText(capture);
    case Status:
        return QString::fromLatin1(capture.values.status);
    case Title:
        return QString::fromUtf8(capture.values.title);
    case Text:
        return capture.change ? QStringLiteral("+%1 / -%2")
                                    .arg(capture.change->textAdded)
                                    .arg(capture.change->textRemoved)
                              : QString();
    case Image:
        // The fraction becomes a percentage: 0.0525 shows as "5.25 %". Without a change the cell
        // stays empty.
        return capture.change ? QStringLiteral("%1 %").arg(capture.change->imageChange * 100.0, 0, 'f', 2)
                              : QString();
    default:
        return {};
    }
}

QVariant CaptureListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    // One caption for each Column value, in the enum's order; a new column needs its caption at
    // the same place.
    static const char* const captions[] = {"Captured", "Status", "Title", "Text +/- lines", "Image change"};
    return section >= 0 && section < ColumnCount ? QString::fromLatin1(captions[section]) : QVariant();
}

} // namespace lumora
