/*
 * Holds a small FTP conversation over blocking sockets, on a thread of its own. The constructor
 * opens the listener and starts the thread, which accepts one control connection after another and
 * hands each to Serve. Serve reads a command per line and answers it until QUIT or an empty line.
 * File contents and listings travel over a second socket, opened by EPSV or PASV and used up by
 * the next transfer. The files, folders and port are filled in before the thread starts, so it
 * finds them complete.
 */
#include "tests/checker/localftpserver.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace lumora::test {

namespace {

// A listening socket on 127.0.0.1 and a port of the system's choice.
int Listen(int* port) {
    const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // The braces leave the port at 0, which makes bind choose a free one. getsockname then writes
    // the chosen port back into the same structure, in network byte order, hence the ntohs.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ::bind(listener, reinterpret_cast<sockaddr*>(&address), length);
    ::listen(listener, 8);
    ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
    *port = ntohs(address.sin_port);
    // The caller owns the socket and has to close it.
    return listener;
}

void Send(int socket, const QByteArray& bytes) {
    // With MSG_NOSIGNAL, sending to a client that has hung up returns an error instead of raising
    // SIGPIPE, which would end the whole test process.
    [[maybe_unused]] const ssize_t sent =
        ::send(socket, bytes.constData(), size_t(bytes.size()), MSG_NOSIGNAL);
}

// One command line without its line end; empty when the client has gone.
QByteArray ReadLine(int socket) {
    QByteArray line;
    char c = 0;
    // Reading one byte at a time takes nothing beyond the line end, so a following command stays
    // in the socket for the next call.
    while (::recv(socket, &c, 1, 0) == 1) {
        if (c == '\n')
            return line.endsWith('\r') ? line.chopped(1) : line;
        line.append(c);
    }
    // A line cut short by the end of the connection is dropped, and Serve takes the empty result
    // as the end of the conversation.
    return {};
}

// A name that starts with a slash replaces the folder. Otherwise /pub and a.txt give /pub/a.txt,
// and the root counts as empty so that the result is /a.txt and not //a.txt.
QByteArray Joined(const QByteArray& folder, const QByteArray& name) {
    if (name.startsWith('/'))
        return name;
    return (folder == "/" ? QByteArray() : folder) + '/' + name;
}

} // namespace

LocalFtpServer::LocalFtpServer(QMap<QByteArray, QByteArray> files, QSet<QByteArray> folders)
    : files_(std::move(files)), folders_(std::move(folders)) {
    // The root is a folder even if the caller names none, so changing to it succeeds.
    folders_.insert("/");
    // The listener must exist before the thread begins to accept on it, and its port is known
    // before anyone can ask for a url.
    listener_ = Listen(&port_);
    thread_ = std::thread([this] {
        for (;;) {
            const int connection = ::accept(listener_, nullptr, nullptr);
            // A failing accept is how the thread ends, brought about by the destructor.
            if (connection < 0)
                return;
            Serve(connection);
            ::close(connection);
        }
    });
}

// The shutdown wakes the thread from a blocking accept, which closing the descriptor alone does
// not do on Linux. The join then waits for the thread, and so for the end of a connection still
// being served.
LocalFtpServer::~LocalFtpServer() {
    ::shutdown(listener_, SHUT_RDWR);
    ::close(listener_);
    thread_.join();
}

QByteArray LocalFtpServer::url(const QByteArray& path) const {
    return "ftp://127.0.0.1:" + QByteArray::number(port_) + path;
}

void LocalFtpServer::Serve(int connection) {
    Send(connection, "220 ready\r\n");
    QByteArray folder = "/";
    // Listener for the next data connection, or -1 when there is none. It serves one transfer, and
    // another EPSV or PASV replaces it.
    int passive = -1;
    const auto sendData = [&](const QByteArray& bytes) {
        Send(connection, "150 here it comes\r\n");
        const int data = passive < 0 ? -1 : ::accept(passive, nullptr, nullptr);
        // In FTP's stream mode the closing of the data connection marks the end of the data, so it
        // comes before the 226 reply.
        if (data >= 0) {
            Send(data, bytes);
            ::close(data);
        }
        if (passive >= 0)
            ::close(passive);
        passive = -1;
        Send(connection, "226 done\r\n");
    };
    for (;;) {
        const QByteArray line = ReadLine(connection);
        if (line.isEmpty())
            break;
        // Only the first space separates, so "retr a b.txt" gives the command RETR and the
        // argument "a b.txt".
        const qsizetype space = line.indexOf(' ');
        const QByteArray command = (space < 0 ? line : line.left(space)).toUpper();
        const QByteArray argument = space < 0 ? QByteArray() : line.mid(space + 1);
        if (command == "USER") {
            Send(connection, "331 password please\r\n");
        } else if (command == "PASS") {
            Send(connection, argument == "wrong" ? "530 login incorrect\r\n" : "230 logged in\r\n");
        } else if (command == "PWD") {
            Send(connection, "257 \"" + folder + "\"\r\n");
        } else if (command == "CWD") {
            const QByteArray target = Joined(folder, argument);
            // The current folder changes only after the lookup succeeds, so a refused CWD leaves
            // it as it was.
            if (folders_.contains(target)) {
                folder = target;
                Send(connection, "250 ok\r\n");
            } else {
                Send(connection, "550 no such folder\r\n");
            }
        } else if (command == "EPSV" || command == "PASV") {
            if (passive >= 0)
                ::close(passive);
            int port = 0;
            passive = Listen(&port);
            // EPSV reports the port as one number, PASV as two bytes: port 50000 becomes 195,80,
            // since 195 * 256 + 80 = 50000.
            if (command == "EPSV")
                Send(connection, "229 passive (|||" + QByteArray::number(port) + "|)\r\n");
            else
                Send(connection, "227 passive (127,0,0,1," + QByteArray::number(port / 256) + ',' +
                                     QByteArray::number(port % 256) + ")\r\n");
        } else if (command == "TYPE") {
            Send(connection, "200 ok\r\n");
        } else if (command == "SIZE") {
            const QByteArray path = Joined(folder, argument);
            Send(connection, files_.contains(path) ? "213 " + QByteArray::number(files_[path].size()) + "\r\n"
                                                   : QByteArray("550 no such file\r\n"));
        } else if (command == "RETR") {
            const QByteArray path = Joined(folder, argument);
            if (files_.contains(path))
                sendData(files_[path]);
            else
                Send(connection, "550 no such file\r\n");
        } else if (command == "LIST" || command == "NLST") {
            // LIST and NLST give the same plain answer, bare file names with one on each line:
            // /pub/a.txt appears as a.txt. The argument is not used.
            QByteArray listing;
            for (auto it = files_.cbegin(); it != files_.cend(); ++it) {
                if (it.key().startsWith(folder))
                    listing += it.key().mid(it.key().lastIndexOf('/') + 1) + "\r\n";
            }
            sendData(listing);
        } else if (command == "QUIT") {
            Send(connection, "221 bye\r\n");
            break;
        } else {
            Send(connection, "502 not here\r\n");
        }
    }
    // A client may ask for a passive port and leave without a transfer, so a listener can still be
    // open here.
    if (passive >= 0)
        ::close(passive);
}

} // namespace lumora::test
