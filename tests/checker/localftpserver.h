#pragma once

#include <QByteArray>
#include <QMap>
#include <QSet>
#include <thread>

namespace lumora::test {

// An FTP server on 127.0.0.1 with a few files in memory, for status checks: it answers the
// commands a client uses to fetch a file or list a folder (passive mode only), one connection
// at a time. A password of "wrong" is refused.
class LocalFtpServer {
public:
    // Paths start with "/"; a folder is a path without a file name ("/pub").
    LocalFtpServer(QMap<QByteArray, QByteArray> files, QSet<QByteArray> folders);
    ~LocalFtpServer();
    LocalFtpServer(const LocalFtpServer&) = delete;
    LocalFtpServer& operator=(const LocalFtpServer&) = delete;

    QByteArray url(const QByteArray& path) const;

private:
    void Serve(int connection);

    QMap<QByteArray, QByteArray> files_;
    QSet<QByteArray> folders_;
    int listener_ = -1;
    int port_ = 0;
    std::thread thread_;
};

} // namespace lumora::test
