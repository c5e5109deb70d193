#include "common/netrequest.h"

#include "common/curllibrary.h"
#include "common/requestaddress.h"

#include <QSaveFile>
#include <QUrl>
#include <memory>

namespace lumora {

namespace {

struct CurlDeleter {
    void operator()(CURL* curl) const { Curl()->easyCleanup(curl); }
};
using CurlHandle = std::unique_ptr<CURL, CurlDeleter>;

struct HeaderListDeleter {
    void operator()(curl_slist* list) const { Curl()->slistFreeAll(list); }
};
using HeaderList = std::unique_ptr<curl_slist, HeaderListDeleter>;

// libcurl calls this repeatedly during a transfer, and a nonzero result makes it give up with an
// error. A null flag means that the request cannot be aborted.
int AbortWhenAsked(void* flag, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    const auto* abort = static_cast<const std::atomic<bool>*>(flag);
    return abort && abort->load(std::memory_order_acquire) ? 1 : 0;
}

// The proxy of the address, chosen from the environment as the browser engine chooses it; the
// user name and password go to the proxy only. libcurl keeps copies of the texts it is given.
void ChooseProxy(const CurlLibrary& curl, CURL* c, const QByteArray& address, const ProxyLogin& given) {
    const ProxyEnvironment environment = ProxyEnvironment::Read();
    // libcurl takes an address without a scheme for http.
    const QString scheme = QUrl::fromEncoded(address).scheme();
    const std::optional<ProxyServer> proxy =
        environment.proxyForScheme(scheme.isEmpty() ? QStringLiteral("http") : scheme);
    if (!proxy) {
        curl.easySetopt(c, CURLOPT_PROXY, "");
        return;
    }
    curl.easySetopt(c, CURLOPT_PROXY, proxy->address().constData());
    curl.easySetopt(c, CURLOPT_NOPROXY, environment.noProxy.constData());
    const ProxyLogin login = environment.loginFor(proxy->host, given);
    if (!login.user.isEmpty()) {
        curl.easySetopt(c, CURLOPT_PROXYUSERNAME, login.user.constData());
        curl.easySetopt(c, CURLOPT_PROXYPASSWORD, login.password.constData());
    }
}

constexpr const char* kHttpProtocols = "http,https";

// The settings every request shares: the address in its request form, protocols, proxy, time
// limit, no signals, the abort flag.
CurlHandle NewRequest(const QByteArray& address, const ProxyLogin& proxy, int timeoutSeconds,
                      const std::atomic<bool>* abort, const QByteArray& userAgent = {},
                      const char* protocols = kHttpProtocols) {
    const CurlLibrary* curl = Curl();
    if (!curl)
        return {};
    CurlHandle request(curl->easyInit());
    if (!request)
        return request;
    CURL* c = request.get();
    const QByteArray requestAddress = RequestAddress(QString::fromUtf8(address));
    curl->easySetopt(c, CURLOPT_URL, requestAddress.constData());
    curl->easySetopt(c, CURLOPT_PROTOCOLS_STR, protocols);
    curl->easySetopt(c, CURLOPT_REDIR_PROTOCOLS_STR, kHttpProtocols);
    curl->easySetopt(c, CURLOPT_NOSIGNAL, 1L);
    curl->easySetopt(c, CURLOPT_TIMEOUT, long(timeoutSeconds));
    curl->easySetopt(c, CURLOPT_CONNECTTIMEOUT, long(timeoutSeconds));
    ChooseProxy(*curl, c, requestAddress, proxy);
    curl->easySetopt(c, CURLOPT_NOPROGRESS, 0L);
    curl->easySetopt(c, CURLOPT_XFERINFOFUNCTION, &AbortWhenAsked);
    curl->easySetopt(c, CURLOPT_XFERINFODATA, const_cast<std::atomic<bool>*>(abort));
    // libcurl copies the text.
    if (!userAgent.isEmpty())
        curl->easySetopt(c, CURLOPT_USERAGENT, userAgent.constData());
    return request;
}

// Runs when the first body bytes arrive and ends the transfer there with CURLE_WRITE_ERROR. A
// response with an empty body does not get here and ends with CURLE_OK, so callers have to accept
// both results.
size_t StopAtBody(char*, size_t, size_t, void*) {
    return CURL_WRITEFUNC_ERROR;
}

// A status question: one request on a connection of its own, not following a redirection, that
// ends at the first byte of the body.
void AskOnce(const CurlLibrary& curl, CURL* c) {
    curl.easySetopt(c, CURLOPT_FOLLOWLOCATION, 0L);
    curl.easySetopt(c, CURLOPT_FRESH_CONNECT, 1L);
    curl.easySetopt(c, CURLOPT_FORBID_REUSE, 1L);
    curl.easySetopt(c, CURLOPT_WRITEFUNCTION, &StopAtBody);
}

struct Download {
    QSaveFile* file;
    qint64 maxBytes;
    qint64 received = 0;
    bool tooLong = false;
};

size_t WriteToFile(char* data, size_t size, size_t count, void* target) {
    auto* download = static_cast<Download*>(target);
    const qint64 length = qint64(size * count);
    download->received += length;
    // The count includes the block at hand, so the block that crosses the limit is not written at
    // all: with maxBytes 100 and 90 received, a block of 20 makes 110 and stops the transfer.
    // Exactly 100 bytes pass.
    if (download->received > download->maxBytes) {
        download->tooLong = true;
        return CURL_WRITEFUNC_ERROR;
    }
    // A short write, for example on a full disk, is reported as an error and ends the transfer.
    return download->file->write(data, length) == length ? size_t(length) : CURL_WRITEFUNC_ERROR;
}

} // namespace

std::optional<int> RequestHttpStatus(const QByteArray& address, const ProxyLogin& proxy, int timeoutSeconds,
                                     const std::atomic<bool>* abort, const QByteArray& userAgent) {
    CurlHandle request = NewRequest(address, proxy, timeoutSeconds, abort, userAgent);
    if (!request)
        return std::nullopt;
    const CurlLibrary& curl = *Curl();
    CURL* c = request.get();
    HeaderList headers(curl.slistAppend(nullptr, "Cache-Control: no-cache"));
    headers.reset(curl.slistAppend(headers.release(), "Pragma: no-cache"));
    curl.easySetopt(c, CURLOPT_HTTPHEADER, headers.get());
    AskOnce(curl, c);
    const CURLcode result = curl.easyPerform(c);
    // Stopping at the first body byte ends the transfer with a write error: the headers are in.
    if (result != CURLE_OK && result != CURLE_WRITE_ERROR)
        return std::nullopt;
    if (abort && abort->load(std::memory_order_acquire))
        return std::nullopt;
    long status = 0;
    if (curl.easyGetinfo(c, CURLINFO_RESPONSE_CODE, &status) != CURLE_OK)
        status = 0;
    if (result == CURLE_WRITE_ERROR && status == 0)
        return std::nullopt;
    return int(status);
}

std::optional<int> RequestFtpStatus(const QByteArray& address, const ProxyLogin& proxy, int timeoutSeconds,
                                    const std::atomic<bool>* abort) {
    // The environment names no proxy for FTP: the request goes to the server.
    CurlHandle request = NewRequest(address, proxy, timeoutSeconds, abort, {}, "ftp,ftps");
    if (!request)
        return std::nullopt;
    const CurlLibrary& curl = *Curl();
    CURL* c = request.get();
    AskOnce(curl, c);
    const CURLcode result = curl.easyPerform(c);
    if (abort && abort->load(std::memory_order_acquire))
        return std::nullopt;
    switch (result) {
    case CURLE_OK:
    case CURLE_WRITE_ERROR: // the file (or the folder's listing) began to arrive, or it is empty
        return kFtpFound;
    case CURLE_REMOTE_FILE_NOT_FOUND: // no such file
    case CURLE_REMOTE_ACCESS_DENIED:  // no such folder, or none the user may enter
    case CURLE_FTP_COULDNT_RETR_FILE: // a file the server will not give
        return kFtpNotFound;
    case CURLE_LOGIN_DENIED:
        return kFtpLoginRefused;
    default:
        return std::nullopt;
    }
}

bool DownloadToFile(const QByteArray& address, const QString& fileName, const ProxyLogin& proxy,
                    int timeoutSeconds, qint64 maxBytes, const std::atomic<bool>* abort,
                    QByteArray* contentType, const QByteArray& userAgent) {
    CurlHandle request = NewRequest(address, proxy, timeoutSeconds, abort, userAgent);
    if (!request)
        return false;
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    Download download{&file, maxBytes};
    const CurlLibrary& curl = *Curl();
    CURL* c = request.get();
    curl.easySetopt(c, CURLOPT_FOLLOWLOCATION, 1L);
    curl.easySetopt(c, CURLOPT_MAXREDIRS, 5L);
    curl.easySetopt(c, CURLOPT_FAILONERROR, 1L);
    curl.easySetopt(c, CURLOPT_WRITEFUNCTION, &WriteToFile);
    curl.easySetopt(c, CURLOPT_WRITEDATA, &download);
    const CURLcode result = curl.easyPerform(c);
    if (contentType) {
        const char* type = nullptr;
        if (curl.easyGetinfo(c, CURLINFO_CONTENT_TYPE, &type) == CURLE_OK && type)
            *contentType = QByteArray(type);
        else
            contentType->clear();
    }
    if (result != CURLE_OK) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

} // namespace lumora
