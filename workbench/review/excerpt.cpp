#include "workbench/review/excerpt.h"

#include "common/urltext.h"
#include "workbench/review/reviewtext.h"

#include <QStringBuilder>
#include <algorithm>

namespace lumora {

namespace {

qsizetype Characters(const QString& section, qsizetype counted) {
    return counted >= 0 ? counted : CharacterCount(section);
}

// The section whose lines make the longer text: the paragraphs joined by spaces or the blocks
// joined by spaces or by CR LF (one character more at every join); the blocks when both are
// equally long. Only the chosen section's beginning is ever needed, so nothing is joined here:
// its line feeds stand where its lines join.
struct Chosen {
    const QString& text;
    bool blocks;
};

Chosen ChosenSection(const OutlineFile& outline, bool blocksByLineBreaks) {
    const qsizetype paragraphs = Characters(outline.paragraphs, outline.paragraphCharacters);
    qsizetype blocks = Characters(outline.blocks, outline.blockCharacters);
    if (blocksByLineBreaks)
        blocks += outline.blocks.count(u'\n');
    if (paragraphs > blocks)
        return {outline.paragraphs, false};
    return {outline.blocks, true};
}

} // namespace

// Trimming the joined text is trimming the section: line feeds, spaces and CR LF are all trimmed
// alike. Every join is then one space, so the first characters of the section are those of the
// joined text.
QString PlainExcerpt(const OutlineFile& outline, qsizetype limit) {
    const Chosen chosen = ChosenSection(outline, false);
    QString text = FirstCharacters(TrimSpacesAndControls(chosen.text), limit).toString();
    text.replace(u'\r', u' ');
    text.replace(u'\n', u' ');
    if (CharacterCount(text) < limit)
        return text;
    const qsizetype lastSpace = text.lastIndexOf(u' ');
    return text.left(std::max<qsizetype>(lastSpace, 0)) % QLatin1String("...");
}

// The walk reads the trimmed section and stops when the text (the indent included, the markup
// not) reaches the limit. A line feed of the blocks stands for a CR LF pair: two characters, the
// first a place to cut.
QByteArray FormattedExcerpt(const OutlineFile& outline, qsizetype limit) {
    const Chosen chosen = ChosenSection(outline, true);
    const QStringView text = TrimSpacesAndControls(chosen.text);
    qsizetype budget = std::max<qsizetype>(limit - kExcerptIndent.size(), 0); // characters of text

    QByteArray html = kExcerptIndent.toByteArray();
    qsizetype length = kExcerptIndent.size();
    qsizetype lastCut = -1; // where in the HTML the last space that may end the text stands
    qsizetype runStart = 0;
    const auto flushRun = [&](qsizetype end) {
        if (end > runStart)
            AppendEscaped(html, text.sliced(runStart, end - runStart));
        runStart = std::max(runStart, end + 1);
    };
    const auto cutSpace = [&] {
        lastCut = html.size();
        html += ' ';
        ++length;
        --budget;
    };
    qsizetype i = 0;
    for (; i < text.size() && budget > 0; ++i) {
        const QChar c = text[i];
        if (c == u' ' || c == u'\r' || (c == u'\n' && !chosen.blocks)) {
            flushRun(i);
            cutSpace();
        } else if (c == u'\n') {
            flushRun(i);
            cutSpace(); // the carriage return
            if (budget == 0)
                break;
            html += ' ';
            html += kExcerptLineBreak;
            length += 1 + kExcerptLineBreak.size();
            --budget;
        } else {
            if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
                ++i; // the pair is one character
            ++length;
            --budget;
        }
    }
    flushRun(i);
    if (length < limit)
        return html;
    return (lastCut >= 0 ? html.left(lastCut) : QByteArray()) + "...";
}

} // namespace lumora
