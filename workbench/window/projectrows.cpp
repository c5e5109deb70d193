/*
 * Project rows are byte arrays built from the catalogue, and the functions here read, sort and
 * search them by field. Each row carries its catalogue index, which stays with it when sorting
 * moves it, and which also serves to separate equal sort keys. Display text and sort keys are both
 * derived from the row on demand, so nothing has to be kept in step with it.
 */
#include "workbench/window/projectrows.h"

#include "common/fixedtext.h"
#include "common/timestamp.h"
#include "workbench/store/records.h"
#include "workbench/window/sortkeys.h"

#include <QStringBuilder>
#include <numeric>

namespace lumora {

namespace {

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
    // None falls back to Title, so callers for which None means "no column" must test for it
    // themselves.
    return ProjectField::Title;
}

// Width of the catalogue index that ends every sort key.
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

ProjectColumn ProjectColumnFromCaption(const QString& caption) {
    // Compares with the captions actually displayed, exactly and with case: "Updated" is found,
    // "updated" gives None. Changing a caption therefore also changes what is recognised here.
    for (ProjectColumn column :
         {ProjectColumn::Title, ProjectColumn::Created, ProjectColumn::Updated, ProjectColumn::Description}) {
        if (ProjectColumnCaption(column) == caption)
            return column;
    }
    return ProjectColumn::None;
}

void RebuildProjectRows(const ProjectCatalogue& catalogue, ProjectRows& rows) {
    rows.clear();
    rows.reserve(catalogue.size());
    // The position i is handed to the row because it can no longer be told from the row's place
    // once the list is sorted.
    for (qsizetype i = 0; i < catalogue.size(); ++i)
        rows.append(BuildProjectRow(catalogue[i], i));
}

QByteArray ProjectCellText(const QByteArray& row, ProjectColumn column) {
    // Without this test FieldOf() would turn None into the title.
    if (column == ProjectColumn::None)
        return {};
    return TrimValue(ReadProjectField(row, FieldOf(column)));
}

// These widths must agree with the keys ProjectSortKey() builds: a title key is 128 + 8 = 136
// bytes, a description key 264 and a date key 24. Change both functions together.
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

QByteArray ProjectSortKey(const QByteArray& row, ProjectColumn column) {
    const QByteArray index = KeyPart(ReadProjectField(row, ProjectField::CatalogueIndex), kIndexWidth);
    const QByteArray field = ReadProjectField(row, FieldOf(column));
    switch (column) {
    case ProjectColumn::Title:
    case ProjectColumn::Description:
        // The text is lowered so that case does not affect the order. Two projects with the same
        // title still get different keys, because their index parts differ.
        return KeyPart(LowerForSort(field), ProjectSortKeyWidth(column) - kIndexWidth) % index;
    case ProjectColumn::Created:
    case ProjectColumn::Updated:
        return TimeStampSortKey(field) % index;
    case ProjectColumn::None:
        break;
    }
    return index;
}

void SortProjectRows(ProjectRows& rows, ProjectColumn column, bool ascending) {
    if (column == ProjectColumn::None)
        return;
    // Row numbers are sorted instead of the rows, which must stay in place while the keys are read
    // from them. An order of 2, 0, 1 puts the former third row first.
    std::vector<qint32> order(static_cast<std::size_t>(rows.size()));
    std::iota(order.begin(), order.end(), 0);
    SortByKeys(order, ProjectSortKeyWidth(column), ascending,
               [&](qint32 i) { return ProjectSortKey(rows[i], column); });
    ProjectRows sorted;
    sorted.reserve(rows.size());
    for (qint32 i : order)
        sorted.append(rows[i]);
    // Assigning into the caller's object keeps references to it valid, such as the one the list
    // model holds; the model still needs a refresh.
    rows = std::move(sorted);
}

qsizetype FindProjectRow(const ProjectRows& rows, const QByteArray& key) {
    // An empty key would otherwise match a row whose own key is blank.
    if (key.isEmpty())
        return -1;
    for (qsizetype i = 0; i < rows.size(); ++i) {
        // Only the stored key is trimmed, so the caller has to pass one that is trimmed already.
        // The first match wins.
        if (TrimValue(ReadProjectField(rows[i], ProjectField::Key)) == key)
            return i;
    }
    return -1;
}

} // namespace lumora
