/*
 * Builds, reads, sorts and searches the rows of the project list, which are plain byte records
 * read field by field. RebuildProjectRows fills the list in catalogue order, and SortProjectRows
 * then rearranges whole rows. Each row carries its catalogue position, which goes into the sort
 * key and decides between equal values, so a sort does not depend on the order left by an earlier
 * one. The single-row key and the list sort share AddProjectSortKey and so cannot drift apart.
 */
#include "workbench/rows/projectrows.h"

#include "common/fixedtext.h"
#include "common/timestamp.h"
#include "workbench/rows/sortkeys.h"
#include "workbench/store/records.h"

#include <QStringBuilder>

namespace lumora {

namespace {

// None falls back to Title just to return something: ProjectCellText leaves before asking, and
// AddProjectSortKey ignores the field it read for None.
ProjectField FieldOf(ProjectColumn column) {
    switch (column) {
    case ProjectColumn::Title:
        return ProjectField::Title;
    case ProjectColumn::Created:
        return ProjectField::Created;
    case ProjectColumn::Updated:
        return ProjectField::Updated;
    case ProjectColumn::Description:
        return ProjectField::Description;
    case ProjectColumn::None:
        break;
    }
    return ProjectField::Title;
}

// Has to equal the index width that SortKeys::key writes. The public key widths include it, while
// the SortKeys constructor takes the text width alone.
constexpr qsizetype kIndexWidth = 8;

} // namespace

QString ProjectColumnCaption(ProjectColumn column) {
    switch (column) {
    case ProjectColumn::Title:
        return QStringLiteral("Title");
    case ProjectColumn::Created:
        return QStringLiteral("Created");
    case ProjectColumn::Updated:
        return QStringLiteral("Updated");
    case ProjectColumn::Description:
        return QStringLiteral("Description");
    case ProjectColumn::None:
        break;
    }
    return {};
}

// Searches the captions of ProjectColumnCaption, so both directions share one set of texts. The
// comparison is exact, including case, and a new column must be added to this list or its caption
// gives None.
ProjectColumn ProjectColumnFromCaption(const QString& caption) {
    for (ProjectColumn column :
         {ProjectColumn::Title, ProjectColumn::Created, ProjectColumn::Updated, ProjectColumn::Description}) {
        if (ProjectColumnCaption(column) == caption)
            return column;
    }
    return ProjectColumn::None;
}

void RebuildProjectRows(const ProjectCatalogue& catalogue, ProjectRows& rows) {
    // Any earlier sort order is lost here; row i is record i again until the next sort.
    rows.clear();
    rows.reserve(catalogue.size());
    for (qsizetype i = 0; i < catalogue.size(); ++i)
        rows.append(BuildProjectRow(catalogue[i], i));
}

QByteArray ProjectCellText(const QByteArray& row, ProjectColumn column) {
    if (column == ProjectColumn::None)
        return {};
    return TrimValue(ReadProjectField(row, FieldOf(column)));
}

qsizetype ProjectSortKeyWidth(ProjectColumn column) {
    switch (column) {
    case ProjectColumn::Title:
        return 128 + kIndexWidth;
    case ProjectColumn::Description:
        return 256 + kIndexWidth;
    case ProjectColumn::Created:
    case ProjectColumn::Updated:
        return 16 + kIndexWidth;
    case ProjectColumn::None:
        break;
    }
    return kIndexWidth;
}

namespace {

void AddProjectSortKey(SortKeys& keys, const QByteArray& row, ProjectColumn column) {
    // The index comes from the row itself, not from its place in the list, so it stays right after
    // the rows have been moved. Text that is no number counts as 0.
    const qint64 index = TrimValue(ReadProjectField(row, ProjectField::CatalogueIndex)).toLongLong();
    const QByteArray field = ReadProjectField(row, FieldOf(column));
    switch (column) {
    case ProjectColumn::Title:
    case ProjectColumn::Description:
        keys.add(field, true, index);
        return;
    case ProjectColumn::Created:
    case ProjectColumn::Updated:
        keys.add(TimeStampSortKey(field), false, index);
        return;
    case ProjectColumn::None:
        break;
    }
    keys.add({}, false, index);
}

} // namespace

QByteArray ProjectSortKey(const QByteArray& row, ProjectColumn column) {
    // A title key is 136 wide in all, so the text part gets 136 - 8 = 128.
    SortKeys keys(ProjectSortKeyWidth(column) - kIndexWidth, 1);
    AddProjectSortKey(keys, row, column);
    return keys.key(0);
}

void SortProjectRows(ProjectRows& rows, ProjectColumn column, bool ascending) {
    // None keeps the present order; it does not bring back catalogue order.
    if (column == ProjectColumn::None)
        return;
    SortKeys keys(ProjectSortKeyWidth(column) - kIndexWidth, static_cast<std::size_t>(rows.size()));
    for (const QByteArray& row : rows)
        AddProjectSortKey(keys, row, column);
    ProjectRows sorted;
    sorted.reserve(rows.size());
    // Keys were added in row order, so a key's position is also the index of its row in the old
    // list.
    for (std::size_t position : keys.order(ascending))
        sorted.append(rows[static_cast<qsizetype>(position)]);
    rows = std::move(sorted);
}

qsizetype FindProjectRow(const ProjectRows& rows, const QByteArray& key) {
    // An empty key would otherwise match the first row whose key field is blank.
    if (key.isEmpty())
        return -1;
    for (qsizetype i = 0; i < rows.size(); ++i) {
        if (TrimValue(ReadProjectField(rows[i], ProjectField::Key)) == key)
            return i;
    }
    return -1;
}

} // namespace lumora
