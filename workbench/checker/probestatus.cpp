/*
 * Finds one status number for an address by routing it on its scheme. ProbeStatus gets the scheme
 * from SchemeOf, passes web and FTP addresses to the network requests together with the proxy,
 * time limit and abort flag, and has LocalFileStatus look at the disk for file addresses. Nothing
 * is kept between calls, so probe threads share no state here.
 */
#include "workbench/checker/probestatus.h"

#include <QDir>
#include <QFileInfo>
#include <QUrl>
#include <cctype>

namespace lumora {

namespace {

// The scheme in lower case; empty when the address names none (libcurl then takes http).
QByteArray SchemeOf(const QByteArray& address) {
    const qsizetype colon = address.indexOf(':');
    if (colon <= 0)
        return {};
    const QByteArray scheme = address.left(colon).toLower();
    if (!std::isalpha(static_cast<unsigned char>(scheme[0])))
        return {};
    for (char c : scheme) {
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '+' && c != '-' && c != '.')
            return {};
    }
    return scheme;
}

int LocalFileStatus(const QByteArray& address) {
    const QUrl url(QString::fromUtf8(address));
    const QString host = url.host();
    if (!url.isValid() || (!host.isEmpty() && host.compare(u"localhost", Qt::CaseInsensitive) != 0))
        return kUncheckableStatus; // a file of another computer
    const QString path = url.path();
    if (!QDir::isAbsolutePath(path))
        return kUncheckableStatus;
    const QFileInfo file(path);
    if (!file.exists())
        return kLocalFileMissing;
    return file.isReadable() ? kLocalFileFound : kLocalFileUnreadable;
}

} // namespace

int ProbeStatus(const QByteArray& address, const ProxyLogin& proxy, int timeoutSeconds,
                const std::atomic<bool>* abort) {
    const QByteArray scheme = SchemeOf(address);
    if (scheme.isEmpty() || scheme == "http" || scheme == "https")
        return RequestHttpStatus(address, proxy, timeoutSeconds, abort).value_or(0);
    if (scheme == "ftp" || scheme == "ftps")
        return RequestFtpStatus(address, proxy, timeoutSeconds, abort).value_or(0);
    if (scheme == "file")
        return LocalFileStatus(address);
    return kUncheckableStatus;
}

} // namespace lumora
