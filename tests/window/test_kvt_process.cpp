#include "tests/support/tempfolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTest>
#include <csignal>
#include <gtest/gtest.h>

namespace lumora::test {
namespace {

// A portable install in a scratch folder: kvt copied there, so its data folder is that folder.
class KvtProcess : public ::testing::Test {
protected:
    void SetUp() override {
        program = folder.file(QStringLiteral("kvt"));
        ASSERT_TRUE(QFile::copy(QStringLiteral(KVT_PROGRAM), program));
    }

    void start(QProcess& process) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), config.path());
        process.setProcessEnvironment(env);
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.start(program, {});
        ASSERT_TRUE(process.waitForStarted(10000));
    }

    TempFolder folder;
    TempFolder config;
    QString program;
};

TEST_F(KvtProcess, SecondInstanceEndsAtOnceAndSigtermShutsDownInOrder) {
    QProcess first;
    start(first);
    const QString tmp = folder.file(QStringLiteral("TMP"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFileInfo(tmp).isDir(); }, 20000));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return QFile::exists(folder.file(QStringLiteral("Projects/projects.dat"))); }, 20000));
    folder.write(QStringLiteral("TMP/Clip/clip.dat"), "clipped");

    QProcess second;
    start(second);
    ASSERT_TRUE(second.waitForFinished(10000));
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_EQ(first.state(), QProcess::Running);

    ::kill(static_cast<pid_t>(first.processId()), SIGTERM);
    ASSERT_TRUE(first.waitForFinished(20000));
    EXPECT_EQ(first.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(first.exitCode(), 0);

    EXPECT_TRUE(QFileInfo(tmp).isDir());
    EXPECT_TRUE(QDir(tmp).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden));
    const QByteArray ini = ReadAll(folder.file(QStringLiteral("kvt.ini")));
    EXPECT_TRUE(ini.contains("[Window]")) << ini.toStdString();
    EXPECT_TRUE(ini.contains("Width=775")) << ini.toStdString();
    EXPECT_TRUE(ini.contains("Height=552")) << ini.toStdString();
    EXPECT_TRUE(ini.contains("ShowMode=1")) << ini.toStdString();

    // The lock went with the process: a new start runs again.
    QProcess third;
    start(third);
    QTest::qWait(1500);
    EXPECT_EQ(third.state(), QProcess::Running);
    third.terminate();
    EXPECT_TRUE(third.waitForFinished(20000));
}

} // namespace
} // namespace lumora::test
