#include "common/programlookup.h"
#include "common/shellopen.h"
#include "tests/support/scopedenv.h"
#include "tests/support/tempfolder.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>
#include <QThread>
#include <gtest/gtest.h>
#include <optional>

namespace lumora {
namespace {

using test::ScopedEnv;

// Writes a shell script and makes it executable; returns its path.
QString WriteScript(const test::TempFolder& folder, const QString& name, const QByteArray& body) {
    const QString path = folder.write(name, "#!/bin/sh\n" + body);
    // Without the execute bit the lookup turns a file down, as the entry that names a plain file
    // shows.
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
}

TEST(ExecProgram, TakesTheFirstWordUnquoted) {
    struct Case {
        QString exec;
        QString program;
    };
    // Outside quotes a blank ends the program. Inside double quotes blanks belong to it and a
    // backslash gives the quote or backslash after it, so the fourth case yields /opt/a"b\c/run. A
    // quote that is never closed gives an empty result, not the part read so far.
    const Case cases[] = {
        {QStringLiteral("firefox %u"), QStringLiteral("firefox")},
        {QStringLiteral("  /usr/bin/browser  --new-window %U"), QStringLiteral("/usr/bin/browser")},
        {QStringLiteral("\"/opt/my browser/run\" %u"), QStringLiteral("/opt/my browser/run")},
        {QStringLiteral("\"/opt/a\\\"b\\\\c/run\""), QStringLiteral("/opt/a\"b\\c/run")},
        {QStringLiteral("\"/opt/unterminated %u"), QString()},
        {QString(), QString()},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ExecProgram(c.exec), c.program) << c.exec.toStdString();
}

// Two data folders as $XDG_DATA_HOME and one $XDG_DATA_DIRS entry would hold them, and a browser
// script that nothing ever starts.
class DesktopEntryTest : public ::testing::Test {
protected:
    QString userFolder() const { return folder_.path() + QStringLiteral("/user"); }
    QString systemFolder() const { return folder_.path() + QStringLiteral("/system"); }
    // The order matters: the first folder that has an entry wins, so the user's entries hide those
    // of the system.
    QStringList dataFolders() const { return {userFolder(), systemFolder()}; }

    // Writes <data folder>/applications/<relative path>.
    void writeEntry(const QString& dataFolder, const QString& relativePath, const QByteArray& text) {
        // The path is made relative to the temporary folder again before writing: for the user
        // folder and named.desktop it becomes user/applications/named.desktop.
        const QString base = QDir(folder_.path()).relativeFilePath(dataFolder);
        folder_.write(base + QStringLiteral("/applications/") + relativePath, text);
    }

    test::TempFolder folder_;
    // Must stay below folder_: members are initialised in the order of their declaration, and the
    // script is written into that folder. The blank in the path means that an Exec line has to
    // quote it.
    const QString browser_ = WriteScript(folder_, QStringLiteral("my browser/run"), "exit 0\n");
};

TEST_F(DesktopEntryTest, ReadsTheExecKeyOfTheDesktopEntryGroupOnly) {
    // The wrong lines are near misses: a comment, a localised key, a key that merely ends in Exec,
    // and the right key in a later group. The right line has blanks round its equals sign, which
    // must not matter.
    writeEntry(systemFolder(), QStringLiteral("test-browser.desktop"),
               "# Exec=/wrong/comment\n"
               "[Desktop Entry]\n"
               "Name=Test Browser\n"
               "Exec[de]=/wrong/localized %u\n"
               "TryExec=/wrong/tryexec\n"
               "Exec = \"" +
                   browser_.toUtf8() +
                   "\" --new-window %u\n"
                   "\n"
                   "[Desktop Action private]\n"
                   "Exec=/wrong/action --private %u\n");
    EXPECT_EQ(DesktopEntryProgram(QStringLiteral("test-browser.desktop"), dataFolders()), browser_);
}

TEST_F(DesktopEntryTest, FindsEntriesInSubFoldersAndPrefersTheFirstFolder) {
    // An entry in a sub folder is asked for with a dash in place of the slash: vendor/app.desktop
    // goes by the name vendor-app.desktop.
    writeEntry(systemFolder(), QStringLiteral("vendor/app.desktop"),
               "[Desktop Entry]\nExec=" + browser_.toUtf8().replace(' ', "\\s") + "\n");
    // \s only stands for a space inside a quoted argument; unquoted it separates arguments.
    EXPECT_EQ(DesktopEntryProgram(QStringLiteral("vendor-app.desktop"), dataFolders()), QString());

    writeEntry(systemFolder(), QStringLiteral("vendor/app.desktop"),
               "[Desktop Entry]\nExec=\"" + browser_.toUtf8().replace(' ', "\\s") + "\" %u\n");
    EXPECT_EQ(DesktopEntryProgram(QStringLiteral("vendor-app.desktop"), dataFolders()), browser_);

    const QString userBrowser = WriteScript(folder_, QStringLiteral("user-browser"), "exit 0\n");
    // The system's entry stays in place, so both folders now answer to the name, one directly and
    // one through its sub folder. The earlier folder has to win all the same.
    writeEntry(userFolder(), QStringLiteral("vendor-app.desktop"),
               "[Desktop Entry]\nExec=" + userBrowser.toUtf8() + " %u\n");
    EXPECT_EQ(DesktopEntryProgram(QStringLiteral("vendor-app.desktop"), dataFolders()), userBrowser);
}

TEST_F(DesktopEntryTest, ResolvesAProgramNameOnThePath) {
    const QString binFolder = folder_.path() + QStringLiteral("/bin");
    const QString onPath = WriteScript(folder_, QStringLiteral("bin/lumora-test-browser"), "exit 0\n");
    // Put in front of the existing PATH, the folder is searched before any other.
    ScopedEnv path("PATH", binFolder.toUtf8() + ':' + qgetenv("PATH"));
    writeEntry(userFolder(), QStringLiteral("named.desktop"),
               "[Desktop Entry]\nExec=lumora-test-browser %u\n");
    EXPECT_EQ(DesktopEntryProgram(QStringLiteral("named.desktop"), dataFolders()), onPath);
}

TEST_F(DesktopEntryTest, GivesNothingForUnusableEntries) {
    const QString notExecutable = folder_.write(QStringLiteral("plain-file"), "exit 0\n");
    writeEntry(userFolder(), QStringLiteral("no-exec.desktop"), "[Desktop Entry]\nName=x\n");
    writeEntry(userFolder(), QStringLiteral("other-group.desktop"),
               "[Desktop Action x]\nExec=" + browser_.toUtf8() + "\n");
    writeEntry(userFolder(), QStringLiteral("not-executable.desktop"),
               "[Desktop Entry]\nExec=" + notExecutable.toUtf8() + "\n");
    // A relative path with a slash is neither absolute nor a bare name to look up on PATH, so it
    // gives nothing.
    writeEntry(userFolder(), QStringLiteral("relative.desktop"), "[Desktop Entry]\nExec=bin/run %u\n");
    writeEntry(userFolder(), QStringLiteral("field-code.desktop"), "[Desktop Entry]\nExec=%u\n");
    // Launchers would read the address as the program to run.
    writeEntry(userFolder(), QStringLiteral("env.desktop"), "[Desktop Entry]\nExec=env MOZ_X=1 browser %u\n");
    writeEntry(userFolder(), QStringLiteral("flatpak.desktop"),
               "[Desktop Entry]\nExec=/usr/bin/flatpak run org.example.Browser %u\n");
    // An entry outside applications/ that a crafted name could reach.
    folder_.write(QStringLiteral("user/escaped.desktop"),
                  "[Desktop Entry]\nExec=" + browser_.toUtf8() + "\n");

    // Each name gives an empty string, the same answer for an entry that is missing, unusable or
    // badly named. The last three are bad names in themselves: one climbs out of applications/,
    // one lacks the .desktop suffix and one is empty.
    const char* names[] = {"no-exec.desktop",
                           "other-group.desktop",
                           "not-executable.desktop",
                           "relative.desktop",
                           "field-code.desktop",
                           "missing.desktop",
                           "env.desktop",
                           "flatpak.desktop",
                           "../escaped.desktop",
                           "no-suffix",
                           ""};
    for (const char* name : names)
        EXPECT_EQ(DesktopEntryProgram(QString::fromLatin1(name), dataFolders()), QString()) << name;
}

TEST_F(DesktopEntryTest, FindAssociatedProgramAsksForTheMimeTypeOfTheExtension) {
    writeEntry(userFolder(), QStringLiteral("test-browser.desktop"),
               "[Desktop Entry]\nExec=\"" + browser_.toUtf8() + "\" %u\n");
    QStringList asked;
    // Notes each type it is asked for and knows an entry for HTML alone, so the test sees the
    // question as well as the answer.
    const auto query = [&asked](const QString& mimeType) {
        asked << mimeType;
        return mimeType == QLatin1String("text/html") ? QStringLiteral("test-browser.desktop") : QString();
    };
    EXPECT_EQ(FindAssociatedProgram(QStringLiteral("html"), query, dataFolders()), browser_);
    EXPECT_EQ(FindAssociatedProgram(QStringLiteral("htm"), query, dataFolders()), browser_);
    EXPECT_EQ(FindAssociatedProgram(QStringLiteral("png"), query, dataFolders()), QString());
    // text/html appears twice because html and htm share that type and each call asks anew.
    EXPECT_EQ(asked, QStringList({QStringLiteral("text/html"), QStringLiteral("text/html"),
                                  QStringLiteral("image/png")}));

    // An unknown type or no extension is never asked about.
    asked.clear();
    EXPECT_EQ(FindAssociatedProgram(QStringLiteral("zzqqxx"), query, dataFolders()), QString());
    EXPECT_EQ(FindAssociatedProgram(QString(), query, dataFolders()), QString());
    EXPECT_TRUE(asked.isEmpty());
}

TEST(DesktopDataFolders, FollowsTheXdgVariablesAndTheirDefaults) {
    {
        ScopedEnv home("XDG_DATA_HOME", "/srv/home");
        // Relative and empty elements are dropped, so only /a and /c remain, behind the home
        // folder.
        ScopedEnv dirs("XDG_DATA_DIRS", "/a:relative/b::/c");
        EXPECT_EQ(DesktopDataFolders(),
                  QStringList({QStringLiteral("/srv/home"), QStringLiteral("/a"), QStringLiteral("/c")}));
    }
    {
        ScopedEnv home("XDG_DATA_HOME", QByteArray());
        ScopedEnv dirs("XDG_DATA_DIRS", QByteArray());
        // With no value in either variable the defaults step in, the user's folder still ahead of
        // the system's.
        EXPECT_EQ(DesktopDataFolders(),
                  QStringList({QDir::homePath() + QStringLiteral("/.local/share"),
                               QStringLiteral("/usr/local/share"), QStringLiteral("/usr/share")}));
    }
}

// Records what OpenWithShell asks for instead of starting anything.
struct ShellCalls {
    QList<QPair<QString, QStringList>> started;
    QList<QUrl> opened;

    // The functions handed out by starter() and opener() keep a pointer to this object, so it must
    // outlive them. Both report success.
    DetachedStarter starter() {
        return [this](const QString& program, const QStringList& arguments) {
            started.append({program, arguments});
            return true;
        };
    }
    UrlOpener opener() {
        return [this](const QUrl& url) {
            opened.append(url);
            return true;
        };
    }
};

TEST(OpenWithShell, PassesTheTargetToTheProgramAsItsOnlyArgument) {
    const QString program = QStringLiteral("/usr/bin/browser");
    // Blanks, a quote, a semicolon and both forms of command substitution would be split up or run
    // by a shell. The target has to arrive as one unchanged list element.
    const QString target = QStringLiteral("http://x/a b?q=\"; rm -rf ~; $(id) `id`");
    ShellCalls calls;
    OpenWithShell(program, target, calls.starter(), calls.opener());
    ASSERT_EQ(calls.started.size(), 1);
    EXPECT_EQ(calls.started[0].first, program);
    EXPECT_EQ(calls.started[0].second, QStringList{target});
    EXPECT_TRUE(calls.opened.isEmpty());
}

TEST(OpenWithShell, WithoutAProgramTheDesktopOpensTheAddress) {
    ShellCalls calls;
    OpenWithShell(QString(), QStringLiteral("http://h/a?q=1"), calls.starter(), calls.opener());
    OpenWithShell(QString(), QStringLiteral("www.example.com"), calls.starter(), calls.opener());
    OpenWithShell(QString(), QStringLiteral("/tmp/review/preview1.html"), calls.starter(), calls.opener());
    EXPECT_TRUE(calls.started.isEmpty());
    EXPECT_EQ(calls.opened, QList<QUrl>({QUrl(QStringLiteral("http://h/a?q=1")),
                                         QUrl(QStringLiteral("http://www.example.com")),
                                         QUrl::fromLocalFile(QStringLiteral("/tmp/review/preview1.html"))}));
}

TEST(OpenWithShell, RefusesTargetsThatAProgramWouldReadAsOptions) {
    ShellCalls calls;
    // The empty program stands for the way through the desktop, so an empty target or a leading
    // dash has to be stopped on both ways.
    for (const QString& program : {QStringLiteral("/usr/bin/browser"), QString()}) {
        OpenWithShell(program, QStringLiteral("--renderer-cmd-prefix=touch /tmp/x"), calls.starter(),
                      calls.opener());
        OpenWithShell(program, QStringLiteral("-new-tab"), calls.starter(), calls.opener());
        OpenWithShell(program, QString(), calls.starter(), calls.opener());
    }
    EXPECT_TRUE(calls.started.isEmpty());
    EXPECT_TRUE(calls.opened.isEmpty());
}

// Starts a real program: a script that writes how many arguments it got and each of them.
TEST(OpenWithShell, NoShellEverReadsTheTarget) {
    test::TempFolder folder;
    // The script writes to a temporary name and renames it at the end, so argv appears only when
    // it is complete and the waiting loop cannot read half of it. A zero byte ends each argument,
    // since no argument can contain one and the borders stay exact.
    const QString program = WriteScript(folder, QStringLiteral("show args"),
                                        "out=\"$(dirname \"$0\")/argv\"\n"
                                        "printf '%s\\n' \"$#\" > \"$out.tmp\"\n"
                                        "for a in \"$@\"; do printf '%s\\0' \"$a\" >> \"$out.tmp\"; done\n"
                                        "mv \"$out.tmp\" \"$out\"\n");
    const QString pwned = folder.file(QStringLiteral("pwned"));
    // Three ways to break out, each with a file of its own: pwned1 after a closed quote, pwned2
    // through $( ) and pwned3 through backticks. A file that turns up tells which one a shell has
    // run.
    const QString target = QStringLiteral("http://x/\"; touch ") + pwned + QStringLiteral("1; $(touch ") +
                           pwned + QStringLiteral("2) `touch ") + pwned + QStringLiteral("3` ' x");

    // Called without a starter and an opener, this really starts the script. Nothing comes back
    // from the call, so the test has to wait for the file that the script leaves.
    OpenWithShell(program, target);

    const QString argvFile = folder.file(QStringLiteral("argv"));
    QDeadlineTimer deadline(30000);
    while (!QFileInfo::exists(argvFile) && !deadline.hasExpired())
        QThread::msleep(20);
    ASSERT_TRUE(QFileInfo::exists(argvFile)) << "the program never ran";
    EXPECT_EQ(test::ReadAll(argvFile), QByteArray("1\n") + target.toUtf8() + '\0');
    for (const char* suffix : {"1", "2", "3"})
        EXPECT_FALSE(QFileInfo::exists(pwned + QLatin1String(suffix))) << suffix;
}

struct LookupCase {
    const char* name;
    QByteArray script; // the stand-in for xdg-mime; empty: none exists
    const char* extension;
    // When false, the callback is still due, with an empty string.
    bool findsBrowser;
};

// The desktop is asked by a child process whose answer comes through the event loop: find()
// returns at once, also for a query that never ends, and every query answers exactly once.
TEST_F(DesktopEntryTest, ProgramLookupAnswersThroughTheEventLoop) {
    writeEntry(userFolder(), QStringLiteral("test-browser.desktop"),
               "[Desktop Entry]\nExec=\"" + browser_.toUtf8() + "\" %u\n");
    const LookupCase cases[] = {
        {"known entry",
         "[ \"$1 $2 $3\" = 'query default text/html' ] && echo test-browser.desktop && echo other.desktop\n",
         "html", true},
        {"no default", "exit 0\n", "html", false},
        {"failing query", "echo test-browser.desktop; exit 3\n", "html", false},
        {"entry that does not exist", "echo missing.desktop\n", "html", false},
        {"query that never ends", "exec sleep 30\n", "html", false},
        {"no query program", "", "html", false},
        {"extension of no type", "echo test-browser.desktop\n", "zzqqxx", false},
    };
    for (const LookupCase& c : cases) {
        SCOPED_TRACE(c.name);
        ProgramLookup lookup;
        lookup.setDataFolders(dataFolders());
        lookup.setTimeLimit(300);
        lookup.setQueryProgram(
            c.script.isEmpty()
                ? folder_.file(QStringLiteral("no-such-program"))
                : WriteScript(folder_, QStringLiteral("query-%1").arg(QLatin1String(c.name)), c.script));
        int answers = 0;
        std::optional<QString> answer;
        lookup.find(QString::fromLatin1(c.extension), [&](const QString& program) {
            ++answers;
            answer = program;
        });
        // This holds as well where there is nothing to wait for, as with an unknown extension or a
        // query program that does not exist: a caller can rely on find() returning before its
        // callback runs.
        EXPECT_EQ(answers, 0) << "the answer comes later, through the event loop";
        ASSERT_TRUE(QTest::qWaitFor([&] { return answers > 0; }, 10000));
        EXPECT_EQ(*answer, c.findsBrowser ? browser_ : QString());
        EXPECT_EQ(lookup.running(), 0);
        // Gives the event loop another turn in which a second answer, such as one from a query
        // already given up, would show itself.
        QTest::qWait(20);
        EXPECT_EQ(answers, 1);
    }
}

// A lookup that goes while its query runs ends the query and calls nobody back.
TEST_F(DesktopEntryTest, ProgramLookupGoneBeforeItsAnswerCallsNobody) {
    const QString script = WriteScript(folder_, QStringLiteral("slow-query"), "exec sleep 30\n");
    int answers = 0;
    {
        ProgramLookup lookup;
        lookup.setQueryProgram(script);
        // The callback refers to a local variable of the test. Had the lookup's owner been gone as
        // well, a late call would write to memory that no longer exists, so ending the lookup has
        // to silence it.
        lookup.find(QStringLiteral("html"), [&](const QString&) { ++answers; });
        EXPECT_EQ(lookup.running(), 1);
        QTest::qWait(50);
    }
    // Lets events still waiting when the lookup was destroyed be delivered; a callback among them
    // would raise the count.
    QTest::qWait(50);
    EXPECT_EQ(answers, 0);
}

} // namespace
} // namespace lumora
