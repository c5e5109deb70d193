#include "localwebserver.h"

#include <chrono>
#include <httplib.h>

namespace lumora::test {

LocalWebServer::LocalWebServer() : m_server(std::make_unique<httplib::Server>()) {
    m_server->set_logger([this](const httplib::Request& request, const httplib::Response&) {
        std::lock_guard lock(m_mutex);
        ++m_requests[request.path];
    });
}

LocalWebServer::~LocalWebServer() {
    m_server->stop();
    if (m_thread.joinable())
        m_thread.join();
}

void LocalWebServer::addPage(const std::string& path, const QByteArray& body,
                             const std::string& contentType) {
    m_server->Get(
        path, [body = body.toStdString(), contentType](const httplib::Request&, httplib::Response& reply) {
            reply.set_content(body, contentType);
        });
}

bool LocalWebServer::start() {
    m_port = m_server->bind_to_any_port("127.0.0.1");
    if (m_port <= 0)
        return false;
    m_thread = std::thread([this] { m_server->listen_after_bind(); });
    // stop() only takes effect once the loop runs; a server that never starts counts as failed.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!m_server->is_running() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return m_server->is_running();
}

QUrl LocalWebServer::url(const QString& path) const {
    return QUrl(u"http://127.0.0.1:" % QString::number(m_port) % path);
}

QUrl LocalWebServer::urlOnLocalhost(const QString& path) const {
    return QUrl(u"http://localhost:" % QString::number(m_port) % path);
}

int LocalWebServer::requestCount(const std::string& path) const {
    std::lock_guard lock(m_mutex);
    const auto found = m_requests.find(path);
    return found == m_requests.end() ? 0 : found->second;
}

} // namespace lumora::test
