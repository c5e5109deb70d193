#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <sys/types.h>
#include <vector>

class QSocketNotifier;

// The commands from the workbench to a worker travel as frames over the worker's Unix-domain socket:
// a 32-bit little-endian tag, a 32-bit little-endian byte length and the data. The worker answers
// every frame it has handled with the single byte 0x06, and the sender waits for that byte, so a
// command has been acted on when its send returns true.
namespace lumora {

inline constexpr quint32 kLoadTag = 0x44414F4C; // "LOAD" in memory
inline constexpr quint32 kQuitTag = 0x54495551; // "QUIT" in memory
inline constexpr char kFrameAnswer = 0x06;
inline constexpr qsizetype kFrameHeaderSize = 8;
// A load command is a URL of at most 512 bytes, a folder path and a few short values; a longer
// frame is refused before anything is allocated for it.
inline constexpr quint32 kMaxFrameDataSize = 64 * 1024;

struct Frame {
    quint32 tag = 0;
    QByteArray data;

    bool operator==(const Frame&) const = default;
};

// The frame bytes; empty when the data is longer than kMaxFrameDataSize.
QByteArray EncodeFrame(quint32 tag, QByteArrayView data);

// The quit command's data: a 32-bit zero.
QByteArray QuitCommandData();

enum class FrameStatus {
    Incomplete, // more bytes are needed
    Complete,   // a frame was taken off the front of the buffer
    TooLong,    // the header announces more than kMaxFrameDataSize bytes
};

// Takes the first whole frame off the front of the received bytes.
FrameStatus TakeFrame(QByteArray& received, Frame& frame);

// The worker's end: listens on its slot socket and hands every complete frame to the handler, then
// answers 0x06. Runs on the thread's Qt event loop (also in nested loops), and only peers of the
// same user are served. The handler may close the listener.
class WorkerListener : public QObject {
public:
    using FrameHandler = std::function<void(const Frame&)>;

    explicit WorkerListener(FrameHandler handler, QObject* parent = nullptr);
    ~WorkerListener() override;

    // Removes a stale socket of ours at the path, then binds and listens with mode 0600. False when
    // the path is too long, is taken by something that is not our socket, or cannot be bound.
    bool listen(const QString& socketPath);
    // Stops listening, drops the connections and removes the socket file if it is still ours.
    void close();
    bool isListening() const { return listenFd_ >= 0; }
    qsizetype connectionCount() const { return static_cast<qsizetype>(connections_.size()); }

private:
    struct Connection;

    void acceptPending();
    void readFrom(const std::shared_ptr<Connection>& connection);
    void drop(const std::shared_ptr<Connection>& connection);

    FrameHandler handler_;
    QString path_;
    int listenFd_ = -1;
    dev_t socketDevice_ = 0;
    ino_t socketInode_ = 0;
    QSocketNotifier* listenNotifier_ = nullptr;
    std::vector<std::shared_ptr<Connection>> connections_;
};

// The workbench's end of one connection to a worker.
class WorkerConnection {
public:
    // Connects to the socket at the path. Refuses a path that is not a socket owned by the current
    // user and a listener that runs as another user. Empty when nobody listens there.
    static std::optional<WorkerConnection> Connect(const QString& socketPath);

    WorkerConnection(WorkerConnection&& other) noexcept;
    WorkerConnection& operator=(WorkerConnection&& other) noexcept;
    WorkerConnection(const WorkerConnection&) = delete;
    WorkerConnection& operator=(const WorkerConnection&) = delete;
    ~WorkerConnection();

    // Writes one frame and waits for the worker's 0x06. True when it came within the time.
    bool send(quint32 tag, QByteArrayView data, int timeoutMs);

    // The same without waiting, for callers on an event loop: post() writes the frame and is true
    // when it went out whole (a command frame fits a fresh socket's buffer); the answer is then
    // read with takeAnswer() once the descriptor is readable.
    bool post(quint32 tag, QByteArrayView data);
    enum class Answer {
        Pending,  // nothing to read yet
        Received, // the worker handled the frame
        Failed,   // the worker closed the connection, or answered something else
    };
    Answer takeAnswer();
    int descriptor() const { return fd_; }

private:
    explicit WorkerConnection(int fd) : fd_(fd) {}

    int fd_ = -1;
};

// One connection, one frame, one answer.
bool SendFrame(const QString& socketPath, quint32 tag, QByteArrayView data, int timeoutMs);

// One connection, one frame, no waiting for the answer. True when the frame went out whole.
bool PostFrame(const QString& socketPath, quint32 tag, QByteArrayView data);

// Removes the socket file a killed worker left behind: only a socket of ours that refuses
// connections. True when it was removed.
bool RemoveStaleSocket(const QString& socketPath);

} // namespace lumora
