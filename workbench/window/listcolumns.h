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

} // namespace lumora
