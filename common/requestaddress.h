#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>

namespace lumora {

// The one form in which an address leaves the programs, both for the browser engine and for
// libcurl, so that a status check and the page load ask for the same resource: trimmed of spaces
// and control characters at both ends, the scheme and host in lower case, the host of an
// internationalised name in its IDNA (ACE) form, and every character of the path, query and
// fragment that may not stand in an address percent-encoded as UTF-8 bytes ("/a b" becomes
// "/a%20b"). Escapes that are already there stay as they are; a "%" that starts none becomes
// "%25". An address that cannot be read (a space in the host, a port beyond 65535) is invalid.
QUrl RequestUrl(const QString& address);

// RequestUrl as the text that libcurl is given; empty for an address that cannot be read.
QByteArray RequestAddress(const QString& address);

} // namespace lumora
