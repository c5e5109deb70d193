#include "tests/cli/lumorarunner.h"

#include <QFile>
#include <QJsonDocument>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace lumora::test {

void LumoraRunner::prepare(QProcess& process, const QStringList& args) const {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), configFolder_);
    process.setProcessEnvironment(env);
    process.setProgram(QStringLiteral(LUMORA_PROGRAM));
    process.setArguments(QStringList{QStringLiteral("--data"), dataFolder_} + args);
}

void LumoraRunner::start(QProcess& process, const QStringList& args) const {
    prepare(process, args);
    process.start();
    ASSERT_TRUE(process.waitForStarted(10000));
    process.closeWriteChannel();
}

LumoraRun LumoraRunner::run(const QStringList& args, const QByteArray& input, int timeoutMs) const {
    QProcess process;
    prepare(process, args);
    process.start();
    LumoraRun result;
    if (!process.waitForStarted(10000)) {
        ADD_FAILURE() << "lumora did not start";
        return result;
    }
    // Written in pieces while the output is read, so that neither side fills its pipe.
    qsizetype written = 0;
    while (written < input.size()) {
        const qint64 n =
            process.write(input.constData() + written, std::min<qsizetype>(input.size() - written, 1 << 20));
        if (n < 0)
            break;
        written += n;
        process.waitForBytesWritten(timeoutMs);
        result.out += process.readAllStandardOutput();
        result.err += process.readAllStandardError();
        if (process.state() != QProcess::Running)
            break;
    }
    process.closeWriteChannel();
    if (!process.waitForFinished(timeoutMs)) {
        ADD_FAILURE() << "lumora did not finish: " << args.join(u' ').toStdString();
        process.kill();
        process.waitForFinished();
    }
    result.out += process.readAllStandardOutput();
    result.err += process.readAllStandardError();
    result.code = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    return result;
}

bool HoldsFlock(qint64 pid, const QString& file, const QByteArray& kind) {
    struct stat info {};
    if (::stat(QFile::encodeName(file).constData(), &info) != 0)
        return false;
    QFile locks(QStringLiteral("/proc/locks"));
    if (!locks.open(QIODevice::ReadOnly))
        return false;
    const QByteArray inode = ':' + QByteArray::number(quint64(info.st_ino));
    for (const QByteArray& line : locks.readAll().split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() > 5 && fields[1] == "FLOCK" && (kind.isEmpty() || fields[3] == kind) &&
            fields[4] == QByteArray::number(pid) && fields[5].endsWith(inode))
            return true;
    }
    return false;
}

QList<QJsonObject> JsonLines(const QByteArray& out) {
    QList<QJsonObject> objects;
    for (const QByteArray& line : out.split('\n')) {
        if (line.isEmpty())
            continue;
        QJsonParseError error;
        const QJsonDocument document = QJsonDocument::fromJson(line, &error);
        EXPECT_EQ(error.error, QJsonParseError::NoError) << line.toStdString();
        EXPECT_TRUE(document.isObject()) << line.toStdString();
        objects.append(document.object());
    }
    return objects;
}

} // namespace lumora::test
