#include "workbench/review/reviewtext.h"

#include <QStringBuilder>

namespace lumora {

namespace {

bool IsPairAt(QStringView text, qsizetype i) {
    return i + 1 < text.size() && text[i].isHighSurrogate() && text[i + 1].isLowSurrogate();
}

bool IsSpaceOrControl(QChar c) {
    return c.unicode() <= u' ';
}

char16_t AsciiLower(char16_t c) {
    return (c >= u'A' && c <= u'Z') ? char16_t(c + (u'a' - u'A')) : c;
}

} // namespace

qsizetype CharacterCount(QStringView text) {
    qsizetype count = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (IsPairAt(text, i))
            ++i;
        ++count;
    }
    return count;
}

QStringView FirstCharacters(QStringView text, qsizetype n) {
    qsizetype i = 0;
    for (qsizetype taken = 0; taken < n && i < text.size(); ++taken)
        i += IsPairAt(text, i) ? 2 : 1;
    return text.first(i);
}

QStringView TrimText(QStringView text) {
    qsizetype first = 0;
    qsizetype end = text.size();
    while (first < end && IsSpaceOrControl(text[first]))
        ++first;
    while (end > first && IsSpaceOrControl(text[end - 1]))
        --end;
    return text.sliced(first, end - first);
}

QString CutWithEllipsis(QStringView text, qsizetype n) {
    const QStringView head = FirstCharacters(text, n);
    if (head.size() == text.size())
        return text.toString();
    return head % QLatin1String("...");
}

void AppendEscaped(QByteArray& page, QStringView text) {
    qsizetype plainStart = 0;
    const auto flushPlain = [&](qsizetype end) {
        if (end > plainStart)
            page += text.sliced(plainStart, end - plainStart).toUtf8();
        plainStart = end + 1;
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        const char* replacement = nullptr;
        switch (c) {
        case u'&':
            replacement = "&amp;";
            break;
        case u'<':
            replacement = "&lt;";
            break;
        case u'>':
            replacement = "&gt;";
            break;
        case u'"':
            replacement = "&quot;";
            break;
        default:
            if (c < u' ' && c != u'\t')
                replacement = " ";
            break;
        }
        if (replacement) {
            flushPlain(i);
            page += replacement;
        }
    }
    flushPlain(text.size());
}

QByteArray EscapeHtml(QStringView text) {
    QByteArray escaped;
    AppendEscaped(escaped, text);
    return escaped;
}

bool IsScriptAddress(QStringView address) {
    QString scheme;
    for (QChar c : address) {
        if (c == u'\t' || c == u'\n' || c == u'\r')
            continue;
        if (scheme.isEmpty() && IsSpaceOrControl(c))
            continue;
        if (c == u':')
            return scheme == u"javascript" || scheme == u"vbscript" || scheme == u"data";
        scheme += QChar(AsciiLower(c.unicode()));
        if (scheme.size() > 10)
            return false;
    }
    return false;
}

QStringView LinkTarget(QStringView address) {
    return IsScriptAddress(address) ? QStringView() : address;
}

} // namespace lumora
