#pragma once

#include "common/netrequest.h"

#include <QByteArray>
#include <atomic>

// What one probe of a URL check finds out about an address, by its scheme: the HTTP status of an
// http or https address, whether an FTP server has the file of an ftp address, whether the file of
// a file address exists on this computer. Any other address cannot be checked.
namespace lumora {

// The status of an address that cannot be checked (mailto:, a file on another computer, ...): the
// check leaves its status blank and does not count it as failed.
inline constexpr int kUncheckableStatus = -1;

// A file address: 200 when the file or folder exists and may be read, 403 when it exists but may
// not be read, 404 when it does not exist.
inline constexpr int kLocalFileFound = 200;
inline constexpr int kLocalFileUnreadable = 403;
inline constexpr int kLocalFileMissing = 404;

// The status, 0 when no answer came, or kUncheckableStatus. Runs on a probe's thread; the abort
// flag ends a network request early (0).
int ProbeStatus(const QByteArray& address, const ProxyLogin& proxy, int timeoutSeconds,
                const std::atomic<bool>* abort = nullptr);

} // namespace lumora
