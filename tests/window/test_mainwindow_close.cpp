/*
 * Starts a main window over the fixture's folder and takes it through exit, close, end of session
 * and a session save, then compares the state in memory with what lies on disk. The signs of a
 * shutdown are isClosing, the window's visibility and an emptied TMP folder. The window lock and
 * the update-run flag are set by hand in place of real work, so a test decides the moment from
 * which the shutdown may go on.
 */
#include "tests/window/mainwindowfixture.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QTest>
#include <QToolButton>

namespace lumora::test {
namespace {

// Leaves two top-level entries, tmpfile.txt and the folder Clip with a file in it, so emptying TMP
// also has to remove a folder that is not empty. Other tests rely on the count of 2.
void FillTmp(const TempFolder& folder) {
    folder.write(QStringLiteral("TMP/tmpfile.txt"), "scratch");
    folder.write(QStringLiteral("TMP/Clip/clip.dat"), "clipped");
}

// Gives an empty list for a missing TMP as well, so the exit test checks separately that the
// folder itself is still there.
QStringList TmpContent(const TempFolder& folder) {
    return QDir(folder.file(QStringLiteral("TMP")))
        .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
}

TEST_F(MainWindowTest, ExitEmptiesTmpAndKeepsTheWindowValues) {
    {
        // The block destroys the first window before the ini is read and a second window is
        // started over the same folder.
        auto window = StartWindow();
        FillTmp(folder);
        window->resize(700, 500);
        // Has to come before Exit, which saves the values: ShowMode=2 in the ini and showMode() 2
        // in the next window are expected from it.
        PaneOf<MainMenus>(*window).toolButtons().ToolBCheck1->click();
        PaneOf<MainMenus>(*window).menuActions().Exit1->trigger();
        EXPECT_FALSE(window->isVisible());
        EXPECT_TRUE(PaneOf<WindowShared>(*window).isClosing());
    }
    EXPECT_TRUE(QFileInfo(dataFile(QStringLiteral("TMP"))).isDir());
    EXPECT_TRUE(TmpContent(folder).isEmpty());
    const QString ini = readIni();
    // The lines are sought as plain substrings, so "SH=" and "WU=" ask for the key with whatever
    // value it has.
    for (const char* line : {"[Window]", "Width=700", "Height=500", "ShowMode=2", "WinMax=0",
                             "SH=", "WU=", "[Program]", "[Style]", "PreviewStyle=1", "[Update]",
                             "ThreadCount=3", "[Screenshot]", "ScrWidth=800", "[Proxy]"}) {
        EXPECT_TRUE(ini.contains(QString::fromLatin1(line))) << line << "\n" << ini.toStdString();
    }

    // The next start comes back as it was left.
    auto again = StartWindow();
    EXPECT_EQ(again->size(), QSize(700, 500));
    EXPECT_EQ(PaneOf<MainMenus>(*again).showMode(), 2);
}

TEST_F(MainWindowTest, CloseIsRefusedSilentlyWhileACommandHoldsTheWindow) {
    auto window = StartWindow();
    FillTmp(folder);
    PaneOf<WindowShared>(*window).LockWindow();
    EXPECT_FALSE(window->close());
    EXPECT_TRUE(window->isVisible());
    EXPECT_FALSE(PaneOf<WindowShared>(*window).isClosing());
    EXPECT_TRUE(messages.shown.isEmpty());
    // Still tmpfile.txt and Clip: a refused close must not have begun to clean up.
    EXPECT_EQ(TmpContent(folder).size(), 2);
    PaneOf<WindowShared>(*window).UnlockWindow();
    EXPECT_TRUE(window->close());
    EXPECT_TRUE(TmpContent(folder).isEmpty());
}

// A signal or the end of the session only asks: the update run and the command that holds the
// window stop first, and the ordered shutdown follows from the event loop, without a question.
TEST_F(MainWindowTest, EndOfSessionWaitsForTheCommandThenShutsDownInOrder) {
    auto window = StartWindow();
    FillTmp(folder);
    PaneOf<WindowShared>(*window).setUpdateRunActive(true);
    PaneOf<WindowShared>(*window).LockWindow();
    // Takes effect in two steps: the stop request and the bar on new commands hold as soon as it
    // returns, while the closing itself waits.
    window->EndSession();
    EXPECT_TRUE(PaneOf<UrlPane>(*window).stopRequested());
    EXPECT_FALSE(PaneOf<WindowShared>(*window).CommandMayStart());
    // Runs the event loop, so a shutdown queued too early would show in the next check.
    QTest::qWait(50);
    EXPECT_FALSE(PaneOf<WindowShared>(*window).isClosing()) << "never inside a running command";
    EXPECT_EQ(TmpContent(folder).size(), 2);

    // With the lock gone and the flag still set, the active run alone has to hold the shutdown
    // back.
    PaneOf<WindowShared>(*window).UnlockWindow();
    QTest::qWait(50);
    EXPECT_FALSE(PaneOf<WindowShared>(*window).isClosing()) << "the run is still active";
    PaneOf<WindowShared>(*window).setUpdateRunActive(false);
    EXPECT_TRUE(QTest::qWaitFor([&] { return PaneOf<WindowShared>(*window).isClosing(); }, 2000));
    EXPECT_TRUE(messages.shown.isEmpty());
    EXPECT_FALSE(window->isVisible());
    EXPECT_TRUE(TmpContent(folder).isEmpty());
    EXPECT_TRUE(readIni().contains(QStringLiteral("[Window]")));
}

// The desktop asks to save before a logout the user may still cancel: the settings are written
// and the program goes on.
TEST_F(MainWindowTest, CommitDataSavesTheSettingsAndKeepsRunning) {
    auto window = StartWindow();
    window->resize(700, 500);
    window->CommitSessionData();
    EXPECT_TRUE(readIni().contains(QStringLiteral("Width=700"))) << readIni().toStdString();
    QTest::qWait(50);
    EXPECT_FALSE(PaneOf<WindowShared>(*window).isClosing());
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(PaneOf<WindowShared>(*window).CommandMayStart());
}

TEST_F(MainWindowTest, ClosingDuringAnUpdateRunAsksFirst) {
    auto window = StartWindow();
    PaneOf<WindowShared>(*window).setUpdateRunActive(true);

    // The answer must be in place before close(), which asks within the call.
    messages.answers = {MessageAnswer::No};
    EXPECT_FALSE(window->close());
    ASSERT_EQ(messages.shown.size(), 1);
    EXPECT_EQ(messages.shown[0].text, QStringLiteral("Do you want to terminate the update process?     "));
    EXPECT_EQ(messages.shown[0].caption, QStringLiteral("Confirmation:"));
    EXPECT_EQ(messages.shown[0].kind, MessageKind::Confirmation);
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(PaneOf<WindowShared>(*window).updateRunActive());
    EXPECT_FALSE(PaneOf<UrlPane>(*window).stopRequested());

    // Yes asks the run to stop; the window closes once the run has ended.
    messages.answers = {MessageAnswer::Yes};
    // Yes also returns false, because the run is still active at this moment.
    EXPECT_FALSE(window->close());
    EXPECT_TRUE(PaneOf<UrlPane>(*window).stopRequested());
    QTest::qWait(300);
    EXPECT_TRUE(window->isVisible());
    PaneOf<WindowShared>(*window).setUpdateRunActive(false);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !window->isVisible(); }, 2000));
    EXPECT_TRUE(PaneOf<WindowShared>(*window).isClosing());
    // One question for No and one for Yes; the close that follows the end of the run asks nothing
    // more.
    EXPECT_EQ(messages.shown.size(), 2);
}

} // namespace
} // namespace lumora::test
