/*
 * Tests the update of a project's URLs from start to end, with worker threads loading pages from a
 * web server inside the test. A test writes a project of local addresses, opens the window and
 * starts the run, mostly through the update dialog; the run then goes on from the event loop, and
 * the test waits until it is over and the window idle. Results are checked in three places that
 * must agree: the rows shown, the list in memory and urls.dat on disk. Other tests disturb the run
 * by stopping it, closing the window, sending it to the tray or blocking the files and resources
 * it needs.
 */
#include "common/fixedtext.h"
#include "tests/support/descriptorlimit.h"
#include "tests/support/localwebserver.h"
#include "tests/support/recordfixtures.h"
#include "tests/window/mainwindowfixture.h"
#include "workbench/dialogs/stopfrm.h"
#include "workbench/dialogs/updatepreviewfrm.h"
#include "workbench/store/listfile.h"
#include "workbench/store/records.h"
#include "workbench/window/icons.h"
#include "workbench/window/listselection.h"
#include "workbench/window/trayicon.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <QTreeView>

namespace lumora::test {
namespace {

// Reads a list file with the default limits. A failed read is recorded but does not stop the test,
// which then compares whatever the list holds.
UrlList Load(const QString& file) {
    UrlList list;
    EXPECT_TRUE(LoadList(file, list, ListLimits{}));
    return list;
}

// The title is what the tests look for later, in the updated records and in the review pages.
QByteArray Page(const QByteArray& title) {
    return "<html><head><title>" + title + "</title></head><body style=\"background:#e8f0d8\"><h1>" + title +
           "</h1><p>Text of " + title + ".</p></body></html>";
}

// A project of local pages, each URL with its expected row after an update.
class UpdateProjectTest : public MainWindowTest {
protected:
    struct Expected {
        const char* path;
        const char* status;     // the row's HTTP text, trimmed
        const char* statusText; // "Ok", "Failed", "Has errors"
        bool images;
    };

    void SetUp() override {
        // The copy fails if the target exists already, so it relies on a fresh data folder for
        // each test.
        ASSERT_TRUE(QFile::copy(QStringLiteral(QZUPDATE_PROGRAM), dataFile(QStringLiteral("qzupdate"))));
        // Five pages with the titles "Page 0" to "Page 4", so a title tells which page a record
        // was filled from.
        for (int n = 0; n < 5; ++n)
            server.addPage("/page" + std::to_string(n) + ".html", Page("Page " + QByteArray::number(n)));
        server.addReply("/missing.html", Reply{404, Page("Missing")});
        server.addRedirect("/moved.html", 301, "/page0.html");
        // This page has to be still loading when a test steps in after 1500 ms. The pause page
        // below needs to last just long enough for a trip to the tray and back, and then ends
        // well.
        server.addPage("/slow.html", Page("Slow") + "<img src=\"/slow.png\">");
        server.addReply("/slow.png", Reply{200, "", "image/png", {}, 60000});
        server.addPage("/pause.html", Page("Pause") + "<img src=\"/pause.png\">");
        server.addReply("/pause.png", Reply{200, "", "image/png", {}, 2500});
        ASSERT_TRUE(server.start());
    }

    // Writes records that were never updated, with empty titles. Keys count from 1, so the URL at
    // index 0 has FixtureKey(1) and the one at index 7 has FixtureKey(8).
    void WriteProjectOf(const std::vector<QByteArray>& urls) {
        RecordList records;
        for (size_t i = 0; i < urls.size(); ++i)
            records.append(MakeUrlRecord({FixtureKey(int(i) + 1), urls[i], "", ""}));
        WriteProject(folder.path(),
                     {FixtureKey(100), "00000000", "Local pages", "", "01/01/2020 10:00:00", ""}, records);
    }
    QByteArray url(const char* path) const {
        return server.url(QString::fromLatin1(path)).toString().toUtf8();
    }

    // Also selects the first URL, so the window has a current row when a run is started.
    std::unique_ptr<TLumora> OpenProject() {
        auto window = StartWindow();
        window->AppLoadedTimerTimer();
        SelectRow(PaneOf<ProjectPane>(*window).view(), 0);
        SelectRow(PaneOf<UrlPane>(*window).view(), 0);
        return window;
    }

    // Opens the update dialog and presses Update; returns when the run and its end steps are over.
    static void RunUpdate(TLumora& window, int threads) {
        // A failed ASSERT in this helper returns to the caller without ending the test, so the
        // callers check the outcome themselves.
        PaneOf<UrlPane>(window).Update1Click();
        TUpdatePreviewFrm* dialog = PaneOf<UrlPane>(window).updateDialog();
        ASSERT_NE(dialog, nullptr);
        ASSERT_TRUE(dialog->isVisible());
        dialog->UpDown1->setValue(threads);
        dialog->Btn1->click();
        // The click returns with the run still going. Timers set before this call therefore fire
        // during the wait below.
        EXPECT_TRUE(PaneOf<WindowShared>(window).updateRunActive()) << "the run goes on from the event loop";
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                // Both are needed: after the last URL the window stays locked while the review
                // pages are written.
                return !PaneOf<WindowShared>(window).updateRunActive() &&
                       PaneOf<WindowShared>(window).isIdle();
            },
            120000));
    }

    QString projectFile(const QString& name) const { return dataFile(u"Projects/00000000/" + name); }
    // Looks through every message recorded so far, so a test with several runs has to clear the
    // list in between.
    bool completedMessageShown() const {
        return std::any_of(messages.shown.begin(), messages.shown.end(),
                           [](const auto& m) { return m.text == u"Update completed!     "; });
    }

    // Each test has a server of its own, started in SetUp.
    LocalWebServer server;
};

TEST_F(UpdateProjectTest, anUpdateCapturesEveryUrlAndWritesTheReviewPages) {
    // The position in this table equals the record's index. An answer of 404 still yields a
    // picture of the page that came with it, while a redirect is not followed and yields none.
    const std::vector<Expected> expected = {
        {"/page0.html", "200 Ok", "Ok", true},
        {"/page1.html", "200 Ok", "Ok", true},
        {"/missing.html", "404 Not Found", "Failed", true},
        {"/page2.html", "200 Ok", "Ok", true},
        {"/moved.html", "301 Moved Permanently", "Failed", false},
        {"/page3.html", "200 Ok", "Ok", true},
        {"/page4.html", "200 Ok", "Ok", true},
    };
    std::vector<QByteArray> urls;
    for (const Expected& e : expected)
        urls.push_back(url(e.path));
    // Nothing answers on this port. This is the eighth URL, index 7, and has no entry in the table
    // above.
    urls.push_back("http://127.0.0.1:1/nobody-listens");
    WriteProjectOf(urls);

    // Once with fewer threads than the eight URLs and once with more.
    for (int threads : {3, 10}) {
        messages.shown.clear();
        // Removes the pages of the round before, so each round has to write them again.
        for (const char* page : {"preview1.html", "preview2.html", "preview3.html"})
            QFile::remove(projectFile(QString::fromLatin1(page)));
        auto window = OpenProject();
        RunUpdate(*window, threads);

        EXPECT_TRUE(completedMessageShown()) << threads;
        EXPECT_EQ(window->settings().threadCount, threads);
        EXPECT_EQ(PaneOf<UrlPane>(*window).updateDialog()->Label3->text(), u"8 of 8"_qs);
        // The three failures are the missing page, the redirect and the address without a
        // listener.
        EXPECT_EQ(PaneOf<UrlPane>(*window).updateDialog()->Label5->text(), u"3"_qs);
        EXPECT_EQ(PaneOf<UrlPane>(*window).updateDialog()->Label6->text(), u"100 %"_qs);
        const UrlList onDisk = Load(projectFile(u"urls.dat"_qs));
        // Rows are merged into the list as results arrive, and each merge has to reach the file as
        // well.
        ASSERT_EQ(onDisk, PaneOf<UrlPane>(*window).urlList()) << "urls.dat holds every merge";
        for (qsizetype row = 0; row < PaneOf<UrlPane>(*window).urlRows().size(); ++row) {
            const QByteArray text =
                PaneOf<UrlPane>(*window).urlRows().row(row, PaneOf<UrlPane>(*window).urlList());
            const QByteArray key = TrimValue(ReadUrlRowField(text, UrlRowField::Key));
            // The record's index, 0 to 7, found from the row itself, because the rows may be shown
            // in another order than the records.
            const int n =
                key == FixtureKey(8) ? 7 : int(TrimValue(ReadUrlRowField(text, UrlRowField::Index)).toInt());
            const QByteArray statusText = TrimValue(ReadUrlRowField(text, UrlRowField::StatusText));
            const QByteArray httpText = TrimValue(ReadUrlRowField(text, UrlRowField::HttpText));
            // Without an answer the row shows 0 where the status belongs, while the stored status
            // stays empty.
            if (n == 7) {
                EXPECT_EQ(statusText, QByteArray("Failed"));
                EXPECT_EQ(httpText, QByteArray("0")) << "no answer at all";
                EXPECT_EQ(
                    TrimValue(ReadUrlField(PaneOf<UrlPane>(*window).urlList()[7], UrlField::HttpStatus)),
                    QByteArray());
                continue;
            }
            const Expected& e = expected[size_t(n)];
            EXPECT_EQ(statusText, QByteArray(e.statusText)) << e.path << " with " << threads;
            EXPECT_EQ(httpText, QByteArray(e.status)) << e.path;
            // The mark set on a row during its update has to be back at '0' once the run is over.
            EXPECT_EQ(PaneOf<UrlPane>(*window).urlRows().activityMark(row), '0');
            EXPECT_EQ(QFile::exists(projectFile(u"Screenshot/" + QString::fromLatin1(key) + u".jpg")),
                      e.images)
                << e.path;
            // The digit after "/page" is the page's number: "/page3.html" gives "3" and so the
            // title "Page 3".
            if (QByteArray(e.path).startsWith("/page")) {
                EXPECT_EQ(TrimValue(ReadUrlRowField(text, UrlRowField::PageTitle)),
                          "Page " + QByteArray(e.path).mid(5, 1));
            }
        }
        for (const char* page : {"preview1.html", "preview2.html", "preview3.html"})
            EXPECT_TRUE(ReadAll(projectFile(QString::fromLatin1(page))).contains("Page 3")) << page;
        // The run also stamps the project itself with an update time.
        EXPECT_FALSE(
            TrimValue(ReadProjectField(PaneOf<ProjectPane>(*window).catalogue()[0], ProjectField::Updated))
                .isEmpty());
        EXPECT_TRUE(PaneOf<WindowShared>(*window).isIdle());
        SaveScreenshot(*window, u"update-after-"_qs + QString::number(threads) + u"-threads.png");
        // The next round opens a new window on the files this one has written, so its URLs then
        // already have an outcome.
        window->close();
    }
}

// Update Not Ok takes again every URL whose last update did not end "Ok" (with errors, failed or
// never updated), whatever the selection and the run options, and leaves the others as they were.
TEST_F(UpdateProjectTest, updateNotOkTakesEveryUrlThatDidNotEndOk) {
    // Outcome '7' is the one that counts as Ok; '6', '0' and a blank are all taken again. The
    // columns differ on purpose: the second row has status 200 and is still taken.
    const struct {
        const char* path;
        char outcome;
        const char* httpStatus;
        bool taken;
    } rows[] = {
        {"/page0.html", '7', "200", false}, {"/page1.html", '6', "200", true},
        {"/page2.html", '0', "404", true},  {"/page3.html", ' ', "", true},
        {"/page4.html", '7', "200", false},
    };
    RecordList records;
    for (size_t i = 0; i < std::size(rows); ++i)
        records.append(MakeUrlRecord({FixtureKey(int(i) + 1), url(rows[i].path), "Before", rows[i].httpStatus,
                                      "01/02/2020 10:00:00", "", rows[i].outcome}));
    WriteProject(folder.path(), {FixtureKey(100), "00000000", "Local pages", "", "01/01/2020 10:00:00", ""},
                 records);
    auto window = OpenProject();
    PaneOf<UrlPane>(*window).Update1Click();
    TUpdatePreviewFrm* dialog = PaneOf<UrlPane>(*window).updateDialog();
    ASSERT_NE(dialog, nullptr);
    dialog->CheckBox2->setChecked(true); // "Update Selected" with one row selected: not what this takes
    dialog->UpDown1->setValue(3);
    SaveScreenshot(*dialog, u"update-dialog-not-ok.png"_qs);
    dialog->Btn3->click();
    // The button is disabled as soon as the run has begun and comes back at its end.
    EXPECT_FALSE(dialog->Btn3->isEnabled());
    // The steps of RunUpdate are not used here, because that helper presses Btn1 instead of Btn3.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return !PaneOf<WindowShared>(*window).updateRunActive() && PaneOf<WindowShared>(*window).isIdle();
        },
        120000));

    EXPECT_TRUE(completedMessageShown());
    // Rows 1, 2 and 3 were due, so the total counts the rows taken and not the five in the list.
    EXPECT_EQ(dialog->Label3->text(), u"3 of 3"_qs);
    EXPECT_TRUE(dialog->Btn3->isEnabled());
    const UrlList onDisk = Load(projectFile(u"urls.dat"_qs));
    ASSERT_EQ(onDisk.size(), qsizetype(std::size(rows)));
    for (size_t i = 0; i < std::size(rows); ++i) {
        const QByteArray& record = onDisk[qsizetype(i)];
        const QByteArray title = TrimValue(ReadUrlField(record, UrlField::PageTitle));
        // A taken row has the title of its own page, such as "Page 1" for index 1, and its outcome
        // has become '7'.
        EXPECT_EQ(title, rows[i].taken ? "Page " + QByteArray::number(int(i)) : QByteArray("Before"))
            << rows[i].path;
        EXPECT_EQ(ReadUrlFlag(record, UrlFlag::OutcomeDigit), rows[i].taken ? '7' : rows[i].outcome)
            << rows[i].path;
    }
    window->close();
}

// Update Selected and Start from Selected over a selection of several ranges: the run takes
// exactly the rows the choice names, in display order.
TEST_F(UpdateProjectTest, theRunTakesTheRowsOfTheSelectionsRanges) {
    // One pair of options with the rows it is expected to take.
    struct Case {
        bool startFromSelected;
        bool updateSelected;
        std::vector<int> taken;
    };
    // With rows 1, 3 and 4 selected out of 0 to 5, Update Selected takes those three, Start from
    // Selected takes everything from row 1 on, and both together come to the selected rows again.
    const Case cases[] = {
        {false, true, {1, 3, 4}},
        {true, false, {1, 2, 3, 4, 5}},
        {true, true, {1, 3, 4}},
    };
    std::vector<QByteArray> urls;
    // Six URLs on five pages; the last one loads page 0 a second time.
    for (int n = 0; n < 6; ++n)
        urls.push_back(url(("/page" + std::to_string(n % 5) + ".html").c_str()));
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.startFromSelected << c.updateSelected);
        WriteProjectOf(urls);
        auto window = OpenProject();
        QItemSelection chosen;
        // Leaves out row 2, so the selection is not one unbroken range and the gap can be checked.
        for (int row : {1, 3, 4}) {
            const QModelIndex index = PaneOf<UrlPane>(*window).view()->model()->index(row, 0);
            chosen.select(index, index);
        }
        PaneOf<UrlPane>(*window).view()->selectionModel()->select(
            chosen, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        // Starts the run directly with the choice, without the dialog.
        ASSERT_TRUE(
            PaneOf<UrlPane>(*window).StartUpdateRun(UpdateChoice{c.startFromSelected, c.updateSelected}));
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return !PaneOf<WindowShared>(*window).updateRunActive(); }, 120000));
        std::vector<int> taken;
        for (int row = 0; row < int(PaneOf<UrlPane>(*window).urlRows().size()); ++row) {
            // The selection speaks of rows, the list of records, so the row has to be translated.
            const QByteArray& record =
                PaneOf<UrlPane>(*window).urlList()[PaneOf<UrlPane>(*window).urlRows().recordIndex(row)];
            // All outcomes were blank before the run, so any other value means the row was taken.
            if (ReadUrlFlag(record, UrlFlag::OutcomeDigit) != ' ')
                taken.push_back(row);
        }
        EXPECT_EQ(taken, c.taken);
        window->close();
        // The next round writes the project anew, so this round's catalogue is removed first.
        QFile::remove(dataFile(u"Projects/projects.dat"_qs));
    }
}

// The review view shows the Simple review page in the window's own browser after an update.
// The end of a run writes the review pages off the window's thread; the run holds the window until
// they are written, and a page that cannot be written is told before the run's completion.
TEST_F(UpdateProjectTest, aReviewPageThatCannotBeWrittenAtTheEndIsToldAndTheRunStillEnds) {
    WriteProjectOf({url("/page0.html"), url("/missing.html")});
    // A folder takes the place of the second review page, which then cannot be opened for writing.
    ASSERT_TRUE(QDir().mkpath(projectFile(u"preview2.html"_qs)));
    auto window = OpenProject();
    RunUpdate(*window, 3);
    std::vector<QString> texts;
    for (const auto& shown : messages.shown)
        texts.push_back(shown.text);
    // Exactly two messages, and their order matters: the error has to come before the completion.
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(messages.shown[0].kind, MessageKind::Error);
    EXPECT_TRUE(texts[0].contains(projectFile(u"preview2.html"_qs))) << texts[0].toStdString();
    EXPECT_EQ(texts[1], u"Update completed!     "_qs);
    // The first page is written before the failure and has to hold the new result.
    EXPECT_TRUE(ReadAll(projectFile(u"preview1.html"_qs)).contains("Page 0"));
    EXPECT_TRUE(PaneOf<WindowShared>(*window).isIdle());
    // A lock left behind by the failed page would block every later command.
    EXPECT_TRUE(PaneOf<WindowShared>(*window).CommandMayStart());
}

// A project whose folders cannot be made (a file stands where the screenshots go) updates no
// URL, and the run says so once instead of ending as if it had captured them.
TEST_F(UpdateProjectTest, aRunThatCannotMakeTheProjectsFoldersSaysHowManyUrlsItLeftOut) {
    WriteProjectOf({url("/page0.html"), url("/page1.html")});
    // Clears the way for the plain file below; with a file of that name in place the folder cannot
    // be made.
    ASSERT_TRUE(QDir(projectFile(u"Screenshot"_qs)).removeRecursively());
    QFile blocker(projectFile(u"Screenshot"_qs));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    auto window = OpenProject();
    RunUpdate(*window, 3);
    ASSERT_EQ(messages.shown.size(), 2u);
    EXPECT_EQ(messages.shown[0].kind, MessageKind::Error);
    // Both URLs are counted in one message, where an error for each would have made three messages
    // in all.
    EXPECT_TRUE(messages.shown[0].text.contains(u"URLs not updated: 2."_qs))
        << messages.shown[0].text.toStdString();
    // projectFile of an empty name ends in a slash, and chopping one character leaves the folder
    // as the message names it.
    EXPECT_TRUE(messages.shown[0].text.contains(QDir::toNativeSeparators(projectFile(u""_qs).chopped(1))))
        << messages.shown[0].text.toStdString();
    EXPECT_EQ(messages.shown[1].text, u"Update completed!     "_qs);
    // No record may carry an update time for a run that captured nothing.
    for (const QByteArray& record : Load(projectFile(u"urls.dat"_qs)))
        EXPECT_TRUE(ReadUrlField(record, UrlField::Updated).trimmed().isEmpty()) << record.toStdString();
    EXPECT_TRUE(PaneOf<WindowShared>(*window).CommandMayStart());
}

TEST_F(UpdateProjectTest, theReviewViewShowsTheNewReviewPage) {
    // Has to be set before the window is opened, since the window is made with or without the
    // browser.
    embeddedReviewBrowser = true;
    WriteProjectOf({url("/page0.html"), url("/page1.html"), url("/missing.html")});
    auto window = OpenProject();
    RunUpdate(*window, 3);
    ASSERT_TRUE(completedMessageShown());
    // Turns to the review view, which must already hold the page of the first style.
    PaneOf<MainMenus>(*window).ToolBCheck1Click();
    EXPECT_EQ(window->findChild<ReviewPane*>()->reviewShown(),
              QUrl::fromLocalFile(projectFile(u"preview1.html"_qs)));
    // Gives the browser time to draw before the picture is taken; the check above does not depend
    // on it.
    QTest::qWait(1500);
    SaveScreenshot(*window, u"review-view.png"_qs);
}

TEST_F(UpdateProjectTest, stopEndsTheRunWithoutTheCompletedMessage) {
    // With two threads the two slow pages keep both workers busy, so the other URLs have to wait.
    // The query in the second address makes the two differ.
    WriteProjectOf({url("/slow.html"), url("/slow.html?2"), url("/page0.html"), url("/page1.html")});
    auto window = OpenProject();
    // Stop while the two slow pages load; pressing it twice changes nothing.
    QTimer::singleShot(1500, window.get(), [&] {
        SaveScreenshot(*window, u"update-during-run.png"_qs);
        SaveScreenshot(*PaneOf<UrlPane>(*window).updateDialog(), u"update-dialog.png"_qs);
        PaneOf<UrlPane>(*window).updateDialog()->Btn2->click();
        ASSERT_NE(PaneOf<UrlPane>(*window).stopOverlay(), nullptr);
        TStopFrm* overlay = PaneOf<UrlPane>(*window).stopOverlay();
        // A second stop must find the first one's overlay and not put up another.
        PaneOf<UrlPane>(*window).StopUpdate();
        EXPECT_EQ(PaneOf<UrlPane>(*window).stopOverlay(), overlay);
    });
    RunUpdate(*window, 2);

    // A stopped run ends without the message, even though its end steps have been carried out.
    EXPECT_FALSE(completedMessageShown());
    EXPECT_TRUE(PaneOf<WindowShared>(*window).isIdle());
    EXPECT_FALSE(PaneOf<WindowShared>(*window).updateRunActive());
    const UrlList onDisk = Load(projectFile(u"urls.dat"_qs));
    // What was merged before the stop has to be in the file too, with nothing half written.
    EXPECT_EQ(onDisk, PaneOf<UrlPane>(*window).urlList());
    EXPECT_EQ(ReadUrlFlag(PaneOf<UrlPane>(*window).urlList()[3], UrlFlag::OutcomeDigit), ' ')
        << "the last row was never handed over";
    for (qsizetype row = 0; row < PaneOf<UrlPane>(*window).urlRows().size(); ++row)
        EXPECT_EQ(PaneOf<UrlPane>(*window).urlRows().activityMark(row), '0');
}

// Stop, and the window's close, while the workers are still being started and handed their
// commands: the run ends at once, no row is changed, and the window does not wait for the workers.
TEST_F(UpdateProjectTest, stopAndCloseDuringHandOvers) {
    WriteProjectOf({url("/page0.html"), url("/page1.html"), url("/page2.html"), url("/page3.html")});
    // Both rounds use the same project files, which works because neither changes a record.
    for (const bool closeWindow : {false, true}) {
        messages.shown.clear();
        // The answer to the question that closing the window during a run brings up.
        messages.answers = {MessageAnswer::Yes};
        auto window = OpenProject();
        const UrlList before = PaneOf<UrlPane>(*window).urlList();
        // A delay of 0 fires as soon as the event loop turns, which is just after the click that
        // starts the run.
        QTimer::singleShot(0, window.get(), [&] {
            if (closeWindow)
                window->close();
            else
                PaneOf<UrlPane>(*window).updateDialog()->Btn2->click();
        });
        RunUpdate(*window, 3);
        EXPECT_FALSE(completedMessageShown()) << closeWindow;
        if (closeWindow) {
            EXPECT_TRUE(QTest::qWaitFor([&] { return PaneOf<WindowShared>(*window).isClosing(); }, 5000));
        } else {
            // Not even a mark or a time may have changed, so the whole list is compared with the
            // copy taken before the run.
            EXPECT_EQ(PaneOf<UrlPane>(*window).urlList(), before) << "no worker had a result yet";
            EXPECT_EQ(Load(projectFile(u"urls.dat"_qs)), before);
            for (qsizetype row = 0; row < PaneOf<UrlPane>(*window).urlRows().size(); ++row)
                EXPECT_EQ(PaneOf<UrlPane>(*window).urlRows().activityMark(row), '0');
            // The overlay may stay a little after the run has ended, so it gets its own wait.
            EXPECT_TRUE(
                QTest::qWaitFor([&] { return PaneOf<UrlPane>(*window).stopOverlay() == nullptr; }, 5000));
        }
        EXPECT_EQ(Load(projectFile(u"urls.dat"_qs)), before);
    }
}

// The picture of the project's list item: the usual one, or that of a project being updated.
bool ShowsUpdatingPicture(const TLumora& window) {
    const QAbstractItemModel* model = PaneOf<ProjectPane>(window).view()->model();
    const QIcon icon = model->data(model->index(0, 0), Qt::DecorationRole).value<QIcon>();
    return icon.pixmap(16).toImage() == icons::ProjectBeingUpdated().pixmap(16).toImage();
}

// A run sent to the tray comes back with Show Window: the update dialog with its progress and
// Stop; at the end the dialog is idle again, and the project's picture is the usual one.
TEST_F(UpdateProjectTest, showWindowBringsBackTheRunningDialogFromTheTray) {
    // The pause page keeps the run alive while the window is hidden and brought back.
    WriteProjectOf({url("/pause.html"), url("/page0.html")});
    auto window = OpenProject();
    EXPECT_FALSE(ShowsUpdatingPicture(*window));
    PaneOf<UrlPane>(*window).Update1Click();
    TUpdatePreviewFrm* dialog = PaneOf<UrlPane>(*window).updateDialog();
    ASSERT_NE(dialog, nullptr);
    // This option sends the window to the tray as the run starts.
    dialog->CheckBox4->setChecked(true);
    dialog->Btn1->click();
    ASSERT_TRUE(PaneOf<WindowShared>(*window).updateRunActive());
    // Both the window and the dialog are hidden, so the project's picture is read from the model.
    EXPECT_TRUE(window->isHidden());
    EXPECT_TRUE(dialog->isHidden());
    EXPECT_TRUE(ShowsUpdatingPicture(*window));

    window->ShowWindow2Click();
    EXPECT_TRUE(window->isVisible());
    ASSERT_TRUE(dialog->isVisible());
    EXPECT_TRUE(dialog->isRunning());
    // Stop must be usable and Update blocked, as the dialog has come back to a run that is still
    // going.
    EXPECT_TRUE(dialog->Btn2->isEnabled());
    EXPECT_FALSE(dialog->Btn1->isEnabled());
    // The test has not waited since the click, so no result is counted yet.
    EXPECT_EQ(dialog->Label3->text(), u"0 of 2"_qs);
    SaveScreenshot(*dialog, u"update-dialog-from-tray.png"_qs);

    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return !PaneOf<WindowShared>(*window).updateRunActive() && PaneOf<WindowShared>(*window).isIdle();
        },
        120000));
    EXPECT_TRUE(completedMessageShown());
    // The dialog stays open after the run and is ready for another.
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_FALSE(dialog->isRunning());
    EXPECT_TRUE(dialog->Btn1->isEnabled());
    EXPECT_EQ(dialog->Label3->text(), u"2 of 2"_qs);
    // The tray icon must go once the window is back on screen.
    EXPECT_FALSE(PaneOf<MainMenus>(*window).trayIcon()->isAdded());
    EXPECT_FALSE(ShowsUpdatingPicture(*window));
}

// Without its result blocks the update does not begin: the user is told, no row is marked or
// changed, the project keeps its update time and nothing says the update completed.
TEST_F(UpdateProjectTest, anUpdateWithoutResultBlocksSaysSoAndChangesNothing) {
    WriteProjectOf({url("/page0.html"), url("/page1.html")});
    auto window = OpenProject();
    // The raw bytes are kept, so any rewriting of either file with other contents would show at
    // the end.
    const QByteArray urlsBefore = ReadAll(projectFile(u"urls.dat"_qs));
    const QByteArray projectsBefore = ReadAll(dataFile(u"Projects/projects.dat"_qs));
    PaneOf<UrlPane>(*window).Update1Click();
    TUpdatePreviewFrm* dialog = PaneOf<UrlPane>(*window).updateDialog();
    ASSERT_NE(dialog, nullptr);
    {
        // Holds for the click alone. It has to end before the checks, which open files and need
        // descriptors themselves.
        const NoNewDescriptors noDescriptors;
        dialog->Btn1->click();
    }
    ASSERT_EQ(messages.shown.size(), 1);
    EXPECT_EQ(messages.shown.front().caption, u"Error..."_qs);
    // Just the beginning is compared; the reason in the brackets comes from the system.
    EXPECT_TRUE(messages.shown.front().text.startsWith(
        u"Unable to start the update: the result blocks cannot be created ("_qs));
    EXPECT_FALSE(PaneOf<WindowShared>(*window).updateRunActive());
    EXPECT_TRUE(PaneOf<WindowShared>(*window).isIdle());
    EXPECT_FALSE(dialog->isRunning());
    EXPECT_FALSE(ShowsUpdatingPicture(*window));
    // Leaves time for a completion message that might come from the event loop later.
    QTest::qWait(300);
    EXPECT_FALSE(completedMessageShown());
    for (qsizetype row = 0; row < PaneOf<UrlPane>(*window).urlRows().size(); ++row)
        EXPECT_EQ(PaneOf<UrlPane>(*window).urlRows().activityMark(row), '0');
    EXPECT_EQ(ReadAll(projectFile(u"urls.dat"_qs)), urlsBefore);
    EXPECT_EQ(ReadAll(dataFile(u"Projects/projects.dat"_qs)), projectsBefore);
}

TEST_F(UpdateProjectTest, closingTheWindowDuringARunAsksStopsAndEnds) {
    // With a single thread the slow page holds the one worker, so the run is certainly still going
    // when the window is closed.
    WriteProjectOf({url("/slow.html"), url("/page0.html")});
    auto window = OpenProject();
    // Agrees to end the update; the answer must be in place before the question comes up.
    messages.answers = {MessageAnswer::Yes};
    QTimer::singleShot(1500, window.get(), [&] { window->close(); });
    RunUpdate(*window, 1);
    // The close asked, stopped the run and ends the window once the run is over.
    ASSERT_FALSE(messages.shown.isEmpty());
    // The question comes first, before anything the end of the run may report.
    EXPECT_EQ(messages.shown.front().text, u"Do you want to terminate the update process?     "_qs);
    EXPECT_FALSE(completedMessageShown());
    // The window closes some time after the run has ended, so this looks every 50 ms for up to
    // five seconds.
    for (int waited = 0; !PaneOf<WindowShared>(*window).isClosing() && waited < 5000; waited += 50)
        QTest::qWait(50);
    EXPECT_TRUE(PaneOf<WindowShared>(*window).isClosing());
    // The file must still load with both records after being cut off in the middle of a run.
    EXPECT_EQ(Load(projectFile(u"urls.dat"_qs)).size(), 2);
}

} // namespace
} // namespace lumora::test
