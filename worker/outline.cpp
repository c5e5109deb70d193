/*
 * Collects a page's text and links into the four sections of an outline and writes them out as
 * bytes. Walk sorts the elements by tag, OutlineEntryText tidies their text, and OutlineSection
 * drops empty entries and repeats. Repeats are judged per section, so a paragraph inside a div can
 * appear under both.
 */
#include "worker/outline.h"

#include "browser/documentsnapshot.h"
#include "common/urltext.h"

#include <QRegularExpression>

namespace lumora {

namespace {

const QByteArray kSectionSeparator = QByteArrayLiteral("\x01\x07\r\n");

bool IsHeadingTag(const QString& tag) {
    return tag.size() == 2 && tag.at(0) == u'h' && tag.at(1) >= u'1' && tag.at(1) <= u'6';
}

void Walk(const DocumentSnapshot& document, Outline& outline) {
    for (const SnapshotElement& element : document.elements) {
        const QString tag = element.tagName.toLower();
        if (IsHeadingTag(tag)) {
            // No check for empty text is needed here, since add ignores empty entries.
            outline.headings.add(OutlineEntryText(element.outerText));
        } else if (tag == u"p") {
            outline.paragraphs.add(OutlineEntryText(element.outerText));
        } else if (tag == u"div") {
            outline.blocks.add(OutlineEntryText(element.outerText));
        } else if (tag == u"a") {
            const QString text = OutlineEntryText(element.outerText);
            // Text is checked here because the added markup would keep the entry from being empty:
            // href x.html with text Home becomes "x.html">Home<.
            if (!element.href.isEmpty() && !text.isEmpty())
                outline.links.add(u'"' + element.href + u"\">" + text + u'<');
        }
    }
}

void AppendSection(QByteArray& file, const OutlineSection& section) {
    // CR LF comes first in the pattern so that the pair counts as one break, not two.
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\r|\n"));
    for (const QString& entry : section.entries()) {
        for (const QString& line : entry.split(lineBreak)) {
            file += line.toUtf8();
            file += "\r\n";
        }
    }
}

} // namespace

void OutlineSection::add(const QString& entry) {
    if (entry.isEmpty())
        return;
    const QString folded = entry.toCaseFolded();
    if (folded_.contains(folded))
        return;
    folded_.insert(folded);
    entries_.append(entry);
}

QString OutlineEntryText(const QString& outerText) {
    return BreakLongWords(outerText.trimmed()).trimmed();
}

void CollectOutline(const DocumentSnapshot& document, Outline& outline) {
    Walk(document, outline);
    // Walk does not follow frames itself, so they are walked here, into the same sections.
    for (const DocumentSnapshot& frame : document.frames)
        Walk(frame, outline);
}

QByteArray OutlineFileText(const Outline& outline) {
    QByteArray file;
    AppendSection(file, outline.headings);
    file += kSectionSeparator;
    AppendSection(file, outline.paragraphs);
    file += kSectionSeparator;
    AppendSection(file, outline.links);
    file += kSectionSeparator;
    AppendSection(file, outline.blocks);
    return file;
}

} // namespace lumora
