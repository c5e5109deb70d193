// The Debian package of the programs, as scripts/package.sh made it from this build folder, and the
// tree that cmake --install puts under a prefix: what they hold, that lintian finds no error, and
// that the programs of the unpacked package start and find their worker.
#include "tests/support/localwebserver.h"
#include "tests/support/tempfolder.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QThread>
#include <csignal>
#include <gtest/gtest.h>
#include <unistd.h>

namespace lumora {
namespace {

using namespace Qt::Literals::StringLiterals;

constexpr int kIconSizes[] = {16, 22, 24, 32, 48, 64, 128, 256};
const QString kProgramFolder = u"usr/lib/varnel-lumora"_s;
const QString kLockFile = u"SHE4.zw069en5w8a.lock"_s;

struct ProgramRun {
    int code = -1;
    QByteArray out;
    QByteArray err;
};

ProgramRun RunProgram(const QString& program, const QStringList& arguments, int timeoutMs = 120000,
                      const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment()) {
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(program, arguments);
    ProgramRun run;
    if (!process.waitForStarted(20000)) {
        ADD_FAILURE() << program.toStdString() << " did not start";
        return run;
    }
    process.closeWriteChannel();
    if (!process.waitForFinished(timeoutMs)) {
        ADD_FAILURE() << program.toStdString() << " did not finish";
        process.kill();
        process.waitForFinished();
    }
    run.out = process.readAllStandardOutput();
    run.err = process.readAllStandardError();
    run.code = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    return run;
}

QString PackageFile() {
    const QStringList debs = QDir(u"" LUMORA_PACKAGE_FOLDER ""_s).entryList({u"*.deb"_s}, QDir::Files);
    return debs.size() == 1 ? u"" LUMORA_PACKAGE_FOLDER "/"_s + debs.first() : QString();
}

// Every file and link under a folder, relative to it, sorted.
QStringList EntriesUnder(const QString& folder) {
    QStringList entries;
    QDirIterator it(folder, QDir::Files | QDir::System | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        entries.append(it.next().mid(folder.size() + 1));
    entries.sort();
    return entries;
}

class Package : public ::testing::Test {
protected:
    void SetUp() override {
        deb = PackageFile();
        ASSERT_FALSE(deb.isEmpty()) << "no single package in " LUMORA_PACKAGE_FOLDER
                                       " (made by package_build)";
    }
    // Unpacks the package into a fresh root, as dpkg would install its files.
    QString unpack() {
        const QString root = folder.file(u"root"_s);
        const ProgramRun run = RunProgram(u"dpkg"_s, {u"-x"_s, deb, root});
        EXPECT_EQ(run.code, 0) << run.err.toStdString();
        return root;
    }
    QString field(const QString& name) {
        const ProgramRun run = RunProgram(u"dpkg-deb"_s, {u"--field"_s, deb, name});
        EXPECT_EQ(run.code, 0) << run.err.toStdString();
        return QString::fromUtf8(run.out).trimmed();
    }

    QString deb;
    test::TempFolder folder;
};

TEST_F(Package, NamesItsVersionAndTheLibrariesItNeeds) {
    EXPECT_EQ(field(u"Package"_s), u"varnel-lumora"_s);
    EXPECT_EQ(field(u"Version"_s), u"1.3.190"_s);
    EXPECT_EQ(field(u"Section"_s), u"web"_s);
    EXPECT_TRUE(field(u"Maintainer"_s).contains(u'@'));
    const ProgramRun architecture = RunProgram(u"dpkg"_s, {u"--print-architecture"_s});
    EXPECT_EQ(field(u"Architecture"_s), QString::fromUtf8(architecture.out).trimmed());
    // Found in the programs by dpkg-shlibdeps, each with the version its symbols need; libcurl4,
    // which the programs open at run time, is named by the package's own rule.
    const QStringList depends = field(u"Depends"_s).split(u", "_s);
    for (const QString& library :
         {u"libc6"_s, u"libqt6core6"_s, u"libqt6widgets6"_s, u"libqt6webenginecore6"_s, u"libcurl4"_s,
          u"libsodium23"_s, u"libdeflate0"_s}) {
        const auto found = std::find_if(depends.begin(), depends.end(),
                                        [&](const QString& d) { return d.startsWith(library + u" (>= "_s); });
        EXPECT_NE(found, depends.end())
            << library.toStdString() << " in " << depends.join(u", "_s).toStdString();
    }
}

TEST_F(Package, LintianFindsNoError) {
    const ProgramRun run = RunProgram(u"lintian"_s, {u"--tag-display-limit"_s, u"0"_s, deb}, 300000);
    ASSERT_NE(run.code, -1) << "lintian did not run (scripts/install-deps.sh $(scripts/package.sh --tools))";
    ASSERT_FALSE(run.err.contains("command not found")) << run.err.toStdString();
    QStringList errors;
    for (const QByteArray& line : run.out.split('\n'))
        if (line.startsWith("E:"))
            errors.append(QString::fromUtf8(line));
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
    // lintian ends with 0 when it reports no error (warnings do not count).
    EXPECT_EQ(run.code, 0) << run.out.toStdString() << run.err.toStdString();
}

TEST_F(Package, HoldsTheProgramsAndTheirFilesInTheUsualPlaces) {
    const QString root = unpack();
    // Links, relative so that they hold in any root, and where they lead.
    const struct {
        const char* link;
        const char* target;
    } links[] = {
        {"usr/bin/kvt", "../lib/varnel-lumora/kvt"},
        {"usr/bin/lumora", "../lib/varnel-lumora/lumora"},
        {"usr/lib/varnel-lumora/kvthelp.html", "../../share/varnel-lumora/kvthelp.html"},
    };
    for (const auto& l : links) {
        const QFileInfo link(root + u'/' + QString::fromLatin1(l.link));
        EXPECT_TRUE(link.isSymLink()) << l.link;
        EXPECT_EQ(QFile::symLinkTarget(link.filePath()),
                  QDir::cleanPath(link.absolutePath() + u'/' + QString::fromLatin1(l.target)))
            << l.link;
        EXPECT_TRUE(link.exists()) << l.link << " leads nowhere";
    }
    // The program folder holds the three programs and the help page, and no test or tool.
    const QString programs = root + u'/' + kProgramFolder;
    EXPECT_EQ(EntriesUnder(programs),
              (QStringList{u"installed.txt"_s, u"kvt"_s, u"kvthelp.html"_s, u"lumora"_s, u"qzupdate"_s}));
    for (const QString& program : {u"kvt"_s, u"lumora"_s, u"qzupdate"_s})
        EXPECT_TRUE(QFileInfo(programs + u'/' + program).isExecutable()) << program.toStdString();
    EXPECT_EQ(test::ReadAll(root + u"/usr/share/varnel-lumora/kvthelp.html"_s),
              test::ReadAll(u"" LUMORA_BINARY_DIR "/bin/kvthelp.html"_s));

    // The manual pages, compressed, and what they say.
    for (const QString& page : {u"lumora"_s, u"kvt"_s}) {
        const ProgramRun man =
            RunProgram(u"gzip"_s, {u"-dc"_s, root + u"/usr/share/man/man1/"_s + page + u".1.gz"_s});
        EXPECT_EQ(man.code, 0) << page.toStdString();
        EXPECT_TRUE(man.out.startsWith(QByteArray(".TH " + page.toUpper().toUtf8() + " 1 ")))
            << page.toStdString();
    }
    const ProgramRun changelog =
        RunProgram(u"gzip"_s, {u"-dc"_s, root + u"/usr/share/doc/varnel-lumora/changelog.gz"_s});
    EXPECT_TRUE(changelog.out.startsWith("varnel-lumora (1.3.190) ")) << changelog.out.toStdString();
    EXPECT_TRUE(test::ReadAll(root + u"/usr/share/doc/varnel-lumora/copyright"_s).startsWith("Format: "));

    // The desktop entry starts kvt through PATH; the icon it names is there in every size.
    const QByteArray entry = test::ReadAll(root + u"/usr/share/applications/varnel-lumora.desktop"_s);
    EXPECT_TRUE(entry.contains("\nExec=\"kvt\"\n")) << entry.toStdString();
    EXPECT_TRUE(entry.contains("\nTryExec=kvt\n")) << entry.toStdString();
    EXPECT_TRUE(entry.contains("\nIcon=varnel-lumora\n"));
    for (const int size : kIconSizes) {
        const QImage icon(root + u"/usr/share/icons/hicolor/%1x%1/apps/varnel-lumora.png"_s.arg(size));
        EXPECT_EQ(icon.size(), QSize(size, size)) << size;
    }
    // The completion files under the names the shells look for.
    EXPECT_TRUE(test::ReadAll(root + u"/usr/share/bash-completion/completions/lumora"_s)
                    .contains("complete -F _lumora lumora"));
    EXPECT_TRUE(
        test::ReadAll(root + u"/usr/share/zsh/vendor-completions/_lumora"_s).startsWith("#compdef lumora\n"));
}

// dpkg installs the package into a root of its own (without the libraries, which that root lacks)
// and removes it again without leaving a file behind.
TEST_F(Package, DpkgInstallsAndRemovesItInAFreshRoot) {
    const QString root = folder.file(u"dpkg root"_s);
    ASSERT_TRUE(QDir().mkpath(root + u"/var/lib/dpkg/info"_s));
    ASSERT_TRUE(QDir().mkpath(root + u"/var/lib/dpkg/updates"_s));
    folder.write(u"dpkg root/var/lib/dpkg/status"_s, "");
    QStringList options{u"--root="_s + root, u"--log=/dev/null"_s, u"--force-depends"_s};
    if (::geteuid() != 0)
        options.append(u"--force-not-root"_s);

    const ProgramRun install = RunProgram(u"dpkg"_s, options + QStringList{u"--install"_s, deb});
    ASSERT_EQ(install.code, 0) << install.out.toStdString() << install.err.toStdString();
    const ProgramRun listed =
        RunProgram(u"dpkg"_s, options + QStringList{u"--listfiles"_s, u"varnel-lumora"_s});
    EXPECT_TRUE(listed.out.contains("\n/usr/lib/varnel-lumora/qzupdate\n")) << listed.out.toStdString();
    EXPECT_TRUE(QFileInfo(root + u"/usr/bin/lumora"_s).isExecutable());

    const ProgramRun remove = RunProgram(u"dpkg"_s, options + QStringList{u"--remove"_s, u"varnel-lumora"_s});
    ASSERT_EQ(remove.code, 0) << remove.out.toStdString() << remove.err.toStdString();
    QStringList left;
    for (const QString& entry : EntriesUnder(root))
        if (!entry.startsWith(u"var/lib/dpkg/"_s))
            left.append(entry);
    EXPECT_TRUE(left.isEmpty()) << left.join(u' ').toStdString();
}

TEST_F(Package, CmakeInstallPutsTheSameFilesUnderAPrefix) {
    const QString prefix = folder.file(u"prefix"_s);
    const ProgramRun install = RunProgram(
        u"cmake"_s, {u"--install"_s, u"" LUMORA_BINARY_DIR ""_s, u"--prefix"_s, prefix + u"/usr"_s});
    ASSERT_EQ(install.code, 0) << install.out.toStdString() << install.err.toStdString();
    const QString root = unpack();
    EXPECT_EQ(EntriesUnder(prefix), EntriesUnder(root));
    EXPECT_TRUE(QFileInfo(prefix + u"/usr/bin/lumora"_s).isSymLink());
}

// The programs of the unpacked package, on a data folder of the test's own.
class UnpackedPackage : public Package {
protected:
    void SetUp() override {
        Package::SetUp();
        if (HasFatalFailure())
            return;
        root = unpack();
        environment.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
        environment.insert(u"XDG_CONFIG_HOME"_s, folder.file(u"config"_s));
    }
    ProgramRun lumora(const QStringList& arguments) {
        return RunProgram(root + u"/usr/bin/lumora"_s, arguments, 180000, environment);
    }

    QString root;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
};

TEST_F(UnpackedPackage, LumoraCapturesAPageWithTheWorkerBesideIt) {
    const ProgramRun help = lumora({u"--help"_s});
    EXPECT_EQ(help.code, 0);
    EXPECT_TRUE(help.out.startsWith("Usage: lumora ")) << help.out.toStdString();

    test::LocalWebServer server;
    server.addPage("/page.html",
                   "<html><head><title>Installed</title></head><body><h1>Hello</h1></body></html>");
    ASSERT_TRUE(server.start());
    const QString data = folder.file(u"data"_s);
    ASSERT_EQ(lumora({u"--data"_s, data, u"new"_s, u"Installed"_s}).code, 0);
    ASSERT_EQ(
        lumora({u"--data"_s, data, u"add"_s, u"Installed"_s, server.url(u"/page.html"_s).toString()}).code,
        0);
    const ProgramRun update = lumora({u"--data"_s, data, u"update"_s, u"Installed"_s});
    EXPECT_EQ(update.code, 0) << update.out.toStdString() << update.err.toStdString()
                              << test::ReadAll(data + u"/TMP/qzupdate.log"_s).toStdString();
    EXPECT_GT(server.requestCount("/page.html"), 0);
    // The worker wrote the page's pictures, and they are pictures.
    QDirIterator pictures(data + u"/Projects"_s, QDir::Files, QDirIterator::Subdirectories);
    int screenshots = 0;
    while (pictures.hasNext()) {
        const QString file = pictures.next();
        if (!file.contains(u"/Screenshot/"_s))
            continue;
        ++screenshots;
        EXPECT_FALSE(QImage(file).isNull()) << file.toStdString();
    }
    EXPECT_GT(screenshots, 0);
}

TEST_F(UnpackedPackage, LumoraKeepsItsDataInTheUsersDataFolder) {
    environment.insert(u"XDG_DATA_HOME"_s, folder.file(u"xdg"_s));
    ASSERT_EQ(lumora({u"new"_s, u"Default folder"_s}).code, 0);
    EXPECT_TRUE(QFile::exists(folder.file(u"xdg/varnel-lumora/Projects/projects.dat"_s)));
    EXPECT_FALSE(QFile::exists(root + u'/' + kProgramFolder + u"/Projects"_s));
    const ProgramRun projects = lumora({u"projects"_s});
    EXPECT_TRUE(projects.out.contains("\tDefault folder\t")) << projects.out.toStdString();
}

// kvt of the package starts without a display and keeps its data in the user's data folder, not
// beside the programs, although the test (the package's files unpacked by this user, or root) may
// write there.
TEST_F(UnpackedPackage, KvtStartsHeadlessWithItsDataInTheUsersDataFolder) {
    const QString home = folder.file(u"home"_s);
    ASSERT_TRUE(QDir().mkpath(home));
    ASSERT_TRUE(QFileInfo(root + u'/' + kProgramFolder).isWritable());
    environment.insert(u"HOME"_s, home);
    environment.insert(u"XDG_DATA_HOME"_s, home + u"/data"_s);
    environment.insert(u"XDG_CONFIG_HOME"_s, home + u"/config"_s);
    environment.insert(u"XDG_CACHE_HOME"_s, home + u"/cache"_s);
    environment.remove(u"XDG_RUNTIME_DIR"_s);

    QProcess kvt;
    kvt.setProcessEnvironment(environment);
    kvt.start(root + u"/usr/bin/kvt"_s);
    ASSERT_TRUE(kvt.waitForStarted(20000));
    const QString lock = home + u"/data/varnel-lumora/"_s + kLockFile;
    const QString catalogue = home + u"/data/varnel-lumora/Projects/projects.dat"_s;
    // kvt takes the lock before it writes the catalogue: both are waited for.
    QDeadlineTimer deadline(120000);
    while (!(QFile::exists(lock) && QFile::exists(catalogue)) && kvt.state() == QProcess::Running &&
           !deadline.hasExpired())
        kvt.waitForFinished(100);
    EXPECT_TRUE(QFile::exists(lock)) << kvt.readAllStandardError().toStdString();
    EXPECT_EQ(kvt.state(), QProcess::Running) << "kvt ended: " << kvt.readAllStandardError().toStdString();
    EXPECT_TRUE(QFile::exists(catalogue));
    EXPECT_EQ(EntriesUnder(root + u'/' + kProgramFolder),
              (QStringList{u"installed.txt"_s, u"kvt"_s, u"kvthelp.html"_s, u"lumora"_s, u"qzupdate"_s}))
        << "nothing is written beside the programs";

    // A termination signal ends the window as the session's end does.
    ::kill(static_cast<pid_t>(kvt.processId()), SIGTERM);
    ASSERT_TRUE(kvt.waitForFinished(60000));
    EXPECT_EQ(kvt.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(kvt.exitCode(), 0) << kvt.readAllStandardError().toStdString();
}

} // namespace
} // namespace lumora
