/*
 * Drives the URL commands of the main window end to end: new, edit, copy, cut, paste, delete,
 * browse and selection. Each test writes projects to the data folder, starts a window on one of
 * them, triggers tool buttons or menu actions, and then checks what was saved, what lies on disk
 * or what the window shows. Dialogs, message boxes and browser launches go through fixture members
 * such as answerDialog, messages and launched, so answers must be set before the command that
 * needs them. Saving and clip work can outlast the click, so tests wait for them before reading
 * files.
 */
#include "common/fixedtext.h"
#include "tests/support/listsaves.h"
#include "tests/support/recordfixtures.h"
#include "tests/window/mainwindowfixture.h"
#include "workbench/dialogs/urldialog.h"
#include "workbench/store/listfile.h"
#include "workbench/store/records.h"
#include "workbench/urls/urlfiles.h"
#include "workbench/window/listselection.h"
#include "workbench/window/mainstatusbar.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QSet>
#include <QTest>
#include <QToolButton>
#include <QTreeView>

namespace lumora::test {
namespace {

// Adds a two-project data set and disk readers to the window fixture. File checks work by
// counting: a URL with its full set has seven files, so 7, 14 and 28 below stand for one, two and
// four URLs.
class UrlCommandsTest : public MainWindowTest {
protected:
    QString projectFolder(const char* name) const {
        return dataFile(QStringLiteral("Projects/") + QLatin1String(name));
    }

    // Project A (00000000) with two URLs that have all seven files, project B (00000001) empty.
    void WriteTwoProjects() {
        // The two records differ in status on purpose: the 404 makes the second one the URL that
        // the delete-failed test expects to lose, while the first has 200 and stays.
        const RecordList urls{MakeUrlRecord({FixtureKey(1), "http://one.test/", "One", "200"}),
                              MakeUrlRecord({FixtureKey(2), "http://two.test/", "Two", "404",
                                             "01/02/2020 10:00:00", "02/01/2020 10:00:00", '0'})};
        WriteProject(folder.path(), {FixtureKey(100), "00000000", "A", "", "01/01/2020 10:00:00", ""}, urls);
        WriteProject(folder.path(), {FixtureKey(101), "00000001", "B", "", "01/01/2020 10:00:00", ""}, {});
        for (int n : {1, 2}) {
            // Each file holds the key of its URL as text, so a test can tell after a paste which
            // URL a copied file came from.
            for (const UrlFileKind& kind : kUrlFiles)
                folder.write(
                    QDir(folder.path())
                        .relativeFilePath(UrlFilePath(projectFolder("00000000"), FixtureKey(n), kind)),
                    "file of " + FixtureKey(n));
            // The list shows the icons, and it deletes icon files that are no icons.
            QImage icon(16, 16, QImage::Format_ARGB32);
            // Overwrites the text just written for kind 0 with a real image, so that kind can't be
            // used to trace a file by its text. The other six kinds keep theirs.
            icon.fill(n == 1 ? Qt::green : Qt::blue);
            // A failed assertion returns from this helper alone. The test that called it goes on,
            // without the files that were still to be written.
            ASSERT_TRUE(
                icon.save(UrlFilePath(projectFolder("00000000"), FixtureKey(n), kUrlFiles[0]), "ICO"));
        }
        // These pages lie directly in the project folder, outside the subfolders that FileCount
        // looks at, so they don't change its totals.
        folder.write(QStringLiteral("Projects/00000000/preview1.html"), "review");
        folder.write(QStringLiteral("Projects/00000000/preview2.html"), "review");
        folder.write(QStringLiteral("Projects/00000000/preview3.html"), "review");
    }

    // Project files must be on disk before this call, as the window starts here. Row 0 is project
    // 00000000 and row 1, where there is one, is 00000001.
    std::unique_ptr<TLumora> StartOnProject(int row) {
        auto window = StartWindow();
        // Runs the timer's handler directly, so the test doesn't depend on when the timer would
        // fire.
        window->AppLoadedTimerTimer();
        SelectRow(PaneOf<ProjectPane>(*window).view(), row);
        return window;
    }

    // Adds up the files in the three subfolders. A missing folder lists as empty and counts as 0,
    // so a project that has had no files yet needs no special case.
    static int FileCount(const QString& projectFolder) {
        int count = 0;
        for (const char* sub : {"Icon", "Screenshot", "Data"})
            count += static_cast<int>(
                QDir(projectFolder + QLatin1Char('/') + QLatin1String(sub)).entryList(QDir::Files).size());
        return count;
    }

    // Reads the list from disk, not from the window, so a caller that has just changed it must
    // wait for the save first. A failed load is reported but still returns a list, which is why
    // callers check the size before they index where it matters.
    UrlList SavedUrls(const char* project) const {
        UrlList list;
        EXPECT_TRUE(LoadList(projectFolder(project) + QStringLiteral("/urls.dat"), list));
        return list;
    }
};

TEST_F(UrlCommandsTest, NewUrlWithEnterAddsHttpAndSelectsIt) {
    WriteTwoProjects();
    auto window = StartOnProject(1);
    QString caption;
    answerDialog = [&](QDialog& dialog) {
        auto* form = qobject_cast<TForm3*>(&dialog);
        ASSERT_NE(form, nullptr);
        caption = form->windowTitle();
        form->show();
        QTest::keyClick(form->Edit1, Qt::Key_Return);
    };
    PaneOf<UrlPane>(*window).urlToolButtons().NewUrl->click();
    EXPECT_EQ(caption, QStringLiteral("New URL:"));
    ASSERT_TRUE(AwaitListSaves(*window));
    const UrlList saved = SavedUrls("00000001");
    ASSERT_EQ(saved.size(), 1);
    EXPECT_EQ(ReadUrlField(saved[0], UrlField::Url), QByteArray("http://"));
    EXPECT_EQ(ReadUrlField(saved[0], UrlField::ProjectFolder), QByteArray("00000001"));
    EXPECT_EQ(SelectedRow(PaneOf<UrlPane>(*window).view()), 0);
    EXPECT_EQ(PaneOf<MainStatusBar>(*window).urlCountText(), QStringLiteral("URLs: 1"));

    // The same address again is a second record.
    AnswerUrlDialog(QStringLiteral("http://"));
    // Uses the menu action where the first URL came from the tool button, so both routes to the
    // command are covered.
    PaneOf<MainMenus>(*window).menuActions().AddURL1->trigger();
    ASSERT_TRUE(AwaitListSaves(*window));
    EXPECT_EQ(SavedUrls("00000001").size(), 2);
}

TEST_F(UrlCommandsTest, EditRefusesAnAddressTheProjectHasAndTakesLongOnes) {
    WriteTwoProjects();
    auto window = StartOnProject(0);
    SelectRow(PaneOf<UrlPane>(*window).view(), 0);
    QString caption;
    QString shown;
    // This address belongs to the second URL of the same project, so the edit must be refused with
    // a message and the first record must keep its address.
    AnswerUrlDialog(QStringLiteral("http://two.test/"), &caption, &shown);
    PaneOf<MainMenus>(*window).menuActions().EditURL1->trigger();
    EXPECT_EQ(caption, QStringLiteral("Edit URL:"));
    EXPECT_EQ(shown, QStringLiteral("http://one.test/"));
    ASSERT_EQ(messages.shown.size(), 1);
    EXPECT_EQ(messages.shown[0].text, QStringLiteral("URL already exists!     "));
    EXPECT_EQ(messages.shown[0].caption, QStringLiteral("Error..."));
    ASSERT_TRUE(AwaitListSaves(*window));
    EXPECT_EQ(ReadUrlField(SavedUrls("00000000")[0], UrlField::Url), QByteArray("http://one.test/"));

    // 16 characters plus 584 make 600, which is beyond the 512 that the list cell shows. The saved
    // field must still give back all 600, with the capitals as typed.
    const QString longAddress = QStringLiteral("http://ONE.test/") + QString(584, QLatin1Char('q'));
    AnswerUrlDialog(longAddress);
    PaneOf<MainMenus>(*window).menuActions().EditURL1->trigger();
    // The message list keeps growing through a test, so a count still at 1 means that the second
    // edit raised no message.
    EXPECT_EQ(messages.shown.size(), 1);
    ASSERT_TRUE(AwaitListSaves(*window));
    const QByteArray record = SavedUrls("00000000")[0];
    EXPECT_EQ(ReadUrlField(record, UrlField::Url), longAddress.toUtf8());
    EXPECT_EQ(ReadUrlFlag(record, UrlFlag::LongUrlMark), '1');
    // A changed address makes the old result meaningless: the status is blank in the saved record
    // and the row counts as never probed.
    EXPECT_EQ(ReadUrlField(record, UrlField::HttpStatus).trimmed(), QByteArray());
    EXPECT_EQ(
        PaneOf<UrlPane>(*window).urlRows().cellText(0, UrlColumn::Url, PaneOf<UrlPane>(*window).urlList()),
        longAddress.left(512).toUtf8());
    EXPECT_EQ(PaneOf<UrlPane>(*window).urlRows().state(0, PaneOf<UrlPane>(*window).urlList()),
              UrlState::NeverProbed);
    // The files stay until the next update replaces them.
    EXPECT_EQ(FileCount(projectFolder("00000000")), 14);
}

TEST_F(UrlCommandsTest, CopyInOneProjectPasteTwiceInAnother) {
    WriteTwoProjects();
    auto window = StartOnProject(0);
    PaneOf<UrlPane>(*window).urlToolButtons().SelectAll->click();
    PaneOf<UrlPane>(*window).urlToolButtons().Copy->click();
    // Copying must finish before the paste below, or the clip could still be incomplete.
    ASSERT_TRUE(QTest::qWaitFor([&] { return PaneOf<WindowShared>(*window).isIdle(); }, 10000))
        << "the old clip goes off the GUI thread";
    EXPECT_TRUE(QFile::exists(dataFile(QStringLiteral("TMP/Clip/clip.dat"))));
    EXPECT_EQ(SavedUrls("00000000").size(), 2);

    SelectRow(PaneOf<ProjectPane>(*window).view(), 1);
    // Two pastes of the same two-URL clip give 2 x 2 = 4 records, which also shows that a paste
    // leaves the clip usable.
    PaneOf<UrlPane>(*window).urlToolButtons().Paste->click();
    PaneOf<MainMenus>(*window).menuActions().PasteURL1->trigger();
    ASSERT_TRUE(AwaitListSaves(*window));
    const UrlList pasted = SavedUrls("00000001");
    ASSERT_EQ(pasted.size(), 4);
    // A set drops duplicates, so a size of 4 proves that the pasted records have four different
    // keys. None may equal a source key, since files are found by key.
    QSet<QByteArray> keys;
    for (const QByteArray& record : pasted) {
        keys.insert(ReadUrlField(record, UrlField::Key));
        EXPECT_EQ(ReadUrlField(record, UrlField::ProjectFolder), QByteArray("00000001"));
    }
    EXPECT_EQ(keys.size(), 4);
    EXPECT_FALSE(keys.contains(FixtureKey(1)) || keys.contains(FixtureKey(2)));
    EXPECT_EQ(FileCount(projectFolder("00000001")), 28);
    for (const QByteArray& record : pasted) {
        const QByteArray key = ReadUrlField(record, UrlField::Key);
        // The new key no longer tells where a record came from, but the page title is carried
        // along, so "One" leads back to key 1 and anything else to key 2.
        const QByteArray original =
            ReadUrlField(record, UrlField::PageTitle).trimmed() == "One" ? FixtureKey(1) : FixtureKey(2);
        // Kind 6 still has its text content, unlike the icon at kind 0, so it shows that the file
        // was copied from the right URL and stored under the new key.
        EXPECT_EQ(ReadAll(UrlFilePath(projectFolder("00000001"), key, kUrlFiles[6])), "file of " + original);
    }
    EXPECT_EQ(FileCount(projectFolder("00000000")), 14);
    EXPECT_EQ(PaneOf<MainStatusBar>(*window).urlCountText(), QStringLiteral("URLs: 4"));
}

TEST_F(UrlCommandsTest, CutAndPasteMovesTheUrlsWithTheirFiles) {
    WriteTwoProjects();
    auto window = StartOnProject(0);
    SelectRow(PaneOf<UrlPane>(*window).view(), 1); // http://two.test/
    PaneOf<MainMenus>(*window).menuActions().CutURL1->trigger();
    // The list is read right after this wait, so the shortened list has to be on disk by the time
    // the window reports idle.
    ASSERT_TRUE(QTest::qWaitFor([&] { return PaneOf<WindowShared>(*window).isIdle(); }, 10000));
    const UrlList left = SavedUrls("00000000");
    ASSERT_EQ(left.size(), 1);
    EXPECT_EQ(ReadUrlField(left[0], UrlField::Key), FixtureKey(1));
    EXPECT_EQ(FileCount(projectFolder("00000000")), 7);
    // Seven files of the cut URL plus clip.dat make 8.
    EXPECT_EQ(QDir(dataFile(QStringLiteral("TMP/Clip"))).entryList(QDir::Files).size(), 8);
    EXPECT_EQ(SelectedRow(PaneOf<UrlPane>(*window).view()), 0);

    SelectRow(PaneOf<ProjectPane>(*window).view(), 1);
    PaneOf<MainMenus>(*window).menuActions().PasteURL1->trigger();
    ASSERT_TRUE(AwaitListSaves(*window));
    const UrlList moved = SavedUrls("00000001");
    ASSERT_EQ(moved.size(), 1);
    EXPECT_EQ(ReadUrlField(moved[0], UrlField::Url).trimmed(), QByteArray("http://two.test/"));
    // Even a move gives the URL a new key, while its address, status and files come along.
    EXPECT_NE(ReadUrlField(moved[0], UrlField::Key), FixtureKey(2));
    EXPECT_EQ(ReadUrlField(moved[0], UrlField::HttpStatus).trimmed(), QByteArray("404"));
    EXPECT_EQ(FileCount(projectFolder("00000001")), 7);
}

TEST_F(UrlCommandsTest, DeletingTheLastUrlsRemovesTheirFilesAndTheReviewPages) {
    WriteTwoProjects();
    auto window = StartOnProject(0);
    SelectRow(PaneOf<UrlPane>(*window).view(), 0);
    // The answer is queued before the trigger because the question is asked while the command
    // runs.
    messages.answers = {MessageAnswer::Yes};
    PaneOf<MainMenus>(*window).menuActions().DeleteURL1->trigger();
    ASSERT_EQ(messages.shown.size(), 1);
    EXPECT_EQ(messages.shown[0].text, QStringLiteral("Do you want to delete selected items (1)?     "));
    EXPECT_EQ(messages.shown[0].caption, QStringLiteral("Confirmation:"));
    ASSERT_TRUE(AwaitListSaves(*window));
    EXPECT_EQ(SavedUrls("00000000").size(), 1);
    EXPECT_EQ(FileCount(projectFolder("00000000")), 7);
    // One URL is left, so the review pages stay. They go below, together with the last URL.
    EXPECT_TRUE(QFile::exists(projectFolder("00000000") + QStringLiteral("/preview1.html")));
    EXPECT_TRUE(PaneOf<WindowShared>(*window).isIdle());

    SelectRow(PaneOf<UrlPane>(*window).view(), 0);
    messages.answers = {MessageAnswer::Yes};
    PaneOf<UrlPane>(*window).urlToolButtons().DeleteSelected->click();
    ASSERT_TRUE(AwaitListSaves(*window));
    EXPECT_TRUE(SavedUrls("00000000").isEmpty());
    EXPECT_EQ(FileCount(projectFolder("00000000")), 0);
    for (const char* page : {"/preview1.html", "/preview2.html", "/preview3.html"})
        EXPECT_FALSE(QFile::exists(projectFolder("00000000") + QLatin1String(page))) << page;
    EXPECT_EQ(PaneOf<MainStatusBar>(*window).urlCountText(), QStringLiteral("URLs: 0"));
}

TEST_F(UrlCommandsTest, DeleteFailedUrlsKeepsTheirFiles) {
    WriteTwoProjects();
    auto window = StartOnProject(0);
    messages.answers = {MessageAnswer::Yes};
    PaneOf<UrlPane>(*window).urlToolButtons().DeleteFailed->click();
    ASSERT_EQ(messages.shown.size(), 1);
    EXPECT_EQ(messages.shown[0].text, QStringLiteral("Do you want to delete items (1)?     "));
    ASSERT_TRUE(AwaitListSaves(*window));
    const UrlList left = SavedUrls("00000000");
    ASSERT_EQ(left.size(), 1);
    EXPECT_EQ(ReadUrlField(left[0], UrlField::Key), FixtureKey(1));
    // Unlike deleting the selection, this command removes the record alone: all 14 files remain
    // although one URL is left.
    EXPECT_EQ(FileCount(projectFolder("00000000")), 14);
}

TEST_F(UrlCommandsTest, PasteSkipsLinesTooShortForARecord) {
    WriteTwoProjects();
    auto window = StartOnProject(1);
    // Writes the clip by hand in place of a copy. It has three lines: 1402 bytes of filler, one
    // full record and an empty line. The middle one alone becomes a URL.
    folder.write(QStringLiteral("TMP/Clip/clip.dat"),
                 QByteArray(1402, 'x') + "\r\n" + MakeUrlRecord({"../../escape", "http://kept.test/"}) +
                     "\r\n\r\n");
    PaneOf<MainMenus>(*window).menuActions().PasteURL1->trigger();
    ASSERT_TRUE(AwaitListSaves(*window));
    const UrlList pasted = SavedUrls("00000001");
    ASSERT_EQ(pasted.size(), 1);
    EXPECT_EQ(ReadUrlField(pasted[0], UrlField::Url), QByteArray("http://kept.test/"));
    // No URL files were put beside this clip, so the record is pasted without any.
    EXPECT_EQ(FileCount(projectFolder("00000001")), 0);
}

TEST_F(UrlCommandsTest, BrowseGivesTheAddressToTheBrowserAsOneArgument) {
    // The address has a space, a quote and characters that a shell would act on. It must reach the
    // browser unchanged, as a single argument.
    const RecordList urls{MakeUrlRecord({FixtureKey(1), "http://x.test/a b\"; rm -rf ~; $(id)"})};
    WriteProject(folder.path(), {FixtureKey(100), "00000000", "A", "", "01/01/2020 10:00:00", ""}, urls);
    auto window = StartOnProject(0);
    SelectRow(PaneOf<UrlPane>(*window).view(), 0);
    PaneOf<MainMenus>(*window).menuActions().OpenURL1->trigger();
    ASSERT_EQ(launched.size(), 1);
    EXPECT_EQ(launched[0].first, QStringLiteral("/usr/bin/test-browser"));
    EXPECT_EQ(launched[0].second, QStringLiteral("http://x.test/a b\"; rm -rf ~; $(id)"));
}

// The desktop's program for web pages is looked up once, at start, without the window waiting for
// the answer: Browse URL asked before it is there opens the address when it comes.
TEST_F(UrlCommandsTest, BrowseBeforeTheBrowserIsKnownOpensWhenTheAnswerComes) {
    const RecordList urls{MakeUrlRecord({FixtureKey(1), "http://one.test/"}),
                          MakeUrlRecord({FixtureKey(2), "http://two.test/"})};
    WriteProject(folder.path(), {FixtureKey(100), "00000000", "A", "", "01/01/2020 10:00:00", ""}, urls);
    // Must be set before the window starts, because the lookup is made during the start.
    deferProgramLookups = true;
    auto window = StartOnProject(0);
    EXPECT_EQ(programLookups, 1) << "asked at start";
    // Two requests while the lookup is pending: both have to be remembered, not just the latest.
    for (const int row : {0, 1}) {
        SelectRow(PaneOf<UrlPane>(*window).view(), row);
        PaneOf<MainMenus>(*window).menuActions().OpenURL1->trigger();
    }
    EXPECT_TRUE(launched.isEmpty()) << "nothing opens before the program is known";
    EXPECT_EQ(programLookups, 1) << "the running lookup is not started again";
    ASSERT_EQ(pendingLookups.size(), 1);
    // Takes the waiting callback out of the list and calls it, which delivers the answer. Both
    // addresses open within this call, in the order they were asked for.
    pendingLookups.takeFirst()();
    ASSERT_EQ(launched.size(), 2);
    EXPECT_EQ(launched[0],
              qMakePair(QStringLiteral("/usr/bin/test-browser"), QStringLiteral("http://one.test/")));
    EXPECT_EQ(launched[1],
              qMakePair(QStringLiteral("/usr/bin/test-browser"), QStringLiteral("http://two.test/")));

    // Known now: the next Browse URL opens at once, without asking again.
    PaneOf<MainMenus>(*window).menuActions().OpenURL1->trigger();
    // Two launches from the queue plus this one make 3, and the lookup count stays at 1.
    EXPECT_EQ(launched.size(), 3);
    EXPECT_EQ(programLookups, 1);
}

TEST_F(UrlCommandsTest, SelectionCommands) {
    WriteTwoProjects();
    auto window = StartOnProject(0);
    SelectRow(PaneOf<UrlPane>(*window).view(), 0);
    // With two rows and row 0 selected, inverting leaves exactly row 1 selected.
    PaneOf<UrlPane>(*window).urlToolButtons().Invert->click();
    EXPECT_EQ(SelectedRowCount(PaneOf<UrlPane>(*window).view()), 1);
    EXPECT_EQ(SelectedRow(PaneOf<UrlPane>(*window).view()), 1);
    PaneOf<UrlPane>(*window).urlToolButtons().SelectAll->click();
    EXPECT_EQ(SelectedRowCount(PaneOf<UrlPane>(*window).view()), 2);
    PaneOf<UrlPane>(*window).urlToolButtons().DeselectAll->click();
    EXPECT_EQ(SelectedRowCount(PaneOf<UrlPane>(*window).view()), 0);
    // With nothing selected there is nothing to cut, so the button must be disabled.
    EXPECT_FALSE(PaneOf<UrlPane>(*window).urlToolButtons().Cut->isEnabled());
}

} // namespace
} // namespace lumora::test
