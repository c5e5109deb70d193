#pragma once

#include "common/urltext.h"
#include "workbench/urls/linklist.h"

#include <QByteArrayView>
#include <QStringView>
#include <functional>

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

// Adds the links found in the text to the list and returns the number of entries the list then
// holds. An attribute value ends before the next double quote, single quote, "(", ")" or "<"; it
// loses the proxy credentials and, unless absolute, is resolved against the base address (an
// empty result when that fails), and is added whatever its scheme, even when empty. A bare
// address ends before the next space, double quote, single quote, ">", "(", ")" or "<" and is
// added as it is. Neither stops at a tab or a line break; either runs to the end of the text
// when nothing ends it.
qsizetype ScanTextForLinks(QStringView text, LinkList& list, const QString& base,
                           const ProxyCredentials& proxy = {}, const ScanProgress& progress = {});

// The same over UTF-8 bytes, so that a large file needs no second copy as UTF-16. Every pattern
// and terminator is ASCII, which never occurs inside a multi-byte sequence; the values found are
// decoded, invalid sequences as U+FFFD.
qsizetype ScanTextForLinks(QByteArrayView utf8, LinkList& list, const QString& base,
                           const ProxyCredentials& proxy = {}, const ScanProgress& progress = {});

} // namespace lumora
