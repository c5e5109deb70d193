#pragma once

#include <QString>

namespace lumora {

// The address the worker's browser goes to for a URL of the list: "about:blank" for an empty
// (or all-space) address; an address that starts with "about:" or a known scheme, or that holds
// "://", as it is; anything else with "http://" in front.
QString NormalizeNavigationAddress(const QString& address);

// True when there is nothing to load: empty or all-space, or "about:blank" in any case.
bool IsBlankAddress(const QString& address);

} // namespace lumora
