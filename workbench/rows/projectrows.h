#pragma once

#include "workbench/store/recordlist.h"

#include <QString>

// The rows of the project list: each ProjectRow is a catalogue record followed by its catalogue
// position, in display order.
namespace lumora {

// The kinds of column the project list can show; the numbers are those of the settings.
enum class ProjectColumn { None = 0, Title = 1, Created = 2, Updated = 3, Description = 4 };

QString ProjectColumnCaption(ProjectColumn column);
// ProjectColumn::None for a caption that names no column.
ProjectColumn ProjectColumnFromCaption(const QString& caption);

// One row per catalogue record, in catalogue order.
void RebuildProjectRows(const ProjectCatalogue& catalogue, ProjectRows& rows);

// What a cell shows: the trimmed field of the column's kind.
QByteArray ProjectCellText(const QByteArray& row, ProjectColumn column);

// The sort key of a row: the lower-cased title (128) or description (256), or the time stamp's
// sort key (16), each followed by the 8-character catalogue index.
QByteArray ProjectSortKey(const QByteArray& row, ProjectColumn column);
qsizetype ProjectSortKeyWidth(ProjectColumn column);

void SortProjectRows(ProjectRows& rows, ProjectColumn column, bool ascending);

// The display index of the row holding the project key, or -1.
qsizetype FindProjectRow(const ProjectRows& rows, const QByteArray& key);

} // namespace lumora
