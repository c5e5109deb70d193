#include "common/fixedtext.h"
#include "tests/support/recordfixtures.h"
#include "tests/support/tempfolder.h"
#include "workbench/store/listfile.h"
#include "workbench/store/records.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSet>
#include <QTest>
#include <csignal>
#include <gtest/gtest.h>

namespace lumora::test {
namespace {

// A portable install in a scratch folder: kvt copied there, so its data folder is that folder.
class KvtProcess : public ::testing::Test {
protected:
    // Each test gets a fresh fixture and so an empty folder, which matters because QFile::copy
    // does not overwrite. It carries the permissions over too, so the copy can be run.
    void SetUp() override {
        program = folder.file(QStringLiteral("kvt"));
        ASSERT_TRUE(QFile::copy(QStringLiteral(KVT_PROGRAM), program));
    }

    // A failed assert leaves only this helper, so the helper must return void, and the test that
    // called it goes on with its next line.
    void start(QProcess& process, const QStringList& arguments = {}) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // The offscreen platform lets the program open its window on a machine with no display.
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        // Configuration that is looked up through the XDG path lands in a second scratch folder
        // and not in the home of the user who runs the tests.
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), config.path());
        process.setProcessEnvironment(env);
        // Error output goes straight to the test log, while standard output stays readable through
        // the QProcess. TerminateDuring depends on that.
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.start(program, arguments);
        ASSERT_TRUE(process.waitForStarted(10000));
    }

    // As fixture members the folders outlive the QProcess objects in a test body, so no folder
    // goes away while a process of the test is still held.
    TempFolder folder;
    TempFolder config;
    QString program;
};

TEST_F(KvtProcess, SecondInstanceEndsAtOnceAndSigtermShutsDownInOrder) {
    QProcess first;
    start(first);
    const QString tmp = folder.file(QStringLiteral("TMP"));
    // The TMP folder and then the catalogue file show that the first process has got through this
    // part of its start-up. Starting the second copy earlier would make the result a race.
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFileInfo(tmp).isDir(); }, 20000));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return QFile::exists(folder.file(QStringLiteral("Projects/projects.dat"))); }, 20000));
    // This file is planted so that the check for an empty TMP at the end has something to prove.
    folder.write(QStringLiteral("TMP/Clip/clip.dat"), "clipped");

    QProcess second;
    start(second);
    ASSERT_TRUE(second.waitForFinished(10000));
    // An exit code counts only after a normal exit; a crash or death by a signal is reported as
    // CrashExit.
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_EQ(first.state(), QProcess::Running);

    ::kill(static_cast<pid_t>(first.processId()), SIGTERM);
    ASSERT_TRUE(first.waitForFinished(20000));
    // Death by the default action of SIGTERM would be a CrashExit, so this shows that the program
    // handled the signal and ended by itself.
    EXPECT_EQ(first.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(first.exitCode(), 0);

    // The folder itself must stay and only its content goes. Hidden entries are counted, so a
    // leftover dot file fails the check too.
    EXPECT_TRUE(QFileInfo(tmp).isDir());
    EXPECT_TRUE(QDir(tmp).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden));
    const QByteArray ini = ReadAll(folder.file(QStringLiteral("kvt.ini")));
    EXPECT_TRUE(ini.contains("[Window]")) << ini.toStdString();
    // 775 by 552 and mode 1 are the values of a first start, since nothing resized the window or
    // switched its view.
    EXPECT_TRUE(ini.contains("Width=775")) << ini.toStdString();
    EXPECT_TRUE(ini.contains("Height=552")) << ini.toStdString();
    EXPECT_TRUE(ini.contains("ShowMode=1")) << ini.toStdString();

    // The lock went with the process: a new start runs again.
    QProcess third;
    start(third);
    // Not exiting gives no event to wait for, so a fixed time is used. The process must still be
    // running when it is over.
    QTest::qWait(1500);
    EXPECT_EQ(third.state(), QProcess::Running);
    third.terminate();
    EXPECT_TRUE(third.waitForFinished(20000));
}

// The scripted workbench in the same scratch folder: a command runs, and the test ends the
// session in its middle as a logout or `kill` would.
class KvtSignalled : public KvtProcess {
protected:
    // This replaces the base SetUp and does not call it, so only the scripted program is copied
    // and start() runs that one.
    void SetUp() override {
        program = folder.file(QStringLiteral("kvt_scripted"));
        ASSERT_TRUE(QFile::copy(QStringLiteral(KVT_SCRIPTED_PROGRAM), program));
    }

    // A project whose URLs have their files, and `extra` more files in its Data folder.
    void WriteProjectWithFiles(int number, int urls, int extra) {
        // The number is padded to eight digits, so project 0 lives in Projects/00000000. The tests
        // below spell out that path.
        const QByteArray name = QByteArray::number(number).rightJustified(8, '0');
        RecordList records;
        for (int u = 0; u < urls; ++u) {
            // URL 1 of project 2 uses number 201, and the projects themselves use 900 and up, so
            // the numbers do not meet for the few projects and URLs made here.
            const QByteArray key = FixtureKey(number * 100 + u);
            records.append(
                MakeUrlRecord({key, "http://" + name + "-" + QByteArray::number(u) + ".test/", "T", "200"}));
            // Four files for each URL; the count expected after the cut rests on this list.
            for (const char* file :
                 {"/Screenshot/%1.png", "/Screenshot/%1.jpg", "/Data/%1.htm", "/Data/%1.txt"})
                folder.write(QStringLiteral("Projects/") + QString::fromLatin1(name) +
                                 QString::fromLatin1(file).arg(QString::fromLatin1(key)),
                             "file of " + key);
        }
        WriteProject(folder.path(),
                     {FixtureKey(900 + number), name, "P" + name, "", "01/01/2020 10:00:00", ""}, records);
        for (int n = 0; n < extra; ++n)
            folder.write(QStringLiteral("Projects/%1/Data/extra%2.txt").arg(QString::fromLatin1(name)).arg(n),
                         "x");
    }

    // Counts files at every depth but not folders. A folder that is gone counts as 0, so a wait
    // for a falling count also ends when the whole folder has been removed.
    int FileCount(const QString& name) const {
        int count = 0;
        QDirIterator it(folder.file(name), QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            it.next();
            ++count;
        }
        return count;
    }

    // Starts the command, waits until `started` says it is under way, then sends SIGTERM.
    void TerminateDuring(const QString& scenario, const std::function<bool()>& started) {
        QProcess process;
        start(process, {scenario});
        // Reading empties the buffer, so each poll looks only at output that came since the last
        // one.
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return process.readAllStandardOutput().contains("command"); }, 30000));
        // The second wait looks at the disk: the command has announced itself, and now its work
        // must have begun before the signal goes out.
        ASSERT_TRUE(QTest::qWaitFor(started, 30000));
        ::kill(static_cast<pid_t>(process.processId()), SIGTERM);
        ASSERT_TRUE(process.waitForFinished(30000));
        EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(process.exitCode(), 0);
    }

    // A function that returns a value cannot use ASSERT, so a failed load is recorded here and the
    // caller carries on with the list as it stands.
    RecordList Saved(const QString& name) const {
        RecordList list;
        EXPECT_TRUE(LoadList(folder.file(name), list)) << name.toStdString();
        return list;
    }

    bool TmpIsEmpty() const {
        return QDir(folder.file(QStringLiteral("TMP")))
            .isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    }
};

// Each project has 2 * 4 URL files and 4000 extra ones, so that removing a folder takes long
// enough for the polling to catch it halfway.
TEST_F(KvtSignalled, SigtermDuringADeleteOfProjectsKeepsTheCatalogueTrue) {
    for (int p = 0; p < 3; ++p)
        WriteProjectWithFiles(p, 2, 4000);
    const QString first = QStringLiteral("Projects/00000000");
    const int before = FileCount(first);
    TerminateDuring(QStringLiteral("delete-projects"), [&] { return FileCount(first) < before; });

    // The project whose folder was going is gone from the catalogue too; the rest stay, each
    // with its folder.
    const ProjectCatalogue saved = Saved(QStringLiteral("Projects/projects.dat"));
    // The exact number depends on when the signal lands. At least one project left means the
    // delete did not run to its end, and at most two means the first project is off the list.
    EXPECT_GE(saved.size(), 1) << "the delete stopped when the session ended";
    EXPECT_LE(saved.size(), 2);
    for (const QByteArray& record : saved) {
        const QByteArray name = TrimValue(ReadProjectField(record, ProjectField::Folder));
        EXPECT_TRUE(QFileInfo(folder.file(QStringLiteral("Projects/") + QString::fromLatin1(name))).isDir())
            << name.constData();
    }
    // The folder that was being removed must be gone completely, not left half empty without a
    // catalogue entry.
    EXPECT_FALSE(QFileInfo::exists(folder.file(first)));
    EXPECT_TRUE(TmpIsEmpty());
}

// The old clips give the cut a long first step. The signal is sent as soon as their number drops
// below 20000, while the clip folder is being cleared.
TEST_F(KvtSignalled, SigtermDuringACutLosesNoUrl) {
    WriteProjectWithFiles(0, 3, 0);
    for (int n = 0; n < 20000; ++n)
        folder.write(QStringLiteral("TMP/Clip/old%1.png").arg(n), "old clip");
    const QString clip = QStringLiteral("TMP/Clip");
    TerminateDuring(QStringLiteral("cut"), [&] { return FileCount(clip) < 20000; });

    // The cut stopped before anything left the project: every URL and file is where it was.
    EXPECT_EQ(Saved(QStringLiteral("Projects/00000000/urls.dat")).size(), 3);
    // Three URLs with four files each and the list file urls.dat make 13.
    EXPECT_EQ(FileCount(QStringLiteral("Projects/00000000")), 3 * 4 + 1);
    EXPECT_TRUE(TmpIsEmpty());
}

// A Cut killed outright, whatever step it is at, loses no URL: each is in the project's list with
// its files, or on the clipboard with its files there or still in the project.
TEST_F(KvtSignalled, SigkillDuringACutLosesNoUrl) {
    WriteProjectWithFiles(0, 300, 0);
    const RecordList before = Saved(QStringLiteral("Projects/00000000/urls.dat"));
    QProcess process;
    start(process, {QStringLiteral("cut")});
    ASSERT_TRUE(QTest::qWaitFor([&] { return process.readAllStandardOutput().contains("command"); }, 30000));
    // The clip is full: the records leave the project next, then the list is saved, then its files go.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return QFile::exists(folder.file(QStringLiteral("TMP/Clip/clip.dat"))); }, 30000));
    ::kill(static_cast<pid_t>(process.processId()), SIGKILL);
    ASSERT_TRUE(process.waitForFinished(30000));

    const QString project = folder.file(QStringLiteral("Projects/00000000"));
    const auto projectFiles = [&](const QByteArray& key) {
        int count = 0;
        for (const char* file : {"/Screenshot/%1.png", "/Screenshot/%1.jpg", "/Data/%1.htm", "/Data/%1.txt"})
            count += QFile::exists(project + QString::fromLatin1(file).arg(QString::fromLatin1(key))) ? 1 : 0;
        return count;
    };
    QSet<QByteArray> listed;
    for (const QByteArray& record : Saved(QStringLiteral("Projects/00000000/urls.dat"))) {
        const QByteArray key = TrimValue(ReadUrlField(record, UrlField::Key));
        listed.insert(key);
        EXPECT_EQ(projectFiles(key), 4) << key.constData();
    }
    const QByteArray clip = ReadAll(folder.file(QStringLiteral("TMP/Clip/clip.dat")));
    const QDir clipFolder(folder.file(QStringLiteral("TMP/Clip")));
    for (const QByteArray& record : before) {
        const QByteArray key = TrimValue(ReadUrlField(record, UrlField::Key));
        if (listed.contains(key))
            continue;
        EXPECT_TRUE(clip.contains(key)) << key.constData();
        const qsizetype clipped =
            clipFolder.entryList({QString::fromLatin1(key) + QLatin1Char('*')}, QDir::Files).size();
        EXPECT_TRUE(projectFiles(key) == 4 || clipped >= 4) << key.constData();
    }
}

// The end of the program right after a command, while the command's save of a long list runs
// off the window's thread: the list lands before the program ends.
TEST_F(KvtSignalled, SigtermRightAfterADeleteLeavesTheListSaved) {
    RecordList records;
    for (int u = 0; u < 30000; ++u)
        records.append(
            MakeUrlRecord({FixtureKey(u), "http://site.test/page/" + QByteArray::number(u), "T", "200"}));
    WriteProject(folder.path(), {FixtureKey(99999), "00000000", "P", "", "01/01/2020 10:00:00", ""}, records);
    QProcess process;
    start(process, {QStringLiteral("delete-url")});
    ASSERT_TRUE(QTest::qWaitFor([&] { return process.readAllStandardOutput().contains("returned"); }, 60000));
    ::kill(static_cast<pid_t>(process.processId()), SIGTERM);
    ASSERT_TRUE(process.waitForFinished(60000));
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process.exitCode(), 0);

    EXPECT_EQ(Saved(QStringLiteral("Projects/00000000/urls.dat")).size(), records.size() - 1);
    EXPECT_TRUE(TmpIsEmpty());
}

// Captions as a real X server shows them: exactly the program's own texts, with nothing that the
// platform adds to them.
TEST_F(KvtSignalled, CaptionsOnARealDisplayAreExactlyTheProgramsTexts) {
    QProcess server;
    // Test processes running side by side begin at different numbers between 90 and 289; process
    // id 1234 begins at 90 + 34 = 124. The loop then moves past displays that already have a
    // socket or a lock file.
    int display = 90 + static_cast<int>(QCoreApplication::applicationPid() % 200);
    for (;; ++display) {
        if (!QFile::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(display)) &&
            !QFile::exists(QStringLiteral("/tmp/.X%1-lock").arg(display)))
            break;
    }
    const QString name = QStringLiteral(":%1").arg(display);
    server.start(QStringLiteral("Xvfb"),
                 {name, QStringLiteral("-nolisten"), QStringLiteral("tcp"), QStringLiteral("-screen"),
                  QStringLiteral("0"), QStringLiteral("1024x768x24")});
    ASSERT_TRUE(server.waitForStarted(10000));
    // A started server process is not yet ready for clients; the socket file shows that it
    // listens.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return QFile::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(display)); }, 20000));

    // The process is set up by hand because start() would force the offscreen platform, which has
    // no window names to read.
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(QStringLiteral("DISPLAY"), name);
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), config.path());
    process.setProcessEnvironment(env);
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(program, {QStringLiteral("help")});
    ASSERT_TRUE(process.waitForStarted(10000));

    // The window names the X server holds, as a window list prints them: 0x... "name": ...
    const auto names = [&] {
        // Each call takes a new snapshot of the window tree. DISPLAY must point at the test's own
        // server, or the tree of another display would be read.
        QProcess list;
        QProcessEnvironment listEnv = QProcessEnvironment::systemEnvironment();
        listEnv.insert(QStringLiteral("DISPLAY"), name);
        list.setProcessEnvironment(listEnv);
        list.start(QStringLiteral("xwininfo"), {QStringLiteral("-root"), QStringLiteral("-tree")});
        list.waitForFinished(10000);
        return QString::fromUtf8(list.readAllStandardOutput());
    };
    QString seen;
    // Both captions must stand in the same snapshot. The quotation marks are part of the search,
    // so a caption with anything added before or after it does not match. `seen` lives outside the
    // lambda to show the last tree on failure.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            seen = names();
            return seen.contains(QStringLiteral("\"Error...\"")) &&
                   seen.contains(QStringLiteral("\"Varnel Lumora 1.3\""));
        },
        30000))
        << seen.toStdString();
    // Qt's X11 platform joins the application's display name to a title with an em dash, so none
    // may appear anywhere in the tree.
    EXPECT_FALSE(seen.contains(QStringLiteral("\u2014"))) << seen.toStdString();

    ::kill(static_cast<pid_t>(process.processId()), SIGTERM);
    // The program has to end before its server does; a client that loses its display would not end
    // with code 0.
    EXPECT_TRUE(process.waitForFinished(30000));
    EXPECT_EQ(process.exitCode(), 0);
    server.terminate();
    server.waitForFinished(10000);
}

} // namespace
} // namespace lumora::test
