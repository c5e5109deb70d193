#pragma once

#include <QString>
#include <QStringView>

// Text functions over addresses and page texts that both programs share, so that both give the
// same answers. They keep no state and may be called from any thread.
namespace lumora {

// The first prefix of the scheme table ("http:", "https:", "ftp:", "gopher:", "nntp:", "news:",
// "snews:", "telnet:", "wais:", "mailto:", "res:", "file:", "about:", "local:", "shell:") that the
// address begins with, compared after ASCII lower-casing; returned in lower case. Empty when none.
QString UrlSchemePrefix(const QString& address);

// True when the address begins with "http://", "https://", "ftp://", "gopher://", "res://" or
// "file://", ASCII letter case ignored: the links worth keeping from a document.
bool HasLinkScheme(const QString& address);

// True when a ":" followed by "/" or "\" comes before any "?" or "#": "http://x" and
// "c:\dir\f.htm" are absolute, "page.htm?u=http://x" and "mailto:me" are not.
bool IsAbsoluteUrl(const QString& link);

// The address up to and including its last "/"; empty when it has none.
QString UrlBase(const QString& address);

// The longest address CombineUrl hands back.
inline constexpr qsizetype kMaxCombinedUrlLength = 2047;

// Resolves a reference against a base address by the rules of RFC 3986 section 5.2 (strict
// parser), working on the text as written: nothing is percent-encoded or decoded anywhere, the
// case of the scheme and host is kept, and white space inside the query stays. Both texts are
// first trimmed of spaces and control characters at both ends, as a browser does with an href.
// A reference with a scheme needs no base. A reference without one, given a base that has no
// scheme (empty text included), cannot be resolved and comes back as it is: a link found in a
// plain text file keeps its text instead of vanishing. Empty when the result would be longer than
// kMaxCombinedUrlLength characters.
QString CombineUrl(const QString& base, const QString& relative);

// The proxy settings that StripProxyCredentials reads.
struct ProxyCredentials {
    bool useProxy = false;
    QString user;
    QString password;
};

// With the proxy on and a user name set, removes the first occurrence of "user:password@"
// (exact, case-sensitive) from the address, so that the configured credentials never reach a
// URL list. Otherwise the address comes back unchanged.
QString StripProxyCredentials(const QString& address, const ProxyCredentials& proxy);

// The text without the spaces and control characters (U+0000 to U+0020) at either end.
QStringView TrimSpacesAndControls(QStringView text);

// Prepares a title, description or keyword text for a cell of a review page: trims it, turns
// every character that does not belong in running text into a space, collapses runs of spaces and
// breaks words longer than 32 characters. Lengths count characters (code points), not UTF-16
// units or bytes. See urltext.cpp for the rules.
QString BreakLongWords(const QString& text);

} // namespace lumora
