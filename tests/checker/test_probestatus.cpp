/*
 * Probes web, ftp, file and uncheckable addresses through ProbeStatus and compares the statuses it
 * returns. A local web server, a local FTP server and a scratch folder supply the targets, so the
 * expected status of each address is known in advance. One table pairs addresses with statuses and
 * one loop probes them in turn; a separate test hands over an abort flag that is already set.
 */
#include "tests/checker/localftpserver.h"
#include "tests/support/localwebserver.h"
#include "tests/support/tempfolder.h"
#include "workbench/checker/probestatus.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>
#include <unistd.h>

namespace lumora {
namespace {

TEST(ProbeStatusTest, eachKindOfAddressIsCheckedItsOwnWay) {
    test::LocalWebServer web;
    web.addPage("/ok", "<html>ok</html>");
    ASSERT_TRUE(web.start());
    const test::LocalFtpServer ftp(
        {{"/pub/file.txt", "some text"}, {"/pub/empty.txt", ""}, {"/top.txt", "x"}}, {"/pub"});
    const test::TempFolder folder;
    folder.write(QStringLiteral("present.txt"), "here");
    folder.write(QStringLiteral("with space.txt"), "here");
    // The path is turned into the bytes the file system uses, because the addresses below are put
    // together as byte arrays.
    const QByteArray local = QFile::encodeName(folder.path());

    struct Case {
        QByteArray address;
        int status;
    };
    QList<Case> cases{
        {web.url(QStringLiteral("/ok")).toString().toUtf8(), 200},
        {ftp.url("/pub/file.txt"), kFtpFound},
        {ftp.url("/pub/empty.txt"), kFtpFound},
        {ftp.url("/top.txt"), kFtpFound},
        {ftp.url("/pub/"), kFtpFound}, // the folder's listing
        {ftp.url("/pub/missing.txt"), kFtpNotFound},
        {ftp.url("/nowhere/file.txt"), kFtpNotFound},
        {"ftp://someone:wrong@" + ftp.url("/pub/file.txt").mid(6), kFtpLoginRefused},
        {"ftp://127.0.0.1:1/file.txt", 0}, // nobody there
        {"file://" + local + "/present.txt", kLocalFileFound},
        {"FILE://" + local + "/with%20space.txt", kLocalFileFound},
        {"file://localhost" + local + "/present.txt", kLocalFileFound},
        {"file://" + local, kLocalFileFound}, // a folder
        {"file://" + local + "/missing.txt", kLocalFileMissing},
        {"file://otherhost" + local + "/present.txt", kUncheckableStatus},
        {"file:present.txt", kUncheckableStatus}, // a path from nowhere
        {"mailto:someone@example.test", kUncheckableStatus},
        {"javascript:void(0)", kUncheckableStatus},
        {"news:comp.lang.c", kUncheckableStatus},
        {"", 0},
        {"not an address at all", 0},
    };
    // Root reads any file: an unreadable one can only be made for other users.
    if (::geteuid() != 0) {
        const QString locked = folder.write(QStringLiteral("locked.txt"), "secret");
        // With no permission bit set the file still exists but cannot be opened, which tells
        // unreadable apart from missing.
        QFile::setPermissions(locked, QFileDevice::Permissions());
        cases.append({"file://" + local + "/locked.txt", kLocalFileUnreadable});
    }
    for (const Case& c : cases)
        EXPECT_EQ(ProbeStatus(c.address, {}, 10), c.status) << c.address.constData();
}

TEST(ProbeStatusTest, anAbortEndsAnFtpCheckWithoutAStatus) {
    const test::LocalFtpServer ftp({{"/file.txt", "some text"}}, {});
    // The flag is set before the call, and the file does exist on the server, so the 0 comes from
    // the abort and not from a failed lookup.
    const std::atomic<bool> aborted{true};
    EXPECT_EQ(ProbeStatus(ftp.url("/file.txt"), {}, 10, &aborted), 0);
}

} // namespace
} // namespace lumora
