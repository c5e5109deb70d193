#pragma once

#include "common/netrequest.h"

#include <QByteArray>
#include <QString>
#include <atomic>
#include <optional>

// The worker's status checks and icon downloads. A request that the environment sends straight to
// the server (no proxy variable names a proxy for its scheme) goes through Qt's network stack,
// which the browser engine has loaded already; one that goes through a proxy is made by
// netrequest.h, which loads its HTTP library on its first request. Both ask in the same terms:
// the address in the form RequestAddress gives it, http and https only, the same time limits,
// abort flag and User-Agent, and the answers mean the same.
namespace lumora {

// Whether requests for the address go straight to the server: no usable proxy is named for its
// scheme (a host that no_proxy lists still counts as proxied here: netrequest.h decides on it).
bool GoesStraightToServer(const QByteArray& address);

// As RequestHttpStatus: a GET that always goes to the server on a connection of its own, without
// following a redirection, stopped once the headers are in. A plain http address is asked on a
// socket of the calling thread (the status line is all that is read), an https one through Qt's
// network stack.
std::optional<int> RequestPageStatus(const QByteArray& address, const ProxyLogin& proxy, int timeoutSeconds,
                                     const std::atomic<bool>* abort, const QByteArray& userAgent);

// As DownloadToFile: follows up to five redirections between http and https addresses; the file
// is written only when the last answer has a success status and its whole body, at most maxBytes,
// arrived.
bool DownloadSmallFile(const QByteArray& address, const QString& fileName, const ProxyLogin& proxy,
                       int timeoutSeconds, qint64 maxBytes, const std::atomic<bool>* abort,
                       QByteArray* contentType, const QByteArray& userAgent);

} // namespace lumora
