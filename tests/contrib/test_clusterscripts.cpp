// The scripts that run a project's update on a cluster, without a cluster: sbatch and kubectl are
// stand-ins that write down what they were asked; the array tasks, the merge job and the pods run
// for real, with the environment the scheduler would give them, on a data folder of the test's own.
#include "common/fixedtext.h"
#include "tests/cli/lumorarunner.h"
#include "tests/support/localwebserver.h"
#include "tests/support/tempfolder.h"
#include "workbench/store/listfile.h"
#include "workbench/store/records.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <gtest/gtest.h>

namespace lumora::test {
namespace {

// LUMORA_SOURCE_DIR is a string literal joined to the slash at compile time, so the path given is
// relative to the source tree.
QString Source(const char* path) {
    return QStringLiteral(LUMORA_SOURCE_DIR "/") + QLatin1String(path);
}

// The code is -1 unless the script ended by itself, so a crash cannot be taken for an exit status.
struct ScriptRun {
    int code = -1;
    QByteArray out;
    QByteArray err;
};

// The arguments of each call of a stand-in, as it wrote them: one call a line, each argument
// ended by a unit separator.
QList<QStringList> Calls(const QByteArray& log) {
    QList<QStringList> calls;
    for (const QByteArray& line : log.split('\n')) {
        // Each call ends with a line feed, so the last piece of the split is empty and is no call.
        if (line.isEmpty())
            continue;
        QStringList args = QString::fromUtf8(line).split(QChar(0x1f));
        // The separator follows each argument, so the split leaves one empty piece too many:
        // "get", "job" and "" for two arguments. An argument holding a line feed would be read as
        // two calls.
        args.removeLast();
        calls.append(args);
    }
    return calls;
}

class LumoraClusterScripts : public ::testing::Test {
protected:
    void SetUp() override {
        // The number is in both the address and the title, so a merged record can be matched to
        // its page.
        for (int n = 0; n < 5; ++n)
            server.addPage("/page" + std::to_string(n) + ".html",
                           "<html><head><title>Page " + QByteArray::number(n) +
                               "</title></head><body><p>Page " + QByteArray::number(n) +
                               "</p></body></html>");
        server.addReply("/missing.html", Reply{404, "<html><title>Missing</title></html>"});
        ASSERT_TRUE(server.start());
        // The stand-ins: they write their arguments down and answer as the real ones would.
        standIn("sbatch", "n=$(($(wc -l < \"$STAND_IN_LOG\") + 4241))\n"
                          "echo \"${STAND_IN_ANSWER:-$n;testcluster}\"\n");
        // The manifest is saved under the number of log lines, its own call included: an apply
        // that comes first goes to .1.yaml, and one after a single get goes to .3.yaml. The get
        // answers Complete at once, so the waiting ends at the first question.
        standIn("kubectl",
                "if [ \"$1\" = apply ]; then cat > \"$STAND_IN_LOG.$(wc -l < \"$STAND_IN_LOG\").yaml\"; fi\n"
                "if [ \"$1\" = get ]; then echo Complete; fi\n");
    }
    // Writes a shell script that logs its arguments and then runs the answer. The log entry comes
    // first because the answers count the lines, their own call among them.
    void standIn(const char* name, const QByteArray& answer) {
        const QString path =
            bin.write(QLatin1String(name), "#!/bin/sh\nprintf '%s\\037' \"$@\" >> \"$STAND_IN_LOG\"\n"
                                           "printf '\\n' >> \"$STAND_IN_LOG\"\n" +
                                               answer);
        // A script found through PATH has to be executable.
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    QProcessEnvironment environment(const QList<std::pair<const char*, QString>>& extra) const {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("PATH"), bin.path() + u':' + env.value(QStringLiteral("PATH")));
        env.insert(QStringLiteral("STAND_IN_LOG"), log);
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), config.path());
        env.insert(QStringLiteral("LUMORA"), QStringLiteral(LUMORA_PROGRAM));
        env.insert(QStringLiteral("LUMORA_DATA"), data.path());
        // The tests may themselves run inside a job, whose variables would make a script take
        // itself for an array task or a pod. They are removed before the extra values go in, so
        // the ones a test sets survive.
        for (const char* name : {"SLURM_ARRAY_TASK_ID", "SLURM_ARRAY_TASK_COUNT", "SLURM_ARRAY_TASK_MIN",
                                 "SLURM_CPUS_PER_TASK", "JOB_COMPLETION_INDEX", "LUMORA_SHARDS"})
            env.remove(QLatin1String(name));
        // These go in last and so can replace anything above, as a test does with LUMORA.
        for (const auto& [name, value] : extra)
            env.insert(QLatin1String(name), value);
        return env;
    }
    // Returns once the script is running, without waiting for its end, so that several can work at
    // the same time. The assertion leaves only this function, not the test that called it.
    void start(QProcess& script, const char* path, const QStringList& args,
               const QList<std::pair<const char*, QString>>& extra = {}) const {
        script.setProcessEnvironment(environment(extra));
        // The script is handed to bash as a file, so it needs no execute permission of its own.
        script.start(QStringLiteral("bash"), QStringList{Source(path)} + args);
        ASSERT_TRUE(script.waitForStarted(10000));
        // Ends the script's standard input, so anything reading it sees the end of the file
        // instead of waiting.
        script.closeWriteChannel();
    }
    // Waits up to three minutes for a script begun with start(), then takes its status and all it
    // printed. A timeout is recorded as a failure, but the function still returns what there is.
    ScriptRun finish(QProcess& script) const {
        ScriptRun run;
        EXPECT_TRUE(script.waitForFinished(180000));
        run.code = script.exitStatus() == QProcess::NormalExit ? script.exitCode() : -1;
        run.out = script.readAllStandardOutput();
        run.err = script.readAllStandardError();
        return run;
    }
    ScriptRun run(const char* path, const QStringList& args,
                  const QList<std::pair<const char*, QString>>& extra = {}) const {
        QProcess script;
        start(script, path, args, extra);
        return finish(script);
    }
    // Creates the project "Split" and adds the pages, whose paths are separated by single spaces.
    // The addresses go in through standard input, one a line, which the argument "-" asks for. The
    // assertions leave only this function, so callers wrap it in ASSERT_NO_FATAL_FAILURE to stop
    // as well.
    void MakeProject(const QByteArray& paths) {
        const LumoraRunner lumora(data.path(), config.path());
        ASSERT_EQ(lumora.run({Arg("new"), Arg("Split")}).code, 0);
        QByteArray lines;
        for (const QByteArray& path : paths.split(' '))
            lines += server.url(QString::fromLatin1(path)).toEncoded() + '\n';
        const LumoraRun added = lumora.run({Arg("add"), Arg("Split"), Arg("-")}, lines);
        ASSERT_EQ(added.code, 0) << added.err.toStdString();
    }
    // Reads the list straight from the data folder, so the check does not depend on the program's
    // own output. The one project of a test is in folder 00000000.
    RecordList urls() const {
        RecordList list;
        EXPECT_TRUE(LoadList(data.file(QStringLiteral("Projects/00000000/urls.dat")), list));
        return list;
    }

    LocalWebServer server;
    TempFolder data;
    TempFolder config;
    TempFolder bin;
    TempFolder logs;
    // Has to stay below logs: members are initialised in the order they are declared, and this one
    // uses that folder.
    QString log = logs.write(QStringLiteral("calls"), {});
};

TEST_F(LumoraClusterScripts, SubmitSendsTheArrayAndAMergeThatWaitsForIt) {
    ScriptRun submit =
        run("contrib/slurm/submit.sh", {Arg("My project"), Arg("3"), Arg("--threads"), Arg("2")});
    ASSERT_EQ(submit.code, 0) << submit.err.toStdString();
    EXPECT_EQ(submit.out, "update of \"My project\": array job 4242 (3 shards), merge job 4243\n");
    const QList<QStringList> calls = Calls(ReadAll(log));
    ASSERT_EQ(calls.size(), 2);
    // Three shards are the indexes 0 to 2. The options after the count are passed on to the array
    // tasks; the merge does not get them.
    EXPECT_EQ(calls[0], (QStringList{Arg("--parsable"), Arg("--array=0-2"),
                                     Source("contrib/slurm/lumora-update.sbatch"), Arg("My project"),
                                     Arg("--threads"), Arg("2")}));
    // With afterany the merge starts once all tasks have ended, failed ones included, so what the
    // others fetched is still merged. It is given the shard count in place of the options.
    EXPECT_EQ(calls[1],
              (QStringList{Arg("--parsable"), Arg("--dependency=afterany:4242"),
                           Source("contrib/slurm/lumora-merge.sbatch"), Arg("My project"), Arg("3")}));

    // Bad input submits nothing; an array without a job id gets no merge.
    for (const char* count : {"0", "-1", "two", "03"}) {
        submit = run("contrib/slurm/submit.sh", {Arg("P"), Arg(count)});
        // "03" is refused too, although it could be read as 3.
        EXPECT_EQ(submit.code, 2) << count;
        EXPECT_TRUE(submit.err.contains("whole number")) << submit.err.toStdString();
    }
    EXPECT_EQ(run("contrib/slurm/submit.sh", {Arg("P")}).code, 2);
    EXPECT_EQ(Calls(ReadAll(log)).size(), 2);
    submit = run("contrib/slurm/submit.sh", {Arg("P"), Arg("2")},
                 {{"STAND_IN_ANSWER", Arg("sbatch: error: denied")}});
    EXPECT_EQ(submit.code, 1);
    EXPECT_TRUE(submit.err.contains("no job id")) << submit.err.toStdString();
    // One call more than before: the array was tried and no merge followed.
    EXPECT_EQ(Calls(ReadAll(log)).size(), 3);
}

// Two array tasks numbered from 1, as --array=1-2 numbers them, at once; then the merge job.
TEST_F(LumoraClusterScripts, ArrayTasksAndTheMergeJobUpdateTheProject) {
    ASSERT_NO_FATAL_FAILURE(MakeProject("/page0.html /page1.html /page2.html /page3.html /page4.html"));
    // The environment holds no array variables here, so the task cannot know its shard and must
    // stop before touching the project.
    const ScriptRun outside = run("contrib/slurm/lumora-update.sbatch", {Arg("Split")});
    EXPECT_EQ(outside.code, 2);
    EXPECT_TRUE(outside.err.contains("not a task of a job array")) << outside.err.toStdString();

    // Both are started before either is waited for, so the two shards work in the same data folder
    // at the same time.
    QProcess tasks[2];
    for (int id = 1; id <= 2; ++id)
        start(tasks[id - 1], "contrib/slurm/lumora-update.sbatch", {Arg("Split")},
              {{"SLURM_ARRAY_TASK_ID", QString::number(id)},
               {"SLURM_ARRAY_TASK_MIN", Arg("1")},
               {"SLURM_ARRAY_TASK_COUNT", Arg("2")},
               {"SLURM_CPUS_PER_TASK", Arg("2")}});
    for (int k = 0; k < 2; ++k) {
        const ScriptRun task = finish(tasks[k]);
        EXPECT_EQ(task.code, 0) << task.err.toStdString();
        // The shard is the task's id less the lowest id: tasks 1 and 2 become shards 0/2 and 1/2.
        EXPECT_TRUE(task.out.contains(QStringLiteral("shard %1/2 of \"Split\"").arg(k).toUtf8()))
            << task.out.toStdString();
        RecordList results;
        EXPECT_TRUE(
            LoadList(data.file(QStringLiteral("Projects/00000000/Shards/%1-of-2.dat").arg(k)), results));
        // Five pages over two shards leave three for the first and two for the second.
        EXPECT_EQ(results.size(), k == 0 ? 3 : 2);
    }

    const ScriptRun merge = run("contrib/slurm/lumora-merge.sbatch", {Arg("Split"), Arg("2")});
    EXPECT_EQ(merge.code, 0) << merge.err.toStdString();
    // The merge takes the shards' results into the project and then clears them away, so they
    // cannot be merged twice.
    EXPECT_FALSE(QFileInfo::exists(data.file(QStringLiteral("Projects/00000000/Shards"))));
    const RecordList records = urls();
    ASSERT_EQ(records.size(), 5);
    for (int n = 0; n < 5; ++n) {
        // Record n still belongs to page n, so the merge kept the order of the list although two
        // tasks fetched the pages.
        EXPECT_EQ(TrimValue(ReadUrlField(records[n], UrlField::PageTitle)), "Page " + QByteArray::number(n));
        EXPECT_EQ(ReadUrlFlag(records[n], UrlFlag::OutcomeDigit), '7');
    }
}

TEST_F(LumoraClusterScripts, APodRunsItsShardAndSubmitAppliesBothJobs) {
    ASSERT_NO_FATAL_FAILURE(MakeProject("/page0.html /missing.html"));
    // Without an index and a shard count the pod has no shard to run, which is status 2.
    EXPECT_EQ(run("contrib/kubernetes/lumora-shard.sh", {Arg("Split")}).code, 2);
    // The missing page fails: the pod is still done, and its result waits for the merge.
    const ScriptRun pod = run("contrib/kubernetes/lumora-shard.sh", {Arg("00000000")},
                              {{"JOB_COMPLETION_INDEX", Arg("0")}, {"LUMORA_SHARDS", Arg("1")}});
    EXPECT_EQ(pod.code, 0) << pod.err.toStdString();
    EXPECT_TRUE(pod.out.contains("some pages failed")) << pod.out.toStdString();
    RecordList results;
    EXPECT_TRUE(LoadList(data.file(QStringLiteral("Projects/00000000/Shards/0-of-1.dat")), results));
    // The page that failed has a result as well, so the merge learns of it.
    EXPECT_EQ(results.size(), 2);
    // A shard stopped with SIGTERM (status 143) has saved what it had: the pod is done as well;
    // any other status, a data folder in use (3), fails the pod so that it is tried again.
    for (const auto& [status, podStatus] : {std::pair{143, 0}, std::pair{3, 3}}) {
        // A program that does nothing but exit with the wanted status, so the script's handling of
        // it is tested without a real signal or a busy folder.
        const QString lumora = bin.write(QStringLiteral("lumora-%1").arg(status),
                                         "#!/bin/sh\nexit " + QByteArray::number(status) + "\n");
        QFile::setPermissions(lumora, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        const ScriptRun ended =
            run("contrib/kubernetes/lumora-shard.sh", {Arg("00000000")},
                {{"JOB_COMPLETION_INDEX", Arg("0")}, {"LUMORA_SHARDS", Arg("1")}, {"LUMORA", lumora}});
        EXPECT_EQ(ended.code, podStatus) << status << ": " << ended.err.toStdString();
        // The message belongs to the stopped shard alone; with status 3 nothing may claim that
        // results were kept.
        EXPECT_EQ(ended.out.contains("results so far are kept"), status == 143) << ended.out.toStdString();
    }

    // Zero seconds between the questions keeps the test from sleeping while the script polls.
    const ScriptRun submit =
        run("contrib/kubernetes/submit.sh",
            {Arg("00000000"), Arg("2"), Arg("registry.example/lumora:1.3"), Arg("lumora-data")},
            {{"LUMORA_POLL_SECONDS", Arg("0")}});
    ASSERT_EQ(submit.code, 0) << submit.err.toStdString();
    const QList<QStringList> calls = Calls(ReadAll(log));
    // The order is the point: the merge job is applied only after the update job was asked about
    // and found complete.
    ASSERT_EQ(calls.size(), 3);
    EXPECT_EQ(calls[0], (QStringList{Arg("apply"), Arg("-f"), Arg("-")}));
    EXPECT_EQ(calls[1].mid(0, 2), (QStringList{Arg("get"), Arg("job")}));
    EXPECT_EQ(calls[2], (QStringList{Arg("apply"), Arg("-f"), Arg("-")}));
    const QByteArray update = ReadAll(log + QStringLiteral(".1.yaml"));
    const QByteArray merge = ReadAll(log + QStringLiteral(".3.yaml"));
    // A leftover placeholder, a word in capitals between two @ signs, would mean that the script
    // did not fill in its template.
    for (const QByteArray& job : {update, merge}) {
        EXPECT_FALSE(QString::fromUtf8(job).contains(QRegularExpression(QStringLiteral("@[A-Z]+@"))))
            << job.toStdString();
        EXPECT_TRUE(job.contains("image: registry.example/lumora:1.3")) << job.toStdString();
        EXPECT_TRUE(job.contains("claimName: lumora-data"));
    }
    // An indexed job gives each pod its JOB_COMPLETION_INDEX, which lumora-shard.sh needs to pick
    // its shard.
    EXPECT_TRUE(update.contains("completionMode: Indexed"));
    // The line feed is part of the match, so that 20 would not pass for 2.
    EXPECT_TRUE(update.contains("completions: 2\n"));
    EXPECT_TRUE(update.contains("lumora-shard.sh\", \"00000000\"]"));
    EXPECT_TRUE(merge.contains("\"merge\", \"00000000\", \"--shards\", \"2\"]")) << merge.toStdString();
    // The project name stands between double quotes in the manifest, so a name with quotes of its
    // own is refused.
    EXPECT_EQ(run("contrib/kubernetes/submit.sh", {Arg("My \"project\""), Arg("2"), Arg("i"), Arg("c")}).code,
              2);
}

TEST(LumoraContribScripts, PassShellcheck) {
    const QString shellcheck = QStandardPaths::findExecutable(QStringLiteral("shellcheck"));
    // A missing tool fails the test instead of skipping it, so the scripts cannot go unchecked
    // unnoticed.
    ASSERT_FALSE(shellcheck.isEmpty()) << "shellcheck is missing: scripts/install-deps.sh installs it";
    QProcess check;
    check.start(shellcheck,
                {Source("contrib/slurm/lumora-update.sbatch"), Source("contrib/slurm/lumora-merge.sbatch"),
                 Source("contrib/slurm/submit.sh"), Source("contrib/kubernetes/lumora-shard.sh"),
                 Source("contrib/kubernetes/submit.sh"), Source("tests/cluster/slurmnode.sh")});
    ASSERT_TRUE(check.waitForFinished(60000));
    // shellcheck exits with 0 only when it has nothing to report; its findings are on standard
    // output and become the failure's message.
    EXPECT_EQ(check.exitCode(), 0) << check.readAllStandardOutput().toStdString();
}

} // namespace
} // namespace lumora::test
