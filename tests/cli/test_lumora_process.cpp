// The real lumora, end to end, on scratch data folders and pages served on 127.0.0.1.
#include "common/fixedtext.h"
#include "tests/cli/datafolders.h"
#include "tests/cli/lumorarunner.h"
#include "tests/support/localwebserver.h"
#include "tests/support/recordfixtures.h"
#include "tests/support/tempfolder.h"
#include "workbench/store/listfile.h"
#include "workbench/store/records.h"
#include "workbench/store/singleinstance.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <QTest>
#include <csignal>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <unistd.h>

namespace lumora::test {
namespace {

// Compares addresses without the padding a record field may carry, so tests can write the plain
// address as the expected value.
QByteArray Url(const QByteArray& record) {
    return TrimValue(ReadUrlField(record, UrlField::Url));
}

// The data folder's lock, held by kvt while it runs.
const QString kLockFile = QStringLiteral("SHE4.zw069en5w8a.lock");

// Every file below the folder with its bytes: what "nothing changed" compares.
QMap<QString, QByteArray> Snapshot(const QString& folder) {
    // The map is sorted by path, so two snapshots compare equal whatever order the folder is
    // walked in. Folders themselves are not entries: a new empty folder goes unnoticed, a new
    // empty file does not.
    QMap<QString, QByteArray> files;
    // Hidden files are asked for by name, as the iterator would otherwise pass over a dot file
    // left behind.
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        // A command that takes the lock may create its file; leaving lock files out keeps that
        // from counting as a change to the data.
        if (!path.endsWith(u".lock"))
            files.insert(path, ReadAll(path));
    }
    return files;
}

// `lumora ARGS | head -1`, run by bash: lumora's own exit status, and the line head let through.
int PipedToHead(const LumoraRunner& runner, const QStringList& args, QByteArray& first) {
    QProcess process;
    runner.prepare(process, args);
    // The arguments are read back from the process rather than taken from args, so whatever
    // prepare put there reaches lumora through bash too.
    const QStringList lumoraArgs = process.arguments();
    // bash -c hands the first word after the script to it as $0 and the rest as "$@", so each
    // argument arrives whole, spaces included. PIPESTATUS[0] is the status of lumora; without it
    // bash would end with that of head. A closed pipe is seen by the callers as 128 + 13 = 141.
    process.setArguments(QStringList{QStringLiteral("-c"),
                                     QStringLiteral("\"$0\" \"$@\" | head -1; exit ${PIPESTATUS[0]}"),
                                     QStringLiteral(LUMORA_PROGRAM)} +
                         lumoraArgs);
    process.setProgram(QStringLiteral("bash"));
    process.start();
    // Ends stdin at once, so a command that reads it sees an empty input and does not wait.
    process.closeWriteChannel();
    if (!process.waitForFinished(180000)) {
        ADD_FAILURE() << "lumora did not finish";
        // The process is killed and waited for here, because a QProcess destroyed while running
        // would block and warn. The kill makes the exit status a crash, so the function returns -1
        // below.
        process.kill();
        process.waitForFinished();
    }
    first = process.readAllStandardOutput();
    // -1 lies outside the 0 to 255 of a real exit code, so it cannot be mistaken for a status the
    // test expects.
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

// Runs the built program against a data folder and a config folder made for one test. GoogleTest
// builds a new fixture object for each test, so the first project a test makes gets number
// 00000000, which the tests rely on in their paths.
class LumoraProcess : public ::testing::Test {
protected:
    LumoraRun lumora(const QStringList& args, const QByteArray& input = {}) const {
        return runner.run(args, input);
    }
    // The number is the folder's name as written on disk, with its leading zeros: "00000000" gives
    // Projects/00000000/urls.dat below the data folder.
    QString urlsFile(const char* number) const {
        return data.file(QStringLiteral("Projects/%1/urls.dat").arg(QLatin1String(number)));
    }
    // A project made by lumora itself, with the addresses given.
    void MakeProject(const char* title, const QByteArray& addresses) {
        const LumoraRun made = lumora({Arg("new"), Arg(title)});
        // A failed ASSERT leaves just this function, not the test that called it. Callers
        // therefore wrap the call in ASSERT_NO_FATAL_FAILURE, or they would go on with a project
        // that is not there.
        ASSERT_EQ(made.code, 0) << made.err.toStdString();
        const LumoraRun added = lumora({Arg("add"), Arg(title), Arg("-")}, addresses);
        ASSERT_EQ(added.code, 0) << added.err.toStdString();
    }
    // While another holds the data folder's lock: adding to the project (of one URL) ends with
    // status 3 and changes nothing below the watched folder, and listing the projects works.
    void ExpectLockedOut(const char* title, const QString& watched) const {
        // The snapshot covers the folder the caller names, because a running kvt writes files of
        // its own elsewhere in the data folder.
        const QMap<QString, QByteArray> before = Snapshot(watched);
        LumoraRun run = lumora({Arg("add"), Arg(title), Arg("http://example.test/2")});
        EXPECT_EQ(run.code, 3) << run.err.toStdString();
        EXPECT_TRUE(run.err.contains("is in use by kvt or another lumora")) << run.err.toStdString();
        EXPECT_EQ(Snapshot(watched), before);
        run = lumora({Arg("projects")});
        EXPECT_EQ(run.code, 0) << run.err.toStdString();
        // The third column is the number of URLs; the tab after the 1 keeps 10 or 12 from
        // matching. It shows the refused address was not counted.
        EXPECT_TRUE(run.out.startsWith(QByteArray("00000000\t" + QByteArray(title) + "\t1\t")))
            << run.out.toStdString();
    }
    // The same addition with --wait, which waits for the lock.
    void StartWaitingAdd(QProcess& process, const char* title) const {
        // Returns as soon as the process is started, so the caller can look at it while it waits.
        // The caller owns the process and must free the lock before waiting for its end.
        runner.start(process, {Arg("--wait"), Arg("add"), Arg(title), Arg("http://example.test/2")});
    }

    // The folders are declared before the runner, which takes their paths when it is built.
    // Members are built in this order and destroyed in reverse, so the folders outlast the runner.
    TempFolder data;
    TempFolder config;
    LumoraRunner runner{data.path(), config.path()};
};

// Follows a data folder from empty to two projects and reads the written files back with the
// workbench's own record functions, so the format on disk is checked and not just the printed
// text.
TEST_F(LumoraProcess, NewAddAndProjectsWriteWhatTheWorkbenchReads) {
    // An empty folder becomes a data folder with the first project.
    LumoraRun run = lumora({Arg("new"), Arg("Night run"), Arg("--description"), Arg("Every night")});
    ASSERT_EQ(run.code, 0) << run.err.toStdString();
    EXPECT_EQ(run.out, "00000000\tNight run\n");
    for (const char* sub : {"Icon", "Screenshot", "Data"})
        EXPECT_TRUE(QFileInfo(data.file(QStringLiteral("Projects/00000000/") + QLatin1String(sub))).isDir());
    EXPECT_TRUE(QFileInfo(data.file(QStringLiteral("TMP"))).isDir());

    // stdin: spaces around, an empty line, a repeat, and an address the project gets twice.
    run = lumora({Arg("add"), Arg("Night run"), Arg("http://example.test/given"), Arg("-")},
                 "  http://example.test/a  \r\n\nhttps://example.test/b\nhttp://example.test/a\n"
                 "http://example.test/given\nftp://example.test/c");
    ASSERT_EQ(run.code, 0) << run.err.toStdString();
    // The argument and three of the stdin lines are new: given, a, b and c. The second a and the
    // second given are the 2 skipped; the empty line is not counted. The last address counts
    // though no line end follows it.
    EXPECT_EQ(run.out, "add: 4 URLs added to \"Night run\", 2 skipped\n");
    // "0" is no title here: the project is found by its number, written without the leading zeros
    // of 00000000.
    run = lumora({Arg("add"), Arg("0"), Arg("http://example.test/by-number")});
    ASSERT_EQ(run.code, 0) << run.err.toStdString();

    const RecordList urls = LoadRecords(urlsFile("00000000"));
    ASSERT_EQ(urls.size(), 5);
    // Records stand in the order they were given: the argument first, then the stdin lines, then
    // the later addition.
    const QByteArray expected[] = {"http://example.test/given", "http://example.test/a",
                                   "https://example.test/b", "ftp://example.test/c",
                                   "http://example.test/by-number"};
    QSet<QByteArray> keys;
    for (qsizetype i = 0; i < urls.size(); ++i) {
        EXPECT_EQ(Url(urls[i]), expected[i]);
        // A record is a part of fixed length followed by the address, so its size shows that no
        // space, carriage return or padding was stored with the address.
        EXPECT_EQ(urls[i].size(), kUrlFixedLength + expected[i].size());
        EXPECT_EQ(TrimValue(ReadUrlField(urls[i], UrlField::ProjectFolder)), "00000000");
        EXPECT_EQ(TrimValue(ReadUrlField(urls[i], UrlField::Key)).size(), 19);
        keys.insert(ReadUrlField(urls[i], UrlField::Key));
    }
    // A set drops repeats, so five entries mean that the five keys differ, also between the two
    // runs that made them.
    EXPECT_EQ(keys.size(), 5);

    // A second project; the same title again is refused and changes nothing.
    ASSERT_EQ(lumora({Arg("new"), Arg("Other")}).code, 0);
    // Taken after the second project is made, so the comparison covers the refused command alone.
    const QMap<QString, QByteArray> before = Snapshot(data.path());
    run = lumora({Arg("new"), Arg("Night run")});
    EXPECT_EQ(run.code, 2);
    EXPECT_TRUE(run.err.contains("Project already exists!")) << run.err.toStdString();
    EXPECT_EQ(Snapshot(data.path()), before);

    run = lumora({Arg("--json"), Arg("projects")});
    ASSERT_EQ(run.code, 0) << run.err.toStdString();
    const QList<QJsonObject> projects = JsonLines(run.out);
    ASSERT_EQ(projects.size(), 2);
    EXPECT_EQ(projects[0].value(u"title").toString(), QStringLiteral("Night run"));
    EXPECT_EQ(projects[0].value(u"description").toString(), QStringLiteral("Every night"));
    EXPECT_EQ(projects[0].value(u"project").toString(), QStringLiteral("00000000"));
    EXPECT_EQ(projects[0].value(u"urls").toInt(), 5);
    // A project that was not updated yet has null here, and toString() of a null value is an empty
    // string.
    EXPECT_EQ(projects[0].value(u"updated").toString(), QString());
    EXPECT_EQ(projects[1].value(u"title").toString(), QStringLiteral("Other"));
    EXPECT_EQ(projects[1].value(u"urls").toInt(), 0);
}

// Imports an HTML page and a plain text in one command. The page has six links: two are added, the
// one repeated in capitals is dropped without being counted, and the three that give no web
// address make up the 3 skipped, each with its reason. The text adds two more, 4 in all.
TEST_F(LumoraProcess, ImportTakesTheLinksOfEachFileAsTheWindowDoes) {
    ASSERT_NO_FATAL_FAILURE(MakeProject("Imported", "http://example.test/there\n"));
    TempFolder files;
    const QString html =
        files.write(QStringLiteral("page.HTM"),
                    "<html><body><a href=\"https://b.test/y\">y</a><a href=\"http://a.test/x\">x</a>"
                    "<a href=\"HTTP://A.test/x\">again</a><a href=\"#top\">top</a>"
                    "<a href=\"../about.html\">about</a><a href=\"mailto:me@b.test\">me</a></body></html>");
    const QString text =
        files.write(QStringLiteral("list.txt"), "see http://c.test/z and ftp://d.test/w\r\n");
    const LumoraRun run = lumora({Arg("import"), Arg("Imported"), html, text});
    ASSERT_EQ(run.code, 0) << run.err.toStdString();
    EXPECT_TRUE(
        run.out.contains("import: 4 URLs added to \"Imported\", 3 skipped - places within the same page: 1, "
                         "mailto links: 1, no page address to resolve against: 1"))
        << run.out.toStdString();
    const RecordList urls = LoadRecords(urlsFile("00000000"));
    QList<QByteArray> addresses;
    for (const QByteArray& record : urls)
        addresses.append(Url(record));
    // Each file's links once (whatever their letter case), sorted, after the URLs already there.
    EXPECT_EQ(addresses, (QList<QByteArray>{"http://example.test/there", "http://a.test/x",
                                            "https://b.test/y", "ftp://d.test/w", "http://c.test/z"}));
}

TEST_F(LumoraProcess, BadInputEndsWithItsStatusAndChangesNothing) {
    ASSERT_NO_FATAL_FAILURE(MakeProject("Site", "http://example.test/1\n"));
    // These three are written straight to disk. Two share the title "twin" exactly and the third
    // differs by its capital letter, so "twin" is ambiguous whether or not letter case counts.
    WriteProject(data.path(), {FixtureKey(1), "00000005", "Twin"}, {});
    WriteProject(data.path(), {FixtureKey(2), "00000006", "twin"}, {});
    WriteProject(data.path(), {FixtureKey(3), "00000007", "twin"}, {});
    TempFolder other;
    // The file makes this folder non-empty. An empty folder may become a data folder by "new", as
    // the first test shows; one with foreign files in it is refused.
    other.write(QStringLiteral("notes.txt"), "not a data folder");
    const QString aFile = other.file(QStringLiteral("notes.txt"));

    struct Case {
        QStringList args;
        QByteArray input;
        int code;
        const char* says;
    };
    // In the stdin case the first line is a good address, yet the bad second one must keep it from
    // being saved too. Lines count from 1. Arguments count from the project, so the address after
    // it is argument 2.
    const Case cases[] = {
        {{Arg("add"), Arg("Nowhere"), Arg("http://example.test/x")}, {}, 2, "no project \"Nowhere\""},
        {{Arg("add"), Arg("twin"), Arg("http://example.test/x")}, {}, 2, "names more than one project"},
        {{Arg("add"), Arg("Site"), Arg("-")},
         "http://example.test/ok\nwww.example.test\nmailto:a@b\n",
         2,
         "line 2: not a web address: www.example.test"},
        {{Arg("add"), Arg("Site"), Arg("javascript:alert(1)")}, {}, 2, "argument 2: not a web address"},
        {{Arg("import"), Arg("Site"), other.file(QStringLiteral("missing.html"))},
         {},
         2,
         "cannot read the file"},
        {{Arg("--data"), other.path(), Arg("add"), Arg("Site"), Arg("http://example.test/x")},
         {},
         2,
         "is not a data folder"},
        {{Arg("--data"), other.path(), Arg("new"), Arg("Fresh")}, {}, 2, "is not a data folder"},
        {{Arg("--data"), aFile, Arg("projects")}, {}, 2, "is not a folder"},
        {{Arg("--data"), other.file(QStringLiteral("none")), Arg("projects")}, {}, 2, "does not exist"},
        {{Arg("update")}, {}, 2, "too few arguments"},
        {{Arg("check"), Arg("Site"), Arg("--threads"), Arg("12")}, {}, 2, "--threads"},
    };
    // One snapshot serves the whole table: the cases run one after another on the same folders,
    // and the comparison after the loop would show a change made by any of them.
    const QMap<QString, QByteArray> before = Snapshot(data.path());
    const QMap<QString, QByteArray> otherBefore = Snapshot(other.path());
    for (const Case& c : cases) {
        const LumoraRun run = lumora(c.args, c.input);
        EXPECT_EQ(run.code, c.code) << c.args.join(u' ').toStdString();
        EXPECT_TRUE(run.err.contains(c.says))
            << c.args.join(u' ').toStdString() << ": " << run.err.toStdString();
        // The message goes to stderr; stdout stays empty, so a script that reads it gets no
        // partial result.
        EXPECT_TRUE(run.out.isEmpty()) << run.out.toStdString();
    }
    EXPECT_EQ(Snapshot(data.path()), before);
    EXPECT_EQ(Snapshot(other.path()), otherBefore);
}

TEST_F(LumoraProcess, StdinIsSavedOnceAndAMillionLinesAreRefusedUnsaved) {
    ASSERT_NO_FATAL_FAILURE(MakeProject("Big", "http://example.test/0\n"));
    QByteArray lines;
    for (int i = 1; i <= 20000; ++i)
        lines += "http://example.test/page/" + QByteArray::number(i) + '\n';
    LumoraRun run = lumora({Arg("add"), Arg("Big"), Arg("-")}, lines);
    ASSERT_EQ(run.code, 0) << run.err.toStdString();
    // The address from MakeProject and the 20000 new ones.
    EXPECT_EQ(LoadRecords(urlsFile("00000000")).size(), 20001);
    EXPECT_EQ(QDir(data.file(QStringLiteral("Projects/00000000"))).entryList(QDir::Files),
              QStringList{QStringLiteral("urls.dat")}); // no temporary file left behind

    // A million addresses make a list beyond what the workbench opens: refused, the list as it was.
    lines.clear();
    // The longest line, ending in 999999, has 35 bytes with its line end, so 40 for each avoids
    // copying the growing buffer again and again.
    lines.reserve(40 * 1000000);
    for (int i = 0; i < 1000000; ++i)
        lines += "http://example.test/million/" + QByteArray::number(i) + '\n';
    // The list now holds the 20001 records from above; comparing its bytes shows that a refused
    // addition leaves no part of the million behind.
    const QByteArray before = ReadAll(urlsFile("00000000"));
    run = lumora({Arg("add"), Arg("Big"), Arg("-")}, lines);
    EXPECT_EQ(run.code, 2);
    EXPECT_TRUE(run.err.contains("would grow beyond what the workbench opens")) << run.err.toStdString();
    EXPECT_EQ(ReadAll(urlsFile("00000000")), before);
}

// Checks three local addresses with two threads and compares what is printed with what is stored.
// A redirect is recorded as the 302 it answered and does not count as failed; just the 404 does,
// which makes the exit status 1.
TEST_F(LumoraProcess, CheckRecordsTheStatusesAndTellsThemAsJsonLines) {
    LocalWebServer server;
    server.addPage("/ok.html", "<html><title>Ok</title></html>");
    server.addReply("/gone.html", Reply{404, "gone"});
    server.addRedirect("/moved.html", 302, "/ok.html");
    ASSERT_TRUE(server.start());
    const QByteArray addresses = server.url(QStringLiteral("/ok.html")).toEncoded() + '\n' +
                                 server.url(QStringLiteral("/gone.html")).toEncoded() + '\n' +
                                 server.url(QStringLiteral("/moved.html")).toEncoded() + '\n';
    ASSERT_NO_FATAL_FAILURE(MakeProject("Checked", addresses));

    const LumoraRun run = lumora({Arg("check"), Arg("Checked"), Arg("--threads"), Arg("2"), Arg("--json")});
    EXPECT_EQ(run.code, 1) << run.err.toStdString(); // one URL failed
    const QList<QJsonObject> lines = JsonLines(run.out);
    // One line for each of the three URLs, then the summary.
    ASSERT_EQ(lines.size(), 4);
    // With two threads the lines may come in any order, so the statuses are looked up by address.
    // The records below keep the order of the list and can be compared by index.
    QMap<QString, int> statusOf;
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(lines[i].value(u"type").toString(), QStringLiteral("url"));
        statusOf.insert(lines[i].value(u"url").toString(), lines[i].value(u"status").toInt());
        EXPECT_EQ(lines[i].value(u"failed").toBool(), lines[i].value(u"status").toInt() == 404);
    }
    EXPECT_EQ(statusOf.value(server.url(QStringLiteral("/gone.html")).toString()), 404);
    EXPECT_EQ(statusOf.value(server.url(QStringLiteral("/moved.html")).toString()), 302);
    const QJsonObject summary = lines[3];
    EXPECT_EQ(summary.value(u"type").toString(), QStringLiteral("summary"));
    EXPECT_EQ(summary.value(u"total").toInt(), 3);
    EXPECT_EQ(summary.value(u"done").toInt(), 3);
    EXPECT_EQ(summary.value(u"failed").toInt(), 1);
    EXPECT_FALSE(summary.value(u"stopped").toBool());

    const RecordList urls = LoadRecords(urlsFile("00000000"));
    ASSERT_EQ(urls.size(), 3);
    EXPECT_EQ(TrimValue(ReadUrlField(urls[0], UrlField::HttpStatus)), "200");
    EXPECT_EQ(TrimValue(ReadUrlField(urls[1], UrlField::HttpStatus)), "404");
    EXPECT_EQ(TrimValue(ReadUrlField(urls[2], UrlField::HttpStatus)), "302");
    for (const QByteArray& record : urls)
        EXPECT_FALSE(TrimValue(ReadUrlField(record, UrlField::Updated)).isEmpty());
}

// A signal stops a check: the statuses so far are on disk, and the exit status is the shell's
// 128 + the signal's number.
TEST_F(LumoraProcess, ASignalStopsACheckAndKeepsTheStatusesSoFar) {
    LocalWebServer server;
    server.addPage("/ok.html", "<html><title>Ok</title></html>");
    // The reply comes so late that this URL has no result when the signal arrives, which keeps the
    // check running after its first line.
    server.addReply("/slow.html", Reply{200, "late", "text/html", {}, 120000});
    ASSERT_TRUE(server.start());
    ASSERT_NO_FATAL_FAILURE(MakeProject("Slow", server.url(QStringLiteral("/ok.html")).toEncoded() + '\n' +
                                                    server.url(QStringLiteral("/slow.html")).toEncoded() +
                                                    '\n'));
    // Both rounds use the same project, so in the second the first URL already has its 200; the
    // printed line is what shows it was checked again.
    for (const int sig : {SIGTERM, SIGHUP}) {
        SCOPED_TRACE(sig);
        QProcess process;
        runner.start(process, {Arg("check"), Arg("Slow"), Arg("--json")});
        QByteArray out;
        // The signal is sent once a whole line has arrived, so there is a result to keep. qWaitFor
        // runs the event loop, which lets the process output come in between the looks at it.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                out += process.readAllStandardOutput();
                return out.contains('\n');
            },
            60000));
        ::kill(pid_t(process.processId()), sig);
        ASSERT_TRUE(process.waitForFinished(60000));
        // The summary is printed after the signal, so what came in since the last look is added
        // before the lines are parsed.
        out += process.readAllStandardOutput();
        // A process killed by the signal would show as a crash. A normal exit means lumora ended
        // by itself, with 128 + 15 = 143 for SIGTERM and 128 + 1 = 129 for SIGHUP.
        EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(process.exitCode(), 128 + sig);
        const QList<QJsonObject> lines = JsonLines(out);
        // The finished URL and the summary; the interrupted one gets no line.
        ASSERT_EQ(lines.size(), 2);
        EXPECT_EQ(lines[0].value(u"status").toInt(), 200);
        EXPECT_TRUE(lines[1].value(u"stopped").toBool());
        const RecordList urls = LoadRecords(urlsFile("00000000"));
        ASSERT_EQ(urls.size(), 2);
        EXPECT_EQ(TrimValue(ReadUrlField(urls[0], UrlField::HttpStatus)), "200");
        // The interrupted URL has no status, neither a failure nor a made-up number, so it still
        // counts as unchecked.
        EXPECT_EQ(TrimValue(ReadUrlField(urls[1], UrlField::HttpStatus)), "");
    }
}

// Puts screenshots in place by hand, so that review and export can be tested without a capture.
// The third URL gets none and stands for a page that is listed but has no picture.
TEST_F(LumoraProcess, ReviewWritesThePagesAndExportWritesEveryScreenshot) {
    ASSERT_NO_FATAL_FAILURE(MakeProject(
        "Pictures", "http://example.test/one\nhttp://example.test/two\nhttp://example.test/none\n"));
    const RecordList urls = LoadRecords(urlsFile("00000000"));
    ASSERT_EQ(urls.size(), 3);
    QStringList keys;
    for (const QByteArray& record : urls)
        keys.append(QString::fromLatin1(TrimValue(ReadUrlField(record, UrlField::Key))));
    for (int i = 0; i < 2; ++i) {
        // The pictures differ in width, 40 and 41, so the sizes read back show that each key got
        // its own picture and not the other's.
        QImage picture(40 + i, 30, QImage::Format_RGB32);
        picture.fill(i == 0 ? Qt::red : Qt::blue);
        ASSERT_TRUE(
            picture.save(data.file(QStringLiteral("Projects/00000000/Screenshot/%1.png").arg(keys[i]))));
    }

    LumoraRun run = lumora({Arg("review"), Arg("Pictures"), Arg("--style"), Arg("gallery")});
    ASSERT_EQ(run.code, 0) << run.err.toStdString();
    // The style chooses which page is printed: gallery is preview2.html. The loop below shows that
    // the three pages are written whatever the choice.
    EXPECT_EQ(run.out.trimmed(), data.file(QStringLiteral("Projects/00000000/preview2.html")).toUtf8());
    for (int page = 1; page <= 3; ++page) {
        const QByteArray html =
            ReadAll(data.file(QStringLiteral("Projects/00000000/preview%1.html").arg(page)));
        EXPECT_TRUE(html.contains("Pictures")) << page;
        EXPECT_TRUE(html.contains("http://example.test/none")) << page;
    }

    TempFolder out;
    // No such folder exists yet in the scratch folder; the export has to make it.
    const QString target = out.file(QStringLiteral("shots"));
    run = lumora({Arg("export"), Arg("Pictures"), Arg("--format"), Arg("jpg"), Arg("--to"), target,
                  Arg("--json"), Arg("--name"), Arg("key")});
    ASSERT_EQ(run.code, 0) << run.err.toStdString();
    const QList<QJsonObject> lines = JsonLines(run.out);
    // Two files and the summary. The URL without a screenshot has no line of its own and appears
    // as skipped 1, which leaves the exit status at 0.
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines[2].value(u"skipped").toInt(), 1);
    EXPECT_EQ(lines[2].value(u"done").toInt(), 2);
    for (int i = 0; i < 2; ++i) {
        // arg with two strings replaces both places in one pass, so a percent sign in the folder's
        // path is not taken for a place to fill.
        const QImage written(QStringLiteral("%1/%2.jpg").arg(target, keys[i]));
        EXPECT_EQ(written.size(), QSize(40 + i, 30)) << i;
    }
    EXPECT_EQ(QDir(target).entryList(QDir::Files).size(), 2);

    // A damaged screenshot fails alone; the others are written.
    QFile::resize(data.file(QStringLiteral("Projects/00000000/Screenshot/%1.png").arg(keys[0])), 20);
    run = lumora({Arg("export"), Arg("Pictures"), Arg("--format"), Arg("bmp"), Arg("--to"), target,
                  Arg("--name=key")});
    // Twenty bytes end inside the PNG header, so the first picture cannot be decoded. That makes
    // the exit status 1, but the second file must still be written, with its 41 by 30 size.
    EXPECT_EQ(run.code, 1);
    EXPECT_TRUE(run.out.contains("1 failed")) << run.out.toStdString();
    EXPECT_TRUE(QImage(QStringLiteral("%1/%2.bmp").arg(target, keys[1])).size() == QSize(41, 30));
}

// Holds the data folder's lock inside the test process. A writing command without --wait ends with
// 3, one with --wait stays until the lock is free, and listing the projects works meanwhile.
TEST_F(LumoraProcess, AWritingCommandWaitsForTheLockAReadingOneDoesNot) {
    ASSERT_NO_FATAL_FAILURE(MakeProject("Locked", "http://example.test/1\n"));
    // Held as the workbench holds it while it runs.
    auto other = std::make_unique<SingleInstance>(data.file(kLockFile));
    // If the lock were not held here, the commands below would succeed and the test would say
    // nothing about waiting.
    ASSERT_TRUE(other->acquired());
    ExpectLockedOut("Locked", data.path());

    QProcess waiting;
    StartWaitingAdd(waiting, "Locked");
    QTest::qWait(1500);
    EXPECT_EQ(waiting.state(), QProcess::Running);
    // Still one URL: the waiting command has written nothing before it holds the lock.
    EXPECT_EQ(LoadRecords(urlsFile("00000000")).size(), 1);
    // Destroying the object frees the lock, which is what lets the waiting command go on.
    other.reset();
    ASSERT_TRUE(waiting.waitForFinished(30000));
    EXPECT_EQ(waiting.exitCode(), 0) << waiting.readAllStandardError().toStdString();
    EXPECT_EQ(LoadRecords(urlsFile("00000000")).size(), 2);
}

// Title, heading and text carry the number, so a record's title tells which page was captured for
// it.
QByteArray Page(int n) {
    return "<html><head><title>Page " + QByteArray::number(n) + "</title></head><body><h1>Page " +
           QByteArray::number(n) + "</h1><p>Text of page " + QByteArray::number(n) + ".</p></body></html>";
}

// Local pages and a project of them, updated by the real qzupdate.
class LumoraUpdate : public LumoraProcess {
protected:
    // Runs before each test body. The pages are numbered from 0 to 7, and the tests ask for
    // addresses after the server has started.
    void SetUp() override {
        for (int n = 0; n < kPages; ++n)
            server.addPage("/page" + std::to_string(n) + ".html", Page(n));
        server.addReply("/missing.html", Reply{404, "<html><title>Missing</title></html>"});
        server.addPage("/empty.html", ""); // no text to save: "Has errors"
        server.addReply("/slow.html", Reply{200, Page(99), "text/html", {}, 120000});
        ASSERT_TRUE(server.start());
    }
    QByteArray address(const char* path) const { return server.url(QLatin1String(path)).toEncoded(); }
    // One address on each line, in page order, ready as the stdin of "add -". Record n of the
    // project is then page n, unless a test puts another address first.
    QByteArray pages() const {
        QByteArray lines;
        for (int n = 0; n < kPages; ++n)
            lines += address(("/page" + std::to_string(n) + ".html").c_str()) + '\n';
        return lines;
    }
    // Gives the first project's entry as "projects --json" prints it, so it suits tests with a
    // single project. With no output it gives an empty object, and value() can still be asked of
    // it.
    QJsonObject projectEntry() {
        const LumoraRun run = lumora({Arg("projects"), Arg("--json")});
        const QList<QJsonObject> lines = JsonLines(run.out);
        return lines.isEmpty() ? QJsonObject() : lines.first();
    }

    static constexpr int kPages = 8;
    LocalWebServer server;
};

TEST_F(LumoraUpdate, ThreeAndTenWorkersCaptureEveryPageAndEndAsTheWindowDoes) {
    ASSERT_NO_FATAL_FAILURE(MakeProject("Nightly", pages() + address("/missing.html") + '\n'));
    // The second round updates the same project with more workers than it has URLs, 10 for 9, and
    // must give the same results.
    for (const char* threads : {"3", "10"}) {
        SCOPED_TRACE(threads);
        const LumoraRun run =
            lumora({Arg("update"), Arg("Nightly"), Arg("--threads"), Arg(threads), Arg("--json")});
        EXPECT_EQ(run.code, 1) << run.err.toStdString(); // the missing page failed
        const QList<QJsonObject> lines = JsonLines(run.out);
        // Eight pages, the missing one and the summary make 10 lines.
        ASSERT_EQ(lines.size(), kPages + 2);
        // Lines arrive in the order the workers finish. The set shows that each address came
        // exactly once: nine lines with nine different addresses leave no room for a repeat.
        QSet<QString> urls;
        for (int i = 0; i < kPages + 1; ++i) {
            const QJsonObject& line = lines[i];
            EXPECT_EQ(line.value(u"type").toString(), QStringLiteral("url"));
            urls.insert(line.value(u"url").toString());
            const bool missing = line.value(u"url").toString().endsWith(u"/missing.html");
            EXPECT_EQ(line.value(u"failed").toBool(), missing);
            EXPECT_EQ(line.value(u"status").toInt(), missing ? 404 : 200);
            EXPECT_EQ(line.value(u"statusText").toString(),
                      missing ? QStringLiteral("404 Not Found") : QStringLiteral("200 Ok"));
            EXPECT_EQ(line.value(u"outcome").toString(),
                      missing ? QStringLiteral("failed") : QStringLiteral("ok"));
        }
        EXPECT_EQ(urls.size(), kPages + 1);
        EXPECT_EQ(lines.last().value(u"done").toInt(), kPages + 1);
        EXPECT_EQ(lines.last().value(u"failed").toInt(), 1);

        const RecordList records = LoadRecords(urlsFile("00000000"));
        ASSERT_EQ(records.size(), kPages + 1);
        for (int n = 0; n < kPages; ++n) {
            const QByteArray& record = records[n];
            EXPECT_EQ(TrimValue(ReadUrlField(record, UrlField::PageTitle)), "Page " + QByteArray::number(n));
            EXPECT_EQ(TrimValue(ReadUrlField(record, UrlField::HttpStatus)), "200");
            // The digit holds how the last update ended: '7' is Ok, and the failed page below has
            // '0'.
            EXPECT_EQ(ReadUrlFlag(record, UrlFlag::OutcomeDigit), '7');
            const QString key = QString::fromLatin1(TrimValue(ReadUrlField(record, UrlField::Key)));
            // The screenshot is decoded, not just looked for, so an empty or cut file would fail
            // here.
            EXPECT_FALSE(
                QImage(data.file(QStringLiteral("Projects/00000000/Screenshot/%1.png").arg(key))).isNull());
            EXPECT_TRUE(QFile::exists(data.file(QStringLiteral("Projects/00000000/Data/%1.txt").arg(key))));
        }
        EXPECT_EQ(ReadUrlFlag(records[kPages], UrlFlag::OutcomeDigit), '0');
    }
    // The end steps: the project's update time and the review pages.
    EXPECT_FALSE(projectEntry().value(u"updated").toString().isEmpty());
    const QByteArray review = ReadAll(data.file(QStringLiteral("Projects/00000000/preview1.html")));
    EXPECT_TRUE(review.contains("Page 7")) << review.left(400).toStdString();

    // Only the failed URL, then only one chosen by its key.
    LumoraRun run = lumora({Arg("update"), Arg("Nightly"), Arg("--failed-only"), Arg("--json")});
    EXPECT_EQ(run.code, 1);
    QList<QJsonObject> lines = JsonLines(run.out);
    // The one failed URL and the summary. The page is still missing, so the status is 1 again.
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines[0].value(u"url").toString().endsWith(u"/missing.html"));
    // The key is read from the third record rather than written here, because lumora makes new
    // keys on every run of the test.
    const QString key =
        QString::fromLatin1(TrimValue(ReadUrlField(LoadRecords(urlsFile("00000000"))[2], UrlField::Key)));
    run = lumora({Arg("update"), Arg("Nightly"), Arg("--selected"), key, Arg("--json")});
    EXPECT_EQ(run.code, 0) << run.err.toStdString();
    lines = JsonLines(run.out);
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[0].value(u"key").toString(), key);
    run = lumora({Arg("update"), Arg("Nightly"), Arg("--selected"), Arg("0000000000000000000")});
    // A key that no record has is bad input, status 2, not an empty choice that ends well.
    EXPECT_EQ(run.code, 2);
    EXPECT_TRUE(run.err.contains("has the key 0000000000000000000")) << run.err.toStdString();
}

// --not-ok takes again every URL whose last update did not end "Ok": the one with errors, the
// failed one and one never updated; --failed-only takes only the failed one.
TEST_F(LumoraUpdate, NotOkTakesEveryUrlThatDidNotEndOk) {
    ASSERT_NO_FATAL_FAILURE(MakeProject("Retake", address("/page0.html") + '\n' + address("/empty.html") +
                                                      '\n' + address("/missing.html") + '\n'));
    // The first run gives each of the three a different outcome: '7' for the good page, '6' for
    // the one with no text and '0' for the missing one.
    LumoraRun run = lumora({Arg("update"), Arg("Retake"), Arg("--threads"), Arg("3"), Arg("--json")});
    EXPECT_EQ(run.code, 1) << run.err.toStdString();
    RecordList records = LoadRecords(urlsFile("00000000"));
    ASSERT_EQ(records.size(), 3);
    EXPECT_EQ(ReadUrlFlag(records[0], UrlFlag::OutcomeDigit), '7');
    EXPECT_EQ(ReadUrlFlag(records[1], UrlFlag::OutcomeDigit), '6');
    EXPECT_EQ(ReadUrlFlag(records[2], UrlFlag::OutcomeDigit), '0');
    // The capture time of the good page is kept as a witness: were the page taken again by
    // --not-ok, this field would be written anew.
    const QByteArray okCaptured = ReadUrlField(records[0], UrlField::Captured);
    // Added after the first run, so this URL has no outcome yet when --not-ok chooses.
    ASSERT_EQ(lumora({Arg("add"), Arg("Retake"), QString::fromLatin1(address("/page1.html"))}).code, 0);

    run = lumora({Arg("update"), Arg("Retake"), Arg("--not-ok"), Arg("--json")});
    const QList<QJsonObject> lines = JsonLines(run.out);
    // The empty, the missing and the new page, then the summary. The order of the first three is
    // left open by comparing them as a set.
    ASSERT_EQ(lines.size(), 4) << run.out.toStdString();
    QSet<QString> taken;
    for (int i = 0; i < 3; ++i)
        taken.insert(lines[i].value(u"url").toString());
    EXPECT_EQ(taken, (QSet<QString>{QString::fromLatin1(address("/empty.html")),
                                    QString::fromLatin1(address("/missing.html")),
                                    QString::fromLatin1(address("/page1.html"))}));
    records = LoadRecords(urlsFile("00000000"));
    EXPECT_EQ(ReadUrlField(records[0], UrlField::Captured), okCaptured)
        << "the URL that was Ok stays as it was";
    EXPECT_EQ(ReadUrlFlag(records[3], UrlFlag::OutcomeDigit), '7');

    run = lumora({Arg("update"), Arg("Retake"), Arg("--failed-only"), Arg("--json")});
    const QList<QJsonObject> failedLines = JsonLines(run.out);
    // Outcome '6' does not count as failed, so the empty page is not taken here; just the missing
    // page and the summary remain.
    ASSERT_EQ(failedLines.size(), 2);
    EXPECT_TRUE(failedLines[0].value(u"url").toString().endsWith(u"/missing.html"));
}

// Interrupts an update in which one worker is stuck on a slow page. What was printed as captured
// must match what was saved, and the project still gets its update time.
TEST_F(LumoraUpdate, SigintStopsTheRunAndKeepsWhatWasDone) {
    ASSERT_NO_FATAL_FAILURE(MakeProject("Stopped", address("/slow.html") + '\n' + pages()));
    QProcess process;
    runner.start(process, {Arg("update"), Arg("Stopped"), Arg("--threads"), Arg("2"), Arg("--json")});
    // The slow page holds one worker; the other goes through the fast ones.
    QByteArray out;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            out += process.readAllStandardOutput();
            // Three lines show that the second worker has gone through several pages before the
            // signal is sent.
            return out.count('\n') >= 3;
        },
        120000))
        << process.readAllStandardError().toStdString();
    ::kill(pid_t(process.processId()), SIGINT);
    ASSERT_TRUE(process.waitForFinished(60000));
    out += process.readAllStandardOutput();
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    // 128 + 2 = 130, by a normal exit: lumora handles the signal and closes the run itself.
    EXPECT_EQ(process.exitCode(), 128 + SIGINT);
    EXPECT_TRUE(process.readAllStandardError().contains("stopping"));
    const QList<QJsonObject> lines = JsonLines(out);
    ASSERT_FALSE(lines.isEmpty());
    const QJsonObject summary = lines.last();
    EXPECT_EQ(summary.value(u"type").toString(), QStringLiteral("summary"));
    EXPECT_TRUE(summary.value(u"stopped").toBool());
    // Less than the nine URLs of the project, as the slow page at least was not finished.
    EXPECT_LT(summary.value(u"done").toInt(), kPages + 1);

    // Every result the run reported is on disk; the rest never started.
    const RecordList records = LoadRecords(urlsFile("00000000"));
    ASSERT_EQ(records.size(), kPages + 1);
    int captured = 0;
    for (int n = 0; n < kPages; ++n)
        captured +=
            TrimValue(ReadUrlField(records[n + 1], UrlField::PageTitle)) == "Page " + QByteArray::number(n);
    int reportedPages = 0;
    for (const QJsonObject& line : lines)
        reportedPages += line.value(u"title").toString().startsWith(u"Page ");
    EXPECT_GE(captured, 2);
    // Equal counts rule out both a page that was reported but not saved and one that was saved but
    // not reported.
    EXPECT_EQ(captured, reportedPages);
    EXPECT_FALSE(projectEntry().value(u"updated").toString().isEmpty());
}

// A reader that goes after the first line stops the run as a signal does: the results so far are
// saved, the project is stamped, and the status is 141.
TEST_F(LumoraUpdate, APipeClosedEarlyStopsTheRunWithItsResultsSaved) {
    // Here the slow page stands last, so the workers reach the fast pages first and there is a
    // result to print before the run can come to rest on it.
    ASSERT_NO_FATAL_FAILURE(MakeProject("Headed", pages() + address("/slow.html") + '\n'));
    QByteArray first;
    EXPECT_EQ(
        PipedToHead(runner, {Arg("--json"), Arg("update"), Arg("Headed"), Arg("--threads"), Arg("2")}, first),
        128 + SIGPIPE);
    const QList<QJsonObject> lines = JsonLines(first);
    // head passes one line on and ends. A later write by lumora then meets a pipe without a
    // reader, which is what stops the run.
    ASSERT_EQ(lines.size(), 1);
    const RecordList records = LoadRecords(urlsFile("00000000"));
    ASSERT_EQ(records.size(), kPages + 1);
    int captured = 0;
    for (const QByteArray& record : records)
        captured += ReadUrlFlag(record, UrlFlag::OutcomeDigit) == '7';
    // At least the page whose line got through must be saved. How many more were done before the
    // stop depends on timing.
    EXPECT_GE(captured, 1);
    // The slow page holds its worker until the stop: it never got its capture.
    EXPECT_NE(ReadUrlFlag(records[kPages], UrlFlag::OutcomeDigit), '7');
    EXPECT_FALSE(projectEntry().value(u"updated").isNull());
}

TEST_F(LumoraProcess, ARunningWorkbenchKeepsWritingCommandsOut) {
    // A portable install: kvt in the folder makes that folder its data folder.
    const QString kvt = data.file(QStringLiteral("kvt"));
    // QFile::copy takes the permissions along, so the copy can be started.
    ASSERT_TRUE(QFile::copy(QStringLiteral(KVT_PROGRAM), kvt));
    // The project is made before kvt starts, since afterwards the lock would keep "new" and "add"
    // out.
    ASSERT_NO_FATAL_FAILURE(MakeProject("Shared", "http://example.test/1\n"));
    QProcess workbench;
    // The workbench gets the same environment as the lumora runs, so both work with this test's
    // folders.
    workbench.setProcessEnvironment(runner.environment());
    workbench.start(kvt, {});
    ASSERT_TRUE(workbench.waitForStarted(10000));
    // Asking for the lock would take it while it is free, and kvt, finding it held, would end: the
    // kernel's list of locks tells when kvt holds it.
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return HoldsFlock(workbench.processId(), data.file(kLockFile)); }, 60000));
    // kvt writes its own files beside the projects while it runs.
    ExpectLockedOut("Shared", data.file(QStringLiteral("Projects")));

    QProcess waiting;
    StartWaitingAdd(waiting, "Shared");
    QTest::qWait(1000);
    EXPECT_EQ(waiting.state(), QProcess::Running);
    // terminate() sends SIGTERM. kvt gives up the lock as it ends, and the command that waits can
    // then add its URL.
    workbench.terminate();
    ASSERT_TRUE(workbench.waitForFinished(30000));
    ASSERT_TRUE(waiting.waitForFinished(30000));
    EXPECT_EQ(waiting.exitCode(), 0) << waiting.readAllStandardError().toStdString();
    EXPECT_EQ(LoadRecords(urlsFile("00000000")).size(), 2);
}

// Scripts read lumora's output through pipes that may close early, feed it files with a
// byte-order mark, and run it beside a kvt left open.
TEST_F(LumoraProcess, APipeClosedEarlyStopsTheCheckWithWhatItHasSaved) {
    LocalWebServer server;
    // Each of the 40 replies is held back a little and one thread asks for them in turn, so the
    // check is still far from its end when head closes the pipe.
    for (int n = 0; n < 40; ++n)
        server.addReply("/p" + std::to_string(n) + ".html",
                        Reply{200, "<html><title>P</title></html>", "text/html", {}, 200});
    ASSERT_TRUE(server.start());
    QByteArray addresses;
    for (int n = 0; n < 40; ++n)
        addresses += server.url(QStringLiteral("/p%1.html").arg(n)).toEncoded() + '\n';
    ASSERT_NO_FATAL_FAILURE(MakeProject("Piped", addresses));
    QByteArray first;
    EXPECT_EQ(
        PipedToHead(runner, {Arg("--json"), Arg("check"), Arg("Piped"), Arg("--threads"), Arg("1")}, first),
        128 + SIGPIPE);
    ASSERT_EQ(JsonLines(first).size(), 1);
    EXPECT_EQ(JsonLines(first)[0].value(u"status").toInt(), 200);
    const RecordList urls = LoadRecords(urlsFile("00000000"));
    ASSERT_EQ(urls.size(), 40);
    int checked = 0;
    // Counts the statuses on disk. At least the printed one must be there, and fewer than 40 shows
    // that the check really stopped early.
    for (const QByteArray& record : urls)
        checked += TrimValue(ReadUrlField(record, UrlField::HttpStatus)) == "200";
    EXPECT_GE(checked, 1);
    EXPECT_LT(checked, 40) << "stopped before its end";
}

// Covers stdin as files from other programs give it, with a byte-order mark and CRLF line ends,
// and a stdin that fails to read, which must not pass for an empty one.
TEST_F(LumoraProcess, AddDropsAByteOrderMarkAndRefusesAStdinThatCannotBeRead) {
    ASSERT_NO_FATAL_FAILURE(MakeProject("Marked", "http://example.test/0\n"));
    LumoraRun run = lumora({Arg("add"), Arg("Marked"), Arg("-")},
                           "\xEF\xBB\xBFhttp://example.test/1\r\nhttp://example.test/2\r\n");
    // The mark's last escape ends at the "h", which is no hexadecimal digit. A text that began
    // with a letter from a to f would be read as part of the escape and would need a split
    // literal.
    ASSERT_EQ(run.code, 0) << run.err.toStdString();
    RecordList urls = LoadRecords(urlsFile("00000000"));
    ASSERT_EQ(urls.size(), 3);
    // The record after the first one has the plain address: had the mark been kept, it would stand
    // before "http" or make the line no web address.
    EXPECT_EQ(Url(urls[1]), "http://example.test/1");

    // A folder as stdin: every read fails. Nothing is added, and the status says so.
    const QMap<QString, QByteArray> before = Snapshot(data.path());
    // These three read stdin for "-", and each must tell a failed read from the end of the input.
    for (const char* command : {"add", "remove", "import"}) {
        SCOPED_TRACE(command);
        QProcess process;
        runner.prepare(process, {Arg(command), Arg("Marked"), Arg("-")});
        // A folder can be opened for reading, but read() on it fails with an error, so the failure
        // comes after the program has started.
        process.setStandardInputFile(config.path());
        process.start();
        ASSERT_TRUE(process.waitForFinished(60000));
        EXPECT_EQ(process.exitCode(), 2);
        EXPECT_TRUE(process.readAllStandardError().contains("unable to read stdin"));
    }
    EXPECT_EQ(Snapshot(data.path()), before);

    // import - takes the links of a text on stdin.
    run = lumora({Arg("import"), Arg("Marked"), Arg("-")}, "\xEF\xBB\xBFsee https://example.test/3 now\n");
    ASSERT_EQ(run.code, 0) << run.err.toStdString();
    urls = LoadRecords(urlsFile("00000000"));
    ASSERT_EQ(urls.size(), 4);
    EXPECT_EQ(Url(urls[3]), "https://example.test/3");
}

// With a number, --wait gives up after that many seconds and ends with the same status 3 as
// without it. The lock is held throughout, so the command can end in no other way.
TEST_F(LumoraProcess, ALimitedWaitForTheLockEndsWithStatusThree) {
    ASSERT_NO_FATAL_FAILURE(MakeProject("Held", "http://example.test/1\n"));
    auto other = std::make_unique<SingleInstance>(data.file(kLockFile));
    ASSERT_TRUE(other->acquired());
    const QMap<QString, QByteArray> before = Snapshot(data.path());
    QElapsedTimer waited;
    waited.start();
    const LumoraRun run = lumora({Arg("--wait=2"), Arg("add"), Arg("Held"), Arg("http://example.test/2")});
    EXPECT_EQ(run.code, 3);
    // The lower bound is 100 ms below the two seconds, to allow for the difference between two
    // clocks. It shows that the command waited and did not refuse at once.
    EXPECT_GE(waited.elapsed(), 1900);
    EXPECT_TRUE(run.err.contains("still in use by kvt or another lumora after 2 s")) << run.err.toStdString();
    EXPECT_EQ(Snapshot(data.path()), before);
    // A wait that is no number is refused while the command line is read, status 2, even for a
    // command that does not need the lock.
    EXPECT_EQ(lumora({Arg("--wait=soon"), Arg("projects")}).code, 2);
}

// Goes through three updates that capture nothing and must not be confused: a missing worker
// program ends with 1, an empty choice with 0, and folders that cannot be made with 1 and a line
// for each URL.
TEST_F(LumoraProcess, AnUpdateThatCanCaptureNothingSaysWhyAndEndsNonZero) {
    ASSERT_NO_FATAL_FAILURE(MakeProject("Nothing", "http://example.test/1\nhttp://example.test/2\n"));
    const QMap<QString, QByteArray> before = Snapshot(data.path());

    // The worker program is missing beside lumora: named, and nothing changes.
    TempFolder programs;
    const QString alone = programs.file(QStringLiteral("lumora"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(LUMORA_PROGRAM), alone));
    QProcess process;
    runner.prepare(process, {Arg("update"), Arg("Nothing")});
    // Set after prepare, so the copy replaces the program chosen there while the arguments and
    // environment stay. The copy stands alone in its folder, without qzupdate beside it.
    process.setProgram(alone);
    process.start();
    process.closeWriteChannel();
    ASSERT_TRUE(process.waitForFinished(60000));
    EXPECT_EQ(process.exitCode(), 1);
    const QByteArray err = process.readAllStandardError();
    EXPECT_TRUE(err.contains("the worker program qzupdate is missing")) << err.toStdString();
    // The message gives the full path where the worker was looked for, in the bytes of the file
    // system's encoding.
    EXPECT_TRUE(err.contains(QFile::encodeName(programs.file(QStringLiteral("qzupdate")))))
        << err.toStdString();
    EXPECT_EQ(Snapshot(data.path()), before);

    // Nothing chosen: said, nothing changed, status 0.
    LumoraRun run = lumora({Arg("update"), Arg("Nothing"), Arg("--failed-only")});
    // Both URLs are new. Not yet updated is not the same as failed, so --failed-only finds none,
    // and that is no error.
    EXPECT_EQ(run.code, 0) << run.err.toStdString();
    EXPECT_TRUE(run.err.contains("nothing to update")) << run.err.toStdString();
    EXPECT_EQ(Snapshot(data.path()), before);

    // No row's load command can be made (a file stands where its folders are to be): every URL
    // is told as failed, and the project is not stamped.
    const QString icons = data.file(QStringLiteral("Projects/00000000/Icon"));
    ASSERT_TRUE(QDir(icons).removeRecursively());
    // The temporary QFile is closed and destroyed at the end of the statement and leaves an empty
    // file named Icon, where a folder would have to be made.
    ASSERT_TRUE(QFile(icons).open(QIODevice::WriteOnly));
    run = lumora({Arg("update"), Arg("Nothing"), Arg("--json")});
    EXPECT_EQ(run.code, 1);
    EXPECT_TRUE(run.err.contains("not updated: the folders of the project cannot be made"))
        << run.err.toStdString();
    EXPECT_TRUE(run.err.contains("the project was not updated")) << run.err.toStdString();
    const QList<QJsonObject> lines = JsonLines(run.out);
    // Both URLs and the summary: each URL is reported with its error though no worker ran for it.
    ASSERT_EQ(lines.size(), 3);
    EXPECT_TRUE(lines[0].value(u"failed").toBool());
    EXPECT_FALSE(lines[0].value(u"error").toString().isEmpty());
    EXPECT_EQ(lines[2].value(u"failed").toInt(), 2);
    run = lumora({Arg("projects"), Arg("--json")});
    ASSERT_FALSE(JsonLines(run.out).isEmpty());
    // Null means the project has no update time. A stamp here would show an update that captured
    // nothing as done.
    EXPECT_TRUE(JsonLines(run.out).first().value(u"updated").isNull());
}

TEST_F(LumoraProcess, UrlsListsTheUrlsAsTextCsvAndJson) {
    ASSERT_NO_FATAL_FAILURE(MakeProject("Listed", "http://example.test/a\n"));
    // A record of every outcome, one with a title that needs quoting in CSV.
    RecordList urls = LoadRecords(urlsFile("00000000"));
    // The record lumora made serves as the pattern for the three written below, so the fields not
    // set here have the contents of a new URL.
    QByteArray record = urls[0];
    // Fixed keys, so the expected lines below can be written out from them.
    QList<QByteArray> keys = {FixtureKey(11), FixtureKey(12), FixtureKey(13)};
    const char outcomes[] = {'7', '3', '0'};
    for (int i = 0; i < 3; ++i) {
        // WriteUrlField works on a row of a list, so each copy is put in a list of its own,
        // changed there, and then added to the project's records.
        UrlList one{record};
        WriteUrlField(one, 0, keys[i], UrlField::Key);
        WriteUrlField(one, 0, "http://example.test/" + QByteArray::number(i), UrlField::Url);
        WriteUrlField(one, 0, i == 0 ? QByteArray("Say \"hi\", world") : QByteArray("T"),
                      UrlField::PageTitle);
        WriteUrlField(one, 0, i == 2 ? "404" : "200", UrlField::HttpStatus);
        WriteUrlField(one, 0, "01/04/2027 02:30:17", UrlField::Updated);
        // Flag positions count from 1, the bytes of the record from 0, hence the minus one.
        one[0][int(UrlFlag::OutcomeDigit) - 1] = outcomes[i];
        urls.append(one[0]);
    }
    ASSERT_NO_FATAL_FAILURE(SaveRecords(urlsFile("00000000"), urls));
    // Taken after the test's own changes, so the comparison at the end shows that listing writes
    // nothing in any of its formats.
    const QMap<QString, QByteArray> before = Snapshot(data.path());

    LumoraRun run = lumora({Arg("urls"), Arg("Listed"), Arg("--json")});
    ASSERT_EQ(run.code, 0) << run.err.toStdString();
    QList<QJsonObject> lines = JsonLines(run.out);
    ASSERT_EQ(lines.size(), 4);
    QStringList words;
    for (const QJsonObject& line : lines)
        words.append(line.value(u"outcome").toString());
    // The words follow the record order: the untouched record is "never", then '7' is ok, '3'
    // errors and '0' failed.
    EXPECT_EQ(words, (QStringList{QStringLiteral("never"), QStringLiteral("ok"), QStringLiteral("errors"),
                                  QStringLiteral("failed")}));
    EXPECT_EQ(lines[3].value(u"status").toInt(), 404);
    EXPECT_EQ(lines[3].value(u"statusText").toString(), QStringLiteral("404 Not Found"));
    // The zone after the time depends on where the test runs, so the comparison stops before it.
    EXPECT_TRUE(lines[3].value(u"updated").toString().startsWith(u"2027-01-04T02:30:17"));

    run = lumora({Arg("urls"), Arg("Listed"), Arg("--status"), Arg("failed")});
    ASSERT_EQ(run.code, 0);
    // A single line end: the text form has no heading, and --status leaves out the other three
    // records.
    EXPECT_EQ(run.out.count('\n'), 1);
    EXPECT_TRUE(run.out.startsWith(
        QByteArray(keys[2] + "\thttp://example.test/2\tT\tfailed\t404\t404 Not Found\t2027-01-04T02:30:17")))
        << run.out.toStdString();

    run = lumora({Arg("urls"), Arg("Listed"), Arg("--csv"), Arg("--status=ok")});
    ASSERT_EQ(run.code, 0);
    const QList<QByteArray> csv = run.out.split('\n');
    ASSERT_GE(csv.size(), 2);
    // CSV lines end in CRLF, so splitting at the line feed leaves the carriage return on each
    // piece.
    EXPECT_EQ(csv[0], "key,url,title,outcome,status,statusText,updated\r");
    // The title holds a comma and quotes, so it stands in quotes with its own doubled: Say "hi",
    // world becomes "Say ""hi"", world". The other fields need none.
    EXPECT_TRUE(csv[1].startsWith(
        QByteArray(keys[0] + ",http://example.test/0,\"Say \"\"hi\"\", world\",ok,200,200 Ok,")))
        << csv[1].toStdString();
    EXPECT_EQ(lumora({Arg("urls"), Arg("Listed"), Arg("--csv"), Arg("--json")}).code, 2);
    EXPECT_EQ(Snapshot(data.path()), before);
}

// Removes URLs, then renames and deletes a project, comparing the data folder before and after
// each step. The second project is there to show that nothing beyond the named one is touched.
TEST_F(LumoraProcess, RemoveRenameAndDeleteChangeOnlyWhatTheyName) {
    ASSERT_NO_FATAL_FAILURE(
        MakeProject("Kept", "http://example.test/1\nhttp://example.test/2\nhttp://example.test/3\n"));
    ASSERT_NO_FATAL_FAILURE(MakeProject("Other", "http://example.test/x\n"));
    const RecordList urls = LoadRecords(urlsFile("00000000"));
    const QByteArray key1 = TrimValue(ReadUrlField(urls[0], UrlField::Key));
    const QByteArray key3 = TrimValue(ReadUrlField(urls[2], UrlField::Key));
    const QString project = data.file(QStringLiteral("Projects/00000000"));
    // Files are made for the first and third URL, the two to be removed. They are empty, which is
    // enough, as just their presence counts.
    for (const QByteArray& key : {key1, key3}) {
        for (const char* file : {"Screenshot/%1.png", "Data/%1.txt", "Icon/%1.ico"}) {
            QFile f(project + u'/' + QString::fromLatin1(file).arg(QString::fromLatin1(key)));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        }
    }
    // The review pages are made now so that the snapshot holds them and the first removal can be
    // seen to leave them as they were.
    ASSERT_EQ(lumora({Arg("review"), Arg("Kept")}).code, 0);

    // An unknown key removes nothing.
    QMap<QString, QByteArray> before = Snapshot(data.path());
    LumoraRun run =
        lumora({Arg("remove"), Arg("Kept"), QString::fromLatin1(key1), Arg("http://example.test/none")});
    // The key exists, the address does not. One unknown name refuses the whole command, so the
    // known URL stays too.
    EXPECT_EQ(run.code, 2);
    EXPECT_TRUE(run.err.contains("nothing was removed")) << run.err.toStdString();
    EXPECT_EQ(Snapshot(data.path()), before);

    // By key and, from stdin, by address: the records and their files go, nothing else.
    run = lumora({Arg("remove"), Arg("Kept"), QString::fromLatin1(key1), Arg("-"), Arg("--json")},
                 "http://example.test/3\n");
    ASSERT_EQ(run.code, 0) << run.err.toStdString();
    const QList<QJsonObject> lines = JsonLines(run.out);
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines[0].value(u"key").toString(), QString::fromLatin1(key1));
    // Two URLs were removed, one by key and one by address, and one is left in the project.
    EXPECT_EQ(lines[2].value(u"done").toInt(), 2);
    EXPECT_EQ(lines[2].value(u"urls").toInt(), 1);
    QMap<QString, QByteArray> after = Snapshot(data.path());
    QStringList gone;
    // Walks over the files that were there before and sorts them into gone, changed and the same.
    // Of the files that stay, urls.dat alone may differ; what is gone is compared as a whole list
    // below.
    for (auto it = before.cbegin(); it != before.cend(); ++it) {
        if (!after.contains(it.key())) {
            gone.append(QDir(data.path()).relativeFilePath(it.key()));
        } else if (after.value(it.key()) != it.value()) {
            EXPECT_EQ(it.key(), urlsFile("00000000")) << "changed";
        }
    }
    // Both lists are sorted before they are compared, since the keys are new in each run and their
    // order is not known here.
    gone.sort();
    const QString k1 = QString::fromLatin1(key1), k3 = QString::fromLatin1(key3);
    QStringList expected = {
        u"Projects/00000000/Data/" + k1 + u".txt",       u"Projects/00000000/Data/" + k3 + u".txt",
        u"Projects/00000000/Icon/" + k1 + u".ico",       u"Projects/00000000/Icon/" + k3 + u".ico",
        u"Projects/00000000/Screenshot/" + k1 + u".png", u"Projects/00000000/Screenshot/" + k3 + u".png"};
    expected.sort();
    EXPECT_EQ(gone, expected);
    ASSERT_EQ(LoadRecords(urlsFile("00000000")).size(), 1);
    EXPECT_EQ(Url(LoadRecords(urlsFile("00000000"))[0]), "http://example.test/2");

    // The last URL taken: the review pages go with it.
    ASSERT_EQ(lumora({Arg("remove"), Arg("Kept"), Arg("http://example.test/2")}).code, 0);
    EXPECT_FALSE(QFile::exists(project + QStringLiteral("/preview1.html")));

    // Rename: only projects.dat changes; a 200-character title keeps 128.
    before = Snapshot(data.path());
    const QString longTitle(200, u'r');
    run = lumora({Arg("rename"), Arg("Kept"), longTitle, Arg("--json")});
    ASSERT_EQ(run.code, 0) << run.err.toStdString();
    EXPECT_EQ(JsonLines(run.out).value(0).value(u"title").toString(), longTitle.left(128));
    after = Snapshot(data.path());
    for (auto it = before.cbegin(); it != before.cend(); ++it) {
        if (!it.key().endsWith(u"Projects/projects.dat")) {
            // value() gives an empty array for a path that is missing, so a file with contents
            // that vanished during the rename would fail here too.
            EXPECT_EQ(after.value(it.key()), it.value()) << it.key().toStdString();
        }
    }
    // Another project's title is taken, as in the window, with a warning.
    run = lumora({Arg("rename"), Arg("0"), Arg("Other")});
    // The project is named by its number, as its title is now 128 letters long. A title used twice
    // is allowed, status 0, but the warning goes to stderr.
    EXPECT_EQ(run.code, 0);
    EXPECT_TRUE(run.err.contains("another project is titled \"Other\" too")) << run.err.toStdString();

    // Delete needs --yes; then the folder and the record go, the other project stays.
    before = Snapshot(data.path());
    // Without --yes the command ends as bad input, status 2, before it changes anything.
    EXPECT_EQ(lumora({Arg("delete"), Arg("0")}).code, 2);
    EXPECT_EQ(Snapshot(data.path()), before);
    run = lumora({Arg("delete"), Arg("0"), Arg("--yes")});
    ASSERT_EQ(run.code, 0) << run.err.toStdString();
    EXPECT_FALSE(QFileInfo::exists(project));
    after = Snapshot(data.path());
    for (auto it = before.cbegin(); it != before.cend(); ++it) {
        if (it.key().contains(u"Projects/00000001/")) {
            EXPECT_EQ(after.value(it.key()), it.value()) << it.key().toStdString();
        }
    }
    run = lumora({Arg("projects")});
    // The project that stays keeps its number 00000001; deleting the first does not move it up.
    EXPECT_TRUE(run.out.startsWith("00000001\tOther\t1\t")) << run.out.toStdString();
    EXPECT_EQ(run.out.count('\n'), 1);
}

TEST_F(LumoraProcess, ExportNamesFilesAfterThePagesAndVersionAndHelpAnswer) {
    ASSERT_NO_FATAL_FAILURE(MakeProject("Named", "http://example.test/a\nhttp://example.test/b\n"));
    RecordList urls = LoadRecords(urlsFile("00000000"));
    // The first URL gets a title with characters a file name cannot take everywhere. The second
    // keeps none, so its file is named after its address.
    WriteUrlField(urls, 0, "A/B: \"quoted\"", UrlField::PageTitle);
    ASSERT_NO_FATAL_FAILURE(SaveRecords(urlsFile("00000000"), urls));
    for (const QByteArray& record : urls) {
        QImage picture(20, 10, QImage::Format_RGB32);
        picture.fill(Qt::green);
        ASSERT_TRUE(picture.save(
            data.file(QStringLiteral("Projects/00000000/Screenshot/%1.png")
                          .arg(QString::fromLatin1(TrimValue(ReadUrlField(record, UrlField::Key)))))));
    }
    TempFolder out;
    const LumoraRun run = lumora(
        {Arg("export"), Arg("Named"), Arg("--format"), Arg("png"), Arg("--to"), out.path(), Arg("--json")});
    ASSERT_EQ(run.code, 0) << run.err.toStdString();
    QStringList files = QDir(out.path()).entryList(QDir::Files, QDir::Name);
    ASSERT_EQ(files.size(), 2);
    const QString key0 = QString::fromLatin1(TrimValue(ReadUrlField(urls[0], UrlField::Key)));
    QString file0, file1;
    // The folder's order does not tell which file belongs to which URL, so the start of the name
    // decides.
    for (const QString& file : files)
        (file.startsWith(u"A_B_") ? file0 : file1) = file;
    EXPECT_TRUE(file0.startsWith(QStringLiteral("A_B_ _quoted_ "))) << file0.toStdString();
    // "A_B_ _quoted_ " is 14 characters long. What follows, without the 4 of ".png", must be the
    // end of the first URL's key.
    EXPECT_TRUE(key0.endsWith(file0.mid(14).chopped(4))) << file0.toStdString();
    // The colon and each slash become an underscore: "://" gives three, and the slash before b one
    // more.
    EXPECT_TRUE(file1.startsWith(QStringLiteral("http___example.test_b "))) << file1.toStdString();
    EXPECT_EQ(QImage(out.file(file0)).size(), QSize(20, 10));
    const QList<QJsonObject> lines = JsonLines(run.out);
    ASSERT_EQ(lines.size(), 3);
    EXPECT_TRUE(lines[0].value(u"file").toString().endsWith(u".png"));

    LumoraRun version = lumora({Arg("--version")});
    EXPECT_EQ(version.code, 0);
    // The version is written out here and in the JSON check below, so both change together with
    // the program's version.
    EXPECT_EQ(version.out, "lumora (Varnel Lumora) 1.3.190\n");
    version = lumora({Arg("--version"), Arg("--json")});
    EXPECT_EQ(JsonLines(version.out).value(0).value(u"version").toString(), QStringLiteral("1.3.190"));
    const LumoraRun help = lumora({Arg("help"), Arg("urls")});
    EXPECT_EQ(help.code, 0);
    EXPECT_TRUE(help.out.startsWith("Usage: lumora urls")) << help.out.toStdString();
    EXPECT_EQ(lumora({Arg("help"), Arg("nonsense")}).code, 2);
    EXPECT_TRUE(lumora({Arg("--help")}).out.contains("128+N"));
}

// What lumora writes to a terminal: stdout, stderr or both on one pseudo-terminal.
struct TerminalRun {
    // Stays -1 when no terminal could be opened, which no exit status equals, so the caller's
    // comparison fails as well.
    int code = -1;
    QByteArray terminal; // everything written to the terminal
    QByteArray out;      // stdout, when it was not the terminal
};

// Runs lumora with stderr, and stdout if asked, on a new pseudo-terminal, and collects what it
// writes on both ways until it ends. The stdin is closed at once. When stdoutToo is set,
// result.out stays empty and everything lands in result.terminal.
TerminalRun RunOnTerminal(const LumoraRunner& runner, const QStringList& args, bool stdoutToo) {
    TerminalRun result;
    int master = -1;
    int slave = -1;
    if (::openpty(&master, &slave, nullptr, nullptr, nullptr) != 0) {
        ADD_FAILURE() << "no pseudo-terminal";
        return result;
    }
    QProcess process;
    runner.prepare(process, args);
    // Runs in the child after QProcess has set up its own channels and before the program starts,
    // so dup2 replaces the pipes by the terminal. Between fork and exec just simple system calls
    // such as dup2 may be used here.
    process.setChildProcessModifier([slave, stdoutToo] {
        ::dup2(slave, STDERR_FILENO);
        if (stdoutToo)
            ::dup2(slave, STDOUT_FILENO);
    });
    process.start();
    process.closeWriteChannel();
    // Read while it runs: a full terminal buffer would hold the program up.
    const auto drain = [&] {
        pollfd ready{master, POLLIN, 0};
        char buffer[4096];
        // With a timeout of 0 poll does not block; the loop takes what is there and returns, so
        // the wait below can also look after stdout and the process state.
        while (::poll(&ready, 1, 0) > 0 && (ready.revents & POLLIN)) {
            const ssize_t n = ::read(master, buffer, sizeof buffer);
            if (n <= 0)
                break;
            result.terminal.append(buffer, qsizetype(n));
        }
    };
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            drain();
            result.out += process.readAllStandardOutput();
            return process.state() == QProcess::NotRunning;
        },
        60000));
    // The program may have written between the last look and its end, so both ways are emptied
    // once more. The slave is closed after that: while this process holds it open, the master sees
    // no hang-up when lumora ends.
    drain();
    result.out += process.readAllStandardOutput();
    result.code = process.exitCode();
    ::close(slave);
    ::close(master);
    return result;
}

// Exports two small pictures with stdout and stderr in different places and checks where the
// progress line appears. It belongs on a terminal and must not mix with the summary or with JSON
// lines.
TEST_F(LumoraProcess, ProgressNeverGluesItselfToWhatStdoutCarries) {
    ASSERT_NO_FATAL_FAILURE(MakeProject("Shown", "http://example.test/a\nhttp://example.test/b\n"));
    for (const QByteArray& record : LoadRecords(urlsFile("00000000"))) {
        QImage picture(8, 8, QImage::Format_RGB32);
        picture.fill(Qt::red);
        ASSERT_TRUE(picture.save(
            data.file(QStringLiteral("Projects/00000000/Screenshot/%1.png")
                          .arg(QString::fromLatin1(TrimValue(ReadUrlField(record, UrlField::Key)))))));
    }
    TempFolder shots;
    const QStringList exportArgs = {Arg("export"), Arg("Shown"), Arg("--format"),
                                    Arg("png"),    Arg("--to"),  shots.path()};
    // Back to the start of the line, then clear to its end: what lumora writes before it draws the
    // progress line anew or takes it away.
    const QByteArray erase = "\r\033[K";

    // stdout a pipe, stderr the terminal: the progress shows there, the summary goes to the pipe.
    TerminalRun run = RunOnTerminal(runner, exportArgs, false);
    EXPECT_EQ(run.code, 0);
    EXPECT_TRUE(run.terminal.contains(QByteArray(erase + "export: 2/2 done"))) << run.terminal.toStdString();
    EXPECT_TRUE(run.out.startsWith("export: 2 of 2 URLs done")) << run.out.toStdString();

    // Both on the terminal: the progress line is cleared before the summary is written, so the
    // summary starts a line of its own.
    run = RunOnTerminal(runner, exportArgs, true);
    EXPECT_EQ(run.code, 0);
    const qsizetype summary = run.terminal.indexOf("export: 2 of 2 URLs done");
    // indexOf gives -1 when the summary is missing, and 0 would mean that nothing was shown before
    // it; both end the test here.
    ASSERT_GT(summary, 0) << run.terminal.toStdString();
    EXPECT_TRUE(run.terminal.left(summary).endsWith(erase) || run.terminal.left(summary).endsWith('\n'))
        << run.terminal.toStdString();

    // JSON lines on the terminal: no progress at all, every line a whole object.
    run = RunOnTerminal(runner, exportArgs + QStringList{Arg("--json")}, true);
    EXPECT_EQ(run.code, 0);
    EXPECT_FALSE(run.terminal.contains("\033[K")) << run.terminal.toStdString();
    // The terminal turns each line feed into CRLF on its way out. That is undone before parsing,
    // on a copy, as replace changes the array it is called on. Two files and the summary make 3.
    EXPECT_EQ(JsonLines(QByteArray(run.terminal).replace("\r\n", "\n")).size(), 3);

    // --quiet: no progress on a terminal either.
    run = RunOnTerminal(runner, exportArgs + QStringList{Arg("--quiet")}, false);
    EXPECT_EQ(run.code, 0);
    // The summary also says "done", but goes to the pipe here, so the word on the terminal could
    // come from the progress line.
    EXPECT_FALSE(run.terminal.contains("done")) << run.terminal.toStdString();
}

} // namespace
} // namespace lumora::test
