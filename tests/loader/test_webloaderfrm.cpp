/*
 * Drives the web loader dialog against pages from a local server: it goes to addresses, extracts
 * the links of the page shown and adds them to the open project. The dialog runs inside
 * ImportURLsFromWebPage1Click, so each test sets answerDialog before that call, and the callback
 * does the visiting and extracting and closes the dialog. What ended up in the project's file and
 * in the URL list is checked mostly after the call has returned.
 */
#include "browser/browsercontrol.h"
#include "common/fixedtext.h"
#include "tests/support/localwebserver.h"
#include "tests/support/recordfixtures.h"
#include "tests/window/mainwindowfixture.h"
#include "workbench/loader/webloaderfrm.h"
#include "workbench/store/listfile.h"
#include "workbench/store/records.h"
#include "workbench/window/listselection.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QProgressBar>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QTreeView>

namespace lumora::test {
namespace {

using namespace Qt::Literals::StringLiterals;

// Gives five addresses in all: three anchors, the address of the frame itself and, from inside
// that frame, the link to framed.html.
const QByteArray kLinksPage = R"(<!DOCTYPE html>
<html><head><title>Local links</title></head><body style="font-family: sans-serif">
<h1>A page of links</h1>
<p>First <a href="one.html">one</a>, then <a href="http://two.test/">two</a>.</p>
<p id="part">Only <a href="sel.html">this one</a> is selected.</p>
<iframe src="frame.html" width="300" height="60"></iframe>
</body></html>)";

// A project to add to, a server with pages, and the loader opened through "Web Page".
class WebLoaderTest : public MainWindowTest {
protected:
    // The project starts without any URL records, so whatever SavedAddresses() finds later was
    // added by the loader.
    void SetUp() override {
        embeddedReviewBrowser = true;
        WriteProject(folder.path(), {FixtureKey(100), "00000000", "A", "", "01/01/2020 10:00:00", ""}, {});
        server.addPage("/links.html", kLinksPage);
        server.addPage("/frame.html", R"(<html><body><a href="framed.html">framed</a></body></html>)");
        server.addPage("/empty.html",
                       "<html><head><title>Nothing</title></head><body>No links.</body></html>");
        server.addPage("/one.html",
                       "<html><head><meta charset=\"utf-8\"><title>One</title></head>"
                       "<body>Ünïcödé <a id=\"next\" href=\"links.html\">back</a></body></html>");
        server.addPage("/framed.html", "<html><body><a href=\"frame.html\">again</a></body></html>");
        // The endless loop starts 200 ms after the script has run, which leaves the page time to
        // finish loading; otherwise Visit() could not succeed on it.
        server.addPage("/busy.html",
                       "<html><body><a href=\"one.html\">x</a>"
                       "<script>setTimeout(function () { for (;;) {} }, 200);</script></body></html>");
        ASSERT_TRUE(server.start());
    }

    // Calls the start-up timer's handler directly instead of waiting for it, then selects the
    // project that the links will be added to.
    std::unique_ptr<TLumora> StartOnProject() {
        auto window = StartWindow();
        window->AppLoadedTimerTimer();
        SelectRow(PaneOf<ProjectPane>(*window).view(), 0);
        return window;
    }

    // Types the address and goes there, as the user does.
    static bool Visit(TWebLoaderFrm& loader, const QUrl& address) {
        // The spy is in place before the navigation starts, so a page that loads quickly is not
        // missed. The signal's second argument tells whether the load succeeded.
        QSignalSpy complete(loader.WebLoader, &BrowserControl::documentComplete);
        loader.ComboBox1->setEditText(address.toString());
        loader.SpeedButton1Click();
        return complete.wait(15000) && complete.last().at(1).toBool();
    }

    // Gives the number that extractFinished carries, or -1 when it does not come within 20
    // seconds. QSignalSpy::wait() looks for a signal that arrives after it was called, so the
    // dialog has to report the end from the event loop and not within the click itself, even when
    // nothing was added.
    static int Extract(TWebLoaderFrm& loader) {
        QSignalSpy finished(&loader, &TWebLoaderFrm::extractFinished);
        loader.SpeedButton2Click();
        EXPECT_TRUE(finished.wait(20000));
        return finished.isEmpty() ? -1 : finished.first().at(0).toInt();
    }

    // Reads the project's file rather than the window's list, so it shows what was really saved.
    // The order of the file is kept, and comparisons with the result therefore check the order
    // too.
    QStringList SavedAddresses() const {
        UrlList list;
        EXPECT_TRUE(LoadList(dataFile(u"Projects/00000000/urls.dat"_s), list));
        QStringList addresses;
        for (const QByteArray& record : list)
            addresses.append(QString::fromUtf8(TrimValue(ReadUrlField(record, UrlField::Url))));
        return addresses;
    }

    QString at(const QString& path) const { return server.url(path).toString(); }

    LocalWebServer server;
};

TEST_F(WebLoaderTest, addsThePagesLinksAndThoseOfItsFrameToTheProject) {
    auto window = StartOnProject();
    // Put there to show at the end of the test that extracting links leaves the clipboard alone.
    QApplication::clipboard()->setText(u"the user's own clipping"_s);
    answerDialog = [&](QDialog& dialog) {
        auto* loader = qobject_cast<TWebLoaderFrm*>(&dialog);
        ASSERT_NE(loader, nullptr);
        loader->show();
        EXPECT_EQ(loader->ComboBox1->currentText(), u"http://"_s);
        ASSERT_TRUE(Visit(*loader, server.url(u"/links.html"_s)));
        EXPECT_EQ(loader->windowTitle(), u"Local links"_s);
        EXPECT_FALSE(loader->ProgressBar1->isVisible());
        ASSERT_TRUE(Visit(*loader, server.url(u"/empty.html"_s)));
        ASSERT_TRUE(Visit(*loader, server.url(u"/links.html"_s)));
        // links.html was visited twice, before and after empty.html, but is listed once.
        EXPECT_EQ(loader->history(), (QStringList{at(u"/links.html"_s), at(u"/empty.html"_s)}));
        // The button may be enabled a little after the page is complete, so this waits instead of
        // checking once.
        EXPECT_TRUE(QTest::qWaitFor([&] { return loader->ToolButton1->isEnabled(); }, 5000)) << "Back";
        SaveScreenshot(*loader, u"webloader-local-page.png"_s);

        EXPECT_EQ(Extract(*loader), 5);
        // Both panels have to be usable again once the extraction is over.
        EXPECT_TRUE(loader->Panel1->isEnabled());
        EXPECT_TRUE(loader->Panel2->isEnabled());
        loader->close();
    };
    PaneOf<UrlPane>(*window).ImportURLsFromWebPage1Click();

    // The frame's link resolves against the page's own folder, as the frame's anchor does.
    QStringList expected = {at(u"/one.html"_s), at(u"/sel.html"_s), at(u"/frame.html"_s),
                            at(u"/framed.html"_s), u"http://two.test/"_s};
    // The list is expected in order without regard to case. Sorting here avoids writing down where
    // the local server's addresses fall beside two.test.
    expected.sort(Qt::CaseInsensitive);
    ASSERT_EQ(messages.shown.size(), 1);
    // The spaces at the end are part of the message and are compared as well.
    EXPECT_EQ(messages.shown[0].text, u"URLs added - 5     "_s);
    EXPECT_EQ(messages.shown[0].caption, u"Information..."_s);
    EXPECT_EQ(SavedAddresses(), expected);
    EXPECT_EQ(PaneOf<UrlPane>(*window).view()->model()->rowCount(), 5);
    EXPECT_EQ(SelectedRow(PaneOf<UrlPane>(*window).view()), 0);
    EXPECT_EQ(QApplication::clipboard()->text(), u"the user's own clipping"_s);
}

TEST_F(WebLoaderTest, withPartOfThePageSelectedAddsOnlyItsLinks) {
    auto window = StartOnProject();
    answerDialog = [&](QDialog& dialog) {
        auto& loader = static_cast<TWebLoaderFrm&>(dialog);
        loader.show();
        ASSERT_TRUE(Visit(loader, server.url(u"/links.html"_s)));
        // selectAllChildren() returns nothing, so the script ends in true to have a value to hand
        // back.
        ASSERT_TRUE(loader.WebLoader->evaluate(
            u"getSelection().selectAllChildren(document.getElementById('part')); true"_s, 5000));
        // Neither the other anchors nor the frame and its link count while a part of the page is
        // selected.
        EXPECT_EQ(Extract(loader), 1);
        loader.close();
    };
    PaneOf<UrlPane>(*window).ImportURLsFromWebPage1Click();
    EXPECT_EQ(SavedAddresses(), QStringList{at(u"/sel.html"_s)});
}

TEST_F(WebLoaderTest, aPageWithoutLinksAddsNothingAndLeavesTheWindowUsable) {
    auto window = StartOnProject();
    answerDialog = [&](QDialog& dialog) {
        auto& loader = static_cast<TWebLoaderFrm&>(dialog);
        loader.show();
        ASSERT_TRUE(Visit(loader, server.url(u"/empty.html"_s)));
        EXPECT_EQ(Extract(loader), 0);
        EXPECT_TRUE(loader.Panel1->isEnabled());
        EXPECT_TRUE(loader.Panel2->isEnabled());
        // A null pointer means that no wait cursor is left over from the extraction.
        EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
        // Moved and resized just before closing, so that the settings checked at the end of the
        // test can only have the size from here.
        loader.move(40, 50);
        loader.resize(640, 420);
        loader.close();
    };
    PaneOf<UrlPane>(*window).ImportURLsFromWebPage1Click();
    // Finding no links is not reported at all, neither as an error nor as "URLs added - 0".
    EXPECT_TRUE(messages.shown.isEmpty());
    EXPECT_TRUE(SavedAddresses().isEmpty());
    EXPECT_EQ(window->settings().window.wbWidth, 640);
    EXPECT_EQ(window->settings().window.wbHeight, 420);
}

// The loader as a keyboard user drives it: typed address and Enter; the box follows the page
// after a link; the progress bar goes once a frame has navigated; the Encoding menu ticks the
// user's own choice, "Auto-Select" until there is one.
TEST_F(WebLoaderTest, followsTheKeyboardTheLinksAndTheFramesOfThePage) {
    auto window = StartOnProject();
    answerDialog = [&](QDialog& dialog) {
        auto& loader = static_cast<TWebLoaderFrm&>(dialog);
        loader.show();
        loader.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&loader));
        loader.ComboBox1->setFocus();
        ASSERT_TRUE(QTest::qWaitFor([] { return QApplication::focusWidget() != nullptr; }, 2000));
        // The keys go to whichever widget has the focus, as those of a real keyboard do. That
        // needs an active window, hence the waits before this line.
        QWidget* box = QApplication::focusWidget();
        QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(box, at(u"/links.html"_s));
        QSignalSpy complete(loader.WebLoader, &BrowserControl::documentComplete);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        ASSERT_TRUE(complete.wait(15000)) << "Enter in the address box goes to the typed address";
        EXPECT_EQ(complete.last().at(0).toUrl(), server.url(u"/links.html"_s));
        EXPECT_TRUE(loader.isVisible()) << "Enter does not close the window";

        // The frame goes to another page of its own: the bar ends with it.
        ASSERT_TRUE(loader.WebLoader->evaluate(u"frames[0].location.href = 'framed.html'; true"_s, 5000));
        // The script can look into the frame because both pages come from the same server. An
        // empty result means that no answer came in time and counts as "not yet", so the polling
        // goes on.
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                const std::optional<QVariant> done =
                    loader.WebLoader->evaluate(u"frames[0].location.pathname === '/framed.html' && "
                                               u"frames[0].document.readyState === 'complete'"_s,
                                               2000);
                return done && done->toBool();
            },
            10000));
        EXPECT_TRUE(QTest::qWaitFor([&] { return !loader.ProgressBar1->isVisible(); }, 5000))
            << "after a navigation inside a frame";

        // A link clicked in the page: the box shows where it led.
        complete.clear();
        ASSERT_TRUE(loader.WebLoader->evaluate(
            u"document.querySelector('a[href=\"one.html\"]').click(); true"_s, 5000));
        ASSERT_TRUE(complete.wait(15000));
        EXPECT_EQ(loader.ComboBox1->currentText(), at(u"/one.html"_s));
        EXPECT_FALSE(loader.ProgressBar1->isVisible());
        // The title can arrive after the page is complete, so it is waited for, while the address
        // and the progress bar must be right at once.
        EXPECT_TRUE(QTest::qWaitFor([&] { return loader.windowTitle() == u"One"_s; }, 5000));
        // The view has drawn the new page once two frames have been painted.
        ASSERT_TRUE(
            loader.WebLoader->evaluate(u"window.drawn = false; requestAnimationFrame(() => "
                                       u"requestAnimationFrame(() => { window.drawn = true; })); true"_s,
                                       5000));
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                const std::optional<QVariant> drawn =
                    loader.WebLoader->evaluate(u"window.drawn === true"_s, 2000);
                return drawn && drawn->toBool();
            },
            5000));
        SaveScreenshot(loader, u"webloader-after-link.png"_s);

        // Gives the captions of all ticked entries after running the menu's popup handler, which
        // brings the ticks up to date. Comparing with a list of one caption thus also shows that
        // nothing else is ticked.
        const auto ticked = [&] {
            loader.PopupMenu4Popup();
            QStringList captions;
            for (QAction* entry : loader.PopupMenu4->actions()) {
                if (entry->isChecked())
                    captions.append(entry->text());
            }
            return captions;
        };
        EXPECT_EQ(ticked(), QStringList{u"Auto-Select"_s}) << "a UTF-8 page, and the user chose nothing";
        // If no entry had this caption, nothing would be triggered and the next check would still
        // find "Auto-Select".
        for (QAction* entry : loader.PopupMenu4->actions()) {
            if (entry->text() == u"Western European (ISO)"_s)
                entry->trigger();
        }
        EXPECT_EQ(ticked(), QStringList{u"Western European (ISO)"_s});
        loader.close();
    };
    PaneOf<UrlPane>(*window).ImportURLsFromWebPage1Click();
}

// Extract URLs tells what it could not do: a page that never hands over its links, and a list
// that could not be saved, which keeps the project as it was.
TEST_F(WebLoaderTest, tellsWhenThePageGivesNoLinksInTimeOrTheListCannotBeSaved) {
    auto window = StartOnProject();
    const QString urls = dataFile(u"Projects/00000000/urls.dat"_s);
    answerDialog = [&](QDialog& dialog) {
        auto& loader = static_cast<TWebLoaderFrm&>(dialog);
        loader.show();
        // A folder where urls.dat was: the save cannot replace it.
        ASSERT_TRUE(Visit(loader, server.url(u"/links.html"_s)));
        // The removal has to succeed, so urls.dat must exist at this point even though the project
        // has no URLs.
        ASSERT_TRUE(QFile::remove(urls));
        // The inner folder keeps urls.dat from being empty, so it cannot be cleared away by a
        // plain removal of an empty folder either.
        ASSERT_TRUE(QDir().mkpath(urls + u"/inside"_s));
        EXPECT_EQ(Extract(loader), 0);
        // Checked first because last() on an empty list is not allowed. Only the start of the
        // message is compared, as the text in the brackets is left open.
        ASSERT_FALSE(messages.shown.isEmpty());
        EXPECT_TRUE(
            messages.shown.last().text.startsWith(u"Nothing was added: the URL list could not be saved ("_s))
            << messages.shown.last().text.toStdString();
        // The links were found but could not be saved, so the list in memory must be empty again,
        // in step with the project before the attempt.
        EXPECT_TRUE(PaneOf<UrlPane>(*window).urlList().isEmpty()) << "the records went again";

        // A page whose script never yields.
        messages.shown.clear();
        // Shortens the wait from here on; the value is in milliseconds, and the 1000 shows up in
        // the message below as "1 seconds".
        loader.setAnswerWait(1000);
        ASSERT_TRUE(Visit(loader, server.url(u"/busy.html"_s)));
        // Its script runs without end once the page stops answering.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !loader.WebLoader->evaluate(u"true"_s, 100); }, 10000));
        // By now the page no longer answers, so the extraction has to give up by itself. It still
        // ends with extractFinished and a count of 0.
        EXPECT_EQ(Extract(loader), 0);
        ASSERT_EQ(messages.shown.size(), 1);
        EXPECT_EQ(messages.shown[0].text,
                  u"The page did not give its links within 1 seconds; nothing was added.     "_s);
        EXPECT_EQ(messages.shown[0].caption, u"Error..."_s);
        // The dialog stays usable after the timeout, although the page itself is still stuck.
        EXPECT_TRUE(loader.Panel2->isEnabled());
        loader.close();
    };
    PaneOf<UrlPane>(*window).ImportURLsFromWebPage1Click();
    // Neither of the two failed attempts may leave a row in the window's list.
    EXPECT_EQ(PaneOf<UrlPane>(*window).view()->model()->rowCount(), 0);
}

} // namespace
} // namespace lumora::test
