#include "common/resultblock.h"
#include "common/workerchannel.h"
#include "common/workerslots.h"
#include "tests/support/localproxy.h"
#include "tests/support/localwebserver.h"
#include "tests/support/printbytes.h"
#include "tests/support/scopedenv.h"
#include "tests/support/screenshot.h"
#include "tests/worker/workerfixture.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTest>
#include <csignal>
#include <gtest/gtest.h>
#include <map>

namespace lumora {
namespace {

using test::Reply;

// The prefix has 11 characters and the filler 289. The length must stay above 256, where the
// record is expected to cut the title.
const QByteArray kLongTitle = "Long title " + QByteArray(289, 'x'); // 300 characters

// A page with everything the record and the outline read: repeated and differently cased meta
// names, a 300-character title, headings repeated in another case, links with and without text,
// nested blocks and a same-origin frame.
QByteArray RichPage() {
    // The first test spells out the outline of this markup entry by entry, so a change here needs
    // the same change there. The link "other.html" is relative on purpose: it shows that addresses
    // are resolved against the page's folder, /site/sub/.
    return "<!DOCTYPE html><html><head><title>" + kLongTitle +
           "</title>"
           "<meta name=\"description\" content=\"first description\">"
           "<meta name=\"Description\" content=\"  second description  \">"
           "<meta name=\" keywords\" content=\"spaced name\">"
           "<meta name=\"keywords\" content=\"alpha, beta\">"
           "</head><body style=\"background:#3060c0;margin:0\">"
           "<h1>Hello World</h1><h2>hello world</h2>"
           "<p>First paragraph.</p>"
           "<a href=\"/target.html\">Target link</a><a href=\"/no-text.html\"></a>"
           "<a href=\"other.html\">  Other page  </a>"
           "<div>Outer block<p>Inner paragraph</p></div>"
           "<iframe src=\"/site/frame.html\" width=\"300\" height=\"100\"></iframe>"
           "</body></html>";
}

// The title doubles as the heading, so a page made without extra markup still has visible text to
// capture.
QByteArray SimplePage(const QByteArray& title, const QByteArray& extra = {}) {
    return "<html><head><title>" + title + "</title></head><body><h1>" + title + "</h1>" + extra +
           "</body></html>";
}

// Encodes the icon in memory with Qt's ICO writer. The picture is fixed, so a test can call this
// again to learn what size the saved icon file must have.
QByteArray Ico() {
    QImage icon(16, 16, QImage::Format_RGB888);
    icon.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    icon.save(&buffer, "ICO");
    return bytes;
}

// gtest builds a new fixture for each test, so the folder is fresh and the servers' request counts
// begin at zero. The exact counts in the tests depend on that.
class Qzupdate : public ::testing::Test {
protected:
    void SetUp() override {
        // Three sites: one without an icon, one that answers its icon address with an HTML page,
        // one with a real icon. The icon address names the site's domain alone.
        noIcon.addPage("/site/sub/page.html", RichPage());
        // The frame's heading and paragraph must differ from the page's own, or they would be
        // dropped from the outline as repeats.
        noIcon.addPage("/site/frame.html",
                       "<html><body><h3>Frame heading</h3><p>Frame text</p></body></html>");
        // Both redirects lead to the same good page, so the different outcomes of 301 and 302 can
        // come only from the status.
        noIcon.addRedirect("/moved.html", 301, "/site/sub/page.html");
        noIcon.addRedirect("/found.html", 302, "/site/sub/page.html");
        noIcon.addReply("/missing.html", Reply{404, SimplePage("Not here")});
        noIcon.addPage("/empty.html", "");
        // The script opens its window during the load, without a click. The address it opens is
        // watched through the request count, which must stay at zero.
        noIcon.addPage("/popup.html", SimplePage("Stays", "<script>window.open('/other.html')</script>"
                                                          "<a href=\"/x.html\" target=\"_blank\">x</a>"));
        noIcon.addPage("/slow.html", SimplePage("Slow", "<img src=\"/slow-image.png\">"));
        // The last value delays the answer by 60000 ms. Until then the page cannot finish loading,
        // which gives the quit and renderer tests a wide window in which to act.
        noIcon.addReply("/slow-image.png", Reply{200, "", "image/png", {}, 60000});
        htmlIcon.addPage("/page.html", SimplePage("Html icon"));
        // An error page as servers send it: no "<html>" tag anywhere.
        htmlIcon.addPage("/favicon.ico", "<!DOCTYPE html><title>Not found</title><p>No icon here</p>");
        realIcon.addPage("/page.html", SimplePage("Real icon"));
        realIcon.addPage("/favicon.ico", Ico(), "image/x-icon");
        // A fatal failure in SetUp makes gtest skip the test body, so no test runs against a
        // server that did not start.
        ASSERT_TRUE(noIcon.start() && htmlIcon.start() && realIcon.start());
    }

    QByteArray url(const test::LocalWebServer& server, const char* path) const {
        return server.url(QString::fromLatin1(path)).toString().toUtf8();
    }
    // The second argument is a pattern in which %1 stands for the key: "Data/%1.dt" with the key
    // "richpage00000000001" names Data/richpage00000000001.dt in the project folder.
    QByteArray fileOf(const QByteArray& key, const char* folderAndSuffix) const {
        const QString name = QString::fromLatin1(folderAndSuffix).arg(QString::fromLatin1(key));
        return test::ReadAll(folder.projectFile(name));
    }
    bool exists(const QByteArray& key, const char* folderAndSuffix) const {
        return QFile::exists(
            folder.projectFile(QString::fromLatin1(folderAndSuffix).arg(QString::fromLatin1(key))));
    }

    test::WorkerFolder folder;
    test::LocalWebServer noIcon;
    test::LocalWebServer htmlIcon;
    test::LocalWebServer realIcon;
};

TEST_F(Qzupdate, aRichPageLeavesItsRecordAndEveryFile) {
    // Keys for commands that should be accepted have 19 characters here, 8 letters and 11 digits
    // in this one.
    const QByteArray key = "richpage00000000001";
    const test::CaptureResult result =
        test::Capture(folder, folder.command(url(noIcon, "/site/sub/page.html"), key));

    ASSERT_TRUE(result.complete);
    EXPECT_EQ(result.blockText.left(4), QByteArray("7301"));
    const ResultValues& v = result.values;
    EXPECT_EQ(v.resultCode, QByteArray("7"));
    EXPECT_EQ(v.pageStatus, QByteArray("200"));
    // The times change from run to run, so only their length is checked.
    EXPECT_EQ(v.statusTime.size(), 19);
    EXPECT_EQ(v.recordTime.size(), 19);
    // Of the 300 characters 256 stay: the 11 of the prefix and 245 of the filler.
    EXPECT_EQ(v.title, kLongTitle.left(256));
    // The later tag wins although its name is written "Description", and the spaces around its
    // content are gone. For the keywords, the name with a leading space does not count as a match.
    EXPECT_EQ(v.description, QByteArray("second description"));
    EXPECT_EQ(v.keywords, QByteArray("alpha, beta"));
    EXPECT_EQ(v.charset, QByteArray("UTF-8"));
    EXPECT_EQ(v.protocol, QByteArray("HyperText Transfer Protocol"));
    EXPECT_EQ(v.lastModified.size(), 19);
    EXPECT_GT(v.fileSize.toInt(), RichPage().size() - 10);

    const QByteArray base = "http://127.0.0.1:" + QByteArray::number(noIcon.port());
    // The outline file has four sections, so this separator appears three times, between them and
    // not after the last.
    const QByteArray sep = "\x01\x07\r\n";
    // The h2 is missing because it repeats the h1 in another case, and the link without text is
    // missing too. Entries from the frame follow those of the page within each section. The inner
    // paragraph appears twice by design: as a paragraph of its own and as part of the text of the
    // div around it.
    EXPECT_EQ(fileOf(key, "Data/%1.dt"),
              "Hello World\r\nFrame heading\r\n" + sep +                          // headings
                  "First paragraph.\r\nInner paragraph\r\nFrame text\r\n" + sep + // paragraphs
                  "\"" + base + "/target.html\">Target link<\r\n\"" + base +      // links
                  "/site/sub/other.html\">Other page<\r\n" + sep +
                  "Outer block Inner paragraph\r\n") // blocks
        << fileOf(key, "Data/%1.dt").toStdString();

    const QString screenshotFile =
        folder.projectFile(QStringLiteral("Screenshot/%1.png").arg(QString::fromLatin1(key)));
    const QString thumbnailFile =
        folder.projectFile(QStringLiteral("Screenshot/%1.jpg").arg(QString::fromLatin1(key)));
    const QImage screenshot(screenshotFile);
    test::SaveScreenshot(screenshot, QStringLiteral("worker-rich-screenshot.png"));
    // The size is asserted, not just expected, because the pixel positions read below lie inside
    // the picture only at this size.
    ASSERT_EQ(screenshot.size(), QSize(800, 600));
    // The body's background fills the view; no scroll bar shows at the right edge.
    EXPECT_EQ(screenshot.pixelColor(400, 590), QColor(0x30, 0x60, 0xc0));
    EXPECT_EQ(screenshot.pixelColor(797, 300), QColor(0x30, 0x60, 0xc0));
    const QImage thumbnail(thumbnailFile);
    test::SaveScreenshot(thumbnail, QStringLiteral("worker-rich-thumbnail.png"));
    // The thumbnail keeps the proportions of the screenshot: 800 / 250 = 3.2, and 600 / 3.2 =
    // 187.5, which is cut to 187.
    ASSERT_EQ(thumbnail.size(), QSize(250, 187));
    // JPEG is lossy, so the blue channel may be off by up to 8 from the page's background.
    EXPECT_LE(std::abs(thumbnail.pixelColor(125, 180).blue() - 0xc0), 8);

    EXPECT_TRUE(fileOf(key, "Data/%1.htm").contains("<h1>Hello World</h1>"));
    const QByteArray text = fileOf(key, "Data/%1.txt");
    EXPECT_TRUE(text.contains("Hello World\r\n")) << text.toStdString();
    EXPECT_TRUE(text.endsWith("\r\n"));
    EXPECT_FALSE(text.contains("\r\n\r\n\r\n")) << "a run of blank lines shrinks to one";
    EXPECT_FALSE(exists(key, "Icon/%1.ico")) << "the site answers its icon address with 404";
}

// The status check that runs while the engine starts is the job's own: the page is asked for by
// one check and then by the engine, as when the check ran first.
TEST_F(Qzupdate, thePageIsCheckedOnceWhileTheEngineStarts) {
    const QByteArray key = "checkedonce00000001";
    const test::CaptureResult result =
        test::Capture(folder, folder.command(url(htmlIcon, "/page.html"), key));
    ASSERT_TRUE(result.complete);
    EXPECT_EQ(result.values.resultCode, QByteArray("7"));
    EXPECT_EQ(result.values.pageStatus, QByteArray("200"));
    const std::vector<std::string> agents = htmlIcon.userAgents("/page.html");
    ASSERT_EQ(agents.size(), 2u) << "the status check and the engine, once each";
    EXPECT_EQ(agents.front(), agents.back());

    // A page that fails is checked once and never loaded.
    noIcon.addReply("/broken.html", test::Reply{500, SimplePage("Broken")});
    const test::CaptureResult broken =
        test::Capture(folder, folder.command(url(noIcon, "/broken.html"), "checkedonce00000002"));
    ASSERT_TRUE(broken.complete);
    EXPECT_EQ(broken.values.pageStatus, QByteArray("500"));
    EXPECT_EQ(noIcon.requestCount("/broken.html"), 1);
}

TEST_F(Qzupdate, eachKindOfAnswerGivesItsResultCodeAndFiles) {
    struct Case {
        const char* what;
        LoadCommand command;
        QByteArray code;
        QByteArray status;
        std::vector<const char*> files;   // files the job leaves
        std::vector<const char*> missing; // files it must not leave
    };
    const auto key = [](int n) -> QByteArray {
        return QByteArray("casekey") + QByteArray::number(n).rightJustified(12, '0');
    };
    LoadCommand textOnly = folder.command(url(realIcon, "/page.html"), key(6));
    textOnly.screenshotFormat = "0";
    textOnly.thumbnailFormat = "0";
    LoadCommand screenshotOnly = folder.command(url(htmlIcon, "/page.html"), key(7));
    screenshotOnly.thumbnailFormat = "0";
    const std::vector<Case> cases = {
        {"301 is reported, not followed",
         folder.command(url(noIcon, "/moved.html"), key(0)),
         "4",
         "301",
         {},
         {"Data/%1.dt", "Data/%1.htm", "Screenshot/%1.png"}},
        {"302 is loaded",
         folder.command(url(noIcon, "/found.html"), key(1)),
         "7",
         "302",
         {"Data/%1.dt", "Data/%1.htm", "Data/%1.txt", "Screenshot/%1.png", "Screenshot/%1.jpg"},
         {}},
        {"404 with a body is captured",
         folder.command(url(noIcon, "/missing.html"), key(2)),
         "7",
         "404",
         {"Data/%1.dt", "Data/%1.htm", "Data/%1.txt", "Screenshot/%1.png"},
         {}},
        {"no server answers",
         folder.command("http://127.0.0.1:1/nothing", key(3)),
         "0",
         "",
         {},
         {"Data/%1.dt", "Screenshot/%1.png"}},
        {"an empty document has no text file",
         folder.command(url(noIcon, "/empty.html"), key(4)),
         "6",
         "200",
         {"Data/%1.dt", "Screenshot/%1.png", "Screenshot/%1.jpg"},
         {"Data/%1.txt"}},
        {"spaces only", folder.command("   ", key(5)), "1", "", {}, {"Data/%1.dt"}},
        {"text only: no images, a real icon",
         textOnly,
         "6",
         "200",
         {"Data/%1.dt", "Data/%1.htm", "Data/%1.txt", "Icon/%1.ico"},
         {"Screenshot/%1.png", "Screenshot/%1.jpg"}},
        {"screenshot only; the icon address answers with a page",
         screenshotOnly,
         "6",
         "200",
         {"Data/%1.txt", "Screenshot/%1.png"},
         {"Screenshot/%1.jpg", "Icon/%1.ico"}},
        {"a pop-up on load changes nothing",
         folder.command(url(noIcon, "/popup.html"), key(8)),
         "7",
         "200",
         {"Screenshot/%1.png"},
         {}},
    };
    std::vector<LoadCommand> commands;
    for (const Case& c : cases)
        commands.push_back(c.command);
    const std::vector<test::CaptureResult> results = test::CaptureAll(folder, commands);

    for (size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        const ResultValues& v = results[i].values;
        EXPECT_EQ(v.resultCode, c.code) << c.what;
        EXPECT_EQ(v.pageStatus, c.status) << c.what;
        for (const char* file : c.files)
            EXPECT_TRUE(exists(c.command.urlKey, file)) << c.what << ": " << file;
        for (const char* file : c.missing)
            EXPECT_FALSE(exists(c.command.urlKey, file)) << c.what << ": " << file;
    }
    EXPECT_EQ(results[8].values.title, QByteArray("Stays"));
    EXPECT_EQ(noIcon.requestCount("/other.html"), 0);
    EXPECT_EQ(fileOf(key(6), "Icon/%1.ico").size(), Ico().size());
    // The job's status check and download; the engine fetches no icon of its own, whose request
    // would come or not depending on how fast the job ends.
    EXPECT_EQ(htmlIcon.requestCount("/favicon.ico"), 2);
}

TEST_F(Qzupdate, hostilePagesCompleteWithBoundedFiles) {
    QByteArray links = "<html><head><title>Links</title></head><body>";
    // Each link has its own number in address and text. Equal links would be merged into one
    // entry, and the outline would never reach its limit.
    for (int i = 0; i < 100000; ++i)
        links += "<a href=\"/l" + QByteArray::number(i) + "\">link " + QByteArray::number(i) + "</a>\n";
    test::LocalWebServer hostile;
    hostile.addPage("/links.html", links + "</body></html>");
    hostile.addPage("/deep.html", "<html><body>" + QByteArray("<div>").repeated(5000) + "deep" +
                                      QByteArray("</div>").repeated(5000) + "</body></html>");
    ASSERT_TRUE(hostile.start());
    const std::vector<test::CaptureResult> results =
        test::CaptureAll(folder, {folder.command(url(hostile, "/links.html"), "hostilelinks0000001"),
                                  folder.command(url(hostile, "/deep.html"), "hostiledeep00000001")});
    EXPECT_EQ(results[0].values.resultCode, QByteArray("7"));
    EXPECT_EQ(results[1].values.resultCode, QByteArray("7"));
    // The outline stops at the element limit of the document snapshot; the source is whole.
    const QByteArray outline = fileOf("hostilelinks0000001", "Data/%1.dt");
    // The text counted here is the middle of a link entry, as in "address">link 5<. The bounds are
    // wide so that the test does not depend on the exact element limit, only on its cutting the
    // list somewhere between 10000 and 100000.
    EXPECT_GT(outline.count("\">link "), 10000);
    EXPECT_LT(outline.count("\">link "), 100000);
    // The 14 extra bytes are the closing "</body></html>", which was added when the page was
    // registered.
    EXPECT_EQ(fileOf("hostilelinks0000001", "Data/%1.htm").size(), links.size() + 14);
    // Every nested div has the same text, and repeats are dropped, so the section of blocks opens
    // with a plain "deep" right after its separator.
    EXPECT_TRUE(fileOf("hostiledeep00000001", "Data/%1.dt").contains("\x01\x07\r\ndeep\r\n"));
}

TEST_F(Qzupdate, aCommandThatNamesNoSafePlaceWritesNothing) {
    const QByteArray page = url(noIcon, "/site/sub/page.html");
    test::TempFolder outside;
    LoadCommand outsideProjects = folder.command(page, "outside000000000001");
    // Only the folder is wrong in this command. Each of the three commands has a single fault, so
    // a refusal can be traced to one check.
    outsideProjects.projectFolder = QFile::encodeName(outside.path());
    // Used in a file name, this key would climb out of the project folder.
    LoadCommand badKey = folder.command(page, "../../../../tmp/x");
    LoadCommand upwards = folder.command(page, "upwards000000000001");
    // The path still begins with the project folder, so comparing its start alone would accept it;
    // the ".." parts lead two levels up.
    upwards.projectFolder += "/../..";
    const std::vector<test::CaptureResult> results =
        test::CaptureAll(folder, {outsideProjects, badKey, upwards});
    for (const test::CaptureResult& result : results)
        EXPECT_EQ(result.values.resultCode, QByteArray("1"));
    EXPECT_TRUE(QDir(outside.path()).isEmpty());
    // The address is good in all three commands, so a count of zero shows that they were refused
    // before the status check went out.
    EXPECT_EQ(noIcon.requestCount("/site/sub/page.html"), 0);
}

TEST_F(Qzupdate, theQuitCommandStopsALoadingPage) {
    WorkerSlot slot(5, folder.slotOptions());
    // The collector is attached to the slot before the command is handed over, so that it is in
    // place however soon the job ends.
    test::SlotResult result(slot);
    ASSERT_TRUE(slot.createBlock());
    ASSERT_TRUE(slot.handOver(folder.command(url(noIcon, "/slow.html"), "slowpage00000000001")));
    // qWaitFor keeps the event loop running while it waits, so the slot can still react to its
    // worker. A plain sleep would block that.
    ASSERT_TRUE(QTest::qWaitFor([&] { return slot.answered(); }, 10000));
    // A second load command while the job runs changes nothing.
    ASSERT_TRUE(QTest::qWaitFor([&] { return noIcon.requestCount("/slow.html") > 0; }, 10000));
    ASSERT_TRUE(SendFrame(
        slot.socketPath(), kLoadTag,
        EncodeLoadCommand(folder.command(url(realIcon, "/page.html"), "other00000000000001")), 5000));
    // The picture is requested only once the engine has read the page, so at this point the status
    // check is over and the load is truly in progress. An earlier quit would test another stage.
    ASSERT_TRUE(QTest::qWaitFor([&] { return noIcon.requestCount("/slow-image.png") > 0; }, 10000));
    ASSERT_TRUE(SendFrame(slot.socketPath(), kQuitTag, QuitCommandData(), 5000));

    // The load stops at once (the image would take a minute); the stop request still stands when
    // the job looks at it after loading, so the record says 0 with the page's status.
    ASSERT_TRUE(result.wait(20000));
    // The wait above allows 20 seconds, well under the picture's 60, so it can succeed only if the
    // load was cut short.
    EXPECT_EQ(result.result().blockText.left(4), QByteArray("7301"));
    EXPECT_EQ(result.result().values.resultCode, QByteArray("0"));
    EXPECT_EQ(result.result().values.pageStatus, QByteArray("200"));
    // The page has the title "Slow", but the job stopped before the stage that reads values from
    // the page.
    EXPECT_EQ(result.result().values.title, QByteArray());
    // The second load command was sent without error, yet its page was never fetched: a running
    // job keeps its first command.
    EXPECT_EQ(realIcon.requestCount("/page.html"), 0);
}

// The processes below a process, found through the parent field of /proc/<pid>/stat.
std::vector<pid_t> Descendants(pid_t root) {
    // Maps each parent to its children, with one entry per child. It is a snapshot: a process
    // started after the scan is not found.
    std::multimap<pid_t, pid_t> children;
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QByteArray stat = test::ReadAll(u"/proc/" + entry + u"/stat");
        // The second field is the program's name in parentheses, and the name may itself hold
        // spaces or parentheses. Only the last ')' is a sure end.
        const qsizetype close = stat.lastIndexOf(')');
        // For "12 (my prog) S 7 ..." the rest is "S 7 ...", so field 1 is the parent, 7. Entries
        // of /proc that are not processes have no ')' to find, give an empty list and are skipped.
        const QList<QByteArray> fields = close < 0 ? QList<QByteArray>() : stat.mid(close + 2).split(' ');
        if (fields.size() > 1)
            children.emplace(pid_t(fields.at(1).toInt()), pid_t(entry.toInt()));
    }
    // The root is only a starting point and is not part of the result. A process has one parent,
    // so none is visited twice.
    std::vector<pid_t> found;
    std::vector<pid_t> pending{root};
    while (!pending.empty()) {
        const pid_t pid = pending.back();
        pending.pop_back();
        const auto [first, last] = children.equal_range(pid);
        for (auto child = first; child != last; ++child) {
            found.push_back(child->second);
            pending.push_back(child->second);
        }
    }
    return found;
}

// A renderer that dies while the page loads ends the job at once with a failure on record. Where
// the engine renders in the worker's own process, the renderer's death is the worker's: the slot
// sees the exit at once, and the block as it stands records the failure.
TEST_F(Qzupdate, aRendererThatDiesEndsTheJobAtOnceWithAFailure) {
    WorkerSlot slot(4, folder.slotOptions());
    test::SlotResult result(slot);
    ASSERT_TRUE(slot.createBlock());
    ASSERT_TRUE(slot.handOver(folder.command(url(noIcon, "/slow.html"), "crashpage0000000001")));
    // The page's picture would keep it loading for a minute.
    ASSERT_TRUE(QTest::qWaitFor([&] { return noIcon.requestCount("/slow-image.png") > 0; }, 20000));
    const pid_t worker = pid_t(slot.workerProcessId());
    // Zero means that no separate renderer was found, and the worker is killed instead. The zero
    // must not reach kill(), where it would signal the whole process group, this test included.
    pid_t renderer = 0;
    for (const pid_t pid : Descendants(worker)) {
        if (test::ReadAll(u"/proc/" + QString::number(pid) + u"/cmdline").contains("--type=renderer"))
            renderer = pid;
    }
    ::kill(renderer ? renderer : worker, SIGKILL);

    ASSERT_TRUE(result.wait(20000)) << "renderer process: " << renderer;
    // The exact code is left open, because the record is written by a different path when the
    // worker itself dies. It only must not report a full capture.
    EXPECT_NE(result.result().values.resultCode, QByteArray("7"));
    EXPECT_EQ(result.result().blockText.left(4), QByteArray("7301"));
}

// The status check asks for the page in the form the engine loads it, so a space, a query with a
// space or a non-ASCII path are no reason to fail: both ask for the same resource.
TEST_F(Qzupdate, addressesOutsideRfc3986AreCheckedAndLoadedAlike) {
    test::LocalWebServer spaced;
    spaced.addPage("/a b.html", SimplePage("Space in the path"));
    spaced.addPage("/", SimplePage("Space in the query"));
    // The literal is split after \x9F because a hex escape takes in every hex digit that follows,
    // and the "e" of the name would become part of it.
    spaced.addPage("/stra\xC3\x9F"
                   "e/\xD1\x84\xD0\xB0\xD0\xB9\xD0\xBB.html",
                   SimplePage("Non-ASCII path"));
    ASSERT_TRUE(spaced.start());
    const QByteArray base = "http://127.0.0.1:" + QByteArray::number(spaced.port());
    // The middle column is the request target as the server must see it. The letter after "stra"
    // is C3 9F in UTF-8 and so arrives as %C3%9F; a space arrives as %20, in the path and in the
    // query alike.
    const struct {
        QByteArray url;
        std::string sent;
        QByteArray title;
    } cases[] = {
        {base + "/a b.html", "/a%20b.html", "Space in the path"},
        {base + "/?q=a b", "/?q=a%20b", "Space in the query"},
        {base + "/stra\xC3\x9F"
                "e/\xD1\x84\xD0\xB0\xD0\xB9\xD0\xBB.html",
         "/stra%C3%9Fe/%D1%84%D0%B0%D0%B9%D0%BB.html", "Non-ASCII path"},
    };
    std::vector<LoadCommand> commands;
    for (size_t i = 0; i < std::size(cases); ++i)
        commands.push_back(
            folder.command(cases[i].url, "encoded" + QByteArray::number(int(i)).rightJustified(12, '0')));
    const std::vector<test::CaptureResult> results = test::CaptureAll(folder, commands);

    for (size_t i = 0; i < std::size(cases); ++i) {
        const auto& c = cases[i];
        EXPECT_EQ(results[i].values.resultCode, QByteArray("7")) << c.url.constData();
        EXPECT_EQ(results[i].values.pageStatus, QByteArray("200")) << c.url.constData();
        EXPECT_EQ(results[i].values.title, c.title);
        // The raw targets are counted, so an engine and a status check that encoded the address
        // differently would not add up to 2.
        EXPECT_EQ(spaced.targetCount(c.sent), 2) << "the status check and the engine: " << c.sent;
    }
    test::SaveScreenshot(QImage(folder.projectFile(QStringLiteral("Screenshot/encoded000000000000.png"))),
                         QStringLiteral("worker-space-in-address.png"));
}

// Behind a proxy that asks for a password, the status check, the page and the site icon all go
// through it with the command's user name and password. The host exists only at the proxy, so a
// page that loads went through it.
TEST_F(Qzupdate, theStatusCheckThePageAndTheIconGoThroughTheSameProxy) {
    // The user name has a space and the password a colon. Basic credentials are joined as
    // user:password, so the colon checks that only the first one separates them.
    test::LocalProxy proxy("fixture.test", "proxy user", "pass:word");
    proxy.addReply("/", Reply{200, SimplePage("Through the proxy")});
    const QByteArray icon = Ico();
    proxy.addReply("/favicon.ico", Reply{200, icon, "image/x-icon"});
    ASSERT_TRUE(proxy.start());
    // The variable is set before the jobs start, because a process takes a copy of its parent's
    // environment when it is started.
    test::ScopedEnv httpProxy("http_proxy", proxy.address());

    LoadCommand right = folder.command(proxy.url("/"), "proxied000000000001");
    right.proxyUser = "proxy user";
    right.proxyPassword = "pass:word";
    LoadCommand wrong = folder.command(proxy.url("/"), "proxied000000000002");
    wrong.proxyUser = "proxy user";
    wrong.proxyPassword = "guess";
    const std::vector<test::CaptureResult> results = test::CaptureAll(folder, {right, wrong});

    EXPECT_EQ(results[0].values.resultCode, QByteArray("7"));
    EXPECT_EQ(results[0].values.pageStatus, QByteArray("200"));
    EXPECT_EQ(results[0].values.title, QByteArray("Through the proxy"));
    EXPECT_EQ(fileOf(right.urlKey, "Icon/%1.ico"), icon);
    EXPECT_EQ(proxy.libcurlRequests("/"), 1) << "the page's status check";
    // A lower bound, because the engine may ask more than once, for example after the proxy's
    // demand for a password.
    EXPECT_GE(proxy.engineRequests("/"), 1) << "the page";
    EXPECT_EQ(proxy.libcurlRequests("/favicon.ico"), 2) << "the icon's status check and its download";

    // The proxy refuses the wrong password: the status is its 407, and nothing is captured.
    EXPECT_EQ(results[1].values.resultCode, QByteArray("4"));
    EXPECT_EQ(results[1].values.pageStatus, QByteArray("407"));
    EXPECT_EQ(results[1].values.title, QByteArray());
    EXPECT_FALSE(exists(wrong.urlKey, "Data/%1.dt"));
    // "pass" is the part of the right password before its colon, so it is found even if the colon
    // was percent-encoded.
    for (const test::LocalProxy::Request& request : proxy.requests())
        EXPECT_EQ(request.target.find("pass"), std::string::npos) << "no password in an address";
}

// The one slow test: a worker that gets no command ends after 30 seconds, with a record of code 0
// when its block exists and with nothing when its argument named no slot.
TEST_F(Qzupdate, aWorkerWithoutACommandEndsAfterThirtySeconds) {
    const QString workerNamespace = WorkerNamespace(folder.programFolder());
    // No slot is used here, so the test itself creates the block for slot 3. It has to exist
    // before the worker starts, under the name the worker derives from its own program folder.
    std::optional<ResultBlock> block = ResultBlock::Create(ResultBlockName(workerNamespace, 3));
    ASSERT_TRUE(block);
    // Both processes run side by side, so the test takes about 30 seconds and not 60. The second
    // gets "QZ3", which names no slot because the letters must be lower case.
    QProcess waiting;
    QProcess noSlot;
    waiting.start(folder.programFolder() + QStringLiteral("/qzupdate"), {QStringLiteral("qz3")});
    noSlot.start(folder.programFolder() + QStringLiteral("/qzupdate"), {QStringLiteral("QZ3")});
    ASSERT_TRUE(waiting.waitForStarted() && noSlot.waitForStarted());

    EXPECT_TRUE(waiting.waitForFinished(45000));
    // By now this process has been waiting as long as the first, so a short extra limit is enough.
    EXPECT_TRUE(noSlot.waitForFinished(15000));
    ASSERT_TRUE(block->isComplete());
    const ResultValues values = ParseResultRecord(block->read());
    EXPECT_EQ(values.resultCode, QByteArray("0"));
    EXPECT_EQ(values.recordTime.size(), 19);
    EXPECT_EQ(values.pageStatus, QByteArray());
    // The worker removes its socket when it ends; a file left behind would still be found here.
    EXPECT_FALSE(QFile::exists(WorkerSocketPath(workerNamespace, 3)));
}

} // namespace
} // namespace lumora
