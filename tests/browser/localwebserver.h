#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>
#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace httplib {
class Server;
}

namespace lumora::test {

// An HTTP server on 127.0.0.1 at a free port, serving fixed pages, for the browser tests.
// Pages are added before start(); the server stops when the object goes.
class LocalWebServer {
public:
    LocalWebServer();
    ~LocalWebServer();

    void addPage(const std::string& path, const QByteArray& body,
                 const std::string& contentType = "text/html; charset=utf-8");
    bool start();

    // The page's address on 127.0.0.1 or, for a second origin of the same server, on localhost.
    QUrl url(const QString& path) const;
    QUrl urlOnLocalhost(const QString& path) const;

    // How often a path was asked for.
    int requestCount(const std::string& path) const;

private:
    std::unique_ptr<httplib::Server> m_server;
    std::thread m_thread;
    int m_port = -1;
    mutable std::mutex m_mutex;
    std::map<std::string, int> m_requests;
};

} // namespace lumora::test
