#include "browser/browsercontrol.h"
#include "browser/engineproxy.h"
#include "browser/engineuseragent.h"
#include "browser/webresource.h"
#include "tests/support/localwebserver.h"
#include "tests/support/scopedenv.h"
#include "tests/support/screenshot.h"
#include "worker/outline.h"
#include "worker/visibletext.h"

#include <QApplication>
#include <QAuthenticator>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QWebEngineProfile>
#include <algorithm>
#include <gtest/gtest.h>
#include <memory>

namespace lumora {
namespace {

using test::LocalWebServer;

const QByteArray kIndexPage = R"(<!DOCTYPE html>
<html><head><meta charset="windows-1251"><title>Index page</title>
<meta name="description" content="A page to read">
<meta name="Keywords" content="one, two"></head>
<body><h1>Heading</h1><p>First paragraph</p>
<a href="/second.html">Second page</a><a name="mark">no target</a>
<iframe src="/same.html"></iframe>
</body></html>)";

const QByteArray kSamePage =
    "<html><head><title>Same origin</title></head><body><p>In the frame</p></body></html>";
const QByteArray kOtherPage =
    "<html><head><title>Other origin</title></head><body><p>Hidden</p></body></html>";
const QByteArray kSecondPage = "<html><head><title>Second</title></head><body>second</body></html>";

// One control on an off-the-record profile, shown at a fixed size, and a server on 127.0.0.1.
class BrowserControlTest : public ::testing::Test {
protected:
    void SetUp() override {
        server.addPage("/index.html", kIndexPage, "text/html");
        server.addPage("/same.html", kSamePage);
        server.addPage("/other.html", kOtherPage);
        server.addPage("/second.html", kSecondPage);
        server.addPage("/script.html",
                       "<html><head><title>Original</title></head><body>"
                       "<script>document.title = 'Changed by script';</script></body></html>");
        server.addPage("/popup.html",
                       "<html><head><title>Opener</title></head><body>"
                       "<script>window.open('/popped.html', '_blank');</script></body></html>");
        server.addPage("/popped.html", kSecondPage);
        server.addPage("/dialogs.html", "<html><head><title>Dialogs</title></head><body><script>"
                                        "alert('hello'); document.title = 'confirm ' + confirm('sure?');"
                                        "</script></body></html>");
        server.addPage("/colour.html", "<html><head><title>Colour</title></head>"
                                       "<body style='margin:0; background:#2060c0'>"
                                       "<div style='width:100px; height:50px; background:#e03020'></div>"
                                       "<div style='height:2000px'></div>"
                                       "</body></html>");
        ASSERT_TRUE(server.start());
        profile = BrowserControl::NewOffTheRecordProfile(nullptr);
        control = std::make_unique<BrowserControl>(profile);
        control->resize(320, 240);
        control->show();
    }

    void TearDown() override {
        control.reset();
        delete profile;
    }

    // Loads the address and waits for the document to complete.
    bool load(const QUrl& address) {
        QSignalSpy complete(control.get(), &BrowserControl::documentComplete);
        if (!control->navigate(address))
            return false;
        return complete.wait(15000) && complete.first().at(1).toBool();
    }

    LocalWebServer server;
    QWebEngineProfile* profile = nullptr;
    std::unique_ptr<BrowserControl> control;
};

TEST_F(BrowserControlTest, snapshotReadsTheDocumentAndItsSameOriginFrames) {
    // A second origin on the same server: the frame loads but its document cannot be read.
    server.addPage("/cross.html", "<html><head><title>Frames</title></head><body>"
                                  "<iframe src='" +
                                      server.url(QStringLiteral("/same.html")).toEncoded() +
                                      "'></iframe><iframe src='" +
                                      server.urlOnLocalhost(QStringLiteral("/other.html")).toEncoded() +
                                      "'></iframe></body></html>");
    QSignalSpy titles(control.get(), &BrowserControl::titleChanged);
    ASSERT_TRUE(load(server.url(QStringLiteral("/index.html"))));
    EXPECT_EQ(control->readyState(), BrowserControl::ReadyState::Complete);
    EXPECT_TRUE(titles.count() >= 1 && titles.last().at(0).toString() == u"Index page");

    std::optional<DocumentSnapshot> snapshot = control->snapshot();
    ASSERT_TRUE(snapshot);
    EXPECT_EQ(snapshot->address, server.url(QStringLiteral("/index.html")).toString());
    EXPECT_EQ(snapshot->title, u"Index page");
    EXPECT_EQ(snapshot->domain, u"127.0.0.1");
    EXPECT_EQ(snapshot->charset, u"windows-1251");
    EXPECT_EQ(snapshot->protocolName, u"HyperText Transfer Protocol");
    EXPECT_EQ(snapshot->fileSize, kIndexPage.size());
    EXPECT_FALSE(snapshot->lastModified.isEmpty());
    EXPECT_TRUE(snapshot->rootOuterHtml.startsWith(u"<html>"));
    EXPECT_TRUE(snapshot->rootOuterText.contains(u"First paragraph"));
    EXPECT_FALSE(snapshot->truncated);

    QStringList tags;
    for (const SnapshotElement& element : snapshot->elements)
        tags << element.tagName;
    EXPECT_EQ(tags.join(u' '), u"HTML HEAD META TITLE META META BODY H1 P A A IFRAME");
    EXPECT_EQ(snapshot->elements[4].metaName, u"description");
    EXPECT_EQ(snapshot->elements[4].metaContent, u"A page to read");
    EXPECT_EQ(snapshot->elements[5].metaName, u"Keywords");
    EXPECT_EQ(snapshot->elements[8].outerText, u"First paragraph");
    EXPECT_EQ(snapshot->elements[9].href, server.url(QStringLiteral("/second.html")).toString());
    EXPECT_EQ(snapshot->elements[9].outerText, u"Second page");
    EXPECT_TRUE(snapshot->elements[10].href.isEmpty());
    ASSERT_EQ(snapshot->frames.size(), 1u);
    EXPECT_EQ(snapshot->frames[0].title, u"Same origin");

    ASSERT_TRUE(load(server.url(QStringLiteral("/cross.html"))));
    snapshot = control->snapshot();
    ASSERT_TRUE(snapshot);
    EXPECT_TRUE(QTest::qWaitFor([&] { return server.requestCount("/other.html") > 0; }, 5000));
    ASSERT_EQ(snapshot->frames.size(), 1u);
    EXPECT_EQ(snapshot->frames[0].title, u"Same origin");
}

// The snapshot reads the text of the outline's elements only. Against every element's text as the
// engine gives it, read in the same world: the outline's elements carry exactly that text, the
// others none, and the outline and the visible text come out as from a snapshot of every text.
TEST_F(BrowserControlTest, snapshotReadsTheTextOfTheOutlinesElementsOnly) {
    struct Page {
        const char* path;
        QByteArray body;
        const char* type;
    };
    const Page pages[] = {
        {"/nested.html",
         "<html><head><title>Nested</title></head><body><div id='a'><section><h2>Part <em>one</em></h2>"
         "<div><p>Para <span>with <b>bold</b></span><br>and a break</p><ul><li>item <a href='/x'>link "
         "<img alt='pic'>text</a></li></ul></div></section><table><tr><td><h6>cell</h6></td><td>plain"
         "</td></tr></table><div style='display:none'><p>hidden</p></div><p> </p></div></body></html>",
         "text/html"},
        {"/xhtml.xhtml",
         "<?xml version='1.0'?><html xmlns='http://www.w3.org/1999/xhtml'><head><title>X</title></head>"
         "<body><h1>Lower-case tags</h1><div><p>In an <a href='/y'>XHTML</a> page</p></div></body></html>",
         "application/xhtml+xml"},
        {"/svg.html",
         "<html><body><svg width='100' height='40'><a href='/z'><text x='0' y='20'>svg link</text></a>"
         "</svg><h3>After the picture</h3><div>block <div>inner block</div></div></body></html>",
         "text/html"},
        {"/framed.html",
         "<html><body><h1>Top</h1><iframe src='/same.html'></iframe><p>Below</p></body></html>", "text/html"},
    };
    const QString everyText = QStringLiteral(
        "(function () { function texts(doc) { return Array.from(doc.getElementsByTagName('*'), "
        "function (e) { return 'outerText' in e ? e.outerText : null; }); }"
        "return JSON.stringify([texts(document)].concat(Array.from(window.frames, function (f) {"
        "return texts(f.document); }))); })()");
    const auto outlineOf = [](const DocumentSnapshot& document) {
        Outline outline;
        CollectOutline(document, outline);
        return OutlineFileText(outline);
    };
    for (const Page& page : pages) {
        SCOPED_TRACE(page.path);
        server.addPage(page.path, page.body, page.type);
        ASSERT_TRUE(load(server.url(QString::fromLatin1(page.path))));
        const std::optional<DocumentSnapshot> snapshot = control->snapshot();
        const std::optional<QVariant> answer = control->evaluate(everyText, 10000);
        ASSERT_TRUE(snapshot && answer);
        const QJsonArray documents = QJsonDocument::fromJson(answer->toString().toUtf8()).array();
        ASSERT_EQ(qsizetype(documents.size()), qsizetype(1 + snapshot->frames.size()));

        DocumentSnapshot everything = *snapshot;
        int withText = 0;
        for (qsizetype d = 0; d < documents.size(); ++d) {
            DocumentSnapshot& full = d == 0 ? everything : everything.frames[size_t(d - 1)];
            const DocumentSnapshot& cut = d == 0 ? *snapshot : snapshot->frames[size_t(d - 1)];
            const QJsonArray texts = documents.at(d).toArray();
            ASSERT_EQ(qsizetype(texts.size()), qsizetype(cut.elements.size()));
            for (qsizetype i = 0; i < texts.size(); ++i) {
                const SnapshotElement& element = cut.elements[size_t(i)];
                const QString text = texts.at(i).toString();
                full.elements[size_t(i)].outerText = text;
                const bool read = std::any_of(
                    std::begin(kElementsWithText), std::end(kElementsWithText),
                    [&](const char* tag) { return element.tagName.toUpper() == QLatin1StringView(tag); });
                EXPECT_EQ(element.outerText, read ? text : QString()) << element.tagName.toStdString();
                withText += read && !text.isEmpty();
            }
        }
        EXPECT_GE(withText, 3);
        EXPECT_FALSE(outlineOf(*snapshot).isEmpty());
        EXPECT_EQ(outlineOf(*snapshot), outlineOf(everything));
        EXPECT_EQ(VisibleTextLines(DocumentVisibleText(*snapshot)),
                  VisibleTextLines(DocumentVisibleText(everything)));
    }
}

TEST_F(BrowserControlTest, snapshotOfAHostilePageStaysWithinTheLimits) {
    using namespace snapshotlimits;
    QByteArray page = "<html><head><title>Many links</title></head><body><p>" +
                      QByteArray(kMaxElementText + 500, 'w') + "</p>";
    for (int i = 0; i < kMaxElements + 1000; ++i)
        page += "<a href='/l" + QByteArray::number(i) + "'>link</a>";
    server.addPage("/hostile.html", page + "</body></html>");
    ASSERT_TRUE(load(server.url(QStringLiteral("/hostile.html"))));

    const std::optional<DocumentSnapshot> snapshot = control->snapshot();
    ASSERT_TRUE(snapshot);
    EXPECT_TRUE(snapshot->truncated);
    ASSERT_EQ(snapshot->elements.size(), static_cast<size_t>(kMaxElements));
    EXPECT_EQ(snapshot->elements[4].tagName, u"P");
    EXPECT_EQ(snapshot->elements[4].outerText.size(), kMaxElementText);
    EXPECT_EQ(snapshot->elements.back().tagName, u"A");
}

// The engine asks the page each time a proxy wants a login; it gets the program's login, and
// after a few refusals in one load no more, so a wrong password is not sent for ever.
TEST_F(BrowserControlTest, aProxyThatAsksGetsTheProgramsLoginAFewTimesPerLoad) {
    const auto ask = [this](const char* proxyHost) {
        QAuthenticator authenticator;
        Q_EMIT control->page()->proxyAuthenticationRequired(QUrl(QStringLiteral("http://fixture.test/")),
                                                            &authenticator, QString::fromLatin1(proxyHost));
        return authenticator.isNull() ? QString() : authenticator.user() + u':' + authenticator.password();
    };
    SetEngineProxyLoginSource([] { return ProxyLogin{"user", "pass"}; });
    EXPECT_EQ(ask("proxy.example"), u"user:pass");
    EXPECT_EQ(ask("proxy.example"), u"user:pass");
    EXPECT_EQ(ask("proxy.example"), u"user:pass");
    EXPECT_EQ(ask("proxy.example"), QString()) << "refused three times in this load";
    ASSERT_TRUE(load(server.url(QStringLiteral("/second.html"))));
    EXPECT_EQ(ask("proxy.example"), u"user:pass") << "a new load asks anew";

    // Without a user name of the program's own, the one written into the proxy variable answers
    // that proxy, as in libcurl; any other proxy gets nothing.
    SetEngineProxyLoginSource({});
    ASSERT_TRUE(load(server.url(QStringLiteral("/same.html"))));
    test::ScopedEnv httpProxy("http_proxy", "http://env%20user:env%3Apass@proxy.example:3128");
    EXPECT_EQ(ask("proxy.example"), u"env user:env:pass");
    EXPECT_EQ(ask("other.example"), QString());
}

// The worker's status check goes out before the engine has started, naming itself as the engine
// will.
TEST_F(BrowserControlTest, theExpectedUserAgentIsTheOneANewProfileSends) {
    QWebEngineProfile fresh;
    EXPECT_EQ(ExpectedEngineUserAgent(), fresh.httpUserAgent().toUtf8());
    EXPECT_EQ(ExpectedEngineUserAgent(), profile->httpUserAgent().toUtf8());
}

TEST_F(BrowserControlTest, backAndForwardFollowTheHistory) {
    QSignalSpy backEnabled(control.get(), &BrowserControl::backEnabledChanged);
    ASSERT_TRUE(load(server.url(QStringLiteral("/same.html"))));
    EXPECT_FALSE(control->canGoBack());
    ASSERT_TRUE(load(server.url(QStringLiteral("/second.html"))));
    EXPECT_TRUE(control->canGoBack());
    EXPECT_FALSE(control->canGoForward());
    EXPECT_TRUE(backEnabled.count() >= 1 && backEnabled.last().at(0).toBool());

    QSignalSpy complete(control.get(), &BrowserControl::documentComplete);
    control->goBack();
    ASSERT_TRUE(complete.wait(15000));
    EXPECT_EQ(control->title(), u"Same origin");
    EXPECT_TRUE(control->canGoForward());
    EXPECT_FALSE(control->canGoBack());
}

TEST_F(BrowserControlTest, pageScriptsRunOnlyWithoutTheNoScriptsFlag) {
    TWebResource resource(control->page());
    ASSERT_TRUE(load(server.url(QStringLiteral("/script.html"))));
    EXPECT_EQ(control->title(), u"Changed by script");

    resource.setOptions(TWebResource::kStartupSet);
    QSignalSpy complete(control.get(), &BrowserControl::documentComplete);
    control->refresh();
    ASSERT_TRUE(complete.wait(15000));
    EXPECT_EQ(control->title(), u"Original");
    // The snapshot runs in the application's own script world, which page settings do not stop.
    const std::optional<DocumentSnapshot> snapshot = control->snapshot();
    ASSERT_TRUE(snapshot);
    EXPECT_EQ(snapshot->title, u"Original");
}

TEST_F(BrowserControlTest, popUpOnLoadIsSwallowed) {
    ASSERT_TRUE(load(server.url(QStringLiteral("/popup.html"))));
    EXPECT_TRUE(QTest::qWaitFor([&] { return control->page()->swallowedPopups() == 1; }, 5000));
    EXPECT_EQ(control->title(), u"Opener");
    // The engine keeps a hidden helper widget of its own; the control is the only window shown.
    QList<QWidget*> shown;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->isVisible())
            shown << widget;
    }
    EXPECT_EQ(shown, QList<QWidget*>{control.get()});
    EXPECT_EQ(server.requestCount("/popped.html"), 0);
}

TEST_F(BrowserControlTest, navigationFilterRefusesBeforeAnyRequest) {
    control->page()->setNavigationFilter(
        [](const QUrl& url, bool) { return !url.path().contains(u"second"); });
    ASSERT_TRUE(load(server.url(QStringLiteral("/same.html"))));
    QSignalSpy complete(control.get(), &BrowserControl::documentComplete);
    EXPECT_TRUE(control->navigate(server.url(QStringLiteral("/second.html"))));
    complete.wait(3000);
    EXPECT_EQ(server.requestCount("/second.html"), 0);
    EXPECT_EQ(control->title(), u"Same origin");

    EXPECT_FALSE(control->navigate(QUrl(QStringLiteral("relative/page.html"))));
    EXPECT_FALSE(control->navigate(QUrl()));
}

TEST_F(BrowserControlTest, silentPageAnswersScriptDialogsUnseen) {
    TWebResource resource(control->page());
    resource.setOptions(TWebResource::Members({17}));
    ASSERT_TRUE(load(server.url(QStringLiteral("/dialogs.html"))));
    EXPECT_EQ(control->title(), u"confirm false");
    EXPECT_EQ(control->page()->suppressedDialogs(), 2);
}

TEST_F(BrowserControlTest, aRendererThatDiesEndsTheLoadAndLeavesNoDocument) {
    ASSERT_TRUE(load(server.url(u"/index.html"_qs)));
    QSignalSpy complete(control.get(), &BrowserControl::documentComplete);
    ASSERT_TRUE(control->navigate(QUrl(u"chrome://crash"_qs)));
    ASSERT_TRUE(complete.wait(15000));
    EXPECT_FALSE(complete.first().at(1).toBool());
    EXPECT_TRUE(control->rendererGone());
    EXPECT_EQ(control->readyState(), BrowserControl::ReadyState::Complete);
    EXPECT_FALSE(control->snapshot(100));

    ASSERT_TRUE(load(server.url(u"/second.html"_qs))) << "the next load gets a new renderer";
    EXPECT_FALSE(control->rendererGone());
}

TEST_F(BrowserControlTest, saveAsWritesThePageIntoAnExistingFolder) {
    ASSERT_TRUE(load(server.url(QStringLiteral("/index.html"))));
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    EXPECT_FALSE(control->saveAs(folder.filePath(QStringLiteral("missing/page.htm"))));

    QSignalSpy saved(control.get(), &BrowserControl::saveFinished);
    const QString path = folder.filePath(QStringLiteral("page.htm"));
    ASSERT_TRUE(control->saveAs(path));
    ASSERT_TRUE(saved.wait(10000));
    EXPECT_TRUE(saved.first().at(0).toBool());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray html = file.readAll();
    EXPECT_TRUE(html.contains("<title>Index page</title>"));
    EXPECT_TRUE(html.contains("First paragraph"));
}

TEST_F(BrowserControlTest, grabImageDrawsThePageAtTheViewSize) {
    control->setScrollBarsHidden(true);
    ASSERT_TRUE(load(server.url(QStringLiteral("/colour.html"))));
    const QColor background(0x20, 0x60, 0xc0);
    const QColor box(0xe0, 0x30, 0x20);
    QImage image;
    // The first frame reaches the view a little after the document completes.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            image = control->grabImage();
            return !image.isNull() && image.pixelColor(10, 10) == box &&
                   image.pixelColor(200, 200) == background;
        },
        10000));
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.size(), QSize(320, 240) * image.devicePixelRatio());
    EXPECT_EQ(image.pixelColor(310, 230), background); // no scroll bar drawn in the corner

    test::SaveScreenshot(image, QStringLiteral("browser-grab.png"));
}

} // namespace
} // namespace lumora
