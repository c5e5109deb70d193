#pragma once

#include <QByteArrayView>
#include <QString>
#include <optional>
#include <vector>

namespace lumora {

// One element of a document, in document order, with the values callers read from it.
struct SnapshotElement {
    QString tagName;   // as the document reports it: upper case for HTML elements
    QString outerText; // the text as rendered, of kElementsWithText only; empty once the text budget is spent
    QString href;      // the resolved target address, for A and AREA elements only
    QString metaName;  // the name attribute as written, for META elements only
    QString metaContent; // the content attribute, for META elements only
};

// The elements whose outer text the snapshot reads, by tag (in upper case, whatever case the
// document reports): the headings, paragraphs, blocks and links that make a page's outline. The
// text of every other element is left empty; the text of the whole page is rootOuterText.
inline constexpr const char* kElementsWithText[] = {"H1", "H2", "H3", "H4", "H5", "H6", "P", "DIV", "A"};

// What a loaded page's document holds. Frames carry the same values; only the top document
// lists frames, and only those of its own origin (another origin's document cannot be read).
struct DocumentSnapshot {
    QString address;
    QString title;
    QString domain;
    QString charset;
    QString lastModified;
    QString protocolName;           // readable name of the address's scheme, see ProtocolName
    std::optional<qint64> fileSize; // body size of the response, when the browser knows it
    QString rootOuterHtml;          // empty when the snapshot was taken without it
    QString rootOuterText;
    std::vector<SnapshotElement> elements;
    std::vector<DocumentSnapshot> frames;
    bool truncated = false; // a limit below cut something off
};

// Limits that keep a hostile page (100,000 links, megabytes of nested text) from producing a
// snapshot of unbounded size. They hold for the top document and its frames together.
namespace snapshotlimits {
constexpr int kMaxElements = 20000;         // elements listed, all documents together
constexpr int kMaxFrames = 32;              // frames of the top document; frames in frames are not read
constexpr int kMaxElementText = 8192;       // characters of one element's outer text
constexpr int kMaxRootHtml = 4000000;       // characters of the root element's outer HTML
constexpr int kMaxRootText = 8000000;       // characters of the root element's outer text
constexpr int kMaxTextCharacters = 8000000; // all other texts together (outer texts, addresses, values)
constexpr int kMaxValueLength = 2048;       // one address, title, href or meta value
} // namespace snapshotlimits

// Reads the JSON that the snapshot script (snapshotscript.h) returns. An empty result when the
// text is not JSON, not an object or has no address. Missing or mistyped values read as empty;
// the limits above are enforced again here, whatever the page's script world handed back.
std::optional<DocumentSnapshot> ParseDocumentSnapshot(QByteArrayView json);

} // namespace lumora
