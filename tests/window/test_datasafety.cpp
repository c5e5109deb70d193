// What the window keeps safe: the end of the session in the middle of a command, a second command
// while one runs, a clipboard that cannot be filled, damaged list files and saves that fail.
#include "common/detachedthreads.h"
#include "common/fixedtext.h"
#include "tests/support/listsaves.h"
#include "tests/support/recordfixtures.h"
#include "tests/window/mainwindowfixture.h"
#include "workbench/dialogs/urldialog.h"
#include "workbench/store/listcodec.h"
#include "workbench/store/listfile.h"
#include "workbench/store/records.h"
#include "workbench/store/singleinstance.h"
#include "workbench/urls/urlfiles.h"
#include "workbench/window/listselection.h"
#include "workbench/window/lumoraapplication.h"
#include "workbench/window/workbenchmain.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>
#include <algorithm>
#include <optional>

namespace lumora::test {
namespace {

class DataSafetyTest : public MainWindowTest {
protected:
    QString projectFolder(const char* name) const {
        return dataFile(QStringLiteral("Projects/") + QLatin1String(name));
    }

    // Projects 00000000 to 00000002, each with two URLs whose seven files exist, and some more
    // files in the first, so that deleting it takes more than one look at the event queue.
    void WriteProjects() {
        for (int p = 0; p < 3; ++p) {
            const QByteArray name = "0000000" + QByteArray::number(p);
            RecordList urls;
            for (int u = 1; u <= 2; ++u) {
                const QByteArray key = FixtureKey(p * 10 + u);
                urls.append(MakeUrlRecord(
                    {key, "http://" + name + "-" + QByteArray::number(u) + ".test/", "Title", "200"}));
                for (const UrlFileKind& kind : kUrlFiles)
                    WriteFile(UrlFilePath(projectFolder(name.constData()), key, kind), "file of " + key);
                // The list keeps only icon files that are icons.
                QImage icon(16, 16, QImage::Format_ARGB32);
                icon.fill(Qt::green);
                ASSERT_TRUE(
                    icon.save(UrlFilePath(projectFolder(name.constData()), key, kUrlFiles[0]), "ICO"));
            }
            WriteProject(
                folder.path(),
                {FixtureKey(100 + p), name, "P" + QByteArray::number(p), "", "01/01/2020 10:00:00", ""},
                urls);
        }
        for (int n = 0; n < 50; ++n)
            folder.write(QStringLiteral("Projects/00000000/Data/extra%1.txt").arg(n), "x");
    }

    void WriteFile(const QString& path, const QByteArray& bytes) {
        folder.write(QDir(folder.path()).relativeFilePath(path), bytes);
    }

    std::unique_ptr<TLumora> StartOnProject(int row) {
        auto window = StartWindow();
        window->AppLoadedTimerTimer();
        SelectRow(PaneOf<ProjectPane>(*window).view(), row);
        return window;
    }

    static void SelectAll(QTreeView* view) {
        const QAbstractItemModel* model = view->model();
        view->selectionModel()->select(
            QItemSelection(model->index(0, 0), model->index(model->rowCount() - 1, 0)),
            QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    }

    RecordList Saved(const QString& file) const {
        RecordList list;
        EXPECT_TRUE(LoadList(file, list)) << file.toStdString();
        return list;
    }
    UrlList SavedUrls(const char* project) const {
        return Saved(projectFolder(project) + QStringLiteral("/urls.dat"));
    }

    int ClipFileCount() const {
        return static_cast<int>(QDir(dataFile(QStringLiteral("TMP/Clip"))).entryList(QDir::Files).size());
    }

    void FillClip(int files) {
        for (int n = 0; n < files; ++n)
            folder.write(QStringLiteral("TMP/Clip/old%1.png").arg(n), "old clip");
    }
};

TEST_F(DataSafetyTest, DeletingProjectsStopsWhenTheProgramIsToEndAndSavesWhatWentAway) {
    WriteProjects();
    auto window = StartOnProject(0);
    SelectAll(PaneOf<ProjectPane>(*window).view());
    messages.answers = {MessageAnswer::Yes};
    // Arrives while the first project's folder is being deleted, off the GUI thread.
    QTimer::singleShot(0, window.get(), [&] { window->EndSession(); });
    PaneOf<ProjectPane>(*window).DeleteProject1Click();
    EXPECT_FALSE(PaneOf<WindowShared>(*window).isIdle())
        << "the command holds the window while the folders go";
    EXPECT_FALSE(PaneOf<WindowShared>(*window).isClosing()) << "the shutdown never runs inside the command";
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return PaneOf<WindowShared>(*window).isIdle() || PaneOf<WindowShared>(*window).isClosing(); },
        10000));

    const ProjectCatalogue saved = Saved(dataFile(QStringLiteral("Projects/projects.dat")));
    ASSERT_EQ(saved.size(), 2);
    for (const QByteArray& record : saved) {
        const QByteArray name = TrimValue(ReadProjectField(record, ProjectField::Folder));
        EXPECT_TRUE(QFileInfo(projectFolder(name.constData())).isDir()) << name.constData();
    }
    EXPECT_FALSE(QFileInfo::exists(projectFolder("00000000")));
    EXPECT_TRUE(QTest::qWaitFor([&] { return PaneOf<WindowShared>(*window).isClosing(); }, 5000));
    EXPECT_EQ(Saved(dataFile(QStringLiteral("Projects/projects.dat"))), saved);
}

// The event loop can end under the command without a session end first (the session manager
// quits the application): the folder being deleted then goes, the others stay, and projects.dat is
// not written again from the catalogue the shutdown has let go.
TEST_F(DataSafetyTest, DeletingProjectsStopsAtAShutdownThatComesUnannounced) {
    WriteProjects();
    const QString catalogue = dataFile(QStringLiteral("Projects/projects.dat"));
    auto window = StartOnProject(0);
    const QByteArray before = ReadAll(catalogue);
    SelectAll(PaneOf<ProjectPane>(*window).view());
    messages.answers = {MessageAnswer::Yes};
    PaneOf<ProjectPane>(*window).DeleteProject1Click();
    window->EndSessionNow();
    ASSERT_TRUE(DetachedThreads::AwaitAll(10000));
    QCoreApplication::processEvents(); // the deletion's answer reaches a window that has shut down

    EXPECT_FALSE(QFileInfo::exists(projectFolder("00000000")));
    EXPECT_TRUE(QFileInfo(projectFolder("00000001")).isDir());
    EXPECT_TRUE(QFileInfo(projectFolder("00000002")).isDir());
    EXPECT_EQ(ReadAll(catalogue), before);
}

// The old clip is emptied off the GUI thread and events come in meanwhile: a second Cut that
// arrives then is ignored, and an end of the session stops the Cut before anything leaves the
// project.
TEST_F(DataSafetyTest, CutLetsNoSecondCommandInAndStopsCleanlyAtTheEnd) {
    WriteProjects();
    auto window = StartOnProject(0);
    FillClip(40);
    SelectRow(PaneOf<UrlPane>(*window).view(), 1);
    QTimer::singleShot(0, window.get(), [&] {
        SelectRow(PaneOf<UrlPane>(*window).view(), 0);
        PaneOf<UrlPane>(*window).CutURL1Click();
    });
    PaneOf<UrlPane>(*window).CutURL1Click();
    EXPECT_FALSE(PaneOf<WindowShared>(*window).isIdle());
    ASSERT_TRUE(QTest::qWaitFor([&] { return PaneOf<WindowShared>(*window).isIdle(); }, 10000));
    const UrlList left = SavedUrls("00000000");
    ASSERT_EQ(left.size(), 1);
    EXPECT_EQ(ReadUrlField(left[0], UrlField::Key), FixtureKey(1));
    const QByteArray clip = ReadAll(dataFile(QStringLiteral("TMP/Clip/clip.dat")));
    EXPECT_EQ(SplitLines(clip).size(), 1);
    EXPECT_TRUE(clip.contains("00000000-2.test")) << clip.constData();
    EXPECT_EQ(ClipFileCount(), 8) << "clip.dat and the seven files of the one URL cut";

    FillClip(40);
    SelectAll(PaneOf<UrlPane>(*window).view());
    QTimer::singleShot(0, window.get(), [&] { window->EndSession(); });
    PaneOf<UrlPane>(*window).CutURL1Click();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return PaneOf<WindowShared>(*window).isIdle() || PaneOf<WindowShared>(*window).isClosing(); },
        10000));
    EXPECT_EQ(SavedUrls("00000000"), left);
    EXPECT_EQ(QDir(projectFolder("00000000") + QStringLiteral("/Screenshot")).entryList(QDir::Files).size(),
              2);
    EXPECT_TRUE(QTest::qWaitFor([&] { return PaneOf<WindowShared>(*window).isClosing(); }, 5000));
}

TEST_F(DataSafetyTest, CutThatCannotFillTheClipboardRemovesNothing) {
    WriteProjects();
    auto window = StartOnProject(0);
    QDir(dataFile(QStringLiteral("TMP/Clip"))).removeRecursively();
    folder.write(QStringLiteral("TMP/Clip"), "a file where the clipboard folder belongs");
    SelectAll(PaneOf<UrlPane>(*window).view());
    PaneOf<UrlPane>(*window).CutURL1Click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return PaneOf<WindowShared>(*window).isIdle(); }, 10000));
    ASSERT_EQ(messages.shown.size(), 1);
    EXPECT_EQ(messages.shown[0].caption, QStringLiteral("Error..."));
    EXPECT_TRUE(messages.shown[0].text.contains(QStringLiteral("Clip")))
        << messages.shown[0].text.toStdString();
    EXPECT_EQ(SavedUrls("00000000").size(), 2);
    EXPECT_EQ(PaneOf<UrlPane>(*window).urlRows().size(), 2);
    EXPECT_EQ(QDir(projectFolder("00000000") + QStringLiteral("/Icon")).entryList(QDir::Files).size(), 2);
    EXPECT_EQ(QDir(projectFolder("00000000") + QStringLiteral("/Screenshot")).entryList(QDir::Files).size(),
              4);
    EXPECT_TRUE(PaneOf<WindowShared>(*window).isIdle());
}

TEST_F(DataSafetyTest, ADamagedUrlListIsKeptAsideWithWhatCouldBeRead) {
    WriteProjects();
    const QString urls = projectFolder("00000001") + QStringLiteral("/urls.dat");
    const QByteArray whole = ReadAll(urls);
    // Without its checksum and the last four bytes of the stream, whatever the encoder made of
    // them: the last record loses at least its line end, the first stays whole.
    const QByteArray cut = whole.left(whole.size() - 8);
    folder.write(QStringLiteral("Projects/00000001/urls.dat"), cut);

    auto window = StartOnProject(1);
    ASSERT_EQ(messages.shown.size(), 1);
    const QString text = messages.shown[0].text;
    EXPECT_EQ(messages.shown[0].caption, QStringLiteral("Error..."));
    EXPECT_TRUE(text.contains(urls)) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("urls.dat.damaged-"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("1 whole records"))) << text.toStdString();
    EXPECT_EQ(PaneOf<UrlPane>(*window).urlRows().size(), 1);
    EXPECT_EQ(SavedUrls("00000001").size(), 1);
    const QStringList copies =
        QDir(projectFolder("00000001")).entryList({QStringLiteral("urls.dat.damaged-*")}, QDir::Files);
    ASSERT_EQ(copies.size(), 1);
    EXPECT_EQ(ReadAll(projectFolder("00000001") + QLatin1Char('/') + copies[0]), cut);

    // Told once: the file is whole again.
    SelectRow(PaneOf<ProjectPane>(*window).view(), 0);
    SelectRow(PaneOf<ProjectPane>(*window).view(), 1);
    EXPECT_EQ(messages.shown.size(), 1);
}

// A save that fails says so once, keeps the data in memory and succeeds with the next change.
TEST_F(DataSafetyTest, AFailedSaveIsToldOnceAndTheNextSaveCatchesUp) {
    WriteProjects();
    auto window = StartOnProject(2);
    const QString urls = projectFolder("00000002") + QStringLiteral("/urls.dat");
    ASSERT_TRUE(QFile::remove(urls));
    ASSERT_TRUE(QDir().mkpath(urls + QStringLiteral("/in the way")));

    const auto addUrl = [&](const QString& address) {
        AnswerUrlDialog(address);
        PaneOf<MainMenus>(*window).menuActions().AddURL1->trigger();
        ASSERT_TRUE(AwaitListSaves(*window));
    };
    addUrl(QStringLiteral("http://three.test/"));
    addUrl(QStringLiteral("http://four.test/"));
    ASSERT_EQ(messages.shown.size(), 1);
    EXPECT_EQ(messages.shown[0].caption, QStringLiteral("Error..."));
    EXPECT_TRUE(messages.shown[0].text.startsWith(QStringLiteral("Unable to save \"") + urls))
        << messages.shown[0].text.toStdString();
    EXPECT_EQ(PaneOf<UrlPane>(*window).urlList().size(), 4);

    ASSERT_TRUE(QDir(urls).removeRecursively());
    addUrl(QStringLiteral("http://five.test/"));
    EXPECT_EQ(messages.shown.size(), 1);
    EXPECT_EQ(SavedUrls("00000002").size(), 5) << "everything kept in memory is on disk again";
}

// The commands' saves run off the window's thread: a failed one is told once, the list in memory
// stays as the command left it and the next command's save writes all of it.
TEST_F(DataSafetyTest, AFailedBackgroundSaveAfterADeleteIsToldOnceAndTheNextCommandCatchesUp) {
    WriteProjects();
    auto window = StartOnProject(2);
    const QString urls = projectFolder("00000002") + QStringLiteral("/urls.dat");
    ASSERT_TRUE(QFile::remove(urls));
    ASSERT_TRUE(QDir().mkpath(urls + QStringLiteral("/in the way")));
    const auto countErrors = [&] {
        return std::count_if(
            messages.shown.cbegin(), messages.shown.cend(),
            [](const RecordedMessages::Entry& entry) { return entry.kind == MessageKind::Error; });
    };

    SelectRow(PaneOf<UrlPane>(*window).view(), 0);
    messages.answers = {MessageAnswer::Yes};
    PaneOf<MainMenus>(*window).menuActions().DeleteURL1->trigger();
    EXPECT_TRUE(PaneOf<WindowShared>(*window).isIdle()) << "the save goes on without holding the window";
    ASSERT_TRUE(AwaitListSaves(*window));
    ASSERT_EQ(countErrors(), 1);
    EXPECT_TRUE(messages.shown.last().text.startsWith(QStringLiteral("Unable to save \"") + urls))
        << messages.shown.last().text.toStdString();
    EXPECT_EQ(PaneOf<UrlPane>(*window).urlRows().size(), 1) << "the list in memory keeps the delete";
    EXPECT_EQ(PaneOf<UrlPane>(*window).urlList().size(), 1);

    // Failing again says nothing more.
    AnswerUrlDialog(QStringLiteral("http://added.test/"));
    PaneOf<MainMenus>(*window).menuActions().AddURL1->trigger();
    ASSERT_TRUE(AwaitListSaves(*window));
    EXPECT_EQ(countErrors(), 1);

    ASSERT_TRUE(QDir(urls).removeRecursively());
    SelectRow(PaneOf<UrlPane>(*window).view(), 0);
    messages.answers = {MessageAnswer::Yes};
    PaneOf<UrlPane>(*window).urlToolButtons().DeleteSelected->click();
    ASSERT_TRUE(AwaitListSaves(*window));
    EXPECT_EQ(countErrors(), 1);
    EXPECT_EQ(SavedUrls("00000002"), PaneOf<UrlPane>(*window).urlList())
        << "everything kept in memory is on disk again";
    EXPECT_EQ(SavedUrls("00000002").size(), 1);
}

// A Cut whose list cannot be saved leaves the project's files where they are: the URLs it took out
// are on the clipboard and their files in the project, so that nothing is lost whichever list
// the disk ends up with.
TEST_F(DataSafetyTest, ACutWhoseSaveFailsKeepsTheFilesOfTheUrlsItTook) {
    WriteProjects();
    auto window = StartOnProject(0);
    const QString urls = projectFolder("00000000") + QStringLiteral("/urls.dat");
    ASSERT_TRUE(QFile::remove(urls));
    ASSERT_TRUE(QDir().mkpath(urls + QStringLiteral("/in the way")));
    SelectRow(PaneOf<UrlPane>(*window).view(), 1);
    PaneOf<MainMenus>(*window).menuActions().CutURL1->trigger();
    ASSERT_TRUE(QTest::qWaitFor([&] { return PaneOf<WindowShared>(*window).isIdle(); }, 10000));
    EXPECT_FALSE(PaneOf<UrlPane>(*window).listSavesPending())
        << "the window is held until the list has landed";
    ASSERT_EQ(messages.shown.size(), 1);
    EXPECT_TRUE(messages.shown[0].text.startsWith(QStringLiteral("Unable to save \"") + urls))
        << messages.shown[0].text.toStdString();
    EXPECT_EQ(PaneOf<UrlPane>(*window).urlRows().size(), 1);
    EXPECT_EQ(QDir(projectFolder("00000000") + QStringLiteral("/Screenshot")).entryList(QDir::Files).size(),
              4);
    EXPECT_TRUE(ReadAll(dataFile(QStringLiteral("TMP/Clip/clip.dat"))).contains("00000000-2.test"));
    EXPECT_EQ(ClipFileCount(), 8);

    // The next command's save writes the list without the cut URL.
    ASSERT_TRUE(QDir(urls).removeRecursively());
    SelectRow(PaneOf<UrlPane>(*window).view(), 0);
    PaneOf<MainMenus>(*window).menuActions().CopyURL1->trigger();
    ASSERT_TRUE(QTest::qWaitFor([&] { return PaneOf<WindowShared>(*window).isIdle(); }, 10000));
    messages.answers = {MessageAnswer::Yes};
    AnswerUrlDialog(QStringLiteral("http://added.test/"));
    PaneOf<MainMenus>(*window).menuActions().AddURL1->trigger();
    ASSERT_TRUE(AwaitListSaves(*window));
    const UrlList saved = SavedUrls("00000000");
    ASSERT_EQ(saved.size(), 2);
    EXPECT_EQ(ReadUrlField(saved[0], UrlField::Key), FixtureKey(1));
}

// The end of the program right after a command writes the list the command left, also while
// its save is still under way.
TEST_F(DataSafetyTest, AnEndRightAfterACommandLeavesItsListSaved) {
    WriteProjects();
    auto window = StartOnProject(1);
    SelectRow(PaneOf<UrlPane>(*window).view(), 0);
    messages.answers = {MessageAnswer::Yes};
    PaneOf<MainMenus>(*window).menuActions().DeleteURL1->trigger();
    const UrlList left = PaneOf<UrlPane>(*window).urlList();
    ASSERT_EQ(left.size(), 1);
    window->EndSessionNow();
    EXPECT_FALSE(PaneOf<UrlPane>(*window).listSavesPending());
    EXPECT_EQ(SavedUrls("00000001"), left);
}

// A cut at the field width never splits a character, so an Edit saved unchanged changes nothing.
TEST_F(DataSafetyTest, LongNonAsciiAddressesSurviveAnUnchangedEdit) {
    QByteArray address = "http://x.test/a";
    while (address.size() < 700)
        address += "\xC3\xA9"; // é: the 512-byte cut falls inside one of them
    ASSERT_EQ(address.size() % 2, 1);
    const QByteArray record = MakeUrlRecord({FixtureKey(1), address, "Title", "200"});
    WriteProject(folder.path(), {FixtureKey(100), "00000000", "A", "", "01/01/2020 10:00:00", ""}, {record});
    auto window = StartOnProject(0);
    SelectRow(PaneOf<UrlPane>(*window).view(), 0);

    const QByteArray cell =
        PaneOf<UrlPane>(*window).urlRows().cellText(0, UrlColumn::Url, PaneOf<UrlPane>(*window).urlList());
    EXPECT_EQ(cell, address.left(511));
    EXPECT_EQ(QString::fromUtf8(cell).toUtf8(), cell) << "whole characters only";

    answerDialog = [](QDialog& dialog) {
        auto* form = qobject_cast<TForm3*>(&dialog);
        ASSERT_NE(form, nullptr);
        form->Button1Click();
    };
    PaneOf<MainMenus>(*window).menuActions().EditURL1->trigger();
    const UrlList saved = SavedUrls("00000000");
    ASSERT_EQ(saved.size(), 1);
    EXPECT_EQ(saved[0], record);
}

TEST_F(DataSafetyTest, ADataFolderThatCannotBeWrittenIsToldAndEndsWithAFailure) {
    const QString blocker = folder.write(QStringLiteral("not a folder"), "x");
    auto* app = qobject_cast<LumoraApplication*>(QCoreApplication::instance());
    ASSERT_NE(app, nullptr);
    WorkbenchStart start{AppPaths::Portable(blocker + QStringLiteral("/data")), &messages, {}};
    EXPECT_EQ(RunWorkbench(*app, start), 1);
    ASSERT_EQ(messages.shown.size(), 1);
    EXPECT_EQ(messages.shown[0].caption, QStringLiteral("Error..."));
    EXPECT_TRUE(messages.shown[0].text.contains(blocker + QStringLiteral("/data")))
        << messages.shown[0].text.toStdString();
}

// A probe given up by Stop may run on for up to half a minute after the window has gone: the data
// folder is let go before the program waits for it, so a workbench started again is not turned away.
TEST_F(DataSafetyTest, TheDataFolderIsLetGoWhileGivenUpThreadsAreAwaited) {
    auto* app = qobject_cast<LumoraApplication*>(QCoreApplication::instance());
    ASSERT_NE(app, nullptr);
    const AppPaths paths = AppPaths::Portable(folder.path());
    std::optional<DetachedThreads::Token> givenUp;
    bool folderFreeWhileWaiting = false;
    QTimer lockProbe;
    QObject::connect(&lockProbe, &QTimer::timeout, [&] {
        if (!givenUp)
            return;
        const SingleInstance other(paths.instanceLockFile());
        if (other.acquired()) {
            folderFreeWhileWaiting = true;
            givenUp.reset(); // the straggler ends: the program may end too
        }
    });
    WorkbenchStart start{paths, &messages, {}};
    start.started = [&](TLumora& window) {
        givenUp.emplace(DetachedThreads::Begin());
        lockProbe.start(20);
        QTimer::singleShot(0, &window, &TLumora::EndSession);
    };
    EXPECT_EQ(RunWorkbench(*app, start), 0);
    EXPECT_TRUE(folderFreeWhileWaiting);
    EXPECT_EQ(DetachedThreads::Live(), 0);
}

} // namespace
} // namespace lumora::test
