#pragma once

#include "tests/support/tempfolder.h"

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QProcess>
#include <QStringList>

namespace lumora::test {

// A command-line argument written in a test.
inline QString Arg(const char* text) {
    return QString::fromUtf8(text);
}

// What one run of the real lumora left.
struct LumoraRun {
    int code = -1;
    QByteArray out;
    QByteArray err;
};

// Runs the real lumora on a scratch data folder with a scratch configuration folder.
class LumoraRunner {
public:
    LumoraRunner(const QString& dataFolder, const QString& configFolder)
        : dataFolder_(dataFolder), configFolder_(configFolder) {}

    // --data is put first; input goes to stdin, which is then closed.
    LumoraRun run(const QStringList& args, const QByteArray& input = {}, int timeoutMs = 180000) const;
    // Starts it and returns at once; stdin is closed.
    void start(QProcess& process, const QStringList& args) const;
    void prepare(QProcess& process, const QStringList& args) const;
    // What lumora runs in: the offscreen platform and the scratch configuration folder. A kvt
    // started beside it is given the same.
    QProcessEnvironment environment() const;

private:
    QString dataFolder_;
    QString configFolder_;
};

// Checks one JSON line against the types and fields of docs/lumora-json.md.
void ExpectSchema(const QJsonObject& line);

// True when the process holds an flock on the file, as /proc/locks lists it
// ("1: FLOCK  ADVISORY  WRITE <pid> <major>:<minor>:<inode> 0 EOF"); with a kind, only one of that
// kind: "WRITE" (exclusive) or "READ" (shared).
bool HoldsFlock(qint64 pid, const QString& file, const QByteArray& kind = {});

// The JSON objects of the lines, each checked to be one object of the schema.
QList<QJsonObject> JsonLines(const QByteArray& out);

} // namespace lumora::test
