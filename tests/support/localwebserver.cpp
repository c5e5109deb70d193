#include "tests/support/localwebserver.h"

#include <QStringBuilder>
#include <chrono>
#include <httplib.h>

namespace lumora::test {
namespace {
// Enough for ten probes or ten engines (several connections each) at once.
constexpr size_t kServerThreads = 64;
} // namespace

LocalWebServer::LocalWebServer() : m_server(std::make_unique<httplib::Server>()) {
    // Slow and never-answering replies each hold a server thread. With the library's default of
    // eight, ten probes of such pages could leave a quick page queued behind them, so a test's
    // outcome would hang on which connection the server happened to accept first.
    m_server->new_task_queue = [] {
        return new httplib::ThreadPool(kServerThreads);
    };
    // A request counts when it arrives, before its answer (which may be a slow one).
    m_server->set_pre_routing_handler([this](const httplib::Request& request, httplib::Response&) {
        std::lock_guard lock(m_mutex);
        ++m_requests[request.path];
        ++m_targets[request.target];
        m_userAgents[request.path].push_back(request.get_header_value("User-Agent"));
        return httplib::Server::HandlerResponse::Unhandled;
    });
}

LocalWebServer::~LocalWebServer() {
    {
        std::lock_guard lock(m_delays->mutex);
        m_delays->stopping = true;
    }
    m_delays->stopped.notify_all();
    m_server->stop();
    if (m_thread.joinable())
        m_thread.join();
}

void LocalWebServer::addPage(const std::string& path, const QByteArray& body,
                             const std::string& contentType) {
    addReply(path, Reply{200, body, contentType, {}, 0});
}

void LocalWebServer::addReply(const std::string& path, const Reply& reply) {
    m_server->Get(path,
                  [reply, delays = m_delays](const httplib::Request& request, httplib::Response& response) {
                      if (reply.needsUserAgent && request.get_header_value("User-Agent").empty()) {
                          response.status = 403;
                          response.set_content("<html><body>Who are you?</body></html>", "text/html");
                          return;
                      }
                      if (reply.delayMs > 0) {
                          std::unique_lock lock(delays->mutex);
                          delays->stopped.wait_for(lock, std::chrono::milliseconds(reply.delayMs),
                                                   [&] { return delays->stopping; });
                      }
                      response.status = reply.status;
                      for (const auto& [name, value] : reply.headers)
                          response.set_header(name, value);
                      response.set_content(reply.body.toStdString(), reply.contentType);
                  });
}

void LocalWebServer::addChangingPage(const std::string& path, std::shared_ptr<ChangingPage> page) {
    m_server->Get(path, [page](const httplib::Request&, httplib::Response& response) {
        response.set_content(page->get().toStdString(), "text/html; charset=utf-8");
    });
}

void LocalWebServer::addRedirect(const std::string& path, int status, const std::string& target) {
    addReply(path, Reply{status, QByteArray("moved"), "text/plain", {{"Location", target}}, 0});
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

int LocalWebServer::targetCount(const std::string& target) const {
    std::lock_guard lock(m_mutex);
    const auto found = m_targets.find(target);
    return found == m_targets.end() ? 0 : found->second;
}

std::vector<std::string> LocalWebServer::userAgents(const std::string& path) const {
    std::lock_guard lock(m_mutex);
    const auto found = m_userAgents.find(path);
    return found == m_userAgents.end() ? std::vector<std::string>() : found->second;
}

} // namespace lumora::test
