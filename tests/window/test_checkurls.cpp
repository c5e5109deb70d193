/*
 * Runs the URL check of the main window against a local web server and compares what the rows show
 * with what urls.dat holds afterwards. A test turns a list of addresses into a project on disk,
 * opens the window on it and triggers the check command; the answerDialog hook then drives the
 * dialog while that command is still running. Once the command has returned, the saved list is
 * read back, after the background saves have landed. The index of an address is also its fixture
 * key, which ties address, row and record together.
 */
#include "tests/support/localwebserver.h"
#include "tests/support/recordfixtures.h"
#include "tests/window/mainwindowfixture.h"
#include "workbench/checker/checkurlsfrm.h"
#include "workbench/store/listfile.h"
#include "workbench/store/records.h"
#include "workbench/window/listselection.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QTreeView>

namespace lumora::test {
namespace {

class CheckUrlsTest : public MainWindowTest {
protected:
    void SetUp() override {
        server.addPage("/ok", "<html>ok</html>");
        server.addRedirect("/moved", 301, "/ok");
        server.addRedirect("/found", 302, "/ok");
        server.addReply("/missing", Reply{404, "not here"});
        server.addReply("/broken", Reply{500, "error"});
        // Late enough for the first test to find this row still marked as running.
        server.addReply("/slow", Reply{200, "late", "text/html", {}, 1000});
        // Answers only when the server stops: every probe of it is still running when a test ends.
        server.addReply("/never", Reply{200, "late", "text/html", {}, 120000});
        // A fatal failure in SetUp keeps the test body from running, so no test goes on without
        // its server.
        ASSERT_TRUE(server.start());
    }
    QByteArray url(const char* path) const {
        return server.url(QString::fromLatin1(path)).toString().toUtf8();
    }

    // One project whose URLs all show the status 404 before the check.
    std::unique_ptr<TLumora> StartOnProject(const QList<QByteArray>& addresses) {
        RecordList urls;
        // Key n belongs to address n. The project's own key, 100, stays clear of them, as the
        // longest list here has 23 URLs.
        for (int n = 0; n < addresses.size(); ++n)
            urls.append(MakeUrlRecord({FixtureKey(n), addresses[n], "Title", "404"}));
        WriteProject(folder.path(), {FixtureKey(100), "00000000", "P", "", "01/01/2020 10:00:00", ""}, urls);
        auto window = StartWindow();
        window->AppLoadedTimerTimer();
        SelectRow(PaneOf<ProjectPane>(*window).view(), 0);
        SelectRow(PaneOf<UrlPane>(*window).view(), 0);
        return window;
    }
    // The list as the window's last save left it, once its background saves have landed.
    UrlList Saved(const TLumora& window) const {
        // Reading earlier could find an older list. A timeout fails the test but still lets the
        // file be read, so the later expectations report too.
        EXPECT_TRUE(QTest::qWaitFor([&] { return !PaneOf<UrlPane>(window).listSavesPending(); }, 30000));
        UrlList list;
        EXPECT_TRUE(LoadList(dataFile(QStringLiteral("Projects/00000000/urls.dat")), list));
        return list;
    }
    // Finds the row by key, so a test can go on naming a URL by its index whatever position its
    // row has.
    static qsizetype RowOf(const TLumora& window, int n) {
        return PaneOf<UrlPane>(window).urlRows().find(FixtureKey(n), PaneOf<UrlPane>(window).urlList());
    }
    // The text on screen, which can differ from the record: a probe that was ended leaves an empty
    // cell while the record keeps its 404.
    static QByteArray StatusCell(const TLumora& window, int n) {
        return PaneOf<UrlPane>(window).urlRows().cellText(RowOf(window, n), UrlColumn::Status,
                                                          PaneOf<UrlPane>(window).urlList());
    }
    // Counts the rows with the mark '2', which a row carries while its probe runs; a finished row
    // is back at '0'.
    static int CheckingRows(const TLumora& window) {
        int count = 0;
        for (qsizetype row = 0; row < PaneOf<UrlPane>(window).urlRows().size(); ++row)
            count += PaneOf<UrlPane>(window).urlRows().activityMark(row) == '2' ? 1 : 0;
        return count;
    }

    LocalWebServer server;
};

TEST_F(CheckUrlsTest, everyStatusReachesItsRowTheRecordAndTheFile) {
    const QList<QByteArray> addresses = {
        url("/ok"),   url("/moved"),         url("/found"),          url("/missing"),  url("/broken"),
        url("/slow"), "http://127.0.0.1:1/", "ftp://127.0.0.1/file", "mailto:a@b.test"};
    // Entry n is the status expected for address n. Redirects show their own 301 or 302, not the
    // 200 of the page they lead to, and the two addresses that give no HTTP answer show 0.
    const QList<QByteArray> cells = {"200 Ok",
                                     "301 Moved Permanently",
                                     "302 Found",
                                     "404 Not Found",
                                     "500 Internal Server Error",
                                     "200 Ok",
                                     "0",
                                     "0",
                                     ""}; // cannot be checked: blank, not failed
    auto window = StartOnProject(addresses);
    TCheckURLsFrm* form = nullptr;
    answerDialog = [&](QDialog& dialog) {
        form = qobject_cast<TCheckURLsFrm*>(&dialog);
        // An ASSERT in this lambda leaves only the lambda, so the test body has to check form
        // again after the command.
        ASSERT_NE(form, nullptr);
        EXPECT_EQ(form->windowTitle(), QStringLiteral("Check URLs:"));
        form->show();
        form->Btn1->click();
        EXPECT_FALSE(form->Btn1->isEnabled());
        // The slow URL's row is marked while its probe runs.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return PaneOf<UrlPane>(*window).urlRows().activityMark(RowOf(*window, 5)) == '2'; }));
        EXPECT_EQ(StatusCell(*window, 5), QByteArray("Checking..."));
        EXPECT_EQ(
            PaneOf<UrlPane>(*window).urlRows().state(RowOf(*window, 5), PaneOf<UrlPane>(*window).urlList()),
            UrlState::Probing);
        SaveScreenshot(*form, QStringLiteral("checkurls-running.png"));
        EXPECT_FALSE(form->close()) << "no closing while a check runs";
        ASSERT_TRUE(QTest::qWaitFor([&] { return !form->isChecking(); }, 20000));
        // The mailto address counts as done as well, although it gets no status.
        EXPECT_EQ(form->Label2->text(), QStringLiteral("9 of 9"));
        EXPECT_EQ(form->Label4->text(), QStringLiteral("5"));
        EXPECT_TRUE(form->Btn1->isEnabled());
        SaveScreenshot(window->grab().toImage(), QStringLiteral("checkurls-mainwindow.png"));
        // With the check over, the same close() that was refused above is accepted.
        EXPECT_TRUE(form->close());
    };
    PaneOf<UrlPane>(*window).urlToolButtons().CheckUrl->click();
    // Still null if no dialog came up or if it was of another type.
    ASSERT_NE(form, nullptr);

    ASSERT_EQ(messages.shown.size(), 1);
    EXPECT_EQ(messages.shown[0].text, QStringLiteral("Checking completed!     "));
    EXPECT_EQ(messages.shown[0].caption, QStringLiteral("Information..."));
    const UrlList saved = Saved(*window);
    ASSERT_EQ(saved.size(), addresses.size());
    for (int n = 0; n < addresses.size(); ++n) {
        EXPECT_EQ(StatusCell(*window, n), cells[n]) << addresses[n].constData();
        EXPECT_EQ(PaneOf<UrlPane>(*window).urlRows().activityMark(RowOf(*window, n)), '0');
        // Every record started with 404, so this also shows that the blank of the mailto address
        // replaced the old status in the file.
        EXPECT_EQ(HttpStatusText(ReadUrlField(saved[n], UrlField::HttpStatus)).trimmed(), cells[n]);
        // The URL left blank is exempt: nothing is asked of its Updated field.
        if (!cells[n].isEmpty()) {
            EXPECT_NE(ReadUrlField(saved[n], UrlField::Updated).trimmed(), QByteArray()) << n;
        }
        EXPECT_EQ(saved[n].size(), PaneOf<UrlPane>(*window).urlList()[n].size());
    }
    EXPECT_FALSE(PaneOf<WindowShared>(*window).guards().checkUrl);
}

TEST_F(CheckUrlsTest, startFromTheSelectedUrlChecksTheRestOfTheList) {
    QList<QByteArray> addresses;
    for (int n = 0; n < 8; ++n)
        addresses.append(url("/ok"));
    auto window = StartOnProject(addresses);
    // Row 4 of 8 is selected, so rows 4 to 7 are to be checked, which makes the total of 4 below.
    SelectRow(PaneOf<UrlPane>(*window).view(), int(RowOf(*window, 4)));
    answerDialog = [&](QDialog& dialog) {
        auto* form = qobject_cast<TCheckURLsFrm*>(&dialog);
        ASSERT_NE(form, nullptr);
        form->CheckBox1->setChecked(true);
        form->Btn1Click();
        // Read straight after the click handler, before the event loop is run again by the wait
        // below.
        EXPECT_EQ(form->Label2->text(), QStringLiteral("0 of 4"));
        ASSERT_TRUE(QTest::qWaitFor([&] { return !form->isChecking(); }, 10000));
        EXPECT_EQ(form->Label2->text(), QStringLiteral("4 of 4"));
        EXPECT_EQ(form->Label4->text(), QStringLiteral("0"));
    };
    PaneOf<MainMenus>(*window).menuActions().CheckURL1->trigger();
    EXPECT_EQ(server.requestCount("/ok"), 4);
    // Compares the row's position, not n, because the check starts from a row: those above the
    // selected one must still show the 404 they began with.
    for (int n = 0; n < 8; ++n)
        EXPECT_EQ(StatusCell(*window, n), QByteArray(RowOf(*window, n) >= 4 ? "200 Ok" : "404 Not Found"))
            << n;
}

// Three URLs that answer at once, then many that never do: when the check is ended, the three are
// recorded and ten probes are running.
class CheckUrlsEndTest : public CheckUrlsTest {
protected:
    // 23 addresses: 0 to 2 answer at once, 3 to 22 do not answer during the test.
    std::unique_ptr<TLumora> StartOnMixedProject() {
        QList<QByteArray> addresses = {url("/ok"), url("/ok"), url("/ok")};
        for (int n = 0; n < 20; ++n)
            addresses.append(url("/never"));
        return StartOnProject(addresses);
    }
    // Both conditions together fix the moment at which a test ends the check: three statuses are
    // in and ten probes are under way, with ten URLs still waiting.
    static bool ThreeDoneTenRunning(const TLumora& window) {
        int done = 0;
        for (int n = 0; n < 3; ++n)
            done += StatusCell(window, n) == "200 Ok" ? 1 : 0;
        return done == 3 && CheckingRows(window) == 10;
    }
    // The three answered, the ten that were running show an empty status and keep their record's,
    // the rest were never asked.
    void ExpectEndedState(const TLumora& window, const UrlList& saved) {
        for (int n = 0; n < 3; ++n)
            EXPECT_EQ(HttpStatusText(ReadUrlField(saved[n], UrlField::HttpStatus)), QByteArray("200 Ok"));
        // This is the raw field, four characters with the trailing space, so it is compared with
        // "404 " and not with the text a cell shows.
        for (int n = 3; n < 23; ++n)
            EXPECT_EQ(ReadUrlField(saved[n], UrlField::HttpStatus), QByteArray("404 ")) << n;
        // An upper bound, since a row may be marked as running before its request has reached the
        // server.
        EXPECT_LE(server.requestCount("/never"), 10);
        // In a window that is shutting down the rows are not looked at; the saved list and the
        // request count have to do.
        if (PaneOf<WindowShared>(window).isClosing())
            return;
        EXPECT_EQ(CheckingRows(window), 0);
        // The ten that were running are 3 to 12, directly after the three answered; 13 to 22 were
        // still waiting.
        for (int n = 3; n < 13; ++n)
            EXPECT_EQ(StatusCell(window, n), QByteArray()) << n;
        for (int n = 13; n < 23; ++n)
            EXPECT_EQ(StatusCell(window, n), QByteArray("404 Not Found")) << n;
    }
};

TEST_F(CheckUrlsEndTest, stopSavesWhatWasCheckedAndClosesWithoutAMessage) {
    auto window = StartOnMixedProject();
    bool closed = false;
    answerDialog = [&](QDialog& dialog) {
        auto* form = qobject_cast<TCheckURLsFrm*>(&dialog);
        ASSERT_NE(form, nullptr);
        form->show();
        form->Btn1->click();
        ASSERT_TRUE(QTest::qWaitFor([&] { return ThreeDoneTenRunning(*window); }, 10000));
        form->Btn2->click();
        // Taken right after the click, with no wait between, so the dialog must close within the
        // click itself. The flag also stays false if the hook never gets this far.
        closed = !form->isVisible() && form->result() == QDialog::Rejected;
        EXPECT_FALSE(form->isChecking());
        // Lets the event loop run on, so that a late answer would have its chance to disturb the
        // state checked after the command.
        QTest::qWait(200);
    };
    PaneOf<UrlPane>(*window).urlToolButtons().CheckUrl->click();
    EXPECT_TRUE(closed);
    EXPECT_TRUE(messages.shown.isEmpty());
    ExpectEndedState(*window, Saved(*window));
}

TEST_F(CheckUrlsEndTest, statusesReachTheFileWhileTheCheckStillRuns) {
    auto window = StartOnMixedProject();
    answerDialog = [&](QDialog& dialog) {
        auto* form = qobject_cast<TCheckURLsFrm*>(&dialog);
        ASSERT_NE(form, nullptr);
        form->show();
        form->Btn1->click();
        // Ten probes wait for an answer that never comes, and the three answers are on disk.
        const auto threeSaved = [&] {
            UrlList list;
            if (!LoadList(dataFile(QStringLiteral("Projects/00000000/urls.dat")), list) || list.size() != 23)
                return false;
            for (int n = 0; n < 3; ++n) {
                if (ReadUrlField(list[n], UrlField::HttpStatus) != "200 ")
                    return false;
            }
            return true;
        };
        ASSERT_TRUE(QTest::qWaitFor(threeSaved, 10000));
        // Looked at after the file, so the three statuses cannot have been written by a save that
        // waits for the end of the check.
        EXPECT_TRUE(form->isChecking());
        EXPECT_EQ(CheckingRows(*window), 10);
        // Ends the check so that the command can return; the ten open probes would otherwise hold
        // it up.
        form->Btn2->click();
    };
    PaneOf<UrlPane>(*window).urlToolButtons().CheckUrl->click();
    ExpectEndedState(*window, Saved(*window));
}

TEST_F(CheckUrlsEndTest, theProgramEndingDuringACheckKeepsWhatWasChecked) {
    auto window = StartOnMixedProject();
    answerDialog = [&](QDialog& dialog) {
        auto* form = qobject_cast<TCheckURLsFrm*>(&dialog);
        ASSERT_NE(form, nullptr);
        form->show();
        form->Btn1->click();
        ASSERT_TRUE(QTest::qWaitFor([&] { return ThreeDoneTenRunning(*window); }, 10000));
        // Called from inside the running command: the check and its dialog must be over when this
        // returns, while the shutdown itself comes later.
        window->EndSession();
        EXPECT_FALSE(form->isChecking());
        EXPECT_FALSE(form->isVisible());
        QTest::qWait(200); // late answers would arrive here
    };
    PaneOf<UrlPane>(*window).urlToolButtons().CheckUrl->click();
    // The shutdown follows once the command has returned.
    EXPECT_TRUE(QTest::qWaitFor([&] { return PaneOf<WindowShared>(*window).isClosing(); }, 5000));
    EXPECT_TRUE(messages.shown.isEmpty());
    // The window is closing by now, so this compares the file and the request count but not the
    // rows.
    ExpectEndedState(*window, Saved(*window));
}

} // namespace
} // namespace lumora::test
