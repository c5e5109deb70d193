#include "common/netrequest.h"
#include "tests/support/localwebserver.h"
#include "tests/support/tempfolder.h"

#include <QFile>
#include <gtest/gtest.h>

namespace lumora {
namespace {

class NetRequest : public ::testing::Test {
protected:
    void SetUp() override {
        server.addPage("/ok.html", "<html>ok</html>");
        server.addRedirect("/moved.html", 301, "/ok.html");
        server.addRedirect("/found.html", 302, "/ok.html");
        server.addReply("/missing.html", test::Reply{404, "<html>not here</html>"});
        server.addReply("/broken.html", test::Reply{500, "error"});
        server.addPage("/icon.ico", QByteArray(300, 'i'), "image/x-icon");
        server.addReply("/slow.html", test::Reply{200, "late", "text/html", {}, 1500});
        ASSERT_TRUE(server.start());
    }
    QByteArray url(const char* path) const {
        return server.url(QString::fromLatin1(path)).toString().toUtf8();
    }

    test::LocalWebServer server;
    test::TempFolder folder;
};

TEST_F(NetRequest, statusIsTheServersAnswerWithoutFollowingRedirections) {
    const struct {
        const char* path;
        int status;
    } cases[] = {{"/ok.html", 200},
                 {"/moved.html", 301},
                 {"/found.html", 302},
                 {"/missing.html", 404},
                 {"/broken.html", 500}};
    for (const auto& c : cases)
        EXPECT_EQ(RequestHttpStatus(url(c.path), {}, 5), std::optional<int>(c.status)) << c.path;
    EXPECT_EQ(server.requestCount("/ok.html"), 1) << "no redirection was followed";
}

TEST_F(NetRequest, noAnswerIsNoStatus) {
    EXPECT_EQ(RequestHttpStatus("http://127.0.0.1:1/", {}, 5), std::nullopt);
    EXPECT_EQ(RequestHttpStatus("file:///etc/passwd", {}, 5), std::nullopt) << "only http and https";
    EXPECT_EQ(RequestHttpStatus("not an address", {}, 5), std::nullopt);
    EXPECT_EQ(RequestHttpStatus(url("/slow.html"), {}, 1), std::nullopt) << "the time limit";
    const std::atomic<bool> aborted{true};
    EXPECT_EQ(RequestHttpStatus(url("/ok.html"), {}, 5, &aborted), std::nullopt);
}

TEST_F(NetRequest, downloadKeepsOnlyAWholeSuccessfulAnswer) {
    const QString icon = folder.file(QStringLiteral("icon.ico"));
    EXPECT_TRUE(DownloadToFile(url("/icon.ico"), icon, {}, 5, 1000));
    EXPECT_EQ(test::ReadAll(icon), QByteArray(300, 'i'));

    const QString missing = folder.file(QStringLiteral("missing.ico"));
    EXPECT_FALSE(DownloadToFile(url("/missing.html"), missing, {}, 5, 1000));
    EXPECT_FALSE(QFile::exists(missing));

    const QString tooLong = folder.file(QStringLiteral("long.ico"));
    EXPECT_FALSE(DownloadToFile(url("/icon.ico"), tooLong, {}, 5, 299));
    EXPECT_FALSE(QFile::exists(tooLong));

    const QString followed = folder.file(QStringLiteral("followed.html"));
    EXPECT_TRUE(DownloadToFile(url("/moved.html"), followed, {}, 5, 1000));
    EXPECT_EQ(test::ReadAll(followed), QByteArray("<html>ok</html>"));
}

} // namespace
} // namespace lumora
