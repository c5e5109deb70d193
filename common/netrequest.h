#pragma once

#include <QByteArray>
#include <QString>
#include <atomic>
#include <optional>

// HTTP requests of both programs through libcurl: the status of an address and the download of a
// small file. Only http and https are spoken, also after a redirection. Without a proxy user the
// request goes straight to the server; with one, it goes through the proxy that the standard
// environment variables name (http_proxy, https_proxy, no_proxy), and the user name and password
// go to that proxy only, never into an address.
namespace lumora {

struct ProxyLogin {
    QByteArray user;
    QByteArray password;
};

// Makes libcurl ready for use from any thread. Call it once on the main thread before the first
// request (both programs do it at start-up); later calls do nothing.
void InitNetworkRequests();

// Asks the server for the address's status: a GET that always goes to the server, on a fresh
// connection, without following a redirection; the transfer stops when the headers are in. The
// status number, 0 when the answer held none; empty when no answer came (no connection, a
// refused address, the time limit, or the abort flag set by another thread).
std::optional<int> RequestHttpStatus(const QByteArray& address, const ProxyLogin& proxy, int timeoutSeconds,
                                     const std::atomic<bool>* abort = nullptr);

// Downloads the address into the file, following redirections, and keeps at most maxBytes of it
// (a longer answer fails). The file is created only when the server answered with a success
// status and the whole body arrived; false otherwise, leaving no file behind.
bool DownloadToFile(const QByteArray& address, const QString& fileName, const ProxyLogin& proxy,
                    int timeoutSeconds, qint64 maxBytes, const std::atomic<bool>* abort = nullptr);

} // namespace lumora
