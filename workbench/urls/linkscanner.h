#pragma once

#include "common/urltext.h"
#include "workbench/urls/linklist.h"

#include <QByteArrayView>
#include <QStringView>
#include <functional>
#include <optional>

// The text scanner of link extraction: a pattern scanner, not an HTML parser. It takes the values
// of href and src attributes written in sixteen fixed forms (href or src, an optional space, "=",
// an optional space, a double or single quote) and bare addresses that begin with "http://",
// "https://", "ftp://", "gopher://" or "www.", all compared without regard to ASCII case.
namespace lumora {

// Called now and then during a long scan with the characters (or bytes) scanned so far; a false
// answer stops the scan where it is. Links found until then stay in the list.
using ScanProgress = std::function<bool(qint64 done)>;

// How often a scan reports its progress.
inline constexpr qint64 kScanProgressStep = 1 << 20;

// Why no browser could load the link (trimmed) as an address on its own: it is empty, a place
// within the same page ("#name"), or a javascript:, mailto:, data: or about: link. nullopt for
// any other link, relative ones included.
std::optional<SkipReason> UnloadableLink(const QString& link);

// The one rule for every link an import keeps: it begins with one of the link schemes
// (HasLinkScheme) or is absolute as IsAbsoluteUrl says ("c:\dir\f.htm", "x://h"). "tel:1",
// "magnet:?x", "vbscript:f" and "localhost:8080/x" are not.
bool IsLoadableAddress(const QString& link);

// Takes one link value that a page or text names: trimmed, it is skipped (and counted by its
// reason) when it is empty, a place within the same page ("#name"), or a javascript:, mailto:,
// data: or about: link; a value without a scheme of its own is resolved against the page's
// address (RFC 3986) and skipped when there is none or the result is too long. What is left is
// added to the list when IsLoadableAddress, and skipped as no web address otherwise.
void TakeLinkValue(const QString& value, const QString& pageAddress, LinkList& list);

// What a scan reads: the address that relative values resolve against (empty when the page's own
// address is unknown), whether the text is HTML (its character references are then decoded as a
// browser decodes them), and the proxy credentials to remove from attribute values.
struct ScanSource {
    QString pageAddress;
    bool html = false;
    ProxyCredentials proxy;
};

// Adds the links found in the text to the list and returns the number of entries the list then
// holds. An attribute value ends before the next double quote, single quote, "(", ")" or "<"; it
// loses the proxy credentials and is taken by TakeLinkValue. A bare address ends before the next
// space, double quote, single quote, ">", "(", ")", "<", tab or line break and is added as it is.
// An attribute value does not stop at a tab or a line break; either runs to the end of the text
// when nothing ends it.
qsizetype ScanTextForLinks(QStringView text, LinkList& list, const ScanSource& source,
                           const ScanProgress& progress = {});

// The same over UTF-8 bytes, so that a large file needs no second copy as UTF-16. Every pattern
// and terminator is ASCII, which never occurs inside a multi-byte sequence; the values found are
// decoded, invalid sequences as U+FFFD.
qsizetype ScanTextForLinks(QByteArrayView utf8, LinkList& list, const ScanSource& source,
                           const ScanProgress& progress = {});

// Scans one piece of a longer text as ScanTextForLinks does. When more text follows, a pattern that
// starts too near the piece's end to be known, or whose value or address reaches that end, is
// left for the next piece: the answer is how many characters (bytes) were consumed, and the next
// piece begins with the rest. Without more text, everything is consumed.
qsizetype ScanTextPiece(QStringView text, LinkList& list, const ScanSource& source, bool more);
qsizetype ScanTextPiece(QByteArrayView utf8, LinkList& list, const ScanSource& source, bool more);

// Plain text (not HTML) with the given base address.
inline qsizetype ScanTextForLinks(QStringView text, LinkList& list, const QString& base,
                                  const ProxyCredentials& proxy = {}, const ScanProgress& progress = {}) {
    return ScanTextForLinks(text, list, ScanSource{base, false, proxy}, progress);
}
inline qsizetype ScanTextForLinks(QByteArrayView utf8, LinkList& list, const QString& base,
                                  const ProxyCredentials& proxy = {}, const ScanProgress& progress = {}) {
    return ScanTextForLinks(utf8, list, ScanSource{base, false, proxy}, progress);
}

} // namespace lumora
