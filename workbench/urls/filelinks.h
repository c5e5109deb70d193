#pragma once

#include "common/urltext.h"
#include "workbench/urls/linklist.h"
#include "workbench/urls/linkscanner.h"

#include <QString>

// The links of the files and texts that the imports read. Everything here runs without a window
// and on any thread; a progress function, when given, hears the bytes (or characters) scanned so
// far and may stop the scan. Relative attribute values meet an empty base address: they are kept
// as written.
namespace lumora {

// Reads a text file as lines, joins them with CR LF after every line (the last one too) and scans
// the result. The file is UTF-8 unless a byte order mark says otherwise; a NUL ends its text.
// False when the file cannot be read.
bool ExtractTextFileLinks(const QString& path, LinkList& list, const ProxyCredentials& proxy = {},
                          const ScanProgress& progress = {});

// The same for a text at hand (the clipboard's): trimmed, then read as the lines of a text file.
void ExtractTextLinks(QStringView text, LinkList& list, const ProxyCredentials& proxy = {},
                      const ScanProgress& progress = {});

// Scans the text of an HTML file. Its character set comes from a byte order mark or the charset
// of its meta element; UTF-8 when neither names one the program knows. A NUL ends the text. False
// when the file cannot be read.
bool ImportHtmlFile(const QString& path, LinkList& list, const ProxyCredentials& proxy = {},
                    const ScanProgress& progress = {});

// Scans the HTML parts of a web archive (a MIME multipart/related file) after undoing their
// transfer encoding (quoted-printable, base64) and character set. An archive that yields no HTML
// part (no MIME structure, a broken boundary) is scanned as the text of an HTML file. False when
// the file cannot be read.
bool ImportMhtFile(const QString& path, LinkList& list, const ProxyCredentials& proxy = {},
                   const ScanProgress& progress = {});

// By the file's extension, in any letter case: ".htm" and ".html" as HTML, ".mht" as a web
// archive, anything else as text.
enum class ImportFileKind { Html, WebArchive, Text };
ImportFileKind ImportFileKindOf(const QString& path);

bool ExtractFileLinks(const QString& path, LinkList& list, const ProxyCredentials& proxy = {},
                      const ScanProgress& progress = {});

} // namespace lumora
