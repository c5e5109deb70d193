#pragma once

#include <QList>
#include <array>

namespace lumora {

// The column kinds at positions 1 to N of a list, from the settings' kind numbers (0 = none).
// When no column results, the first kind alone is shown and its position setting becomes 1.
template <std::size_t N> QList<int> ColumnKinds(std::array<int, N>& positions) {
    QList<int> kinds;
    for (int kind : positions) {
        if (kind > 0)
            kinds.append(kind);
    }
    if (kinds.isEmpty()) {
        positions[0] = 1;
        kinds.append(1);
    }
    return kinds;
}

// A column's width from the settings: at least 4, at most 800.
inline int ColumnWidth(int saved) {
    return saved < 4 ? 4 : (saved > 800 ? 800 : saved);
}

// The columns a list shows, in order, from its position setting (ColumnKinds).
template <typename Column, std::size_t N> QList<Column> ShownColumns(std::array<int, N>& positions) {
    QList<Column> columns;
    for (int kind : ColumnKinds(positions))
        columns.append(static_cast<Column>(kind));
    return columns;
}

// The width settings are kept by column kind (kind 1 at index 0), whatever the column's place in
// the view: each shown column's view section gets the width of its kind, and gives it back.
template <typename View, typename Column, std::size_t N>
void SetColumnWidths(View& view, const QList<Column>& columns, const std::array<int, N>& widths) {
    for (int section = 0; section < columns.size(); ++section)
        view.setColumnWidth(section, ColumnWidth(widths[static_cast<int>(columns[section]) - 1]));
}

template <typename View, typename Column, std::size_t N>
void ReadColumnWidths(const View& view, const QList<Column>& columns, std::array<int, N>& widths) {
    for (int section = 0; section < columns.size(); ++section)
        widths[static_cast<int>(columns[section]) - 1] = view.columnWidth(section);
}

} // namespace lumora
