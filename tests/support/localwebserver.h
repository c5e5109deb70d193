#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace httplib {
class Server;
}

namespace lumora::test {

// One fixed answer of the test server.
struct Reply {
    int status = 200;
    QByteArray body;
    std::string contentType = "text/html; charset=utf-8";
    std::vector<std::pair<std::string, std::string>> headers;
    int delayMs = 0; // the answer waits this long (a slow server), or until the server stops
    // A server that refuses clients which do not say who they are: 403 without a User-Agent.
    bool needsUserAgent = false;
};

// A page whose content a test changes while the server runs.
class ChangingPage {
public:
    void set(const QByteArray& body) {
        std::lock_guard lock(mutex_);
        body_ = body;
    }
    QByteArray get() const {
        std::lock_guard lock(mutex_);
        return body_;
    }

private:
    mutable std::mutex mutex_;
    QByteArray body_;
};

// An HTTP server on 127.0.0.1 at a free port, serving fixed answers, for the tests that load
// pages. Answers are added before start(); the server stops when the object goes.
class LocalWebServer {
public:
    LocalWebServer();
    ~LocalWebServer();

    void addPage(const std::string& path, const QByteArray& body,
                 const std::string& contentType = "text/html; charset=utf-8");
    void addReply(const std::string& path, const Reply& reply);
    // An HTML page that answers what `page` holds at the time of each request.
    void addChangingPage(const std::string& path, std::shared_ptr<ChangingPage> page);
    // A redirection answer (301, 302, ...) to the target.
    void addRedirect(const std::string& path, int status, const std::string& target);
    bool start();

    int port() const { return m_port; }
    // The page's address on 127.0.0.1 or, for a second origin of the same server, on localhost.
    QUrl url(const QString& path) const;
    QUrl urlOnLocalhost(const QString& path) const;

    // How often a path was asked for.
    int requestCount(const std::string& path) const;
    // How often a path and query were asked for in the form the client sent them: "/a%20b.html".
    int targetCount(const std::string& target) const;
    // The User-Agent headers of the requests for a path, in the order they came ("" for none).
    std::vector<std::string> userAgents(const std::string& path) const;

private:
    // Delayed answers wait on this, so that stopping the server never waits for them.
    struct Delays {
        std::mutex mutex;
        std::condition_variable stopped;
        bool stopping = false;
    };

    std::shared_ptr<Delays> m_delays = std::make_shared<Delays>();
    std::unique_ptr<httplib::Server> m_server;
    std::thread m_thread;
    int m_port = -1;
    mutable std::mutex m_mutex;
    std::map<std::string, int> m_requests;
    std::map<std::string, int> m_targets;
    std::map<std::string, std::vector<std::string>> m_userAgents;
};

} // namespace lumora::test
