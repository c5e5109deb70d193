#pragma once

#include "common/urltext.h"
#include "workbench/urls/linklist.h"
#include "workbench/urls/linkscanner.h"

#include <QString>

// The links of the files and texts that the imports read. Everything here runs without a window
// and on any thread. Files are read a megabyte at a time, so that a large file never needs its
// whole text in memory; a progress function, when given, hears the bytes read so far after each
// piece and may stop the scan. Only addresses a browser could load are taken: relative values are
// resolved against the page's own address, and skipped (counted in the list) when it is unknown,
// as in every text file.
namespace lumora {

// How much of a file is read at a time.
inline constexpr qint64 kImportPieceBytes = 1 << 20;

// Reads a text file as lines, joins them with CR LF after every line (the last one too) and scans
// the result. The file is UTF-8 unless a byte order mark, or the zero bytes of UTF-16 without one,
// say otherwise; a NUL ends its text.
// False when the file cannot be read.
bool ExtractTextFileLinks(const QString& path, LinkList& list, const ProxyCredentials& proxy = {},
                          const ScanProgress& progress = {});

// The same for a text at hand (the clipboard's): trimmed, then read as the lines of a text file.
void ExtractTextLinks(QStringView text, LinkList& list, const ProxyCredentials& proxy = {},
                      const ScanProgress& progress = {});

// Scans the text of one HTML page: its character references decoded, its relative links resolved
// against the page's own address (PageAddressOfMarkup over its first megabyte, `knownAddress`
// where the page is known to come from). A bookmark file (IsBookmarkFile) gives the HREF of each
// of its <A> elements that is a web address, and nothing else.
void ScanHtmlText(QStringView text, LinkList& list, const QString& knownAddress,
                  const ProxyCredentials& proxy = {}, const ScanProgress& progress = {});
void ScanHtmlText(QByteArrayView utf8, LinkList& list, const QString& knownAddress,
                  const ProxyCredentials& proxy = {}, const ScanProgress& progress = {});

// Scans an HTML file as ScanHtmlText does. Its character set comes from a byte order mark, the
// zero bytes of UTF-16 without one, or the charset of its meta element; UTF-8 when none names one
// the program knows. A NUL ends the text. False when the file cannot be read.
bool ImportHtmlFile(const QString& path, LinkList& list, const ProxyCredentials& proxy = {},
                    const ScanProgress& progress = {});

// Scans the HTML parts of a web archive (a MIME multipart/related file) after undoing their
// transfer encoding (quoted-printable, base64) and character set; a part's Content-Location is
// its page's address unless its <base href> says otherwise. An archive that yields no HTML
// part (no MIME structure, a broken boundary) is scanned as the text of an HTML file. False when
// the file cannot be read.
bool ImportMhtFile(const QString& path, LinkList& list, const ProxyCredentials& proxy = {},
                   const ScanProgress& progress = {});

// By the file's extension, in any letter case: ".htm" and ".html" as HTML, ".mht" and ".mhtml" as
// a web archive, anything else as text.
enum class ImportFileKind { Html, WebArchive, Text };
ImportFileKind ImportFileKindOf(const QString& path);

bool ExtractFileLinks(const QString& path, LinkList& list, const ProxyCredentials& proxy = {},
                      const ScanProgress& progress = {});

} // namespace lumora
