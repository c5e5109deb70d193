#include "workbench/review/excerpt.h"

#include "workbench/review/reviewtext.h"

#include <QStringBuilder>
#include <algorithm>

namespace lumora {

namespace {

// The length of the lines joined by a separator of the given length, without joining them.
qsizetype JoinedLength(const QStringList& lines, qsizetype separatorLength) {
    if (lines.isEmpty())
        return 0;
    qsizetype length = separatorLength * (lines.size() - 1);
    for (const QString& line : lines)
        length += CharacterCount(line);
    return length;
}

QString ChosenText(const OutlineFile& outline, QStringView blockSeparator) {
    if (JoinedLength(outline.paragraphs, 1) > JoinedLength(outline.blocks, blockSeparator.size()))
        return outline.paragraphs.join(u' ');
    return outline.blocks.join(blockSeparator);
}

bool IsSecondHalfOfPair(QStringView text, qsizetype i) {
    return i > 0 && text[i].isLowSurrogate() && text[i - 1].isHighSurrogate();
}

} // namespace

QString PlainExcerpt(const OutlineFile& outline, qsizetype limit) {
    const QString chosen = ChosenText(outline, u" ");
    QString text = FirstCharacters(TrimText(chosen), limit).toString();
    text.replace(u'\r', u' ');
    text.replace(u'\n', u' ');
    if (CharacterCount(text) < limit)
        return text;
    const qsizetype lastSpace = text.lastIndexOf(u' ');
    return text.left(std::max<qsizetype>(lastSpace, 0)) % QLatin1String("...");
}

QByteArray FormattedExcerpt(const OutlineFile& outline, qsizetype limit) {
    const QString chosen = ChosenText(outline, u"\r\n");
    const QStringView text =
        FirstCharacters(TrimText(chosen), std::max<qsizetype>(limit - kExcerptIndent.size(), 0));

    QByteArray html = kExcerptIndent.toByteArray();
    qsizetype length = kExcerptIndent.size();
    qsizetype lastCut = -1; // where in the HTML the last space that may end the text stands
    qsizetype runStart = 0;
    const auto flushRun = [&](qsizetype end) {
        AppendEscaped(html, text.sliced(runStart, end - runStart));
        runStart = end + 1;
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u' ' || c == u'\r') {
            flushRun(i);
            lastCut = html.size();
            html += ' ';
            ++length;
        } else if (c == u'\n') {
            flushRun(i);
            html += ' ';
            html += kExcerptLineBreak;
            length += 1 + kExcerptLineBreak.size();
        } else if (!IsSecondHalfOfPair(text, i)) {
            ++length;
        }
    }
    flushRun(text.size());
    if (length < limit)
        return html;
    return (lastCut >= 0 ? html.left(lastCut) : QByteArray()) + "...";
}

} // namespace lumora
