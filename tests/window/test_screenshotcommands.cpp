/*
 * Tests what the user can do with a URL's stored screenshot: open it, copy it, save it in another
 * format or make a thumbnail of it. The fixture lays out three URLs with different mixes of
 * thumbnail and screenshot files, and the tests call the panels' handlers directly. File dialogs
 * and modal windows are answered through the fixture's callbacks, which must be set before the
 * command that raises them. Saving goes on in the background and ends with a signal, so a test has
 * to wait for that signal, or for the thread pool, before it looks at the written file.
 */
#include "tests/images/testimages.h"
#include "tests/support/recordfixtures.h"
#include "tests/window/mainwindowfixture.h"
#include "workbench/images/saveas/imagesaveas.h"
#include "workbench/images/thumbnail/tform13.h"
#include "workbench/window/listselection.h"
#include "workbench/window/propertiespane.h"

#include <QClipboard>
#include <QDir>
#include <QGuiApplication>
#include <QImageReader>
#include <QMenu>
#include <QSignalSpy>
#include <QThreadPool>
#include <QTreeView>

namespace lumora::test {
namespace {

// A project of three URLs: the first with a thumbnail and a screenshot, the second with a
// thumbnail only, the third with a screenshot only.
class ScreenshotCommandsTest : public MainWindowTest {
protected:
    // A failed ASSERT in here keeps the test body from running, so no test starts on a half-made
    // project.
    void SetUp() override {
        UrlList list{MakeUrlRecord({FixtureKey(1), "http://one.test/", "One", "200"}),
                     MakeUrlRecord({FixtureKey(2), "http://two.test/", "Two", "200"}),
                     MakeUrlRecord({FixtureKey(3), "http://three.test/", "Three", "200"})};
        WriteProject(folder.path(), {FixtureKey(100), "00000000", "A", "", "01/01/2020 10:00:00", ""}, list);
        QDir().mkpath(dataFile(QStringLiteral("Projects/00000000/Screenshot")));
        QImage thumbnail(250, 187, QImage::Format_RGB888);
        thumbnail.fill(Qt::darkCyan);
        // Kept as a member because a test compares the clipboard with it. It is one flat colour,
        // so any pixel can stand for the whole picture.
        screenshot = QImage(400, 300, QImage::Format_RGB888);
        screenshot.fill(QColor(200, 100, 50));
        ASSERT_TRUE(thumbnail.save(shot(1, ".jpg")));
        ASSERT_TRUE(screenshot.save(shot(1, ".png")));
        ASSERT_TRUE(thumbnail.save(shot(2, ".jpg")));
        ASSERT_TRUE(screenshot.save(shot(3, ".png")));
    }

    // Both pictures of a URL are named by its key; the extension tells them apart, .jpg for the
    // thumbnail and .png for the screenshot.
    QString shot(int n, const char* extension) const {
        return dataFile(u"Projects/00000000/Screenshot/" + QString::fromLatin1(FixtureKey(n)) +
                        QString::fromLatin1(extension));
    }

    std::unique_ptr<TLumora> OpenProject() {
        auto window = StartWindow();
        window->AppLoadedTimerTimer();
        SelectRow(PaneOf<ProjectPane>(*window).view(), 0);
        return window;
    }

    // Whether the four entries of the main menu and of the thumbnail's menu are enabled.
    static bool EntriesEnabled(TLumora& window) {
        // The handlers that run before each menu shows bring the entries up to date; without these
        // calls the check would read the state of an earlier selection.
        PaneOf<MainMenus>(window).MainMenuPopup();
        PaneOf<SelectionPanels>(window).PopupMenuSCRPopup();
        const MainMenuActions& menu = PaneOf<MainMenus>(window).menuActions();
        // One entry serves as the measure, and the others in both menus must agree with it.
        const bool main = menu.OpenSCR1->isEnabled();
        EXPECT_EQ(menu.CopySCRToClipboard1->isEnabled(), main);
        EXPECT_EQ(menu.SaveSCRToFile1->isEnabled(), main);
        EXPECT_EQ(menu.Thumbnail1->isEnabled(), main);
        // The popup's separator is among these actions, so it too has to follow the entries'
        // state.
        for (const QAction* entry : PaneOf<SelectionPanels>(window).screenshotPopup()->actions())
            EXPECT_EQ(entry->isEnabled(), main) << entry->text().toStdString();
        return main;
    }

    QImage screenshot;
};

TEST_F(ScreenshotCommandsTest, theEntriesNeedTheThumbnailShownAndTheScreenshotFile) {
    auto window = OpenProject();
    QStringList popup;
    for (const QAction* entry : PaneOf<SelectionPanels>(*window).screenshotPopup()->actions())
        popup.append(entry->isSeparator() ? u"-"_qs : entry->text());
    EXPECT_EQ(popup, QStringList({u"Open"_qs, u"Copy to Clipboard"_qs, u"Save to File"_qs, u"-"_qs,
                                  u"Thumbnail"_qs}));

    // Selecting the project has also selected its first URL, the one with both pictures.
    EXPECT_TRUE(EntriesEnabled(*window));
    SelectRow(PaneOf<UrlPane>(*window).view(), 1); // thumbnail, no screenshot
    EXPECT_FALSE(EntriesEnabled(*window));
    SelectRow(PaneOf<UrlPane>(*window).view(), 2); // screenshot, no thumbnail
    EXPECT_FALSE(EntriesEnabled(*window));
    SelectRow(PaneOf<UrlPane>(*window).view(), 0);
    EXPECT_TRUE(EntriesEnabled(*window));
    // The selection stays and the thumbnail is still shown, so the entries can go grey only if the
    // file is looked for again when the menu opens.
    QFile::remove(shot(1, ".png"));
    EXPECT_FALSE(EntriesEnabled(*window));
}

TEST_F(ScreenshotCommandsTest, openCopyAndSaveActOnTheSelectedScreenshot) {
    auto window = OpenProject();
    PaneOf<SelectionPanels>(*window).OpenSCR1Click();
    EXPECT_EQ(opened, QList<QUrl>{QUrl::fromLocalFile(shot(1, ".png"))});

    PaneOf<SelectionPanels>(*window).CopySCRToClipboard1Click();
    // PNG loses nothing, so the pixels must be equal; the conversion just removes a difference in
    // pixel format.
    EXPECT_EQ(QGuiApplication::clipboard()->image().convertToFormat(QImage::Format_RGB888), screenshot);

    const QString target = folder.file(QStringLiteral("saved.jpg"));
    answerFileDialog = [&](const FileRequest&) {
        return FileChoice{{target}, QStringLiteral("JPG Image File (*.jpg)")};
    };
    // The spy has to exist before the save starts, or the signal could be missed.
    QSignalSpy finished(PaneOf<SelectionPanels>(*window).imageSaveAs(), &ImageSaveAs::finished);
    PaneOf<SelectionPanels>(*window).SaveSCRToFile1Click();
    ASSERT_TRUE(finished.wait(30'000));
    // The signal's second argument tells whether the save succeeded.
    EXPECT_TRUE(finished.at(0).at(1).toBool());
    QImageReader reader(target, "jpeg");
    const QImage written = reader.read();
    EXPECT_EQ(written.size(), screenshot.size());
    // JPEG changes colours slightly, so the red of 200 may be off by up to 4.
    EXPECT_NEAR(qRed(written.pixel(200, 150)), 200, 4);
    // The chosen filter and the folder of the target are kept in the settings for the next save.
    EXPECT_EQ(window->settings().saveScrType, 4);
    EXPECT_EQ(window->settings().scrDirectory, folder.path());
    EXPECT_TRUE(messages.shown.isEmpty());
}

TEST_F(ScreenshotCommandsTest, aScreenshotThatCannotBeReadIsReportedAndNothingHappens) {
    auto window = OpenProject();
    // Each message is compared as a beginning, since the rest of the text varies. In the second
    // case 8192 x 30000 pixels at four bytes each would take 983,040,000 bytes.
    const struct {
        QByteArray bytes;
        const char* message;
    } cases[] = {
        {"not a picture", "The screenshot file cannot be read as a PNG picture: "},
        // Refused from the header alone, before a gigabyte of pixels is taken.
        {PngHeaderOnly(8192, 30000), "The picture is too large: 8192 x 30000 pixels; "},
    };
    for (const auto& c : cases) {
        // Replaces the file under the open window, so the commands must meet the bad bytes when
        // they read it.
        folder.write(QStringLiteral("Projects/00000000/Screenshot/") + QString::fromLatin1(FixtureKey(1)) +
                         u".png",
                     c.bytes);
        messages.shown.clear();
        // A known text on the clipboard shows whether a failed copy has overwritten it.
        QGuiApplication::clipboard()->setText(QStringLiteral("kept"));
        PaneOf<SelectionPanels>(*window).CopySCRToClipboard1Click();
        PaneOf<SelectionPanels>(*window).SaveSCRToFile1Click(); // no dialog: the fixture would fail the test
        PaneOf<SelectionPanels>(*window).Thumbnail1Click();     // no window either
        EXPECT_EQ(QGuiApplication::clipboard()->text(), u"kept"_qs);
        // Three commands, one message each: none fails silently and none reports twice.
        ASSERT_EQ(messages.shown.size(), 3);
        for (const auto& shown : messages.shown) {
            EXPECT_EQ(shown.caption, u"Error..."_qs);
            EXPECT_TRUE(shown.text.startsWith(QString::fromUtf8(c.message))) << shown.text.toStdString();
        }
    }
}

TEST_F(ScreenshotCommandsTest, theThumbnailWindowOpensOnceAndItsSaveGoesThroughSaveAs) {
    auto window = OpenProject();
    const QString target = folder.file(QStringLiteral("thumb.png"));
    answerFileDialog = [&](const FileRequest&) {
        return FileChoice{{target}, QStringLiteral("PNG Image File  (*.png)")};
    };
    // The thumbnail window's save ends with the same signal as a plain screenshot save, because
    // both go through one object.
    QSignalSpy finished(PaneOf<SelectionPanels>(*window).imageSaveAs(), &ImageSaveAs::finished);
    int dialogs = 0;
    // Runs while the thumbnail window is open. The captured counter shows how many windows were
    // opened in all.
    answerDialog = [&](QDialog& dialog) {
        ++dialogs;
        auto* form = dynamic_cast<TForm13*>(&dialog);
        ASSERT_NE(form, nullptr);
        EXPECT_EQ(form->frameSize(), QSize(134, 100));
        // A second window would call this lambda again and raise the count above 1.
        PaneOf<SelectionPanels>(*window).Thumbnail1Click(); // already open: nothing
        form->BtnThumb4Click();
        // The window closes right after its save has started, so the save has to end without it.
        dialog.reject();
    };
    PaneOf<SelectionPanels>(*window).Thumbnail1Click();
    EXPECT_EQ(dialogs, 1);
    ASSERT_TRUE(finished.wait(30'000));
    // Two pixels less each way than the frame checked above: 134 - 2 = 132 and 100 - 2 = 98.
    EXPECT_EQ(QImage(target).size(), QSize(132, 98));

    PaneOf<SelectionPanels>(*window).Thumbnail1Click(); // closed again: it opens
    EXPECT_EQ(dialogs, 2);
}

TEST_F(ScreenshotCommandsTest, aSaveStillRunningWhenTheWindowGoesFinishesItsFileUnreported) {
    // A long page in many colours: its GIF takes a while to make.
    QImage page(1024, 4000, QImage::Format_RGB888);
    // Neighbouring pixels differ in all three channels. At x = 300, y = 20 the colour is (44, 20,
    // 112), the last from 6000 % 256.
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x)
            page.setPixel(x, y, qRgb(x % 256, y % 256, (x * y) % 256));
    ASSERT_TRUE(page.save(shot(1, ".png")));
    auto window = OpenProject();
    const QString target = folder.file(QStringLiteral("long.gif"));
    answerFileDialog = [&](const FileRequest&) {
        return FileChoice{{target}, QStringLiteral("GIF Image File (*.gif)")};
    };
    PaneOf<SelectionPanels>(*window).SaveSCRToFile1Click();
    // Destroys the window while its save is still at work in the thread pool.
    window.reset();
    // Waits for the file first and then delivers queued events, so that a late report to the gone
    // window would come to light here.
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::processEvents();
    EXPECT_EQ(QImageReader(target, "gif").size(), page.size());
    EXPECT_TRUE(messages.shown.isEmpty());
    // An override cursor belongs to the whole application and would outlive the window if it were
    // not taken back.
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

} // namespace
} // namespace lumora::test
