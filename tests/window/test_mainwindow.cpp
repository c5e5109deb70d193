/*
 * Starts the main window on a data folder under the test's control and checks what it reads there,
 * how its panes answer and what it leaves behind. A test that needs settings, a catalogue or a
 * blocked folder writes the file before the window starts, because the start is when these take
 * effect. Panes are then reached through PaneOf and driven by direct handler calls, button clicks
 * or emitted menu signals. Message boxes and opened pages land in `messages.shown` and `opened`,
 * which keep growing within a test, so a count also covers the earlier steps. The tray icon is
 * tested alone, without a window.
 */
#include "tests/window/mainwindowfixture.h"
#include "workbench/store/listfile.h"
#include "workbench/window/icons.h"
#include "workbench/window/mainstatusbar.h"
#include "workbench/window/trayicon.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QScreen>
#include <QTimer>
#include <QToolButton>
#include <algorithm>
#include <functional>

namespace lumora::test {
namespace {

TEST_F(MainWindowTest, FirstStartShowsTheCentredDefaultWindowInUrlManagerView) {
    auto window = StartWindow();
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Varnel Lumora 1.3"));
    EXPECT_EQ(window->size(), QSize(775, 552));
    const QSize screen = screenSize();
    // Integer division rounds the margin down: on an 800 by 800 screen the corner is at (25 / 2,
    // 248 / 2), that is (12, 124).
    EXPECT_EQ(window->pos(), QPoint((screen.width() - 775) / 2, (screen.height() - 552) / 2));
    // Show mode 1 goes with ToolBCheck2 and mode 2 with ToolBCheck1, so the numbers of mode and
    // button are crossed.
    EXPECT_EQ(PaneOf<MainMenus>(*window).showMode(), 1);
    EXPECT_TRUE(PaneOf<MainMenus>(*window).toolButtons().ToolBCheck2->isChecked());
    EXPECT_FALSE(PaneOf<MainMenus>(*window).toolButtons().ToolBCheck1->isChecked());
    EXPECT_EQ(PaneOf<MainStatusBar>(*window).projectCountText(), QStringLiteral("Projects: 0"));
    EXPECT_EQ(PaneOf<ProjectPane>(*window).height(), 220);
    EXPECT_EQ(PaneOf<SelectionPanels>(*window).propertiesPaneWidth(), 300);
    EXPECT_TRUE(QFileInfo(dataFile(QStringLiteral("Projects"))).isDir());
    EXPECT_TRUE(QFileInfo(dataFile(QStringLiteral("TMP"))).isDir());
    EXPECT_EQ(QFileInfo(dataFile(QStringLiteral("Projects/projects.dat"))).size(), 0);
    EXPECT_TRUE(messages.shown.isEmpty());
    SaveScreenshot(*window, QStringLiteral("main-window.png"));
}

TEST_F(MainWindowTest, LoadsTheCatalogueAndKeepsADamagedOneAside) {
    // A garbage catalogue loads as an empty list; the file is kept under another name, and the
    // user is told where.
    const QByteArray garbage("\x78\x9c not really a zlib stream \x00\xff", 31);
    // The garbage holds a zero byte, so its length is given explicitly; otherwise the array would
    // end at that zero and the comparison with the kept copy would cover less.
    folder.write(QStringLiteral("Projects/projects.dat"), garbage);
    {
        auto window = StartWindow();
        EXPECT_EQ(PaneOf<MainStatusBar>(*window).projectCountText(), QStringLiteral("Projects: 0"));
        ASSERT_EQ(messages.shown.size(), 1);
        EXPECT_EQ(messages.shown[0].caption, QStringLiteral("Error..."));
        // The copy's name ends in a part that is not fixed, so it is found by pattern. The name
        // found must then appear in the message.
        const QStringList copies = QDir(dataFile(QStringLiteral("Projects")))
                                       .entryList({QStringLiteral("projects.dat.damaged-*")}, QDir::Files);
        ASSERT_EQ(copies.size(), 1);
        EXPECT_TRUE(messages.shown[0].text.contains(copies[0])) << messages.shown[0].text.toStdString();
        EXPECT_EQ(ReadAll(dataFile(QStringLiteral("Projects/") + copies[0])), garbage);
        // The first window is closed and destroyed before the catalogue is replaced below, so
        // nothing it writes at its end can land on top of the new list.
        window->close();
    }
    // The garbage no longer sits under the catalogue's own name. A size of 0 stands for an empty
    // file as well as for none.
    EXPECT_EQ(QFileInfo(dataFile(QStringLiteral("Projects/projects.dat"))).size(), 0);

    // Each record is 657 bytes of a single letter, a, b or c, so a lost, swapped or altered record
    // shows up when the loaded catalogue is compared.
    RecordList records;
    for (int i = 0; i < 3; ++i)
        records.append(QByteArray(657, 'a' + i));
    // The gate is built from the clock, so the clock is declared first and is destroyed last.
    SecondsCounter clock;
    SaveGate gate(clock);
    ASSERT_TRUE(SaveList(dataFile(QStringLiteral("Projects/projects.dat")), records, gate));
    auto window = StartWindow();
    EXPECT_EQ(PaneOf<MainStatusBar>(*window).projectCountText(), QStringLiteral("Projects: 3"));
    EXPECT_EQ(PaneOf<ProjectPane>(*window).catalogue(), records);
}

TEST_F(MainWindowTest, SavedGeometryIsClampedToTheScreen) {
    // The position and size lie far beyond the screen and must be cut, while SH and WU are
    // reasonable and must come through unchanged as the project pane's height and the properties
    // pane's width.
    folder.write(QStringLiteral("kvt.ini"),
                 "[Window]\nLeft=5000\nTop=5000\nWidth=9000\nHeight=9000\nSH=150\nWU=250\nShowMode=2\n");
    auto window = StartWindow();
    const QSize screen = screenSize();
    // At least 64 pixels stay between the corner and the screen's far edges, and the height stops
    // 30 short of the screen. On a 1024 by 768 screen, 5000 and 9000 become position (960, 704)
    // and size 1024 by 738.
    EXPECT_EQ(window->pos(), QPoint(screen.width() - 64, screen.height() - 64));
    EXPECT_EQ(window->size(), QSize(screen.width(), screen.height() - 30));
    EXPECT_EQ(PaneOf<ProjectPane>(*window).height(), 150);
    EXPECT_EQ(PaneOf<SelectionPanels>(*window).propertiesPaneWidth(), 250);
    EXPECT_EQ(PaneOf<MainMenus>(*window).showMode(), 2);
    EXPECT_TRUE(PaneOf<MainMenus>(*window).toolButtons().ToolBCheck1->isChecked());
}

// One saved position and the rule for its result. The rule is a function because the available
// area is known only once the window is on a screen.
struct SavedPositionCase {
    const char* ini;
    // Where the window's top-left corner lands, from the screen's available area.
    std::function<QPoint(const QRect& available, const QSize& screen)> placed;
};

// The title bar of a window moved to the screen's corner must not start out of reach.
TEST_F(MainWindowTest, ASavedPositionIsBroughtInsideTheAvailableArea) {
    // The near edges are limited by the available area, the far ones by the whole screen less 64.
    // With an area starting at (0, 0), Top=-22 becomes 0 while Left=100 stays, and Left=-400
    // becomes 0 while Top=50 stays.
    const SavedPositionCase cases[] = {
        {"[Window]\nLeft=100\nTop=-22\n",
         [](const QRect& a, const QSize&) {
             return QPoint(std::max(100, a.left()), a.top());
         }},
        {"[Window]\nLeft=-400\nTop=50\n",
         [](const QRect& a, const QSize&) {
             return QPoint(a.left(), std::max(50, a.top()));
         }},
        {"[Window]\nLeft=-9999\nTop=-9999\n",
         [](const QRect& a, const QSize&) {
             return a.topLeft();
         }},
        {"[Window]\nLeft=5000\nTop=5000\n",
         [](const QRect&, const QSize& s) {
             return QPoint(s.width() - 64, s.height() - 64);
         }},
    };
    for (const SavedPositionCase& c : cases) {
        SCOPED_TRACE(c.ini);
        // The settings are written anew in each pass, after the previous pass's window is gone, so
        // nothing that window saved can leak into this case.
        folder.write(QStringLiteral("kvt.ini"), c.ini);
        auto window = StartWindow();
        const QRect available = window->screen()->availableGeometry();
        EXPECT_EQ(window->pos(), c.placed(available, screenSize()));
    }
}

TEST_F(MainWindowTest, OversizedPanesFitTheWorkArea) {
    // No Width or Height is given, so the window keeps its default 775 by 552, on which the limits
    // below are based.
    folder.write(QStringLiteral("kvt.ini"), "[Window]\nSH=5000\nWU=5000\n");
    auto window = StartWindow();
    EXPECT_GT(PaneOf<ProjectPane>(*window).height(), 1);
    // The saved 5000 must shrink to less than 552 - 20 - 31 = 501 here, and to at most 775 - 20 =
    // 755 for the properties pane. The checks against 1 make sure that neither pane collapses
    // instead.
    EXPECT_LT(PaneOf<ProjectPane>(*window).height(), 552 - 20 - 31);
    EXPECT_GT(PaneOf<SelectionPanels>(*window).propertiesPaneWidth(), 1);
    EXPECT_LE(PaneOf<SelectionPanels>(*window).propertiesPaneWidth(), 775 - 20);
}

TEST_F(MainWindowTest, MissingDataFoldersEndTheProgramWithTheirMessage) {
    struct Case {
        const char* blocked;
        const char* message;
    };
    const Case cases[] = {{"Projects", "Unable to create \"Projects\" folder!    "},
                          {"TMP", "Unable to create \"Tmp\" folder!    "}};
    for (const Case& c : cases) {
        TempFolder scratch;
        // A plain file under the folder's name keeps the folder from being created, which makes
        // the start fail without touching permissions.
        folder.write(QString::fromLatin1(c.blocked), "a file where the folder belongs");
        // Each pass expects exactly one message, so those of the previous pass are dropped.
        messages.shown.clear();
        auto window = MakeWindow();
        // Start is called directly because its false result is the point of the test.
        EXPECT_FALSE(window->Start()) << c.blocked;
        ASSERT_EQ(messages.shown.size(), 1);
        EXPECT_EQ(messages.shown[0].text, QString::fromLatin1(c.message));
        EXPECT_EQ(messages.shown[0].caption, QStringLiteral("Error..."));
        EXPECT_EQ(messages.shown[0].kind, MessageKind::Error);
        // The blocking file must go before the next pass, or the start would fail on Projects
        // again and never reach TMP.
        QFile::remove(dataFile(QString::fromLatin1(c.blocked)));
    }
    // A failed start leaves no settings file, even after its window has been destroyed.
    EXPECT_FALSE(QFile::exists(dataFile(QStringLiteral("kvt.ini"))));
}

TEST_F(MainWindowTest, HelpOpensThePageBesideTheProgramOrSaysItIsMissing) {
    auto window = StartWindow();
    PaneOf<MainMenus>(*window).Help_1Click();
    ASSERT_EQ(messages.shown.size(), 1);
    EXPECT_EQ(messages.shown[0].text, QStringLiteral("Help file not found!"));
    EXPECT_EQ(messages.shown[0].caption, QStringLiteral("Error..."));
    EXPECT_TRUE(opened.isEmpty());

    // The page is added while the window is already open, so this passes only if the file is
    // looked for at each request and not once at the start.
    folder.write(QStringLiteral("kvthelp.html"), "<html></html>");
    PaneOf<MainMenus>(*window).toolButtons().Help->click();
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened[0], QUrl::fromLocalFile(dataFile(QStringLiteral("kvthelp.html"))));
    // Still the one message from the first attempt: opening the page adds none.
    EXPECT_EQ(messages.shown.size(), 1);
}

TEST_F(MainWindowTest, ViewSwitchAndProjectPaneToggle) {
    auto window = StartWindow();
    PaneOf<MainMenus>(*window).toolButtons().ToolBCheck1->click();
    EXPECT_EQ(PaneOf<MainMenus>(*window).showMode(), 2);
    EXPECT_FALSE(PaneOf<MainMenus>(*window).toolButtons().ToolBCheck2->isChecked());
    PaneOf<MainMenus>(*window).toolButtons().ToolBCheck2->click();
    EXPECT_EQ(PaneOf<MainMenus>(*window).showMode(), 1);

    // isHidden tells whether the pane itself was hidden, whereas isVisible would also depend on
    // its parents being shown.
    EXPECT_TRUE(!PaneOf<ProjectPane>(*window).isHidden());
    PaneOf<MainMenus>(*window).toolButtons().ToolButton4->click();
    EXPECT_FALSE(!PaneOf<ProjectPane>(*window).isHidden());
    EXPECT_FALSE(PaneOf<MainMenus>(*window).toolButtons().ToolButton4->isChecked());
    PaneOf<MainMenus>(*window).toolButtons().ToolButton4->click();
    EXPECT_TRUE(!PaneOf<ProjectPane>(*window).isHidden());
}

TEST_F(MainWindowTest, MenusOpenWithTheirEnablingRulesApplied) {
    auto window = StartWindow();
    const MainMenuActions& m = PaneOf<MainMenus>(*window).menuActions();
    // The captions carry their mnemonic marks; the words are checked with the menu keys.
    EXPECT_EQ(m.File->title(), QStringLiteral(" &File "));
    EXPECT_EQ(m.Review->title(), QStringLiteral(" &Review"));
    EXPECT_EQ(m.Url->title(), QStringLiteral(" &URL "));
    EXPECT_EQ(m.Screenshot->title(), QStringLiteral("&Screenshot "));
    EXPECT_EQ(m.Tools->title(), QStringLiteral(" &Tools "));
    EXPECT_EQ(m.HelpMenu->title(), QStringLiteral(" &Help "));
    EXPECT_EQ(m.AddURL1->shortcut(), QKeySequence(Qt::Key_Insert));
    EXPECT_EQ(m.DeleteURL1->shortcut(), QKeySequence(Qt::Key_Delete));

    // Opening a menu runs the shared handler: with no project only the always-on entries work.
    Q_EMIT m.Url->aboutToShow();
    // The signal comes from the URL menu without opening a popup, which would need a user to close
    // it.
    EXPECT_TRUE(m.AddProject1->isEnabled());
    EXPECT_FALSE(m.EditProject1->isEnabled());
    EXPECT_FALSE(m.AddURL1->isEnabled());
    EXPECT_FALSE(m.PasteURL1->isEnabled());
    EXPECT_FALSE(m.ImportURL->menuAction()->isEnabled());
    EXPECT_FALSE(m.OpenSCR1->isEnabled());
    EXPECT_FALSE(m.Update1->isEnabled());
    EXPECT_TRUE(m.Options1->isEnabled());
    EXPECT_TRUE(m.Prost1->isChecked());

    // The chosen style is marked the next time the menu opens and is kept for the next start.
    m.GrayGranit1->trigger();
    Q_EMIT m.Review->aboutToShow();
    EXPECT_TRUE(m.GrayGranit1->isChecked());
    EXPECT_FALSE(m.Prost1->isChecked());
    // The choice reaches the settings as a number, 3 for GrayGranit1.
    EXPECT_EQ(window->settings().previewStyle, 3);

    // The timer's handler is called directly, so the tool buttons can be checked without waiting
    // for the timer.
    window->AppLoadedTimerTimer();
    EXPECT_FALSE(PaneOf<MainMenus>(*window).toolButtons().Search->isEnabled());
    EXPECT_FALSE(PaneOf<MainMenus>(*window).toolButtons().UpdateProject->isEnabled());
    EXPECT_TRUE(PaneOf<MainMenus>(*window).toolButtons().NewProject->isEnabled());
}

TEST_F(MainWindowTest, WindowLockDisablesMenusAndPanelsUntilUnlocked) {
    auto window = StartWindow();
    PaneOf<WindowShared>(*window).LockWindow();
    EXPECT_FALSE(PaneOf<WindowShared>(*window).isIdle());
    // A menu's own action stands for it in the menu bar, so disabling that one action shuts off
    // the whole menu.
    EXPECT_FALSE(PaneOf<MainMenus>(*window).menuActions().File->menuAction()->isEnabled());
    EXPECT_FALSE(PaneOf<MainMenus>(*window).menuActions().HelpMenu->menuAction()->isEnabled());
    EXPECT_FALSE(PaneOf<MainMenus>(*window).toolButtons().NewProject->isEnabled());
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
    PaneOf<WindowShared>(*window).UnlockWindow();
    EXPECT_TRUE(PaneOf<WindowShared>(*window).isIdle());
    EXPECT_TRUE(PaneOf<MainMenus>(*window).menuActions().File->menuAction()->isEnabled());
    EXPECT_TRUE(PaneOf<MainMenus>(*window).toolButtons().NewProject->isEnabled());
    // Qt keeps override cursors on a stack and returns null once it is empty, so this shows that
    // the unlock removed every cursor the lock had set.
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST_F(MainWindowTest, AboutWindowShowsVersionAndBuildAndGuardsItself) {
    auto window = StartWindow();
    bool sawDialog = false;
    // About1Click does not return while its dialog is open, so the checks are queued beforehand
    // and run inside the dialog's event loop. The captured locals are still alive then, as the
    // test is waiting in that call.
    QTimer::singleShot(0, [&] {
        auto* about = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        // A failed ASSERT leaves only this lambda, not the test. `sawDialog` stays false in that
        // case and the check after the dialog reports it.
        ASSERT_NE(about, nullptr);
        sawDialog = true;
        EXPECT_TRUE(PaneOf<WindowShared>(*window).guards().about);
        // A second About while the first is open does nothing (it would block here otherwise).
        PaneOf<MainMenus>(*window).About1Click();
        const auto labels = about->findChildren<QLabel*>();
        const bool hasVersion = std::any_of(labels.begin(), labels.end(), [](const QLabel* l) {
            return l->text() == QStringLiteral("Version 1.3, build 190");
        });
        EXPECT_TRUE(hasVersion);
        SaveScreenshot(*about, QStringLiteral("about.png"));
        // Closing the dialog lets the outer About1Click return; without it the test would hang.
        about->accept();
    });
    PaneOf<MainMenus>(*window).About1Click();
    EXPECT_TRUE(sawDialog);
    EXPECT_FALSE(PaneOf<WindowShared>(*window).guards().about);
}

TEST(TrayIcon, StepsThroughFiveFramesAndCutsTheTooltip) {
    TrayIcon tray;
    tray.add();
    EXPECT_TRUE(tray.isAdded());
    EXPECT_TRUE(tray.toolTip().isEmpty());
    QList<int> frames;
    // Seven refreshes go two past the five frames: the first shows frame 0, the fifth frame 4, and
    // the sixth starts over at 0.
    for (int i = 0; i < 7; ++i) {
        tray.refresh(QString(200, QLatin1Char('x')));
        frames.push_back(tray.frame());
    }
    EXPECT_EQ(frames, QList<int>({0, 1, 2, 3, 4, 0, 1}));
    // The 200 characters passed in are cut to 127.
    EXPECT_EQ(tray.toolTip().size(), 127);
    tray.startAnimation(QStringLiteral("Varnel Lumora 1.3"));
    EXPECT_TRUE(tray.isAnimating());
    // Removed while the animation is running, to show that removal stops it too.
    tray.remove();
    EXPECT_FALSE(tray.isAdded());
    EXPECT_FALSE(tray.isAnimating());
    // Five distinct pictures.
    QSet<qint64> pictures;
    // One pixel at (8, 8) of each 16 by 16 picture goes into a set, which drops duplicates. The
    // count matches only if the frames all differ at that very point, so new artwork must differ
    // there as well.
    for (int i = 0; i < icons::kTrayFrameCount; ++i)
        pictures.insert(icons::TrayFrame(i).pixmap(16, 16).toImage().pixel(8, 8));
    EXPECT_EQ(pictures.size(), icons::kTrayFrameCount);
}

} // namespace
} // namespace lumora::test
