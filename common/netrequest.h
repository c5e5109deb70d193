#pragma once

#include "common/proxyenvironment.h"

#include <QByteArray>
#include <QString>
#include <atomic>
#include <optional>

// HTTP requests of both programs through libcurl: the status of an address and the download of a
// small file. Any thread may make them; the first one opens libcurl (curllibrary.h). Only http and
// https are spoken, also after a redirection; the status of an FTP address is asked for on its own.
//
// Every address goes out in the form RequestAddress gives it, the one that the browser engine
// loads: spaces and other characters outside RFC 3986 percent-encoded, the host in IDNA form.
// The request goes through the proxy that the standard environment variables name for it
// (ProxyEnvironment), as the engine's requests do, or straight to the server when they name none.
// The proxy gets the given user name and password, or when none is given those written into the
// variable; they go to the proxy only, never into an address.
namespace lumora {

// Asks the server for the address's status: a GET that always goes to the server, on a fresh
// connection, without following a redirection; the transfer stops when the headers are in. The
// status number, 0 when the answer held none; empty when no answer came (no connection, a
// refused address, the time limit, or the abort flag set by another thread). A user agent given
// goes out in the User-Agent header (some servers refuse a request without one); none sends no
// such header.
std::optional<int> RequestHttpStatus(const QByteArray& address, const ProxyLogin& proxy, int timeoutSeconds,
                                     const std::atomic<bool>* abort = nullptr,
                                     const QByteArray& userAgent = {});

// What an FTP check answers, in the terms of an HTTP status.
inline constexpr int kFtpFound = 200;        // the file or folder is there
inline constexpr int kFtpNotFound = 404;     // the server has no such file or folder for the user
inline constexpr int kFtpLoginRefused = 401; // the server refused the login

// Asks an FTP server (ftp or ftps) for the file or folder at the address: its first bytes are
// requested and the transfer stops there. kFtpFound, kFtpNotFound or kFtpLoginRefused; empty when
// no answer came (no connection, the time limit, the abort flag) or the server's answer says
// neither. No proxy is used: the environment's variables name none for FTP.
std::optional<int> RequestFtpStatus(const QByteArray& address, const ProxyLogin& proxy, int timeoutSeconds,
                                    const std::atomic<bool>* abort = nullptr);

// Downloads the address into the file, following redirections, and keeps at most maxBytes of it
// (a longer answer fails). The file is created only when the server answered with a success
// status and the whole body arrived; false otherwise, leaving no file behind. The content type
// that the last answer named, if any, goes to *contentType. The user agent as for RequestHttpStatus.
bool DownloadToFile(const QByteArray& address, const QString& fileName, const ProxyLogin& proxy,
                    int timeoutSeconds, qint64 maxBytes, const std::atomic<bool>* abort = nullptr,
                    QByteArray* contentType = nullptr, const QByteArray& userAgent = {});

} // namespace lumora
