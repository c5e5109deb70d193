// A project's update on a real scheduler: a one-node Slurm cluster of this host, started for the
// test in a folder of its own, runs contrib/slurm/submit.sh's job array and merge job with the real
// lumora and qzupdate over pages served on 127.0.0.1. The merged project must be what one whole
// update of a copy of it gives.
#include "common/fixedtext.h"
#include "tests/cli/datafolders.h"
#include "tests/cli/lumorarunner.h"
#include "tests/support/localwebserver.h"
#include "tests/support/tempfolder.h"
#include "workbench/store/listfile.h"
#include "workbench/store/records.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QThread>
#include <gtest/gtest.h>
#include <iostream>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace lumora::test {
namespace {

QString Source(const char* path) {
    return QStringLiteral(LUMORA_SOURCE_DIR "/") + QLatin1String(path);
}

// A TCP port on 127.0.0.1 that nothing listens on now.
int FreePort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof(address);
    int port = 0;
    if (fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr*>(&address), size) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) == 0)
        port = ntohs(address.sin_port);
    if (fd >= 0)
        ::close(fd);
    return port;
}

// What the daemons wrote, for a failure's message.
std::string Logs(const QString& folder) {
    std::string text;
    for (const char* name : {"slurmctld.log", "slurmd.log", "munged.log"}) {
        const QByteArray log = ReadAll(folder + u'/' + QLatin1String(name));
        text += std::string("== ") + name + "\n" + log.right(3000).toStdString() + "\n";
    }
    return text;
}

// The cluster: munged, slurmctld and slurmd of this host, all in one folder; they end with the
// object, whatever the test did meanwhile.
class SlurmNode {
public:
    SlurmNode() = default;
    SlurmNode(const SlurmNode&) = delete;
    SlurmNode& operator=(const SlurmNode&) = delete;
    ~SlurmNode() {
        if (started_)
            script({Arg("stop"), folder_.path()});
    }

    // An empty text when the node takes jobs, else what went wrong.
    std::string start() {
        started_ = true;
        const auto [code, output] =
            script({Arg("start"), folder_.path(), QString::number(FreePort()), QString::number(FreePort())});
        if (code == 0)
            return {};
        return "slurmnode.sh start ended with " + std::to_string(code) + ":\n" + output.toStdString() +
               Logs(folder_.path());
    }
    QString config() const { return folder_.file(QStringLiteral("slurm.conf")); }
    QString folder() const { return folder_.path(); }

    // Runs a Slurm command against the node.
    QByteArray command(const QString& program, const QStringList& args) const {
        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("SLURM_CONF"), config());
        process.setProcessEnvironment(env);
        process.start(program, args);
        process.waitForFinished(60000);
        return process.readAllStandardOutput();
    }

private:
    std::pair<int, QByteArray> script(const QStringList& args) const {
        QProcess process;
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start(QStringLiteral("bash"), QStringList{Source("tests/cluster/slurmnode.sh")} + args);
        if (!process.waitForFinished(180000)) {
            process.kill();
            process.waitForFinished();
            return {-1, process.readAll()};
        }
        return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1, process.readAll()};
    }

    TempFolder folder_;
    bool started_ = false;
};

// One job's record as `scontrol show job -o` prints it: "JobId=12 ... JobState=COMPLETED ...".
QString JobValue(const QString& line, const QString& name) {
    const QRegularExpression pattern(QStringLiteral("(?:^| )%1=(\\S*)").arg(name));
    return pattern.match(line).captured(1);
}

bool Ended(const QString& state) {
    return !state.isEmpty() && state != u"PENDING" && state != u"RUNNING" && state != u"CONFIGURING" &&
           state != u"COMPLETING" && state != u"SUSPENDED" && state != u"REQUEUED";
}

class SlurmUpdate : public ::testing::Test {
protected:
    void SetUp() override {
        if (::geteuid() != 0)
            GTEST_SKIP() << "slurmd runs as root only";
        for (const char* program : {"munged", "slurmctld", "slurmd", "sbatch", "scontrol"})
            ASSERT_FALSE(QStandardPaths::findExecutable(QLatin1String(program), {QStringLiteral("/usr/sbin"),
                                                                                 QStringLiteral("/usr/bin")})
                             .isEmpty())
                << program << " is missing: scripts/install-deps.sh installs it";
        for (int n = 0; n < kPages; ++n) {
            const std::string path = "/page" + std::to_string(n) + ".html";
            if (n % 13 == 5)
                server.addReply(
                    path, Reply{404, "<html><title>Missing " + QByteArray::number(n) + "</title></html>"});
            else
                server.addPage(path, "<html><head><title>Page " + QByteArray::number(n) +
                                         "</title></head><body><h1>Page " + QByteArray::number(n) +
                                         "</h1></body></html>");
        }
        ASSERT_TRUE(server.start());
        const std::string failure = node.start();
        ASSERT_TRUE(failure.empty()) << failure;
    }

    // The environment of submit.sh, which sbatch hands on to the jobs.
    QProcessEnvironment environment() const {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const QString& name : env.keys()) {
            if (name.startsWith(u"SLURM_") || name.startsWith(u"SBATCH_"))
                env.remove(name);
        }
        env.insert(QStringLiteral("SLURM_CONF"), node.config());
        // The scripts ask for 4G a task; a small machine's node has less, and this node does not
        // count memory.
        env.insert(QStringLiteral("SBATCH_MEM_PER_NODE"), QStringLiteral("1G"));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), config.path());
        env.insert(QStringLiteral("LUMORA"), QStringLiteral(LUMORA_PROGRAM));
        env.insert(QStringLiteral("LUMORA_DATA"), data.path());
        return env;
    }

    // The job's records (one per array task), once all have ended; empty after the limit.
    QStringList waitForJob(const QString& id, int limitMs) const {
        const QDeadlineTimer deadline(limitMs);
        while (!deadline.hasExpired()) {
            const QStringList lines =
                QString::fromUtf8(
                    node.command(QStringLiteral("scontrol"), {Arg("show"), Arg("job"), Arg("-o"), id}))
                    .split(u'\n', Qt::SkipEmptyParts);
            if (!lines.isEmpty() && std::all_of(lines.begin(), lines.end(), [](const QString& line) {
                    return Ended(JobValue(line, QStringLiteral("JobState")));
                }))
                return lines;
            QThread::msleep(500);
        }
        return {};
    }

    static constexpr int kPages = 40;
    static constexpr int kShards = 4;
    LocalWebServer server;
    SlurmNode node;
    TempFolder data;
    TempFolder config;
    TempFolder jobs;
};

TEST_F(SlurmUpdate, TheArrayAndItsMergeGiveWhatAWholeUpdateGives) {
    const LumoraRunner lumora(data.path(), config.path());
    ASSERT_EQ(lumora.run({Arg("new"), Arg("Cluster")}).code, 0);
    QByteArray addresses;
    for (int n = 0; n < kPages; ++n)
        addresses += server.url(QStringLiteral("/page%1.html").arg(n)).toEncoded() + '\n';
    const LumoraRun added = lumora.run({Arg("add"), Arg("Cluster"), Arg("-")}, addresses);
    ASSERT_EQ(added.code, 0) << added.err.toStdString();
    TempFolder whole;
    ASSERT_NO_FATAL_FAILURE(CopyDataFolder(data.path(), whole.path()));

    // The whole update of the copy, first: beside the array's tasks a machine of two cores would
    // run three times the workers it has cores for.
    const LumoraRunner wholeRunner(whole.path(), config.path());
    const LumoraRun wholeRun =
        wholeRunner.run({Arg("update"), Arg("Cluster"), Arg("--threads"), Arg("4")}, {}, 600000);
    EXPECT_EQ(wholeRun.code, 1) << wholeRun.err.toStdString(); // the missing pages

    QProcess submit;
    submit.setProcessEnvironment(environment());
    submit.setWorkingDirectory(jobs.path());
    submit.start(QStringLiteral("bash"),
                 {Source("contrib/slurm/submit.sh"), Arg("Cluster"), QString::number(kShards)});
    ASSERT_TRUE(submit.waitForFinished(60000));
    const QString out = QString::fromUtf8(submit.readAllStandardOutput());
    ASSERT_EQ(submit.exitCode(), 0) << submit.readAllStandardError().toStdString();
    const QRegularExpressionMatch ids =
        QRegularExpression(
            QStringLiteral("^update of \"Cluster\": array job (\\d+) \\(4 shards\\), merge job (\\d+)\n$"))
            .match(out);
    ASSERT_TRUE(ids.hasMatch()) << out.toStdString();
    const QString array = ids.captured(1);
    const QString merge = ids.captured(2);

    const QStringList mergeJob = waitForJob(merge, 600000);
    ASSERT_EQ(mergeJob.size(), 1) << "the merge job did not end\n" << Logs(node.folder());
    const QString mergeLog = jobs.file(QStringLiteral("lumora-merge-%1.log").arg(merge));
    EXPECT_EQ(JobValue(mergeJob[0], QStringLiteral("JobState")), QStringLiteral("COMPLETED"))
        << ReadAll(mergeLog).toStdString();
    EXPECT_EQ(JobValue(mergeJob[0], QStringLiteral("ExitCode")), QStringLiteral("0:0"));
    // Every task ran its own shard: the ones with a missing page end with status 1, as lumora
    // update does.
    const QStringList tasks = waitForJob(array, 10000);
    ASSERT_EQ(tasks.size(), kShards);
    QSet<QString> shards;
    for (const QString& task : tasks) {
        const QString id = JobValue(task, QStringLiteral("ArrayTaskId"));
        const QByteArray log = ReadAll(jobs.file(QStringLiteral("lumora-update-%1_%2.log").arg(array, id)));
        EXPECT_TRUE(log.contains(QStringLiteral("shard %1/4 of \"Cluster\"").arg(id).toUtf8()))
            << log.toStdString();
        const QString exit = JobValue(task, QStringLiteral("ExitCode"));
        EXPECT_TRUE(exit == u"0:0" || exit == u"1:0") << exit.toStdString() << "\n" << log.toStdString();
        shards.insert(id);
        // The merge waited for every task (times in ISO form, to the second).
        EXPECT_GE(JobValue(mergeJob[0], QStringLiteral("StartTime")),
                  JobValue(task, QStringLiteral("EndTime")))
            << task.toStdString();
    }
    EXPECT_EQ(shards, (QSet<QString>{Arg("0"), Arg("1"), Arg("2"), Arg("3")}));
    // What the runs said, for a capture that came out differently.
    std::string said = "== whole update\n" + wholeRun.err.toStdString();
    for (const QString& log : QDir(jobs.path()).entryList(QDir::Files))
        said += "== " + log.toStdString() + "\n" + ReadAll(jobs.file(log)).toStdString();

    const QString project = data.file(QStringLiteral("Projects/00000000/"));
    EXPECT_FALSE(QFileInfo::exists(project + u"Shards"));
    EXPECT_TRUE(ReadAll(project + u"preview1.html").contains("Page 7"));
    const QMap<QByteArray, QByteArray> merged = ByKey(LoadRecords(project + u"urls.dat"));
    const QMap<QByteArray, QByteArray> updatedWhole =
        ByKey(LoadRecords(whole.file(QStringLiteral("Projects/00000000/urls.dat"))));
    ASSERT_EQ(merged.size(), kPages);
    ASSERT_EQ(merged.keys(), updatedWhole.keys());
    int captured = 0;
    for (const QByteArray& key : merged.keys()) {
        SCOPED_TRACE(key.toStdString());
        const bool shot = ExpectSameUpdate(merged[key], data.path(), updatedWhole[key], whole.path());
        if (Field(merged[key], UrlField::HttpStatus) == "200") {
            EXPECT_TRUE(shot);
            ++captured;
        }
    }
    EXPECT_EQ(captured, kPages - 3); // pages 5, 18 and 31 are missing
    if (HasFailure())
        std::cerr << said;
}

} // namespace
} // namespace lumora::test
