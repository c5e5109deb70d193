/*
 * Answers every request inside one pre-routing handler, which records the request and then settles
 * on 407, 502, 404 or a stored reply, so httplib's own routing is never reached. The handler runs
 * on the server's threads while a test reads the results from its own, which is why m_requests is
 * only touched under m_mutex. m_replies has no such lock, so replies have to be added before
 * start(). The destructor stops the server and joins the listening thread, because the handler
 * uses this object's members.
 */
#include "tests/support/localproxy.h"

#include <chrono>
#include <httplib.h>

namespace lumora::test {

// The expected header is built once and compared as a whole: user "u" with password "p" gives
// "Basic dTpw".
LocalProxy::LocalProxy(std::string host, std::string user, std::string password)
    : m_host(std::move(host)),
      m_authorization("Basic " + QByteArray::fromStdString(user + ':' + password).toBase64().toStdString()),
      m_server(std::make_unique<httplib::Server>()) {
    m_server->set_pre_routing_handler([this](const httplib::Request& request, httplib::Response& response) {
        Request seen;
        seen.target = request.target;
        seen.authorized = request.get_header_value("Proxy-Authorization") == m_authorization;
        // Both name themselves alike (the status checks send the engine's User-Agent); libcurl
        // accepts anything, the engine says what it wants.
        seen.fromEngine = request.get_header_value("Accept") != "*/*";
        {
            std::lock_guard lock(m_mutex);
            m_requests.push_back(seen);
        }
        const std::string origin = "http://" + m_host;
        const auto reply = request.target.rfind(origin, 0) == 0
                               ? m_replies.find(request.target.substr(origin.size()))
                               : m_replies.end();
        // Credentials are checked before the host, so a request without them gets 407 whatever it
        // asks for.
        if (!seen.authorized) {
            response.status = 407;
            response.set_header("Proxy-Authenticate", "Basic realm=\"fixture\"");
            response.set_content("<html><body>Proxy authentication required</body></html>", "text/html");
        } else if (request.target.rfind(origin + '/', 0) != 0) {
            response.status = 502;
            response.set_content("not served here", "text/plain");
        } else if (reply == m_replies.end()) {
            response.status = 404;
            response.set_content("<html><body>Not found</body></html>", "text/html");
        } else {
            response.status = reply->second.status;
            response.set_content(reply->second.body.toStdString(), reply->second.contentType);
        }
        return httplib::Server::HandlerResponse::Handled;
    });
}

LocalProxy::~LocalProxy() {
    m_server->stop();
    if (m_thread.joinable())
        m_thread.join();
}

void LocalProxy::addReply(const std::string& target, const Reply& reply) {
    m_replies[target] = reply;
}

bool LocalProxy::start() {
    m_port = m_server->bind_to_any_port("127.0.0.1");
    if (m_port <= 0)
        return false;
    m_thread = std::thread([this] { m_server->listen_after_bind(); });
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // listen_after_bind() blocks its own thread, so this one polls until the loop runs, for five
    // seconds at most.
    while (!m_server->is_running() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return m_server->is_running();
}

QByteArray LocalProxy::address() const {
    return "http://127.0.0.1:" + QByteArray::number(m_port);
}

QByteArray LocalProxy::url(const std::string& path) const {
    return QByteArray::fromStdString("http://" + m_host + path);
}

std::vector<LocalProxy::Request> LocalProxy::requests() const {
    std::lock_guard lock(m_mutex);
    return m_requests;
}

int LocalProxy::count(const std::string& path, bool fromEngine) const {
    const std::string target = "http://" + m_host + path;
    std::lock_guard lock(m_mutex);
    int n = 0;
    // Each match adds 1. A first try that was answered with 407 is left out, so a challenge
    // followed by an authorized retry counts once.
    for (const Request& request : m_requests)
        n += request.authorized && request.fromEngine == fromEngine && request.target == target;
    return n;
}

int LocalProxy::engineRequests(const std::string& path) const {
    return count(path, true);
}

int LocalProxy::libcurlRequests(const std::string& path) const {
    return count(path, false);
}

} // namespace lumora::test
