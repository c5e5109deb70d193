#pragma once

#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace lumora {

// What link extraction reads of a loaded document, as plain data: its address, the outer HTML of
// its first html element and the target address of each of its anchors (A elements with an href)
// as the browser resolved it, in document order. The top document also lists its frames, each
// read the same way; a frame of another origin cannot be read and is left out, as are frames
// inside frames.
struct PageLinks {
    QString address;
    QString markup;
    QStringList anchors;
    std::vector<PageLinks> frames;
    bool truncated = false; // a limit below cut something off
};

// Limits that keep a hostile page from producing a snapshot of unbounded size; they hold for the
// top document and its frames together.
namespace linklimits {
constexpr int kMaxMarkup = 32000000;    // characters of markup; a cut one ends before a "<"
constexpr int kMaxAnchors = 200000;     // anchors listed
constexpr int kMaxAnchorLength = 65536; // characters of one anchor's address; a longer one is left out
constexpr int kMaxFrames = 32;          // frames of the top document
} // namespace linklimits

// The script (for the application's script world) that reads the whole document and its frames.
QString PageLinksScript();

// The script that reads only what the user has selected: of the top document or else of the
// first frame that has a selection. The selection is read as a copy to the clipboard would carry
// it, as a page of its own: its markup with every href and src made absolute, inside an html
// element, under the address "about:blank", and the anchors in it. Without a selection (nothing
// but white space selected counts as none) the script answers null.
QString SelectionLinksScript();

// Reads the JSON that either script returns; empty when the text is not such an object (null
// included) or has no address. Limits are enforced again here.
std::optional<PageLinks> ParsePageLinks(QByteArrayView json);

} // namespace lumora
