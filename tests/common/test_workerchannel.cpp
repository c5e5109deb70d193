#include "common/workerchannel.h"
#include "tests/support/printbytes.h"
#include "tests/support/tempfolder.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QThread>
#include <atomic>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace lumora {
namespace {

// Runs the event loop until the condition holds; the bound only keeps a broken test from hanging.
bool PumpUntil(const std::function<bool()>& done, int boundMs = 10000) {
    const QDeadlineTimer deadline(boundMs);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents();
        QThread::msleep(2);
    }
    return true;
}

sockaddr_un AddressOf(const QString& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray bytes = QFile::encodeName(path);
    std::memcpy(address.sun_path, bytes.constData(), static_cast<size_t>(bytes.size()));
    return address;
}

// A plain client or server socket, without any of the checks under test.
int RawConnect(const QString& path) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address = AddressOf(path);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

int RawListen(const QString& path) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address = AddressOf(path);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(fd, 4) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// What the peer sends back within the time: 1 with the byte, 0 when it closed the connection (a
// reset included), -1 on silence.
int ReadAnswer(int fd, char& answer, int timeoutMs) {
    pollfd entry{fd, POLLIN, 0};
    if (::poll(&entry, 1, timeoutMs) <= 0)
        return -1;
    return ::recv(fd, &answer, 1, 0) == 1 ? 1 : 0;
}

bool IsSocketFile(const QString& path) {
    struct stat info {};
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 && S_ISSOCK(info.st_mode);
}

TEST(Frame, EncodesTagLengthAndData) {
    EXPECT_EQ(EncodeFrame(kLoadTag, "ab"), QByteArray("LOAD\x02\0\0\0ab", 10));
    EXPECT_EQ(EncodeFrame(kQuitTag, QuitCommandData()), QByteArray("QUIT\x04\0\0\0\0\0\0\0", 12));
    EXPECT_EQ(EncodeFrame(7, QByteArray(300, 'x')).mid(4, 4), QByteArray("\x2c\x01\0\0", 4));
    EXPECT_EQ(EncodeFrame(kLoadTag, QByteArray(kMaxFrameDataSize, 'x')).size(),
              kFrameHeaderSize + kMaxFrameDataSize);
    EXPECT_TRUE(EncodeFrame(kLoadTag, QByteArray(kMaxFrameDataSize + 1, 'x')).isEmpty());
}

TEST(Frame, TakenWholeFromTheFrontOfTheReceivedBytes) {
    const QByteArray stream =
        EncodeFrame(kLoadTag, "first") + EncodeFrame(kQuitTag, "") + EncodeFrame(9, "third");
    // Byte by byte, as a slow socket might deliver them.
    QByteArray received;
    QList<Frame> frames;
    for (const char byte : stream) {
        received.append(byte);
        Frame frame;
        while (TakeFrame(received, frame) == FrameStatus::Complete)
            frames.append(frame);
    }
    ASSERT_EQ(frames.size(), 3);
    EXPECT_EQ(frames[0], (Frame{kLoadTag, "first"}));
    EXPECT_EQ(frames[1], (Frame{kQuitTag, ""}));
    EXPECT_EQ(frames[2], (Frame{9, "third"}));
    EXPECT_TRUE(received.isEmpty());
}

TEST(Frame, AHostileLengthIsRefusedFromTheHeaderAlone) {
    QByteArray received("LOAD\xff\xff\xff\xff", 8);
    Frame frame;
    EXPECT_EQ(TakeFrame(received, frame), FrameStatus::TooLong);
    QByteArray justTooLong = EncodeFrame(kLoadTag, "").left(4);
    justTooLong.append(QByteArray("\x01\x00\x01\x00", 4)); // 65537
    EXPECT_EQ(TakeFrame(justTooLong, frame), FrameStatus::TooLong);
    QByteArray largest = EncodeFrame(kLoadTag, QByteArray(kMaxFrameDataSize, 'x')).left(100);
    EXPECT_EQ(TakeFrame(largest, frame), FrameStatus::Incomplete);
}

class Channel : public ::testing::Test {
protected:
    QString path() const { return folder.file(QStringLiteral("worker.sock")); }

    test::TempFolder folder;
    QList<Frame> frames;
    WorkerListener listener{[this](const Frame& frame) {
        frames.append(frame);
    }};
};

TEST_F(Channel, ACommandIsAnsweredAfterTheWorkerHandledIt) {
    std::atomic<bool> loadAnswered{false};
    bool answerCameDuringHandler = false;
    WorkerListener slow([&](const Frame& frame) {
        frames.append(frame);
        // An answer sent ahead of the handler would reach the sender while this waits.
        const QDeadlineTimer wait(100);
        while (frame.tag == kLoadTag && !wait.hasExpired() && !answerCameDuringHandler)
            answerCameDuringHandler = loadAnswered.load();
    });
    ASSERT_TRUE(slow.listen(path()));
    std::atomic<bool> done{false};
    bool quitAnswered = false;
    std::thread sender([&] {
        loadAnswered = SendFrame(path(), kLoadTag, "the command", 5000);
        quitAnswered = SendFrame(path(), kQuitTag, QuitCommandData(), 5000);
        done = true;
    });
    EXPECT_TRUE(PumpUntil([&] { return done.load(); }));
    sender.join();

    EXPECT_TRUE(loadAnswered);
    EXPECT_TRUE(quitAnswered);
    EXPECT_FALSE(answerCameDuringHandler);
    ASSERT_EQ(frames.size(), 2);
    EXPECT_EQ(frames[0], (Frame{kLoadTag, "the command"}));
    EXPECT_EQ(frames[1], (Frame{kQuitTag, QuitCommandData()}));
    EXPECT_TRUE(PumpUntil([&] { return slow.connectionCount() == 0; })) << "finished connections stay open";
}

// The worker does slow work between passes of its event loop; a command already sent when the
// connection is accepted must not wait for the next pass.
TEST_F(Channel, AFrameSentWithTheConnectionIsHandledInThePassThatAcceptsIt) {
    ASSERT_TRUE(listener.listen(path()));
    const int fd = RawConnect(path());
    ASSERT_GE(fd, 0);
    const QByteArray frame = EncodeFrame(kLoadTag, "sent at once");
    ASSERT_EQ(::send(fd, frame.constData(), size_t(frame.size()), 0), frame.size());

    QCoreApplication::processEvents();
    ASSERT_EQ(frames.size(), 1);
    EXPECT_EQ(frames[0], (Frame{kLoadTag, "sent at once"}));
    char answer = 0;
    EXPECT_EQ(ReadAnswer(fd, answer, 1000), 1);
    EXPECT_EQ(answer, kFrameAnswer);
    ::close(fd);
}

TEST_F(Channel, FramesSplitOrBatchedOnOneConnection) {
    ASSERT_TRUE(listener.listen(path()));
    const int fd = RawConnect(path());
    ASSERT_GE(fd, 0);
    const QByteArray first = EncodeFrame(kLoadTag, "one");
    ASSERT_EQ(::send(fd, first.constData(), 5, 0), 5);
    PumpUntil([&] { return listener.connectionCount() == 1; });
    QCoreApplication::processEvents();
    EXPECT_TRUE(frames.isEmpty());
    const QByteArray rest = first.mid(5) + EncodeFrame(kQuitTag, QuitCommandData());
    ASSERT_EQ(::send(fd, rest.constData(), static_cast<size_t>(rest.size()), 0), rest.size());

    EXPECT_TRUE(PumpUntil([&] { return frames.size() == 2; }));
    char answers[2] = {};
    for (char& answer : answers)
        EXPECT_EQ(ReadAnswer(fd, answer, 5000), 1);
    EXPECT_EQ(QByteArray(answers, 2), QByteArray("\x06\x06"));
    EXPECT_EQ(frames.value(0), (Frame{kLoadTag, "one"}));
    ::close(fd);
}

TEST_F(Channel, AnOversizedFrameEndsTheConnectionUnhandled) {
    ASSERT_TRUE(listener.listen(path()));
    const int fd = RawConnect(path());
    ASSERT_GE(fd, 0);
    const QByteArray header("LOAD\x00\x00\x00\x40", 8); // 1 GiB announced
    ASSERT_EQ(::send(fd, header.constData(), 8, 0), 8);
    char answer = 0;
    int got = -1;
    PumpUntil([&] { return (got = ReadAnswer(fd, answer, 0)) >= 0; });
    EXPECT_EQ(got, 0) << "the listener should have closed the connection";
    EXPECT_TRUE(frames.isEmpty());
    ::close(fd);
}

TEST_F(Channel, TheHandlerMayCloseTheListener) {
    WorkerListener closing([&](const Frame& frame) {
        frames.append(frame);
        closing.close();
    });
    ASSERT_TRUE(closing.listen(path()));
    std::atomic<bool> done{false};
    bool answered = true;
    std::thread sender([&] {
        answered = SendFrame(path(), kQuitTag, QuitCommandData(), 5000);
        done = true;
    });
    EXPECT_TRUE(PumpUntil([&] { return done.load(); }));
    sender.join();
    EXPECT_EQ(frames.size(), 1);
    EXPECT_FALSE(answered) << "a closed worker answers nothing";
    EXPECT_FALSE(closing.isListening());
    EXPECT_FALSE(QFile::exists(path()));
}

TEST_F(Channel, TheSocketFileIsPrivateAndCleanedUp) {
    // A socket left by a worker that died is ours and is replaced.
    const int stale = RawListen(path());
    ASSERT_GE(stale, 0);
    ::close(stale);
    ASSERT_TRUE(IsSocketFile(path()));

    ASSERT_TRUE(listener.listen(path()));
    struct stat info {};
    ASSERT_EQ(::lstat(QFile::encodeName(path()).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_TRUE(WorkerConnection::Connect(path()));

    // A newer listener took the path over: closing the older one leaves the newer one's socket.
    WorkerListener newer([](const Frame&) {});
    ASSERT_TRUE(newer.listen(path()));
    listener.close();
    EXPECT_TRUE(IsSocketFile(path()));
    newer.close();
    EXPECT_FALSE(QFile::exists(path()));
}

TEST_F(Channel, WhatIsNotOurSocketIsLeftAlone) {
    folder.write(QStringLiteral("worker.sock"), "a file of the user's");
    EXPECT_FALSE(listener.listen(path()));
    EXPECT_EQ(test::ReadAll(path()), QByteArray("a file of the user's"));
    EXPECT_FALSE(WorkerConnection::Connect(path()));

    EXPECT_FALSE(listener.listen(folder.file(QString(120, QLatin1Char('x')))));
}

TEST_F(Channel, ConnectingFindsOnlyALiveSocketOfOurs) {
    EXPECT_FALSE(WorkerConnection::Connect(path())) << "nothing there";
    const int stale = RawListen(path());
    ASSERT_GE(stale, 0);
    ::close(stale);
    EXPECT_FALSE(WorkerConnection::Connect(path())) << "a socket nobody listens on";
    ::unlink(QFile::encodeName(path()).constData());

    ASSERT_TRUE(listener.listen(path()));
    const QString link = folder.file(QStringLiteral("link.sock"));
    ASSERT_TRUE(QFile::link(path(), link));
    EXPECT_FALSE(WorkerConnection::Connect(link)) << "a symlink is not the worker's socket";
    EXPECT_TRUE(WorkerConnection::Connect(path()));
}

TEST_F(Channel, OnlyASocketNobodyListensOnIsRemovedAsStale) {
    const int stale = RawListen(path());
    ASSERT_GE(stale, 0);
    ::close(stale);
    EXPECT_TRUE(RemoveStaleSocket(path()));
    EXPECT_FALSE(QFile::exists(path()));

    ASSERT_TRUE(listener.listen(path()));
    EXPECT_FALSE(RemoveStaleSocket(path()));
    EXPECT_TRUE(IsSocketFile(path()));
    listener.close();

    folder.write(QStringLiteral("worker.sock"), "a file of the user's");
    EXPECT_FALSE(RemoveStaleSocket(path()));
    EXPECT_TRUE(QFile::exists(path()));
}

TEST_F(Channel, ASilentPeerTimesTheSenderOut) {
    const int server = RawListen(path());
    ASSERT_GE(server, 0);
    ASSERT_EQ(::chmod(QFile::encodeName(path()).constData(), 0600), 0);
    EXPECT_FALSE(SendFrame(path(), kLoadTag, "cmd", 100));
    // The frame did arrive; only the answer is missing.
    const int accepted = ::accept(server, nullptr, nullptr);
    ASSERT_GE(accepted, 0);
    char header[8] = {};
    EXPECT_EQ(::recv(accepted, header, 8, MSG_DONTWAIT), 8);
    ::close(accepted);
    ::close(server);
}

TEST_F(Channel, ASocketOfAnotherUserIsRefused) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to hand a socket to another user";
    ASSERT_TRUE(listener.listen(path()));
    ASSERT_EQ(::chown(QFile::encodeName(path()).constData(), 65534, 65534), 0);
    EXPECT_FALSE(WorkerConnection::Connect(path()));
    EXPECT_FALSE(SendFrame(path(), kLoadTag, "cmd", 1000));
    EXPECT_TRUE(frames.isEmpty());
}

TEST_F(Channel, APeerOfAnotherUserIsDropped) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to connect as another user";
    ASSERT_TRUE(listener.listen(path()));
    // Open the door wide, so that only the peer check stands in the way.
    ASSERT_EQ(::chmod(QFile::encodeName(folder.path()).constData(), 0711), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(path()).constData(), 0666), 0);
    const QByteArray frame = EncodeFrame(kLoadTag, "from a stranger");

    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (::setgid(65534) != 0 || ::setuid(65534) != 0)
            ::_exit(3);
        const int fd = RawConnect(path());
        if (fd < 0)
            ::_exit(4);
        ::send(fd, frame.constData(), static_cast<size_t>(frame.size()), MSG_NOSIGNAL);
        char answer = 0;
        const int got = ReadAnswer(fd, answer, 5000);
        ::_exit(got == 0 ? 0 : got == 1 ? 1 : 2);
    }
    int status = -1;
    EXPECT_TRUE(PumpUntil([&] { return ::waitpid(child, &status, WNOHANG) == child; }));
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: answered, 2: neither answered nor closed, 3-4: setup";
    EXPECT_TRUE(frames.isEmpty());
}

} // namespace
} // namespace lumora
