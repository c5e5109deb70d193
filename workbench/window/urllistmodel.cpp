/*
 * Answers a table view's questions about the URL rows on demand: data() reads text and state at
 * each call, and decoration() paints the picture of the first column. The rows, the list and the
 * icons are held by reference, so they must outlive the model, and after a change to them
 * refresh() or refreshRow() has to be called for the view to read again. The column choice and the
 * set of changed keys are the model's own, and their setters notify the view themselves.
 */
#include "workbench/window/urllistmodel.h"

#include "workbench/window/icons.h"
#include "workbench/window/siteicons.h"

#include <QPainter>
#include <QPixmap>

namespace lumora {

namespace {

const QIcon& StateIcon(UrlState state) {
    // Function-local statics are made on the first call and then reused; by the time a row is
    // painted the application object exists, which pixmaps need.
    static const QIcon updating = icons::Updating();
    static const QIcon neverProbed = icons::PageNeverProbed();
    static const QIcon reached = icons::PageReached();
    static const QIcon failed = icons::PageFailed();
    static const QIcon probing = icons::Probing();
    switch (state) {
    case UrlState::Updating:
        return updating;
    case UrlState::NeverProbed:
        return neverProbed;
    case UrlState::Failed:
        return failed;
    case UrlState::Probing:
        return probing;
    case UrlState::Reached:
        break;
    }
    return reached;
}

} // namespace

UrlListModel::UrlListModel(const UrlRows& rows, const UrlList& list, SiteIcons& icons, QObject* parent)
    : QAbstractTableModel(parent), rows_(rows), list_(list), icons_(icons), columns_{UrlColumn::Url} {
}

void UrlListModel::setColumns(const QList<UrlColumn>& columns) {
    beginResetModel();
    columns_ = columns;
    endResetModel();
}

// An empty reset makes the view read everything again, even a new number of rows, but it also
// drops the selection and the current row. refreshRow() keeps both and suits a change within one
// row.
void UrlListModel::refresh() {
    beginResetModel();
    endResetModel();
}

void UrlListModel::refreshRow(int row) {
    Q_EMIT dataChanged(index(row, 0), index(row, columnCount() - 1));
}

void UrlListModel::setChangedKeys(QSet<QByteArray> keys) {
    changedKeys_ = std::move(keys);
    // An empty list has no valid first and last index to announce. Only the decoration role is
    // named, since the mark appears nowhere but in the picture.
    if (rowCount() > 0)
        Q_EMIT dataChanged(index(0, 0), index(rowCount() - 1, 0), {Qt::DecorationRole});
}

void UrlListModel::setChanged(const QByteArray& key, bool changed) {
    const bool was = changedKeys_.contains(key);
    if (was == changed)
        return;
    if (changed)
        changedKeys_.insert(key);
    else
        changedKeys_.remove(key);
    // The row is not looked up: the view repaints only what it shows.
    if (rowCount() > 0)
        Q_EMIT dataChanged(index(0, 0), index(rowCount() - 1, 0), {Qt::DecorationRole});
}

// The empty set is tested first, which spares the key lookup when nothing is marked; a row out of
// range answers false.
bool UrlListModel::isMarkedChanged(int row) const {
    return !changedKeys_.isEmpty() && row >= 0 && row < rows_.size() &&
           changedKeys_.contains(rows_.key(row, list_));
}

bool UrlListModel::isMarkedChanged(const QByteArray& key) const {
    return changedKeys_.contains(key);
}

QColor UrlListModel::RowColour(UrlState state) {
    switch (state) {
    case UrlState::Updating:
        return QColor(0xC8, 0xF0, 0xE1);
    case UrlState::Probing:
        return QColor(0xCD, 0xF0, 0xA0);
    case UrlState::Failed:
        return QColor(0xFA, 0xDC, 0xDC);
    case UrlState::NeverProbed:
    case UrlState::Reached:
        break;
    }
    // An invalid colour, which data() turns into an empty value so that the view paints its usual
    // background.
    return {};
}

int UrlListModel::rowCount(const QModelIndex& parent) const {
    // Cells have no children in a flat table, so a valid parent has no rows.
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int UrlListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(columns_.size());
}

QPixmap UrlListModel::decoration(int row) const {
    QPixmap picture(DecorationSize());
    picture.fill(Qt::transparent);
    QPainter p(&picture);
    StateIcon(rows_.state(row, list_)).paint(&p, QRect(0, 0, 16, 16));
    const QByteArray key = rows_.key(row, list_);
    if (isMarkedChanged(key)) {
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(Qt::white, 1));
        p.setBrush(QColor(255, 140, 0));
        // The mark starts at x = 10 and is 7 wide, so it ends at 17, over the lower right of the
        // state image and clear of the site icon at 18.
        p.drawEllipse(ChangeMarkRect());
    }
    p.drawImage(QPoint(18, 0), icons_.icon(key));
    return picture;
}

QVariant UrlListModel::data(const QModelIndex& index, int role) const {
    // An index is only a pair of numbers and may be older than the rows, so it is checked against
    // the present sizes.
    if (!index.isValid() || index.row() >= rows_.size() || index.column() >= columns_.size())
        return {};
    // Sections are positions in columns_: with Url and Created chosen, section 1 is Created and is
    // centred.
    const UrlColumn column = columns_[index.column()];
    switch (role) {
    case Qt::DisplayRole:
        return QString::fromUtf8(rows_.cellText(index.row(), column, list_));
    case Qt::DecorationRole:
        return index.column() == 0 ? QVariant(decoration(index.row())) : QVariant();
    case Qt::BackgroundRole: {
        const QColor colour = RowColour(rows_.state(index.row(), list_));
        return colour.isValid() ? QVariant(colour) : QVariant();
    }
    case Qt::TextAlignmentRole: {
        const bool centred = column == UrlColumn::Created || column == UrlColumn::Updated;
        return QVariant::fromValue(Qt::AlignVCenter | (centred ? Qt::AlignHCenter : Qt::AlignLeft));
    }
    default:
        return {};
    }
}

QVariant UrlListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || section < 0 || section >= columns_.size())
        return {};
    if (role == Qt::DisplayRole)
        return UrlColumnCaption(columns_[section]);
    return {};
}

} // namespace lumora
