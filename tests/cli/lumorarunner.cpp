/*
 * Runs the real lumora in a scratch setting and checks its output and the file locks it holds.
 * Both start and run go through prepare; run then feeds stdin, gathers both output streams and
 * returns at the end, while start leaves the running process to its caller. The output of a run
 * can go to JsonLines, which parses it line by line and has ExpectSchema hold each object against
 * a table of types and fields. Failures to start, to finish or to match are reported to the test
 * framework, so a test must be running.
 */
#include "tests/cli/lumorarunner.h"

#include <QDateTime>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMap>
#include <QRegularExpression>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace lumora::test {

// Begins with the environment of the test itself, so that things like PATH stay, and replaces just
// the two values that would tie a run to a display or to the user's own configuration.
QProcessEnvironment LumoraRunner::environment() const {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), configFolder_);
    return env;
}

// Sets everything but starts nothing, so a caller can still change the process before starting it.
// LUMORA_PROGRAM has to be a string literal that the build defines.
void LumoraRunner::prepare(QProcess& process, const QStringList& args) const {
    process.setProcessEnvironment(environment());
    process.setProgram(QStringLiteral(LUMORA_PROGRAM));
    process.setArguments(QStringList{QStringLiteral("--data"), dataFolder_} + args);
}

// The caller owns the process and must keep it alive, since destroying a QProcess kills what it
// runs. A failed ASSERT leaves only this function, so the test itself goes on.
void LumoraRunner::start(QProcess& process, const QStringList& args) const {
    prepare(process, args);
    process.start();
    ASSERT_TRUE(process.waitForStarted(10000));
    // Gives the program end of file on stdin, so that a read there returns and does not wait.
    process.closeWriteChannel();
}

LumoraRun LumoraRunner::run(const QStringList& args, const QByteArray& input, int timeoutMs) const {
    QProcess process;
    prepare(process, args);
    process.start();
    // The code is -1 from the start, which is what a caller sees when the program could not be
    // started.
    LumoraRun result;
    if (!process.waitForStarted(10000)) {
        ADD_FAILURE() << "lumora did not start";
        return result;
    }
    // Written in pieces while the output is read, so that neither side fills its pipe.
    qsizetype written = 0;
    // Pieces are at most 1 << 20 bytes: an input of 2,500,000 bytes goes in two pieces of
    // 1,048,576 and one of 402,848. With no input the loop is skipped and all output is read after
    // the end.
    while (written < input.size()) {
        const qint64 n =
            process.write(input.constData() + written, std::min<qsizetype>(input.size() - written, 1 << 20));
        if (n < 0)
            break;
        written += n;
        // The timeout counts for each wait anew, not for the run as a whole.
        process.waitForBytesWritten(timeoutMs);
        result.out += process.readAllStandardOutput();
        result.err += process.readAllStandardError();
        if (process.state() != QProcess::Running)
            break;
    }
    // A program that reads stdin to its end would wait forever without this. Qt closes the channel
    // only after the data still buffered has been written.
    process.closeWriteChannel();
    if (!process.waitForFinished(timeoutMs)) {
        ADD_FAILURE() << "lumora did not finish: " << args.join(u' ').toStdString();
        // The second wait lets QProcess take note of the end, so that the exit status read below
        // is that of the killed process.
        process.kill();
        process.waitForFinished();
    }
    result.out += process.readAllStandardOutput();
    result.err += process.readAllStandardError();
    // A process that crashed or was killed has no exit code of its own. It gets -1, which a normal
    // exit on Unix, from 0 to 255, cannot give.
    result.code = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    return result;
}

namespace {

// Time has no JSON type of its own: it is a string that must also pass IsIsoTime.
enum class Kind { String, Number, Boolean, Time, Array };
struct Field {
    const char* name;
    Kind kind;
    // Allows the value null, not a missing field; ExpectSchema wants every listed name present.
    bool nullable;
};

// Every field of every type, as docs/lumora-json.md gives them.
const QMap<QString, QList<Field>>& Schema() {
    // Keyed by the value of "type" and built once, on the first call, so the returned reference
    // stays valid. Fields that hold only for some lines of a type, such as those of a merge
    // summary, are checked in ExpectSchema.
    static const QMap<QString, QList<Field>> schema = {
        {QStringLiteral("project"),
         {{"type", Kind::String, false},
          {"command", Kind::String, false},
          {"project", Kind::String, false},
          {"key", Kind::String, false},
          {"title", Kind::String, false},
          {"description", Kind::String, false},
          {"created", Kind::Time, true},
          {"updated", Kind::Time, true},
          {"urls", Kind::Number, true}}},
        {QStringLiteral("url"),
         {{"type", Kind::String, false},
          {"command", Kind::String, false},
          {"project", Kind::String, false},
          {"key", Kind::String, false},
          {"url", Kind::String, false},
          {"title", Kind::String, false},
          {"outcome", Kind::String, false},
          {"status", Kind::Number, true},
          {"statusText", Kind::String, true},
          {"created", Kind::Time, true},
          {"updated", Kind::Time, true},
          {"failed", Kind::Boolean, false},
          {"error", Kind::String, true},
          {"file", Kind::String, true}}},
        {QStringLiteral("summary"),
         {{"type", Kind::String, false},
          {"command", Kind::String, false},
          {"project", Kind::String, false},
          {"total", Kind::Number, false},
          {"done", Kind::Number, false},
          {"failed", Kind::Number, false},
          {"skipped", Kind::Number, false},
          {"skippedWhy", Kind::String, true},
          {"stopped", Kind::Boolean, false},
          {"urls", Kind::Number, false},
          {"seconds", Kind::Number, false},
          {"changed", Kind::Number, true}}},
        {QStringLiteral("change"),
         {{"type", Kind::String, false},
          {"command", Kind::String, false},
          {"project", Kind::String, false},
          {"key", Kind::String, false},
          {"url", Kind::String, false},
          {"title", Kind::String, false},
          {"captured", Kind::Time, true},
          {"textAdded", Kind::Number, false},
          {"textRemoved", Kind::Number, false},
          {"imageChange", Kind::Number, false},
          {"regions", Kind::Array, false}}},
        {QStringLiteral("capture"),
         {{"type", Kind::String, false},
          {"command", Kind::String, false},
          {"project", Kind::String, false},
          {"key", Kind::String, false},
          {"url", Kind::String, false},
          {"current", Kind::Boolean, false},
          {"captured", Kind::Time, true},
          {"status", Kind::Number, true},
          {"statusText", Kind::String, true},
          {"title", Kind::String, false},
          {"folder", Kind::String, true},
          {"textAdded", Kind::Number, true},
          {"textRemoved", Kind::Number, true},
          {"imageChange", Kind::Number, true},
          {"regions", Kind::Array, true}}},
        {QStringLiteral("review"),
         {{"type", Kind::String, false},
          {"command", Kind::String, false},
          {"project", Kind::String, false},
          {"style", Kind::String, false},
          {"file", Kind::String, false},
          {"files", Kind::Array, false}}},
        {QStringLiteral("shard"),
         {{"type", Kind::String, false},
          {"command", Kind::String, false},
          {"project", Kind::String, false},
          {"shard", Kind::String, false},
          {"state", Kind::String, false},
          {"file", Kind::String, true},
          {"damagedCopy", Kind::String, true},
          {"records", Kind::Number, false},
          {"taken", Kind::Number, false},
          {"older", Kind::Number, false},
          {"dropped", Kind::Number, false}}},
        {QStringLiteral("version"),
         {{"type", Kind::String, false},
          {"command", Kind::String, false},
          {"program", Kind::String, false},
          {"version", Kind::String, false}}},
    };
    return schema;
}

// Both checks are needed. The pattern demands seconds and a numeric offset, so a time ending in Z
// fails, while QDateTime turns down what has the right shape but cannot be, such as month 13.
bool IsIsoTime(const QString& text) {
    static const QRegularExpression pattern(
        QStringLiteral("^\\d{4}-\\d{2}-\\d{2}T\\d{2}:\\d{2}:\\d{2}[+-]\\d{2}:\\d{2}$"));
    return pattern.match(text).hasMatch() && QDateTime::fromString(text, Qt::ISODate).isValid();
}

// A shard as the command line takes it: "K/N".
bool IsShardText(const QString& text) {
    // Looks at the shape alone: 2/4 matches, while 2/ and a bare 2 do not.
    static const QRegularExpression pattern(QStringLiteral("^\\d+/\\d+$"));
    return pattern.match(text).hasMatch();
}

} // namespace

// Works in two steps: first the table, field by field, then the rules that tie fields to each
// other or to a value. An unknown type or a missing field ends the check at once, as the later
// rules read those fields.
void ExpectSchema(const QJsonObject& line) {
    const std::string text = QJsonDocument(line).toJson(QJsonDocument::Compact).toStdString();
    const QString type = line.value(u"type").toString();
    // A line without "type" ends here too, because a missing value reads as an empty string, which
    // is no key of the table.
    ASSERT_TRUE(Schema().contains(type)) << "unknown type: " << text;
    for (const Field& field : Schema().value(type)) {
        const QString name = QLatin1String(field.name);
        ASSERT_TRUE(line.contains(name)) << field.name << " missing: " << text;
        const QJsonValue value = line.value(name);
        // Comes before the check of the kind, since null would fail each of them.
        if (value.isNull()) {
            EXPECT_TRUE(field.nullable) << field.name << " is null: " << text;
            continue;
        }
        switch (field.kind) {
        case Kind::String:
            EXPECT_TRUE(value.isString()) << field.name << ": " << text;
            break;
        case Kind::Number:
            // QJsonValue has a single number type to the outside, so this holds for whole numbers
            // as well.
            EXPECT_TRUE(value.isDouble()) << field.name << ": " << text;
            break;
        case Kind::Boolean:
            EXPECT_TRUE(value.isBool()) << field.name << ": " << text;
            break;
        case Kind::Time:
            EXPECT_TRUE(value.isString() && IsIsoTime(value.toString())) << field.name << ": " << text;
            break;
        case Kind::Array:
            EXPECT_TRUE(value.isArray()) << field.name << ": " << text;
            break;
        }
    }
    if (type == u"url") {
        static const QStringList outcomes = {QStringLiteral("ok"), QStringLiteral("errors"),
                                             QStringLiteral("failed"), QStringLiteral("never")};
        EXPECT_TRUE(outcomes.contains(line.value(u"outcome").toString())) << text;
        // The text goes with the number: both or neither, the text starting with the number.
        EXPECT_EQ(line.value(u"status").isNull(), line.value(u"statusText").isNull()) << text;
        if (!line.value(u"status").isNull()) {
            // The space after the number matters: with status 40, the text "404 Not Found" would
            // pass without it.
            EXPECT_TRUE(line.value(u"statusText")
                            .toString()
                            .startsWith(QString::number(line.value(u"status").toInt()) + u' '))
                << text;
        }
    }
    if (type == u"shard") {
        static const QStringList states = {QStringLiteral("merged"), QStringLiteral("damaged"),
                                           QStringLiteral("missing")};
        // The state decides which of the two file fields may be set.
        const QString state = line.value(u"state").toString();
        EXPECT_TRUE(states.contains(state)) << text;
        EXPECT_TRUE(IsShardText(line.value(u"shard").toString())) << text;
        // A missing shard has no file; only a damaged one has a copy kept aside.
        EXPECT_EQ(line.value(u"file").isNull(), state == u"missing") << text;
        // For a damaged shard the table alone applies, which takes a string or null.
        if (state != u"damaged") {
            EXPECT_TRUE(line.value(u"damagedCopy").isNull()) << text;
        }
    }
    // The summary of a merge adds the shards it merged, and those missing and damaged as "K/N".
    if (type == u"summary" && line.value(u"command").toString() == u"merge") {
        // These three fields are not in the table, as summaries of other commands need not have
        // them. A missing one reads as undefined and fails the check of its kind.
        EXPECT_TRUE(line.value(u"shards").isDouble()) << text;
        for (const char* name : {"missing", "damaged"}) {
            const QJsonValue shards = line.value(QLatin1String(name));
            EXPECT_TRUE(shards.isArray()) << name << ": " << text;
            // An empty array is fine and means that no shard is in that state.
            for (const QJsonValue& shard : shards.toArray())
                EXPECT_TRUE(IsShardText(shard.toString())) << name << ": " << text;
        }
    }
    // The project is given as exactly eight digits, leading zeros kept: 00000000 passes and 0 does
    // not.
    if (line.contains(u"project") && type != u"version") {
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d{8}$"))
                        .match(line.value(u"project").toString())
                        .hasMatch())
            << text;
    }
}

// Finds the file by its inode number, because /proc/locks lists no paths. A file that does not
// exist, or a list that cannot be opened, answers false just like a lock that is not held.
bool HoldsFlock(qint64 pid, const QString& file, const QByteArray& kind) {
    struct stat info {};
    if (::stat(QFile::encodeName(file).constData(), &info) != 0)
        return false;
    QFile locks(QStringLiteral("/proc/locks"));
    if (!locks.open(QIODevice::ReadOnly))
        return false;
    // The colon in front keeps a short number from matching the end of a longer one: :234 is not
    // the end of 08:02:1234, though 234 is.
    const QByteArray inode = ':' + QByteArray::number(quint64(info.st_ino));
    for (const QByteArray& line : locks.readAll().split('\n')) {
        // The columns are padded with several spaces, which would split into empty fields and
        // shift the positions, so they are reduced to one first.
        const QList<QByteArray> fields = line.simplified().split(' ');
        // The size check skips the empty piece after the last newline. A process still waiting for
        // a lock has "->" in the second column, so only locks that are held match.
        if (fields.size() > 5 && fields[1] == "FLOCK" && (kind.isEmpty() || fields[3] == kind) &&
            fields[4] == QByteArray::number(pid) && fields[5].endsWith(inode))
            return true;
    }
    return false;
}

// Each non-empty line adds one object, even one that failed a check, so the count matches the
// lines printed. A line that does not parse adds an empty object.
QList<QJsonObject> JsonLines(const QByteArray& out) {
    QList<QJsonObject> objects;
    for (const QByteArray& line : out.split('\n')) {
        // Output that ends in a newline leaves an empty last piece, which is no JSON line.
        if (line.isEmpty())
            continue;
        QJsonParseError error;
        const QJsonDocument document = QJsonDocument::fromJson(line, &error);
        EXPECT_EQ(error.error, QJsonParseError::NoError) << line.toStdString();
        EXPECT_TRUE(document.isObject()) << line.toStdString();
        ExpectSchema(document.object());
        objects.append(document.object());
    }
    return objects;
}

} // namespace lumora::test
