#include "workbench/urls/linkscanner.h"

#include "workbench/urls/htmltext.h"

#include <array>
#include <utility>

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

bool IsAsciiLetter(QChar c) {
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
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

// A scheme as RFC 3986 writes it: a letter, then letters, digits, "+", "-" or ".", then ":".
bool HasScheme(const QString& link) {
    const qsizetype colon = link.indexOf(u':');
    if (colon < 1 || !IsAsciiLetter(link[0]))
        return false;
    for (qsizetype i = 1; i < colon; ++i) {
        const QChar c = link[i];
        if (!IsAsciiLetter(c) && !(c >= u'0' && c <= u'9') && c != u'+' && c != u'-' && c != u'.')
            return false;
    }
    return true;
}

// The most characters a pattern needs before it is known: "gopher://".
constexpr qsizetype kLongestPrefix = 9;

// Answers how far the text was consumed: all of it, unless more text follows and a pattern starts
// too near the end to be known or has no end yet in this text.
template <typename Char>
qsizetype Scan(const Char* text, qsizetype size, LinkList& list, const ScanSource& source,
               const ScanProgress& progress, bool more) {
    qint64 nextReport = kScanProgressStep;
    for (qsizetype p = 0; p < size; ++p) {
        if (progress && p >= nextReport) {
            if (!progress(p))
                return size;
            nextReport = p + kScanProgressStep;
        }
        if (more && size - p < kLongestPrefix)
            return p;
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
            if (more && end == size)
                return p;
            QString value = Decode(text, start, end);
            if (source.html)
                value = DecodeCharacterReferences(value);
            TakeLinkValue(StripProxyCredentials(value, source.proxy), source.pageAddress, list);
            p = end;
        }

        // Stage B: a bare address, also right where stage A stopped.
        if (p < size && StartsBareAddress(text, size, p)) {
            qsizetype end = std::min(p + 4, size);
            while (end < size && !EndsBareAddress(text[end]))
                ++end;
            if (more && end == size)
                return p;
            const QString address = Decode(text, p, end);
            list.add(source.html ? DecodeCharacterReferences(address) : address);
            p = end;
        }
    }
    if (progress)
        progress(size);
    return size;
}

} // namespace

std::optional<SkipReason> UnloadableLink(const QString& link) {
    if (link.isEmpty())
        return SkipReason::Empty;
    if (link.startsWith(u'#'))
        return SkipReason::SamePage;
    static const std::array<std::pair<QStringView, SkipReason>, 4> kUnloadable = {{
        {u"javascript:", SkipReason::Script},
        {u"mailto:", SkipReason::Mail},
        {u"data:", SkipReason::Data},
        {u"about:", SkipReason::About},
    }};
    for (const auto& [scheme, reason] : kUnloadable) {
        if (link.startsWith(scheme, Qt::CaseInsensitive))
            return reason;
    }
    return std::nullopt;
}

bool IsLoadableAddress(const QString& link) {
    return HasLinkScheme(link) || IsAbsoluteUrl(link);
}

void TakeLinkValue(const QString& value, const QString& pageAddress, LinkList& list) {
    const QString link = TrimSpacesAndControls(value).toString();
    if (const std::optional<SkipReason> reason = UnloadableLink(link))
        return list.skip(*reason);
    if (HasScheme(link) || IsAbsoluteUrl(link)) {
        if (!IsLoadableAddress(link))
            return list.skip(SkipReason::NotWebAddress);
        list.add(link);
        return;
    }
    if (pageAddress.isEmpty())
        return list.skip(SkipReason::NoPageAddress);
    const QString resolved = CombineUrl(pageAddress, link);
    if (resolved.isEmpty())
        return list.skip(SkipReason::TooLong);
    if (!IsLoadableAddress(resolved))
        return list.skip(SkipReason::NotWebAddress);
    list.add(resolved);
}

qsizetype ScanTextForLinks(QStringView text, LinkList& list, const ScanSource& source,
                           const ScanProgress& progress) {
    Scan(text.utf16(), text.size(), list, source, progress, false);
    return list.size();
}

qsizetype ScanTextForLinks(QByteArrayView utf8, LinkList& list, const ScanSource& source,
                           const ScanProgress& progress) {
    Scan(utf8.data(), utf8.size(), list, source, progress, false);
    return list.size();
}

qsizetype ScanTextPiece(QStringView text, LinkList& list, const ScanSource& source, bool more) {
    return Scan(text.utf16(), text.size(), list, source, {}, more);
}

qsizetype ScanTextPiece(QByteArrayView utf8, LinkList& list, const ScanSource& source, bool more) {
    return Scan(utf8.data(), utf8.size(), list, source, {}, more);
}

} // namespace lumora
