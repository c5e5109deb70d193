/*
 * Gets a page's status or downloads a file into place, and hands the same arguments on to the
 * proxy-capable functions when the environment names a proxy for the scheme. Both entry points
 * make that choice first, then turn the address into a checked URL. A plain http status is read
 * from a blocking socket; the other requests are Qt replies whose signals set local flags while a
 * nested event loop runs. That loop also delivers the calling thread's other events, so its
 * handlers can run in the middle of a request. Apart from the caller's abort flag, a request's
 * state is local to its call.
 */
#include "worker/directrequest.h"

#include "common/requestaddress.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSaveFile>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>
#include <memory>

namespace lumora {

namespace {

// How often a running request looks at its abort flag and its time limit.
constexpr int kAbortCheckMs = 20;
constexpr int kMostRedirections = 5;

bool IsWebScheme(const QString& scheme) {
    return scheme == u"http" || scheme == u"https";
}

// The address as it goes out; an invalid address for anything but http and https.
QUrl RequestUrlOf(const QByteArray& address) {
    // Strict parsing makes a malformed address invalid instead of having QUrl repair it into
    // another one.
    const QUrl url = QUrl::fromEncoded(RequestAddress(QString::fromUtf8(address)), QUrl::StrictMode);
    return url.isValid() && IsWebScheme(url.scheme()) && !url.host().isEmpty() ? url : QUrl();
}

QNetworkRequest NewRequest(const QUrl& url, int timeoutSeconds, const QByteArray& userAgent) {
    QNetworkRequest request(url);
    // Qt's transfer timeout counts time without any bytes moving, so a slow but steady transfer
    // outlasts it; RunUntil holds the limit on the total time.
    request.setTransferTimeout(timeoutSeconds * 1000);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    if (!userAgent.isEmpty())
        request.setHeader(QNetworkRequest::UserAgentHeader, userAgent);
    return request;
}

// Runs the calling thread's events until `done` says so, the time limit has passed or the abort
// flag is set; false for the two last.
bool RunUntil(QEventLoop& loop, const std::function<bool()>& done, int timeoutSeconds,
              const std::atomic<bool>* abort) {
    QElapsedTimer elapsed;
    elapsed.start();
    const auto stopped = [&] {
        // The long long factor makes the product 64 bits wide before it is compared with
        // elapsed().
        return (abort && abort->load(std::memory_order_acquire)) ||
               elapsed.elapsed() >= timeoutSeconds * 1000LL;
    };
    // Setting the abort flag raises no event, so without this timer the loop would sleep on until
    // network traffic happened to wake it.
    QTimer check;
    check.setInterval(kAbortCheckMs);
    QObject::connect(&check, &QTimer::timeout, &loop, [&] {
        if (done() || stopped())
            loop.quit();
    });
    check.start();
    // Tested before the loop starts, because a quit() that comes before exec() has no effect on
    // it.
    if (!done() && !stopped())
        loop.exec();
    // An abort or a passed limit wins even when done() holds by now.
    return done() && !stopped();
}

// The longest status line read.
constexpr qint64 kMostStatusLineBytes = 8192;

// The status of a plain http address, asked on a connection of its own in the calling thread
// with the request that libcurl sends for a status check (its headers in its order), and read
// from the answer's status line; the connection is closed then. Empty when no status line came.
std::optional<int> PlainHttpStatus(const QUrl& url, int timeoutSeconds, const std::atomic<bool>* abort,
                                   const QByteArray& userAgent) {
    QElapsedTimer elapsed;
    elapsed.start();
    const auto stopped = [&] {
        return (abort && abort->load(std::memory_order_acquire)) ||
               elapsed.elapsed() >= timeoutSeconds * 1000LL;
    };
    QTcpSocket socket;
    socket.connectToHost(url.host(QUrl::FullyEncoded), quint16(url.port(80)));
    while (socket.state() != QAbstractSocket::ConnectedState) {
        if (stopped() ||
            (!socket.waitForConnected(kAbortCheckMs) && socket.state() == QAbstractSocket::UnconnectedState))
            return std::nullopt;
    }
    QByteArray host = url.host(QUrl::FullyEncoded).toUtf8();
    // QUrl gives an IPv6 host without its brackets, but the Host header needs them to tell the
    // address from a port: "::1" becomes "[::1]".
    if (host.contains(':'))
        host = '[' + host + ']';
    // The default port stays out of the header: "a:80" is sent as "a", "a:8080" in full.
    if (url.port() != -1 && url.port() != 80)
        host += ':' + QByteArray::number(url.port());
    QByteArray target = url.path(QUrl::FullyEncoded).toUtf8();
    if (target.isEmpty())
        target = "/";
    // hasQuery() is also true for an empty query, so "/p?" keeps its question mark. A fragment is
    // left out, as it is not part of an HTTP request.
    if (url.hasQuery())
        target += '?' + url.query(QUrl::FullyEncoded).toUtf8();
    QByteArray request = "GET " + target + " HTTP/1.1\r\nHost: " + host + "\r\n";
    if (!userAgent.isEmpty()) {
        QByteArray agent = userAgent;
        // A line break inside the value would end the header and turn the rest into a line of its
        // own.
        agent.replace('\r', ' ').replace('\n', ' ');
        request += "User-Agent: " + agent + "\r\n";
    }
    request += "Accept: */*\r\nCache-Control: no-cache\r\nPragma: no-cache\r\n\r\n";
    socket.write(request);
    // A slice that runs out while the socket is still connected just leads to the next look at the
    // abort flag and the limit.
    while (socket.bytesToWrite() > 0) {
        if (stopped() ||
            (!socket.waitForBytesWritten(kAbortCheckMs) && socket.state() != QAbstractSocket::ConnectedState))
            return std::nullopt;
    }
    QByteArray answer;
    while (!answer.contains("\r\n") && answer.size() < kMostStatusLineBytes) {
        if (stopped())
            return std::nullopt;
        // A server may close right after answering: what is still buffered is taken, so a complete
        // status line counts even then.
        if (!socket.waitForReadyRead(kAbortCheckMs) && socket.state() != QAbstractSocket::ConnectedState) {
            answer += socket.readAll();
            break;
        }
        answer += socket.readAll();
    }
    // The rest of the answer is not wanted, so the connection is dropped without waiting for it.
    socket.abort();
    // "HTTP/1.1 200 OK": the three digits after the version.
    const qsizetype lineEnd = answer.indexOf("\r\n");
    // "HTTP/1.1 404 Not Found" splits into "HTTP/1.1", "404", "Not" and "Found"; the reason may be
    // missing, so two parts are enough. Without a line end the number could be cut short, and the
    // answer is refused.
    const QList<QByteArray> parts = answer.left(lineEnd < 0 ? answer.size() : lineEnd).split(' ');
    if (lineEnd < 0 || parts.size() < 2 || !parts[0].startsWith("HTTP/") || parts[1].size() != 3)
        return std::nullopt;
    bool ok = false;
    const int status = parts[1].toInt(&ok);
    return ok ? std::optional<int>(status) : std::nullopt;
}

} // namespace

bool GoesStraightToServer(const QByteArray& address) {
    // An address without a scheme counts as http, as for the other requests.
    const QString scheme = QUrl::fromEncoded(RequestAddress(QString::fromUtf8(address))).scheme();
    return !ProxyEnvironment::Read().proxyForScheme(scheme.isEmpty() ? QStringLiteral("http") : scheme);
}

std::optional<int> RequestPageStatus(const QByteArray& address, const ProxyLogin& proxy, int timeoutSeconds,
                                     const std::atomic<bool>* abort, const QByteArray& userAgent) {
    if (!GoesStraightToServer(address))
        return RequestHttpStatus(address, proxy, timeoutSeconds, abort, userAgent);
    const QUrl url = RequestUrlOf(address);
    if (!url.isValid())
        return std::nullopt;
    if (url.scheme() == u"http")
        return PlainHttpStatus(url, timeoutSeconds, abort, userAgent);
    QNetworkAccessManager network;
    // Without this the manager would fall back on the application's proxy, against the choice made
    // above.
    network.setProxy(QNetworkProxy::NoProxy);
    // A redirection is itself the answer: a 301 is returned as 301.
    network.setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
    QNetworkRequest request = NewRequest(url, timeoutSeconds, userAgent);
    request.setRawHeader("Cache-Control", "no-cache");
    request.setRawHeader("Pragma", "no-cache");
    QEventLoop loop;
    // The manager is the reply's parent. Declared after it, the reply is deleted first; the other
    // way round it would be deleted twice.
    std::unique_ptr<QNetworkReply> reply(network.get(request));
    bool headersIn = false;
    bool finished = false;
    QObject::connect(reply.get(), &QNetworkReply::metaDataChanged, &loop, [&] {
        headersIn = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid();
        if (headersIn)
            loop.quit();
    });
    QObject::connect(reply.get(), &QNetworkReply::finished, &loop, [&] {
        finished = true;
        loop.quit();
    });
    const bool answered = RunUntil(
        loop, [&] { return headersIn || finished; }, timeoutSeconds, abort);
    // Error statuses such as 404 are answers too. The attribute stays invalid when the request
    // ended without one, for example on a refused connection.
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    reply->abort();
    if (!answered || !status.isValid())
        return std::nullopt;
    return status.toInt();
}

bool DownloadSmallFile(const QByteArray& address, const QString& fileName, const ProxyLogin& proxy,
                       int timeoutSeconds, qint64 maxBytes, const std::atomic<bool>* abort,
                       QByteArray* contentType, const QByteArray& userAgent) {
    if (!GoesStraightToServer(address))
        return DownloadToFile(address, fileName, proxy, timeoutSeconds, maxBytes, abort, contentType,
                              userAgent);
    // Cleared first, so that an early return leaves no type from a former call.
    if (contentType)
        contentType->clear();
    const QUrl url = RequestUrlOf(address);
    if (!url.isValid())
        return false;
    // QSaveFile writes to a temporary file and replaces the target in commit(); a failed download
    // leaves an existing file as it was.
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QNetworkAccessManager network;
    network.setProxy(QNetworkProxy::NoProxy);
    // Qt waits at each redirection until redirectAllowed() is emitted, which gives the handler
    // below its say on the target.
    network.setRedirectPolicy(QNetworkRequest::UserVerifiedRedirectPolicy);
    QNetworkRequest request = NewRequest(url, timeoutSeconds, userAgent);
    request.setMaximumRedirectsAllowed(kMostRedirections);
    QEventLoop loop;
    std::unique_ptr<QNetworkReply> reply(network.get(request));
    bool finished = false;
    bool failed = false;
    qint64 received = 0;
    // Only http and https are followed, between each other either way.
    QObject::connect(reply.get(), &QNetworkReply::redirected, &loop, [&](const QUrl& target) {
        if (IsWebScheme(target.scheme()))
            Q_EMIT reply->redirectAllowed();
        else
            failed = true;
    });
    QObject::connect(reply.get(), &QNetworkReply::readyRead, &loop, [&] {
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        const QByteArray data = reply->readAll();
        // The body of an error page is read but dropped, so that it is neither written nor
        // counted.
        if (status < 200 || status >= 300)
            return;
        received += data.size();
        // The size is checked before the write: with maxBytes 100, the 100th byte is still
        // accepted and a 101st fails the download.
        if (received > maxBytes || file.write(data) != data.size())
            failed = true;
        if (failed)
            loop.quit();
    });
    QObject::connect(reply.get(), &QNetworkReply::finished, &loop, [&] {
        finished = true;
        loop.quit();
    });
    const bool ended = RunUntil(
        loop, [&] { return finished || failed; }, timeoutSeconds, abort);
    if (ended && !failed) {
        // What came after the last readyRead.
        const QByteArray rest = reply->readAll();
        received += rest.size();
        if (received > maxBytes || file.write(rest) != rest.size())
            failed = true;
    }
    // Set whenever the header came, even if the download then fails.
    if (contentType && reply->hasRawHeader("Content-Type"))
        *contentType = reply->rawHeader("Content-Type");
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // Evaluated before abort(), which can itself set an error on the reply.
    const bool whole =
        ended && !failed && reply->error() == QNetworkReply::NoError && status >= 200 && status < 300;
    // abort() can emit finished, whose handler writes to the locals above, so they must still
    // exist here.
    reply->abort();
    if (!whole) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

} // namespace lumora
