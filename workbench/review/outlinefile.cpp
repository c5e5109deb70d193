#include "workbench/review/outlinefile.h"

#include "workbench/review/reviewtext.h"

#include <QFile>
#include <algorithm>

namespace lumora {

namespace {

constexpr QByteArrayView kSeparatorLine("\x01\x07");

void AppendLine(QByteArray& section, QByteArrayView line, bool& hasLines) {
    if (hasLines)
        section += '\n';
    section += line;
    hasLines = true;
}

// A text that decodes to as many units as it has bytes is ASCII (or broken bytes, one
// replacement character each): one character a unit.
qsizetype DecodedCharacters(const QByteArray& bytes, const QString& text) {
    return text.size() == bytes.size() ? text.size() : CharacterCount(text);
}

} // namespace

QStringList OutlineLines(const QString& section) {
    return section.isEmpty() ? QStringList() : section.split(u'\n');
}

QList<QByteArray> OutlineLines(const QByteArray& section) {
    return section.isEmpty() ? QList<QByteArray>() : section.split('\n');
}

OutlineFile ParseOutline(QByteArrayView text) {
    QByteArray sections[3]; // 2 to 4
    bool hasLines[3] = {false, false, false};
    int section = 1;
    qsizetype start = 0;
    while (start < text.size() && section <= 4) {
        const QByteArrayView rest = text.sliced(start);
        // The line ends at its line feed, or at a carriage return before it.
        qsizetype end = rest.indexOf('\n');
        if (end < 0)
            end = rest.size();
        const qsizetype carriageReturn = rest.first(end).indexOf('\r');
        if (carriageReturn >= 0)
            end = carriageReturn;
        const QByteArrayView line = rest.first(end);
        start += end + 1;
        if (start < text.size() && text[start - 1] == '\r' && text[start] == '\n')
            ++start;

        if (line == kSeparatorLine)
            ++section;
        else if (section >= 2 && section <= 4)
            AppendLine(sections[section - 2], line, hasLines[section - 2]);
    }

    OutlineFile outline;
    outline.paragraphs = QString::fromUtf8(sections[0]);
    outline.paragraphCharacters = DecodedCharacters(sections[0], outline.paragraphs);
    outline.links = sections[1];
    outline.blocks = QString::fromUtf8(sections[2]);
    outline.blockCharacters = DecodedCharacters(sections[2], outline.blocks);
    return outline;
}

OutlineFile ReadOutlineFile(const QString& path) {
    if (path.isEmpty())
        return {};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // Asking for no more than the file holds keeps a small file from costing a large buffer.
    QByteArray text = file.read(std::min(file.size(), kMaxOutlineBytes + 1));
    if (text.size() > kMaxOutlineBytes) {
        text.truncate(kMaxOutlineBytes);
        const qsizetype lastBreak = std::max(text.lastIndexOf('\n'), text.lastIndexOf('\r'));
        text.truncate(lastBreak + 1);
    }
    return ParseOutline(text);
}

} // namespace lumora
