#pragma once

#include <QString>

namespace lumora {

// A script expression that is true when the page's view shows content: visible text, a loaded
// image, an svg, canvas or video, or an element painted with a background image or gradient,
// inside the viewport. Text in the colour of the page's background does not count, nor does
// anything under an element made invisible (opacity 0, visibility hidden, not displayed). The
// element walks are bounded, so a huge document is answered quickly. It reads computed styles
// only, so it works in a script world of its own with the page's scripts off.
QString ViewHasContentScript();

} // namespace lumora
