/*
 * Runs the command that writes a project's three review pages on a real window and checks both the
 * pages and the window's behaviour. A project is written to the test folder before the window
 * opens, and its row is selected, because the command works on the selected project. The first
 * test records the progress bar at each step of a good run and then reads the pages back; the
 * second puts a folder where the middle page belongs and checks what is on disk and on screen
 * afterwards.
 */
#include "tests/support/recordfixtures.h"
#include "tests/window/mainwindowfixture.h"
#include "workbench/window/listselection.h"
#include "workbench/window/mainstatusbar.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QProgressBar>
#include <QTreeView>

namespace lumora::test {
namespace {

class ReviewCommandTest : public MainWindowTest {
protected:
    QString projectFile(const char* name) const {
        return dataFile(QStringLiteral("Projects/00000000/") + QLatin1String(name));
    }

    // Project "A & B" with two URLs, the first with an outline; the window opened on it.
    std::unique_ptr<TLumora> StartOnProject() {
        WriteProject(folder.path(), {FixtureKey(100), "00000000", "A & B", "", "01/01/2020 10:00:00", ""},
                     {MakeUrlRecord({FixtureKey(1), "http://one.test/", "One", "200"}),
                      MakeUrlRecord({FixtureKey(2), "http://two.test/", "Two", "404"})});
        // The file name is the first URL's key, which is what ties this outline to its record; the
        // paragraph inside has to turn up in preview1.html.
        folder.write(QStringLiteral("Projects/00000000/Data/") + QString::fromLatin1(FixtureKey(1)) +
                         QStringLiteral(".dt"),
                     "\x01\x07\r\nThe first page's paragraph.\r\n\x01\x07\r\n\x01\x07\r\n");
        auto window = StartWindow();
        // Calls the timer's handler directly, so the test does not wait for the timer to fire.
        window->AppLoadedTimerTimer();
        SelectRow(PaneOf<ProjectPane>(*window).view(), 0);
        return window;
    }
};

TEST_F(ReviewCommandTest, GenerateReviewWritesThePagesUnderTheLockAndSaysOk) {
    {
        // Without a selected project the command does nothing.
        auto window = StartWindow();
        // No project has been written yet and no row is selected.
        PaneOf<MainMenus>(*window).menuActions().GeneratePreview1->trigger();
        EXPECT_TRUE(messages.shown.isEmpty());
        window->close();
    }
    auto window = StartOnProject();
    QProgressBar* bar = PaneOf<MainStatusBar>(*window).progressBar();
    // What the user would see at one step. It has to be taken during the run, since the bar is
    // hidden and the window idle again once the command returns.
    struct Step {
        int value;
        bool visible;
        bool idle;
    };
    QList<Step> steps;
    // The lambda runs inside the bar's own value change, so the state it reads is that of the
    // moment.
    QObject::connect(bar, &QProgressBar::valueChanged, [&](int value) {
        if (value > 0) // not the reset to 0 before the run
            steps.append({value, bar->isVisible(), PaneOf<WindowShared>(*window).isIdle()});
    });

    PaneOf<MainMenus>(*window).menuActions().GeneratePreview1->trigger();

    ASSERT_EQ(messages.shown.size(), 1);
    EXPECT_EQ(messages.shown[0].kind, MessageKind::Information);
    EXPECT_EQ(messages.shown[0].text, QStringLiteral("Ok!      "));
    EXPECT_EQ(messages.shown[0].caption, QString());
    // Three pages of two rows, one step a row, all while the bar shows and the window is locked.
    EXPECT_EQ(bar->maximum(), 6);
    // Stops the test here on a wrong count, as the loop below indexes six entries.
    ASSERT_EQ(steps.size(), 6);
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(steps[i].value, i + 1);
        EXPECT_TRUE(steps[i].visible);
        EXPECT_FALSE(steps[i].idle);
    }
    EXPECT_FALSE(bar->isVisible());
    EXPECT_TRUE(PaneOf<WindowShared>(*window).isIdle());

    const QByteArray simple = ReadAll(projectFile("preview1.html"));
    // The ampersand in the project's name has to be escaped in the page.
    EXPECT_TRUE(simple.contains("<title>A &amp; B</title>"));
    // The titles come from the displayed rows and not from the records, so the numbers 1 and 2 are
    // checked against the list's own order.
    const qsizetype first =
        simple.indexOf(QByteArray("1. <b>" + PaneOf<UrlPane>(*window).urlRows().cellText(
                                                 0, UrlColumn::Title, PaneOf<UrlPane>(*window).urlList())));
    const qsizetype second =
        simple.indexOf(QByteArray("2. <b>" + PaneOf<UrlPane>(*window).urlRows().cellText(
                                                 1, UrlColumn::Title, PaneOf<UrlPane>(*window).urlList())));
    // A text that is not found gives -1, so these two lines prove both presence and order.
    EXPECT_GT(first, 0);
    EXPECT_GT(second, first);
    EXPECT_TRUE(simple.contains("The first page's paragraph."));
    EXPECT_TRUE(ReadAll(projectFile("preview2.html")).contains("<a href=\"http://two.test/\">Two<br>"));
    EXPECT_TRUE(
        ReadAll(projectFile("preview3.html")).contains("<a href=\"http://one.test/\">http://one.test/</a>"));
}

TEST_F(ReviewCommandTest, PageThatCannotBeWrittenIsReportedAndTheWindowIsUsableAgain) {
    auto window = StartOnProject();
    // A folder at the page's path cannot be opened as a file for writing, whatever rights the
    // tests run with.
    ASSERT_TRUE(QDir().mkpath(projectFile("preview2.html")));

    PaneOf<MainMenus>(*window).menuActions().GeneratePreview1->trigger();

    ASSERT_EQ(messages.shown.size(), 1);
    EXPECT_EQ(messages.shown[0].kind, MessageKind::Error);
    EXPECT_EQ(messages.shown[0].caption, QStringLiteral("Error..."));
    EXPECT_TRUE(messages.shown[0].text.contains(projectFile("preview2.html")))
        << messages.shown[0].text.toStdString();
    // The pages are written in order and the first failure ends the work: page one exists, page
    // three was not begun.
    EXPECT_TRUE(QFileInfo(projectFile("preview1.html")).isFile());
    EXPECT_FALSE(QFileInfo::exists(projectFile("preview3.html")));
    // The lock and the bar have to be released on the failing path too.
    EXPECT_TRUE(PaneOf<WindowShared>(*window).isIdle());
    EXPECT_FALSE(PaneOf<MainStatusBar>(*window).progressBar()->isVisible());
}

} // namespace
} // namespace lumora::test
