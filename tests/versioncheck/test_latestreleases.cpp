/*
 * Drives the release check window from opening to its result, against a local web server and a
 * clock moved by hand. A test registers the server's replies, opens the window and waits until its
 * result leaves Checking; the updates page loads on its own, so tests that click in it wait for
 * that too. Callbacks given to the window write save questions and outside addresses into the
 * fixture, and messages go to a recorder, so no user is needed. A match of version and build gives
 * Latest, another readable list gives UpdatesPage, and a list that cannot be fetched or read gives
 * Unable.
 */
#include "browser/browsercontrol.h"
#include "common/usermessages.h"
#include "tests/support/localwebserver.h"
#include "tests/support/screenshot.h"
#include "tests/support/tempfolder.h"
#include "tests/versioncheck/versionfixtures.h"
#include "workbench/store/listcodec.h"
#include "workbench/store/settings.h"
#include "workbench/versioncheck/latestreleases.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QProgressBar>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace lumora {
namespace {

using namespace Qt::Literals::StringLiterals;
using Result = TForm20::Result;

// The tests click these links by their ids. They cover the two ways a link is handled: an ordinary
// page is handed to the outside browser, a file leads to a save question.
const QByteArray kUpdatesPage = "<html><head><title>Updates</title></head><body style='font:16px sans-serif'>"
                                "<h1>Varnel Lumora releases</h1><p>Version 1.4, build 200.</p>"
                                "<p><a id='page' href='/news.html'>What is new</a></p>"
                                "<p><a id='zip' href='/files/lumora-1.4.zip'>lumora-1.4.zip</a></p>"
                                "<p><a id='exe' href='/files/setup.exe'>setup.exe</a></p>"
                                "</body></html>";
// A page whose frames try to fetch files: one by a .zip address, one served as an attachment.
const QByteArray kFramedPage = "<html><body><p><a id='zip' href='/files/lumora-1.4.zip'>zip</a></p>"
                               "<iframe src='/files/framed.zip'></iframe>"
                               "<iframe src='/attachment'></iframe></body></html>";
const QByteArray kZip = "PK\x03\x04 not really a zip";

// The window's callbacks capture the fixture and its clock and recorder are used while it runs, so
// a window must be gone before the fixture is. Tests keep it in a local unique_ptr for that
// reason.
class LatestReleasesTest : public ::testing::Test {
protected:
    // Serves the updates page, a file to download and the answer for the version list.
    void serve(const test::Reply& list) {
        server.addPage("/products/updates/index.html", kUpdatesPage);
        server.addPage("/news.html", "<html>news</html>");
        server.addPage("/files/lumora-1.4.zip", kZip, "application/zip");
        server.addPage("/files/setup.exe", kZip, "application/octet-stream");
        server.addPage("/files/framed.zip", kZip, "application/zip");
        server.addReply("/attachment",
                        test::Reply{200,
                                    kZip,
                                    "application/octet-stream",
                                    {{"Content-Disposition", "attachment; filename=\"a.zip\""}}});
        server.addReply("/files/verdatae.dat", list);
        ASSERT_TRUE(server.start());
    }
    // The list is written by the real tool, so these tests also show that the window reads the
    // format the tool produces.
    void serveList(const QStringList& entries) {
        serve(test::Reply{200, test::VersionListFromTool(entries), "application/octet-stream"});
    }

    std::unique_ptr<TForm20> open(QString site = {}) {
        VersionCheckSetup setup;
        // The default site is the address of the fixture's server, so serve() or serveList() has
        // to run before open() unless a site is passed.
        setup.releaseSite = site.isEmpty() ? server.url(QString()).toString() : site;
        setup.localCopy = folder.file(u"versions.dat"_s);
        setup.productName = u"Varnel Lumora"_s;
        // A list entry must repeat both of these values to count as the running release: 1.3 with
        // 191 is already another one.
        setup.version = "1.3";
        setup.build = "190";
        setup.downloadFolder = folder.file(u"Downloads"_s);
        // The question is noted before it is answered. Answers are used up from the front, and
        // once the list is empty the callback returns an empty path, which the window takes as a
        // cancel.
        setup.askWhereToSave = [this](const QString& where, const QString& name, QWidget*) {
            asked.append(where + u'|' + name);
            return answers.isEmpty() ? QString() : answers.takeFirst();
        };
        setup.openInBrowser = [this](const QString& address) {
            openedOutside.append(address);
        };
        auto window = std::make_unique<TForm20>(setup, messages, clock);
        window->show();
        return window;
    }
    // The macro runs the event loop while it waits and leaves the function with a plain return on
    // a timeout, so this helper has to be void. The caller then goes on, and its own check of
    // result() shows what happened.
    static void waitForResult(const TForm20& window) {
        QTRY_VERIFY_WITH_TIMEOUT(window.result() != Result::Checking, 20000);
    }
    // Both conditions are needed: a browser that has not begun to load is not loading either, and
    // the address alone may be set while the page is still arriving.
    static void waitForUpdatesPage(const TForm20& window) {
        QTRY_VERIFY_WITH_TIMEOUT(!window.WBU->isLoading() && window.WBU->address() == window.updatesPage(),
                                 20000);
    }

    test::LocalWebServer server;
    test::TempFolder folder;
    test::ManualClock clock;
    RecordedMessages messages;
    QStringList openedOutside;
    // The save questions asked ("folder|name") and the paths the user answers with (none: cancel).
    QStringList asked;
    QStringList answers;
};

TEST_F(LatestReleasesTest, TheRunningReleaseIsConfirmedOverTheUpdatesPage) {
    // The entry of product 00001001 comes first and must be passed over; only the second one is
    // compared with the running 1.3 and 190.
    serveList({u"00001001,7.0,700"_s, u"00004002,1.3,190"_s});
    auto window = open();
    EXPECT_EQ(window->windowTitle(), u"Varnel Vavaruzireva: Latest Releases"_s);
    // The small size belongs to the checking state, with Label17 shown and Panel1 hidden. Once
    // there is a result, the window grows to 700 by 400 and shows the panel.
    EXPECT_EQ(window->size(), QSize(430, 160));
    EXPECT_TRUE(window->Label17->isVisible());
    EXPECT_FALSE(window->Panel1->isVisible());
    test::SaveScreenshot(*window, u"latestreleases-checking.png"_s);

    waitForResult(*window);
    EXPECT_EQ(window->result(), Result::Latest);
    ASSERT_EQ(messages.shown.size(), 1);
    EXPECT_EQ(messages.shown[0].kind, MessageKind::Information);
    EXPECT_EQ(messages.shown[0].text, u"You are using the latest version of Varnel Lumora!   "_s);
    EXPECT_EQ(messages.shown[0].caption, u"Check Result:"_s);
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(window->Panel1->isVisible());
    EXPECT_FALSE(window->ProgressBar1->isVisible());
    EXPECT_FALSE(window->Timer2.isActive());
    EXPECT_EQ(window->size(), QSize(700, 400));
    EXPECT_FALSE(QFile::exists(folder.file(u"versions.dat"_s))) << "the local copy is removed";
    waitForUpdatesPage(*window);
    QTest::qWait(300); // a frame of the page
    test::SaveScreenshot(*window, u"latestreleases-updatespage.png"_s);
}

TEST_F(LatestReleasesTest, AnyOtherReleaseLeavesTheUpdatesPageWithoutAMessage) {
    // The second entry would match the running build 190. A result of Latest would therefore mean
    // that the search went on past the first entry, 191.
    serveList({u"00004002,1.3,191"_s, u"00004002,1.3,190"_s});
    auto window = open();
    waitForResult(*window);
    EXPECT_EQ(window->result(), Result::UpdatesPage) << "only the first entry of the product counts";
    EXPECT_TRUE(messages.shown.isEmpty());
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(window->Panel1->isVisible());
}

TEST_F(LatestReleasesTest, AListWithoutTheProductLeavesTheUpdatesPageWithoutAMessage) {
    // Version and build equal the running ones but belong to another product, so a comparison that
    // ignored the product number would wrongly report Latest.
    serveList({u"00001001,1.3,190"_s});
    auto window = open();
    waitForResult(*window);
    EXPECT_EQ(window->result(), Result::UpdatesPage);
    EXPECT_TRUE(messages.shown.isEmpty());
    EXPECT_TRUE(window->isVisible());
}

TEST_F(LatestReleasesTest, ALinkOpensOutsideAndAZipIsSavedInTheWindow) {
    serveList({u"00004002,1.3,191"_s});
    auto window = open();
    waitForResult(*window);
    waitForUpdatesPage(*window);

    window->WBU->evaluate(u"document.getElementById('page').click()"_s, 5000);
    QTRY_COMPARE_WITH_TIMEOUT(openedOutside, QStringList{server.url(u"/news.html"_s).toString()}, 10000);
    EXPECT_EQ(window->WBU->address(), window->updatesPage()) << "the window stays on the updates page";

    // The user is asked where the file goes, and it goes there.
    QSignalSpy saved(window->WBU, &BrowserControl::downloadFinished);
    answers = QStringList{folder.file(u"chosen/mine.zip"_s)};
    // The chosen folder differs from the proposed Downloads folder, which lets the checks below
    // tell the user's path from the default one.
    ASSERT_TRUE(QDir().mkpath(folder.file(u"chosen"_s)));
    window->WBU->evaluate(u"document.getElementById('zip').click()"_s, 5000);
    ASSERT_TRUE(saved.wait(10000));
    EXPECT_EQ(asked, QStringList{folder.file(u"Downloads"_s) + u"|lumora-1.4.zip"_s});
    EXPECT_TRUE(saved[0][1].toBool());
    EXPECT_EQ(saved[0][0].toString(), folder.file(u"chosen/mine.zip"_s));
    EXPECT_EQ(test::ReadAll(folder.file(u"chosen/mine.zip"_s)), kZip);
    EXPECT_FALSE(QFile::exists(folder.file(u"Downloads/lumora-1.4.zip"_s)));
    EXPECT_EQ(openedOutside.size(), 1);
    test::SaveScreenshot(*window, u"latestreleases-download-saved.png"_s);

    // Cancelling the question saves nothing; the next file is asked about again.
    const int requests = server.requestCount("/files/setup.exe");
    // The first download used up the only answer, so this question is cancelled.
    window->WBU->evaluate(u"document.getElementById('exe').click()"_s, 5000);
    QTRY_COMPARE_WITH_TIMEOUT(asked.size(), 2, 10000);
    EXPECT_EQ(asked[1], folder.file(u"Downloads"_s) + u"|setup.exe"_s);
    // The request has already reached the server when the user is asked; cancelling drops the file
    // but does not prevent the fetch.
    EXPECT_GT(server.requestCount("/files/setup.exe"), requests);
    EXPECT_FALSE(QFile::exists(folder.file(u"Downloads/setup.exe"_s)));
    // A cancelled download emits no downloadFinished, so the count stays at the one from the .zip.
    EXPECT_EQ(saved.size(), 1);
}

TEST_F(LatestReleasesTest, AFrameOfThePageDownloadsNothing) {
    // This page is registered ahead of serveList(), which adds the usual updates page under the
    // same path. The test depends on the earlier page being served, as only its frames request
    // /attachment.
    server.addPage("/products/updates/index.html", kFramedPage);
    serveList({u"00004002,1.3,191"_s});
    auto window = open();
    waitForResult(*window);
    waitForUpdatesPage(*window);
    // The page has loaded with its frames: neither frame's file was offered.
    EXPECT_EQ(server.requestCount("/files/framed.zip"), 0) << "a frame does not even fetch a .zip";
    // Unlike the .zip address, this one looks like a page until its Content-Disposition header
    // arrives, so it is fetched once and dropped without a question.
    QTRY_COMPARE_WITH_TIMEOUT(server.requestCount("/attachment"), 1, 10000);
    EXPECT_TRUE(asked.isEmpty());

    // The page itself still saves its file, and that is the only question asked.
    QSignalSpy saved(window->WBU, &BrowserControl::downloadFinished);
    answers = QStringList{folder.file(u"mine.zip"_s)};
    window->WBU->evaluate(u"document.getElementById('zip').click()"_s, 5000);
    ASSERT_TRUE(saved.wait(10000));
    EXPECT_EQ(asked, QStringList{folder.file(u"Downloads"_s) + u"|lumora-1.4.zip"_s});
    EXPECT_EQ(test::ReadAll(folder.file(u"mine.zip"_s)), kZip);
    EXPECT_FALSE(QFile::exists(folder.file(u"Downloads/a.zip"_s)));
    EXPECT_FALSE(QFile::exists(folder.file(u"Downloads/framed.zip"_s)));
    EXPECT_TRUE(openedOutside.isEmpty());
}

// One way for the version list to fail: the name labels the failures of that round, and the reply
// is what the site serves as its list.
struct UnableCase {
    const char* name;
    test::Reply list;
};

TEST_F(LatestReleasesTest, AListThatCannotBeHadOrReadIsReportedAndTheWindowCloses) {
    const QByteArray valid = test::VersionListFromTool({u"00004002,1.3,190"_s});
    QByteArray unsigned_;
    // Encoding goes through the regular codec, so the reply unpacks without trouble and only its
    // first line can be the reason for refusing it.
    ASSERT_TRUE(EncodeList({"plKD6UG60SAxtsR6kxm8vPnAMAZ0UpbHRv6fnF1", "000040021.3   190 "}, unsigned_));
    const UnableCase cases[] = {
        {"missing", test::Reply{404, "not here"}},
        {"empty", test::Reply{200, "", "application/octet-stream"}},
        {"not zlib", test::Reply{200, "plKD6UG60SAxtsR6kxm8vPnAMAZ0UpbHRv6fnF17\n000040021.3   190 \n"}},
        {"wrong signature", test::Reply{200, unsigned_, "application/octet-stream"}},
        {"truncated", test::Reply{200, valid.first(valid.size() - 4), "application/octet-stream"}},
        {"too large", test::Reply{200, valid + QByteArray(kVersionListByteLimit, '\0'), "application/zip"}},
    };
    for (const UnableCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case has a server of its own, holding nothing but the list. It is declared before
        // the window, so it outlives it within the round.
        test::LocalWebServer site;
        site.addReply("/files/verdatae.dat", c.list);
        ASSERT_TRUE(site.start());
        messages.shown.clear();
        auto window = open(site.url(QString()).toString());
        waitForResult(*window);
        EXPECT_EQ(window->result(), Result::Unable);
        ASSERT_EQ(messages.shown.size(), 1);
        EXPECT_EQ(messages.shown[0].kind, MessageKind::Error);
        EXPECT_EQ(messages.shown[0].text, u"Unable to check for updates!  "_s);
        EXPECT_EQ(messages.shown[0].caption, u"Check Result:"_s);
        // A failed check hides the window after the message, whereas a readable list leaves it
        // open on the updates page.
        EXPECT_FALSE(window->isVisible());
        EXPECT_FALSE(QFile::exists(folder.file(u"versions.dat"_s)));
    }
}

TEST_F(LatestReleasesTest, AnAddressThatIsNoReleaseSiteCannotBeChecked) {
    // No server is started here: the result has to follow from the address alone, one with the
    // wrong scheme and one that is no address.
    for (const QString& site : {u"ftp://127.0.0.1/"_s, u"not a site"_s}) {
        messages.shown.clear();
        auto window = open(site);
        waitForResult(*window);
        EXPECT_EQ(window->result(), Result::Unable) << site.toStdString();
        EXPECT_FALSE(window->isVisible());
    }
}

TEST_F(LatestReleasesTest, AServerThatNeverAnswersIsGivenUpAfterTenSeconds) {
    serve(test::Reply{200, "late", "application/octet-stream", {}, 60000});
    auto window = open();
    // The clock may move only after the request has arrived. Moved earlier, the new time could
    // become the starting point and no seconds would seem to have passed.
    QTRY_COMPARE_WITH_TIMEOUT(server.requestCount("/files/verdatae.dat"), 1, 10000);
    // Counted from 0, ten seconds are still within the limit and eleven are over it. The real wait
    // of 300 ms gives the window's timers a chance to look at the clock in between.
    clock.now = 10;
    QTest::qWait(300);
    EXPECT_EQ(window->result(), Result::Checking);
    EXPECT_TRUE(window->Timer2.isActive()) << "the bar keeps moving while the window waits";
    clock.now = 11;
    waitForResult(*window);
    EXPECT_EQ(window->result(), Result::Unable);
    ASSERT_EQ(messages.shown.size(), 1);
    EXPECT_EQ(messages.shown[0].text, u"Unable to check for updates!  "_s);
    EXPECT_FALSE(window->isVisible());
}

TEST_F(LatestReleasesTest, TheDefaultSiteSaysItCannotCheck) {
    auto window = open(Settings().releaseSite);
    // Timer1 has to be finished before the clock jumps, so that the eleven seconds fall after it
    // and not before the check.
    QTRY_VERIFY_WITH_TIMEOUT(!window->Timer1.isActive(), 5000);
    clock.now = 11; // no answer from a reserved name either way
    waitForResult(*window);
    EXPECT_EQ(window->result(), Result::Unable);
}

TEST_F(LatestReleasesTest, ClosingDuringTheDownloadEndsTheCheckSilently) {
    serve(test::Reply{200, "late", "application/octet-stream", {}, 60000});
    auto window = open();
    QTRY_COMPARE_WITH_TIMEOUT(server.requestCount("/files/verdatae.dat"), 1, 10000);
    // Closing does not destroy the window, which the test still owns, so its state can be read
    // afterwards.
    window->close();
    // Far beyond the time limit, so a check still running behind the closed window would report a
    // timeout during the wait that follows.
    clock.now = 100;
    QTest::qWait(500);
    EXPECT_EQ(window->result(), Result::Checking);
    EXPECT_FALSE(window->Timer2.isActive());
    EXPECT_TRUE(messages.shown.isEmpty());
}

} // namespace
} // namespace lumora
