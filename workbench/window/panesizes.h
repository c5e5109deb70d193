#pragma once

#include <algorithm>

namespace lumora {

// A saved pane size fits its work area with 20 pixels to spare, and is at least one pixel.
inline int ClampPane(int saved, int available) {
    return std::clamp(saved, 1, std::max(1, available - 20));
}

} // namespace lumora
