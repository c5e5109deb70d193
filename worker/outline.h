#pragma once

#include <QByteArray>
#include <QSet>
#include <QString>
#include <QStringList>

namespace lumora {

struct DocumentSnapshot;

// One section of a page's outline: its entries in the order found, none twice when compared
// without regard to case.
class OutlineSection {
public:
    // Adds the entry unless the section holds it already.
    void add(const QString& entry);
    const QStringList& entries() const { return entries_; }

private:
    QStringList entries_;
    QSet<QString> folded_;
};

// The headings (h1 to h6), paragraphs (p), links (a) and blocks (div) of a page and its frames.
struct Outline {
    OutlineSection headings;
    OutlineSection paragraphs;
    OutlineSection links;
    OutlineSection blocks;
};

// An element's text as an outline entry: trimmed, long words broken, trimmed again; empty when
// nothing is left.
QString OutlineEntryText(const QString& outerText);

// Walks the document's elements in order, then those of each of its frames, into the outline.
void CollectOutline(const DocumentSnapshot& document, Outline& outline);

// The outline file: the four sections in the order headings, paragraphs, links, blocks, separated
// by lines of the two bytes 0x01 0x07; every line (an entry may span several) ends with CR LF.
QByteArray OutlineFileText(const Outline& outline);

} // namespace lumora
