/*
 * Carries command frames between two processes of the same user over a Unix-domain stream socket.
 * A sender connects, writes tag, length and data, and gets one byte back once the receiver's
 * handler has returned. On the receiving side, acceptPending() admits peers, and readFrom()
 * collects bytes, cuts frames off the buffer and runs the handler; both are driven by socket
 * notifiers. The handler may close the listener or run a nested event loop, so connections are
 * held by shared pointer and checked again after the handler returns. All descriptors are
 * non-blocking; only WorkerConnection::send() waits, up to its deadline.
 */
#include "common/workerchannel.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QSocketNotifier>
#include <QtEndian>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <utility>

namespace lumora {

namespace {

// Same-user peers only, so this merely keeps a runaway client from using up descriptors.
constexpr size_t kMaxConnections = 16;
// Connections the kernel queues while the event loop is busy; with the queue full, a client's
// connect fails instead of waiting.
constexpr int kListenBacklog = 8;

// Refuses a path that does not fit instead of cutting it short. The test is >= so that a zero byte
// remains at the end: where sun_path has 108 bytes, as on Linux, the longest path is 107. A zero
// byte inside the path is refused because lstat() and unlink() would stop at it.
bool SocketAddress(const QString& path, sockaddr_un& address) {
    const QByteArray bytes = QFile::encodeName(path);
    std::memset(&address, 0, sizeof address);
    address.sun_family = AF_UNIX;
    if (bytes.isEmpty() || bytes.contains('\0') ||
        static_cast<size_t>(bytes.size()) >= sizeof address.sun_path)
        return false;
    std::memcpy(address.sun_path, bytes.constData(), static_cast<size_t>(bytes.size()));
    return true;
}

sockaddr* AsSockaddr(sockaddr_un& address) {
    return reinterpret_cast<sockaddr*>(&address);
}

// The kernel supplies these credentials, not the peer, and the query works at both ends of a
// connection. A failed query counts as a different user.
bool PeerIsSameUser(int fd) {
    ucred credentials{};
    socklen_t length = sizeof credentials;
    return ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &length) == 0 &&
           credentials.uid == ::geteuid();
}

bool IsOurSocket(const struct stat& info) {
    return S_ISSOCK(info.st_mode) && info.st_uid == ::geteuid();
}

// Waits until the descriptor is ready for the events or the deadline passes.
bool WaitFor(int fd, short events, const QDeadlineTimer& deadline) {
    // The remaining time is worked out again on each pass, so interrupting signals do not lengthen
    // the wait. After the deadline poll() gets 0 and still reports a descriptor that is ready now.
    for (;;) {
        pollfd entry{fd, events, 0};
        const int result = ::poll(&entry, 1, static_cast<int>(deadline.remainingTime()));
        // A hang-up or socket error also counts as ready; the caller's next send or recv then
        // reports it.
        if (result > 0)
            return true;
        if (result == 0 || errno != EINTR)
            return false;
    }
}

} // namespace

QByteArray EncodeFrame(quint32 tag, QByteArrayView data) {
    // Empty can only mean refused, since a frame without data still has its 8 header bytes; send()
    // and post() rely on this.
    if (data.size() > static_cast<qsizetype>(kMaxFrameDataSize))
        return {};
    QByteArray frame(kFrameHeaderSize, Qt::Uninitialized);
    qToLittleEndian<quint32>(tag, frame.data());
    qToLittleEndian<quint32>(static_cast<quint32>(data.size()), frame.data() + 4);
    frame.append(data);
    return frame;
}

QByteArray QuitCommandData() {
    return QByteArray(4, '\0');
}

// Without a whole frame both arguments stay untouched, so the caller can append bytes and try
// again. With a length field of 4 a frame takes 12 bytes: 11 received give Incomplete, 15 give
// Complete and leave 3 for the next call.
FrameStatus TakeFrame(QByteArray& received, Frame& frame) {
    if (received.size() < kFrameHeaderSize)
        return FrameStatus::Incomplete;
    const quint32 length = qFromLittleEndian<quint32>(received.constData() + 4);
    // Comes before the completeness test, so an oversized length is reported from the header alone
    // instead of asking for more bytes.
    if (length > kMaxFrameDataSize)
        return FrameStatus::TooLong;
    if (received.size() - kFrameHeaderSize < static_cast<qsizetype>(length))
        return FrameStatus::Incomplete;
    frame.tag = qFromLittleEndian<quint32>(received.constData());
    frame.data = received.mid(kFrameHeaderSize, length);
    received.remove(0, kFrameHeaderSize + length);
    return FrameStatus::Complete;
}

// --- The worker's end --------------------------------------------------------------------------

struct WorkerListener::Connection {
    int fd = -1;
    // The start of a frame that has not arrived whole waits here for the next readFrom().
    QByteArray received;
    // Deleted later, never at once: its own signal may be the one running.
    QSocketNotifier* notifier = nullptr;
};

WorkerListener::WorkerListener(FrameHandler handler, QObject* parent)
    : QObject(parent), handler_(std::move(handler)) {
}

WorkerListener::~WorkerListener() {
    close();
}

bool WorkerListener::listen(const QString& socketPath) {
    // Makes a repeated call a fresh start. The members are set only after the last step that can
    // fail, so a false result leaves the listener closed.
    close();
    sockaddr_un address;
    if (!SocketAddress(socketPath, address))
        return false;
    // Only a socket of ours is taken to be stale; anything else at the path stays and wins.
    struct stat existing {};
    // lstat() looks at the entry itself, so a symbolic link is refused even when it points to a
    // socket.
    if (::lstat(address.sun_path, &existing) == 0 &&
        (!IsOurSocket(existing) || ::unlink(address.sun_path) != 0))
        return false;

    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    // The socket file is born 0600, so no other user can connect even for a moment.
    const mode_t oldMask = ::umask(0177);
    const bool bound = ::bind(fd, AsSockaddr(address), sizeof address) == 0;
    ::umask(oldMask);
    // The device and inode recorded here let close() tell this socket file from a later one at the
    // same path.
    struct stat created {};
    if (!bound || ::chmod(address.sun_path, 0600) != 0 || ::lstat(address.sun_path, &created) != 0 ||
        ::listen(fd, kListenBacklog) != 0) {
        if (bound)
            ::unlink(address.sun_path);
        ::close(fd);
        return false;
    }
    listenFd_ = fd;
    path_ = socketPath;
    socketDevice_ = created.st_dev;
    socketInode_ = created.st_ino;
    listenNotifier_ = new QSocketNotifier(fd, QSocketNotifier::Read, this);
    QObject::connect(listenNotifier_, &QSocketNotifier::activated, this, [this] { acceptPending(); });
    return true;
}

void WorkerListener::close() {
    while (!connections_.empty())
        drop(connections_.back());
    // A second close(), such as the destructor's after an explicit one, ends here.
    if (listenFd_ < 0)
        return;
    // Disabled before the descriptor is closed, because its number may be reused. Deletion is
    // deferred because close() may be called by the handler, beneath this notifier's own signal.
    listenNotifier_->setEnabled(false);
    listenNotifier_->disconnect();
    listenNotifier_->deleteLater();
    listenNotifier_ = nullptr;
    ::close(listenFd_);
    listenFd_ = -1;
    // A later listener of the same slot may have taken the path meanwhile; its socket stays.
    sockaddr_un address;
    struct stat now {};
    if (SocketAddress(path_, address) && ::lstat(address.sun_path, &now) == 0 &&
        now.st_dev == socketDevice_ && now.st_ino == socketInode_)
        ::unlink(address.sun_path);
    path_.clear();
}

void WorkerListener::acceptPending() {
    // The handler run by readFrom() may close the listener, so the descriptor is tested before
    // every accept.
    while (listenFd_ >= 0) {
        const int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0)
            return;
        if (!PeerIsSameUser(fd) || connections_.size() >= kMaxConnections) {
            ::close(fd);
            continue;
        }
        auto connection = std::make_shared<Connection>();
        connection->fd = fd;
        connection->notifier = new QSocketNotifier(fd, QSocketNotifier::Read, this);
        // The lambda owns nothing, so drop() can release the connection while its notifier still
        // awaits deletion.
        std::weak_ptr<Connection> weak = connection;
        QObject::connect(connection->notifier, &QSocketNotifier::activated, this, [this, weak] {
            if (const auto alive = weak.lock())
                readFrom(alive);
        });
        connections_.push_back(connection);
        // The sender writes its frame right after connecting and waits for the answer; reading
        // now spares it a pass of the event loop, which may be a long one.
        readFrom(connection);
    }
}

// Drains the socket, handles the whole frames, and only then acts on the end of the stream, so a
// peer that posts a frame and closes at once still has it handled. Callers pass a shared pointer
// of their own, which keeps the connection alive if the handler drops it.
void WorkerListener::readFrom(const std::shared_ptr<Connection>& connection) {
    bool ended = false;
    char buffer[4096];
    for (;;) {
        const ssize_t count = ::recv(connection->fd, buffer, sizeof buffer, 0);
        if (count > 0) {
            connection->received.append(buffer, count);
            continue;
        }
        if (count < 0 && errno == EINTR)
            continue;
        // Would-block only means that nothing more is there for now; end of stream or another
        // error ends the connection.
        ended = count == 0 || (errno != EAGAIN && errno != EWOULDBLOCK);
        break;
    }

    Frame frame;
    for (;;) {
        const FrameStatus status = TakeFrame(connection->received, frame);
        if (status == FrameStatus::TooLong) {
            drop(connection);
            return;
        }
        if (status == FrameStatus::Incomplete)
            break;
        // No second frame of this connection may run inside a nested event loop of the handler.
        connection->notifier->setEnabled(false);
        handler_(frame);
        if (connection->fd < 0)
            return; // the handler closed the listener
        ::send(connection->fd, &kFrameAnswer, 1, MSG_NOSIGNAL);
        // Bytes that arrived meanwhile are still in the socket, so the notifier fires for them
        // once enabled.
        connection->notifier->setEnabled(true);
    }
    if (ended)
        drop(connection);
}

void WorkerListener::drop(const std::shared_ptr<Connection>& connection) {
    if (connection->notifier) {
        connection->notifier->setEnabled(false);
        connection->notifier->disconnect();
        connection->notifier->deleteLater();
        connection->notifier = nullptr;
    }
    if (connection->fd >= 0)
        ::close(connection->fd);
    // The mark by which readFrom() notices that the handler closed the listener.
    connection->fd = -1;
    // Must stay last: close() passes a reference to the vector's own element, which ends here.
    std::erase(connections_, connection);
}

// --- The workbench's end -----------------------------------------------------------------------

std::optional<WorkerConnection> WorkerConnection::Connect(const QString& socketPath) {
    sockaddr_un address;
    struct stat info {};
    if (!SocketAddress(socketPath, address) || ::lstat(address.sun_path, &info) != 0 || !IsOurSocket(info))
        return std::nullopt;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return std::nullopt;
    // A Unix-domain connect never stays pending: it succeeds, or nobody accepts (refused, or a full
    // backlog), which is the same as a worker not found yet.
    if (::connect(fd, AsSockaddr(address), sizeof address) != 0 || !PeerIsSameUser(fd)) {
        ::close(fd);
        return std::nullopt;
    }
    return WorkerConnection(fd);
}

// The source is left with -1, so only one destructor closes the descriptor.
WorkerConnection::WorkerConnection(WorkerConnection&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {
}

WorkerConnection& WorkerConnection::operator=(WorkerConnection&& other) noexcept {
    // Without this test a self-move would close the descriptor and then keep its number.
    if (this != &other) {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
}

WorkerConnection::~WorkerConnection() {
    if (fd_ >= 0)
        ::close(fd_);
}

// One deadline covers both the writing and the wait for the answer. False after a timeout does not
// prove that the worker ignored the frame, which may already have been written.
bool WorkerConnection::send(quint32 tag, QByteArrayView data, int timeoutMs) {
    const QByteArray frame = EncodeFrame(tag, data);
    if (fd_ < 0 || frame.isEmpty())
        return false;
    // A negative time becomes 0, because -1 would create a deadline that never passes.
    const QDeadlineTimer deadline(std::max(timeoutMs, 0));
    qsizetype written = 0;
    // A frame can reach 65,544 bytes and may go out in pieces; written marks where to resume.
    while (written < frame.size()) {
        const ssize_t count = ::send(fd_, frame.constData() + written,
                                     static_cast<size_t>(frame.size() - written), MSG_NOSIGNAL);
        if (count > 0) {
            written += count;
            continue;
        }
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) && WaitFor(fd_, POLLOUT, deadline))
            continue;
        return false;
    }
    for (;;) {
        switch (takeAnswer()) {
        case Answer::Received:
            return true;
        case Answer::Failed:
            return false;
        case Answer::Pending:
            if (!WaitFor(fd_, POLLIN, deadline))
                return false;
            // Leaves only the switch; the loop then reads the answer or finds the connection
            // closed.
            break;
        }
    }
}

bool WorkerConnection::post(quint32 tag, QByteArrayView data) {
    const QByteArray frame = EncodeFrame(tag, data);
    if (fd_ < 0 || frame.isEmpty())
        return false;
    for (;;) {
        const ssize_t count = ::send(fd_, frame.constData(), static_cast<size_t>(frame.size()), MSG_NOSIGNAL);
        if (count < 0 && errno == EINTR)
            continue;
        // A full buffer or a partial write counts as failure; there is no second attempt for the
        // rest.
        return count == frame.size();
    }
}

WorkerConnection::Answer WorkerConnection::takeAnswer() {
    if (fd_ < 0)
        return Answer::Failed;
    for (;;) {
        char answer = 0;
        const ssize_t count = ::recv(fd_, &answer, 1, 0);
        // Takes a single byte, so answers to several frames are collected one call at a time.
        if (count == 1)
            return answer == kFrameAnswer ? Answer::Received : Answer::Failed;
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            return Answer::Pending;
        return Answer::Failed;
    }
}

bool SendFrame(const QString& socketPath, quint32 tag, QByteArrayView data, int timeoutMs) {
    std::optional<WorkerConnection> connection = WorkerConnection::Connect(socketPath);
    return connection && connection->send(tag, data, timeoutMs);
}

bool PostFrame(const QString& socketPath, quint32 tag, QByteArrayView data) {
    std::optional<WorkerConnection> connection = WorkerConnection::Connect(socketPath);
    return connection && connection->post(tag, data);
}

bool RemoveStaleSocket(const QString& socketPath) {
    sockaddr_un address;
    struct stat info {};
    if (!SocketAddress(socketPath, address) || ::lstat(address.sun_path, &info) != 0 || !IsOurSocket(info))
        return false;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    // Only a refusal shows that nobody listens; a full backlog fails with another error and leaves
    // the file alone. errno is read before close() can change it.
    const bool refused = ::connect(fd, AsSockaddr(address), sizeof address) != 0 && errno == ECONNREFUSED;
    ::close(fd);
    return refused && ::unlink(address.sun_path) == 0;
}

} // namespace lumora
