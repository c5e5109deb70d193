#pragma once

#include <QString>
#include <QStringView>
#include <functional>
#include <optional>

// The few pieces of HTML that link extraction reads as a browser does: character references in
// attribute values, the attributes of one tag, and the page's own address as its markup gives it.
namespace lumora {

// The value with its character references replaced as a browser replaces them inside an
// attribute: "&#38;", "&#x26;" and the named references that addresses use ("&amp;", "&lt;",
// "&quot;", "&nbsp;" and the like). A named reference without its ";" is replaced only for the old
// names that browsers accept so, and not when a letter, a digit or "=" follows it. A number
// beyond the character range, of a surrogate, or 0 gives U+FFFD; 128 to 159 are read as
// windows-1252 characters.
QString DecodeCharacterReferences(QStringView value);

// The value of the attribute `name` (ASCII, lower case) in the text of one start tag, from after
// its name up to its ">" or the end of the text; the value quoted, unquoted or empty, its
// character references decoded. nullopt when the tag has no such attribute.
std::optional<QString> TagAttribute(QStringView tag, QStringView name);

// Calls `visit` with the attribute text of every start tag named `name` (ASCII, lower case): the
// text from after the name up to the tag's ">" (or the end of the text). A false answer stops.
void ForEachTag(QStringView text, QStringView name, const std::function<bool(QStringView attributes)>& visit);

// The address a page's relative links resolve against, as the page tells it: the href of its
// first <base> element; else `knownAddress` (where the page is known to come from, when given);
// else the mark that browsers write into the pages they save ("<!-- saved from
// url=(0025)http://example.test/page -->"); else the href of a <link rel="canonical">. Only an
// address with a link scheme (http, https, ftp, gopher, res, file) counts; a relative <base href>
// is resolved against the address found otherwise. Empty when the page names none.
QString PageAddressOfMarkup(QStringView markup, const QString& knownAddress = {});

// True when the text begins as the HTML bookmark files that browsers export do: a DOCTYPE naming
// a bookmark file.
bool IsBookmarkFile(QStringView head);

} // namespace lumora
