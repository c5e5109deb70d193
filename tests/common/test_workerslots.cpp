/*
 * Checks how a slot number, a program folder and a shard name turn into the names a worker is
 * reached by. Several expected names are written out in full, so a change in how they are derived
 * fails here even when the two directions still agree. The hash is checked on its own first,
 * because the namespace test uses it to build its expectation. The shard test then feeds a shard's
 * namespace back into the block names to see that they part.
 */
#include "common/workerslots.h"
#include "tests/support/tempfolder.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <gtest/gtest.h>

namespace lumora {
namespace {

// Sets XDG_RUNTIME_DIR for one scope and puts the earlier state back at its end. A null value
// unsets the variable, while "" sets it to empty; the socket cases use both.
class ScopedRuntimeDir {
public:
    explicit ScopedRuntimeDir(const char* value)
        : old_(qgetenv("XDG_RUNTIME_DIR")), had_(qEnvironmentVariableIsSet("XDG_RUNTIME_DIR")) {
        if (value)
            qputenv("XDG_RUNTIME_DIR", value);
        else
            qunsetenv("XDG_RUNTIME_DIR");
    }
    ~ScopedRuntimeDir() {
        if (had_)
            qputenv("XDG_RUNTIME_DIR", old_);
        else
            qunsetenv("XDG_RUNTIME_DIR");
    }

private:
    QByteArray old_;
    // Needed beside old_ because qgetenv returns an empty array both for an unset variable and for
    // an empty one.
    bool had_;
};

TEST(Fnv1a32, KnownVectors) {
    EXPECT_EQ(Fnv1a32(""), 0x811c9dc5u);
    EXPECT_EQ(Fnv1a32("a"), 0xe40c292cu);
    EXPECT_EQ(Fnv1a32("foobar"), 0xbf9cf968u);
    // Bytes above 0x7f count as unsigned.
    EXPECT_EQ(Fnv1a32("\xff"), (0x811c9dc5u ^ 0xffu) * 0x01000193u);
}

TEST(WorkerSlots, ArgumentsAndNamesOfTheTenSlots) {
    QSet<QByteArray> names;
    for (int slot = 0; slot < kWorkerSlotCount; ++slot) {
        const QString argument = WorkerArgument(slot);
        EXPECT_EQ(argument, QStringLiteral("qz%1").arg(slot));
        EXPECT_EQ(SlotOfWorkerArgument(argument), slot);
        const QByteArray name = SlotName(slot);
        EXPECT_EQ(name.size(), kSlotNameWidth);
        EXPECT_TRUE(
            QRegularExpression(QStringLiteral("^[0-9]{24}$")).match(QString::fromLatin1(name)).hasMatch());
        // The first digit is the slot itself, so two slots cannot share a name: slot 3 gives
        // 3376...
        EXPECT_EQ(name.at(0), '0' + slot);
        names.insert(name);
    }
    EXPECT_EQ(names.size(), kWorkerSlotCount);
    EXPECT_EQ(SlotName(3), QByteArray("337637840324967453624753"));
    for (const int outside : {-1, 10})
        EXPECT_TRUE(SlotName(outside).isEmpty() && WorkerArgument(outside).isEmpty()) << outside;
    // Only "qz" in lower case and exactly one digit is read. "qz10" must not pass as slot 1, nor
    // may a space on either side be trimmed away.
    for (const char* other : {"", "qz", "QZ3", "Qz3", "qz10", "qz3 ", " qz3", "qza", "xz3"})
        EXPECT_EQ(SlotOfWorkerArgument(QString::fromLatin1(other)), -1) << other;
}

TEST(WorkerNamespace, HashesTheCanonicalProgramFolder) {
    test::TempFolder folder;
    const QString real = folder.file(QStringLiteral("program"));
    ASSERT_TRUE(QDir().mkpath(real));
    const QString link = folder.file(QStringLiteral("link"));
    ASSERT_TRUE(QFile::link(real, link));
    const QString canonical = QDir(real).canonicalPath();

    // The hash is padded to 8 hex digits, so 0xbadc0de would be written 0badc0de.
    const QString expected =
        QStringLiteral("lumora-1234-%1").arg(Fnv1a32(QFile::encodeName(canonical)), 8, 16, QLatin1Char('0'));
    EXPECT_EQ(WorkerNamespace(real, 1234), expected);
    // A link, a trailing slash and a ".." all lead to the same folder, so they must give the same
    // name.
    EXPECT_EQ(WorkerNamespace(link, 1234), expected);
    EXPECT_EQ(WorkerNamespace(real + QStringLiteral("/"), 1234), expected);
    EXPECT_EQ(WorkerNamespace(real + QStringLiteral("/../program"), 1234), expected);
    EXPECT_NE(WorkerNamespace(folder.path(), 1234), expected);
    EXPECT_NE(WorkerNamespace(real, 1235), expected);
}

TEST(WorkerNamespace, BlockAndSocketNames) {
    const QString ns = QStringLiteral("lumora-1000-0badc0de");
    EXPECT_EQ(ResultBlockName(ns, 2), QByteArray("/lumora-1000-0badc0de-290358713053830406535720"));
    EXPECT_TRUE(ResultBlockName(ns, 10).isEmpty());

    struct Case {
        const char* runtimeDir;
        QString path;
    };
    // Only an absolute folder is used, and its trailing slash is not doubled. Unset, empty and
    // relative values all end in /tmp.
    const Case cases[] = {
        {"/run/user/1000", QStringLiteral("/run/user/1000/lumora-1000-0badc0de-983141927471964714410140")},
        {"/run/user/1000/", QStringLiteral("/run/user/1000/lumora-1000-0badc0de-983141927471964714410140")},
        {nullptr, QStringLiteral("/tmp/lumora-1000-0badc0de-983141927471964714410140")},
        {"", QStringLiteral("/tmp/lumora-1000-0badc0de-983141927471964714410140")},
        {"relative/run", QStringLiteral("/tmp/lumora-1000-0badc0de-983141927471964714410140")},
    };
    for (const Case& c : cases) {
        // Made anew in each pass, so the variable is restored before the next case sets it.
        ScopedRuntimeDir runtimeDir(c.runtimeDir);
        EXPECT_EQ(WorkerSocketPath(ns, 9), c.path) << (c.runtimeDir ? c.runtimeDir : "(unset)");
    }
}

// Each shard of a run has slots of its own; a shard name that is not "K-of-N" names none, so that
// nothing from the environment can reach into another folder's names.
TEST(WorkerNamespace, ShardsHaveSlotsOfTheirOwn) {
    const QString ns = QStringLiteral("lumora-1000-0badc0de");
    EXPECT_EQ(ShardWorkerNamespace(ns, u"3-of-8"), QStringLiteral("lumora-1000-0badc0de-3-of-8"));
    EXPECT_NE(ResultBlockName(ShardWorkerNamespace(ns, u"0-of-2"), 0),
              ResultBlockName(ShardWorkerNamespace(ns, u"1-of-2"), 0));
    // The last of these has the form K-of-N, with eight digits on each side, and is refused all
    // the same.
    for (const char* bad : {"", "3", "3-of-", "-of-8", "3/8", "3-of-8/..", "../3-of-8", "a-of-8", "3-of-8 ",
                            "12345678-of-99999999"})
        EXPECT_TRUE(ShardWorkerNamespace(ns, QString::fromLatin1(bad)).isEmpty()) << bad;
    // Without a namespace to extend the result stays empty, instead of becoming "-3-of-8".
    EXPECT_TRUE(ShardWorkerNamespace(QString(), u"3-of-8").isEmpty());
}

} // namespace
} // namespace lumora
