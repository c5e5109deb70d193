/*
 * Tests a fixed-size block of shared memory that carries one result record between two processes.
 * The creating side owns the name: it starts the block with spaces, reads it, and can reset or
 * complete it, while another process opens it by name and writes a whole record. The tests plant
 * and inspect objects with the POSIX calls directly, so that size, mode, owner and lifetime are
 * checked from outside the class.
 */
#include "common/resultblock.h"
#include "common/resultrecord.h"
#include "tests/support/printbytes.h"

#include <QCoreApplication>
#include <atomic>
#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace lumora {
namespace {

// The process id keeps test programs running at the same time apart, the counter the blocks within
// one of them.
QByteArray UniqueBlockName() {
    static std::atomic<int> counter{0};
    return "/lumora-test-block-" + QByteArray::number(QCoreApplication::applicationPid()) + "-" +
           QByteArray::number(counter.fetch_add(1));
}

bool BlockExists(const QByteArray& name) {
    const int fd = ::shm_open(name.constData(), O_RDONLY, 0);
    if (fd < 0)
        return false;
    ::close(fd);
    return true;
}

// An object of that name made by hand, the way a stranger or a broken program might leave it.
void MakeObject(const QByteArray& name, off_t size, mode_t mode, const QByteArray& content = {}) {
    ::shm_unlink(name.constData());
    const int fd = ::shm_open(name.constData(), O_RDWR | O_CREAT | O_EXCL, mode);
    ASSERT_GE(fd, 0);
    // The umask trims the mode given to shm_open, so it is set again exactly. Under a umask of 077
    // a 0644 object would otherwise end up as 0600 and no longer be open to others.
    EXPECT_EQ(::fchmod(fd, mode), 0);
    EXPECT_EQ(::ftruncate(fd, size), 0);
    if (!content.isEmpty()) {
        EXPECT_EQ(::write(fd, content.constData(), static_cast<size_t>(content.size())), content.size());
    }
    ::close(fd);
}

const QByteArray kSpaces(kResultRecordSize, ' ');

TEST(ResultBlock, CreatedEmptyPrivateAndGoneWithItsCreator) {
    const QByteArray name = UniqueBlockName();
    // An object with another size, mode and content already holds the name, so Create has to get
    // past it: taking it over as it is would fail the checks below.
    MakeObject(name, 100, 0644, "7301 stale content");
    {
        std::optional<ResultBlock> block = ResultBlock::Create(name);
        ASSERT_TRUE(block);
        EXPECT_EQ(block->read(), kSpaces);
        EXPECT_FALSE(block->isComplete());

        const int fd = ::shm_open(name.constData(), O_RDONLY, 0);
        ASSERT_GE(fd, 0);
        struct stat info {};
        ASSERT_EQ(::fstat(fd, &info), 0);
        ::close(fd);
        EXPECT_EQ(info.st_mode & 0777, 0600u);
        EXPECT_EQ(info.st_size, kResultRecordSize);
        EXPECT_EQ(info.st_uid, ::geteuid());

        // A worker's view closing leaves the block in place.
        { EXPECT_TRUE(ResultBlock::Open(name)); }
        EXPECT_TRUE(BlockExists(name));
    }
    EXPECT_FALSE(BlockExists(name));
}

TEST(ResultBlock, AWorkerProcessWritesTheResultAndTheWorkbenchReadsIt) {
    const QByteArray name = UniqueBlockName();
    std::optional<ResultBlock> block = ResultBlock::Create(name);
    ASSERT_TRUE(block);
    ResultValues values;
    values.resultCode = "7";
    values.pageStatus = "200";
    values.title = "A page";
    const QByteArray record = BuildResultRecord(values);

    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The child ends with _exit, so it neither returns into the test runner nor destroys its
        // copy of the creator's block, whose end removes the name. The exit code carries its
        // result.
        std::optional<ResultBlock> opened = ResultBlock::Open(name);
        ::_exit(opened && opened->write(record) ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

    ASSERT_TRUE(block->isComplete());
    const QByteArray text = block->read();
    // BuildResultRecord starts a record with 6193, but a completed block reads 7301 there; the
    // other 2044 bytes come through as built.
    EXPECT_EQ(text, "7301" + record.mid(4));
    EXPECT_EQ(ParseResultRecord(text), values);

    block->fillSpaces();
    EXPECT_FALSE(block->isComplete());
    EXPECT_EQ(block->read(), kSpaces);
}

TEST(ResultBlock, TheWorkbenchCompletesABlockItself) {
    std::optional<ResultBlock> block = ResultBlock::Create(UniqueBlockName());
    ASSERT_TRUE(block);
    block->markComplete();
    EXPECT_TRUE(block->isComplete());
    EXPECT_EQ(block->read(), "7301" + kSpaces.mid(4));
    EXPECT_EQ(ParseResultRecord(block->read()), ResultValues{});
}

TEST(ResultBlock, OnlyWholeRecordsAreWritten) {
    std::optional<ResultBlock> block = ResultBlock::Create(UniqueBlockName());
    ASSERT_TRUE(block);
    // A record one byte off either way is turned down whole, leaving no partial text and no mark
    // behind.
    EXPECT_FALSE(block->write(QByteArray(kResultRecordSize - 1, 'x')));
    EXPECT_FALSE(block->write(QByteArray(kResultRecordSize + 1, 'x')));
    EXPECT_FALSE(block->isComplete());
    EXPECT_EQ(block->read(), kSpaces);
}

TEST(ResultBlock, AWorkerOpensOnlyABlockOfTheRightShape) {
    struct Case {
        const char* what;
        std::function<void(const QByteArray&)> prepare;
    };
    // Each object made here is wrong in one respect only, size or mode, so a refusal points at
    // that one check.
    const Case cases[] = {
        {"missing",
         [](const QByteArray&) {
         }},
        {"too short",
         [](const QByteArray& name) {
             MakeObject(name, kResultRecordSize - 1, 0600);
         }},
        {"too long",
         [](const QByteArray& name) {
             MakeObject(name, 4096, 0600);
         }},
        {"open to others",
         [](const QByteArray& name) {
             MakeObject(name, kResultRecordSize, 0644);
         }},
    };
    for (const Case& c : cases) {
        const QByteArray name = UniqueBlockName();
        c.prepare(name);
        const bool existed = BlockExists(name);
        EXPECT_FALSE(ResultBlock::Open(name)) << c.what;
        EXPECT_EQ(BlockExists(name), existed) << c.what << ": opening must neither create nor remove";
        ::shm_unlink(name.constData());
    }
    EXPECT_FALSE(ResultBlock::Open(QByteArray()));
}

TEST(ResultBlock, ABlockOfAnotherUserIsRefused) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to hand an object to another user";
    const QByteArray name = UniqueBlockName();
    MakeObject(name, kResultRecordSize, 0600);
    const int fd = ::shm_open(name.constData(), O_RDWR, 0);
    ASSERT_GE(fd, 0);
    // Size and mode are what Open accepts, and root may open the object in spite of its owner, so
    // the refusal has to come from a check of the owner.
    ASSERT_EQ(::fchown(fd, 65534, 65534), 0);
    ::close(fd);
    EXPECT_FALSE(ResultBlock::Open(name));
    ::shm_unlink(name.constData());
}

} // namespace
} // namespace lumora
