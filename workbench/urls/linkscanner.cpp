#include "workbench/urls/linkscanner.h"

namespace lumora {

namespace {

template <typename Char> char16_t Lower(Char c) {
    const auto u = char16_t(static_cast<std::make_unsigned_t<Char>>(c));
    return (u >= u'A' && u <= u'Z') ? char16_t(u + (u'a' - u'A')) : u;
}

template <typename Char> bool IsQuote(Char c) {
    return c == Char('"') || c == Char('\'');
}

template <typename Char> bool EndsAttributeValue(Char c) {
    return IsQuote(c) || c == Char('(') || c == Char(')') || c == Char('<');
}

// A line break or a tab ends a bare address too: a list of addresses one to a line gives one
// address per line, not one address running over all of them.
template <typename Char> bool EndsBareAddress(Char c) {
    return IsQuote(c) || c == Char(' ') || c == Char('>') || c == Char('(') || c == Char(')') ||
           c == Char('<') || c == Char('\r') || c == Char('\n') || c == Char('\t');
}

// True when the text at p begins with the ASCII word, compared after ASCII lower-casing.
template <typename Char>
bool StartsWithWord(const Char* text, qsizetype size, qsizetype p, const char* word) {
    for (qsizetype i = 0; word[i]; ++i) {
        if (p + i >= size || Lower(text[p + i]) != char16_t(word[i]))
            return false;
    }
    return true;
}

// The position of the quote that opens an attribute value when one of the sixteen forms starts at
// p: href or src, at most one space, "=", at most one space, a quote. -1 otherwise.
template <typename Char> qsizetype AttributeQuote(const Char* text, qsizetype size, qsizetype p) {
    qsizetype q;
    if (StartsWithWord(text, size, p, "href"))
        q = p + 4;
    else if (StartsWithWord(text, size, p, "src"))
        q = p + 3;
    else
        return -1;
    if (q < size && text[q] == Char(' '))
        ++q;
    if (q >= size || text[q] != Char('='))
        return -1;
    ++q;
    if (q < size && text[q] == Char(' '))
        ++q;
    return (q < size && IsQuote(text[q])) ? q : -1;
}

template <typename Char> bool StartsBareAddress(const Char* text, qsizetype size, qsizetype p) {
    for (const char* prefix : {"http://", "https://", "ftp://", "gopher://", "www."}) {
        if (StartsWithWord(text, size, p, prefix))
            return true;
    }
    return false;
}

QString Decode(const char16_t* text, qsizetype from, qsizetype to) {
    return QString(reinterpret_cast<const QChar*>(text + from), to - from);
}
QString Decode(const char* text, qsizetype from, qsizetype to) {
    return QString::fromUtf8(text + from, to - from);
}

template <typename Char>
qsizetype Scan(const Char* text, qsizetype size, LinkList& list, const QString& base,
               const ProxyCredentials& proxy, const ScanProgress& progress) {
    qint64 nextReport = kScanProgressStep;
    for (qsizetype p = 0; p < size; ++p) {
        if (progress && p >= nextReport) {
            if (!progress(p))
                return list.size();
            nextReport = p + kScanProgressStep;
        }
        // Only h, s, f, g and w begin a pattern: everything else is passed over at once.
        const char16_t first = Lower(text[p]);
        if (first != u'h' && first != u's' && first != u'f' && first != u'g' && first != u'w')
            continue;

        // Stage A: an attribute value.
        const qsizetype quote = AttributeQuote(text, size, p);
        if (quote >= 0) {
            const qsizetype start = quote + 1;
            qsizetype end = start;
            while (end < size && !EndsAttributeValue(text[end]))
                ++end;
            QString value = StripProxyCredentials(Decode(text, start, end), proxy);
            if (!IsAbsoluteUrl(value))
                value = CombineUrl(base, value);
            list.add(value);
            p = end;
        }

        // Stage B: a bare address, also right where stage A stopped.
        if (p < size && StartsBareAddress(text, size, p)) {
            qsizetype end = std::min(p + 4, size);
            while (end < size && !EndsBareAddress(text[end]))
                ++end;
            list.add(Decode(text, p, end));
            p = end;
        }
    }
    if (progress)
        progress(size);
    return list.size();
}

} // namespace

qsizetype ScanTextForLinks(QStringView text, LinkList& list, const QString& base,
                           const ProxyCredentials& proxy, const ScanProgress& progress) {
    return Scan(text.utf16(), text.size(), list, base, proxy, progress);
}

qsizetype ScanTextForLinks(QByteArrayView utf8, LinkList& list, const QString& base,
                           const ProxyCredentials& proxy, const ScanProgress& progress) {
    return Scan(utf8.data(), utf8.size(), list, base, proxy, progress);
}

} // namespace lumora
