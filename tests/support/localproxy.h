#pragma once

#include "tests/support/localwebserver.h"

#include <QByteArray>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace httplib {
class Server;
}

namespace lumora::test {

// An HTTP proxy on 127.0.0.1 at a free port for the tests of the proxy: it asks for Basic
// authentication (407 with Proxy-Authenticate) and, given the right user name and password,
// answers itself for the one host it serves, a name that resolves nowhere (the engine never
// sends a loopback address to a proxy, so a name is what shows that it used one). Any other host
// gets 502. It remembers every request that reached it.
class LocalProxy {
public:
    struct Request {
        std::string target; // the address as the client sent it, encoded
        bool authorized = false;
        bool fromEngine = false; // the engine names the types it accepts; libcurl accepts "*/*"
    };

    LocalProxy(std::string host, std::string user, std::string password);
    ~LocalProxy();

    // An answer for a path (and query) of the host, as the client sends it, encoded.
    void addReply(const std::string& target, const Reply& reply);
    bool start();

    int port() const { return m_port; }
    // The proxy as a proxy variable names it: "http://127.0.0.1:port".
    QByteArray address() const;
    // The host's address for a path: "http://host" + path.
    QByteArray url(const std::string& path) const;

    std::vector<Request> requests() const;
    // How many authorized requests for the path came from the engine, and how many from libcurl.
    int engineRequests(const std::string& path) const;
    int libcurlRequests(const std::string& path) const;

private:
    int count(const std::string& path, bool fromEngine) const;

    std::string m_host;
    std::string m_authorization;
    std::map<std::string, Reply> m_replies;
    std::unique_ptr<httplib::Server> m_server;
    std::thread m_thread;
    int m_port = -1;
    mutable std::mutex m_mutex;
    std::vector<Request> m_requests;
};

} // namespace lumora::test
