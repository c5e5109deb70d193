/*
 * Checks the deletion of folder trees on a real file system: DeleteFolderTree removes a folder
 * with its content, and EmptyFolder removes the content alone. MakeTree builds a tree that is
 * awkward to delete, with links leading to a file and a folder beside it. After the deletion the
 * tests check that the tree is gone and, in most cases, that what the links point to is unharmed.
 * Two tests run the deletion through RunInBackground and need the event loop to receive, or to
 * miss, its answer.
 */
#include "tests/support/tempfolder.h"
#include "workbench/store/backgroundtask.h"
#include "workbench/store/foldertree.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTest>
#include <QThread>
#include <atomic>
#include <gtest/gtest.h>
#include <optional>
#include <sys/wait.h>
#include <unistd.h>

namespace lumora {
namespace {

using test::ReadAll;
using test::TempFolder;

constexpr QFileDevice::Permissions kReadOnlyFile = QFileDevice::ReadOwner | QFileDevice::ReadGroup;
// Without write permission an ordinary user cannot remove the folder's entries; the execute bits
// still let it be entered and searched.
constexpr QFileDevice::Permissions kReadOnlyFolder =
    kReadOnlyFile | QFileDevice::ExeOwner | QFileDevice::ExeGroup;

// exists() follows a link and is false for one whose target is missing, so the link itself is
// asked for too. Otherwise a dangling link left behind would pass for deleted.
bool IsPresent(const QString& path) {
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

// Restores the working directory that a test moves.
class WorkingDirectoryGuard {
public:
    // Declare the guard before the TempFolder: locals are destroyed in reverse order, so the
    // directory is moved back after the temporary folder has been cleaned up.
    ~WorkingDirectoryGuard() { QDir::setCurrent(saved_); }

private:
    QString saved_ = QDir::currentPath();
};

// Beside the tree: what its links point to, which must survive.
struct Outside {
    QString folder;
    QString file;
};

// A tree with hidden entries, read-only files and folders, and links that lead out of it.
Outside MakeTree(const TempFolder& temp, const QString& root) {
    const Outside outside{temp.file(QStringLiteral("outside")),
                          temp.file(QStringLiteral("outside/keep.txt"))};
    temp.write(QStringLiteral("outside/keep.txt"), "keep");
    // The helper that writes files takes names relative to the temporary folder, whereas the links
    // and permissions below use the full path.
    const QString tree = QDir(temp.path()).relativeFilePath(root);
    temp.write(tree + QStringLiteral("/a.txt"), "a");
    temp.write(tree + QStringLiteral("/.hidden"), "h");
    temp.write(tree + QStringLiteral("/sub/b.txt"), "b");
    temp.write(tree + QStringLiteral("/sub/deeper/c.txt"), "c");
    temp.write(tree + QStringLiteral("/.hiddenfolder/d.txt"), "d");
    QFile::link(outside.folder, root + QStringLiteral("/link-to-folder"));
    QFile::link(outside.file, root + QStringLiteral("/sub/link-to-file"));
    QFile::link(QStringLiteral("/nonexistent/target"), root + QStringLiteral("/dangling"));
    // Read-only from the leaves up, so that the tree can still be built.
    for (const char* file : {"/a.txt", "/sub/b.txt", "/sub/deeper/c.txt", "/.hiddenfolder/d.txt"})
        QFile::setPermissions(root + QLatin1String(file), kReadOnlyFile);
    // The links appear in neither list, because setting permissions follows a link and would alter
    // the target outside. The root of the tree also keeps its write permission.
    for (const char* sub : {"/sub/deeper", "/sub", "/.hiddenfolder"})
        QFile::setPermissions(root + QLatin1String(sub), kReadOnlyFolder);
    return outside;
}

void ExpectOutsideUntouched(const Outside& outside) {
    EXPECT_TRUE(QFileInfo(outside.folder).isDir());
    EXPECT_EQ(ReadAll(outside.file), QByteArray("keep"));
    // Notices a deletion that went through a link and took the owner's write permission from the
    // target.
    EXPECT_TRUE(QFileInfo(outside.file).permissions() & QFileDevice::WriteOwner);
}

TEST(DeleteFolderTree, MissingFolderCountsAsDeleted) {
    const TempFolder temp;
    EXPECT_TRUE(DeleteFolderTree(temp.file(QStringLiteral("never-made"))));
}

TEST(DeleteFolderTree, RemovesReadOnlyContentButNotWhatLinksPointTo) {
    const TempFolder temp;
    const QString root = temp.file(QStringLiteral("00000003"));
    const Outside outside = MakeTree(temp, root);
    EXPECT_TRUE(DeleteFolderTree(root));
    EXPECT_FALSE(IsPresent(root));
    ExpectOutsideUntouched(outside);
}

TEST(DeleteFolderTree, LinkToAFolderIsRemovedAsALink) {
    const TempFolder temp;
    // Only the folder outside matters here. The link under test leads straight to it, so following
    // the link would delete keep.txt.
    const Outside outside = MakeTree(temp, temp.file(QStringLiteral("tree")));
    const QString link = temp.file(QStringLiteral("project-link"));
    ASSERT_TRUE(QFile::link(outside.folder, link));
    EXPECT_TRUE(DeleteFolderTree(link));
    EXPECT_FALSE(IsPresent(link));
    ExpectOutsideUntouched(outside);
}

// Root may delete anything, so the read-only case is also run as an ordinary user: a child
// process that owns the tree and has given up root.
TEST(DeleteFolderTree, OrdinaryUserDeletesReadOnlyFolders) {
    const TempFolder temp;
    const QString root = temp.file(QStringLiteral("readonly"));
    const Outside outside = MakeTree(temp, root);
    // Removing a file needs write permission on its folder, and /sub has none, which makes this
    // file a good probe for the child process.
    const QString lockedFile = root + QStringLiteral("/sub/b.txt");
    if (geteuid() != 0) {
        EXPECT_TRUE(DeleteFolderTree(root));
        EXPECT_FALSE(IsPresent(root));
        return;
    }
    constexpr uid_t kNobody = 65534;
    auto handOver = [](const QString& path) {
        // lchown changes a link itself. Plain chown would follow it, and would fail on the
        // dangling one.
        return lchown(QFile::encodeName(path).constData(), kNobody, kNobody) == 0;
    };
    // The temporary folder must be handed over as well, since removing the tree's root is a change
    // to its parent.
    ASSERT_TRUE(handOver(temp.path()));
    // Hidden and System bring in dot files and dangling links. Links to folders are listed but not
    // entered, as FollowSymlinks is not given.
    QDirIterator entries(temp.path(), QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                         QDirIterator::Subdirectories);
    while (entries.hasNext())
        ASSERT_TRUE(handOver(entries.next()));

    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The group goes first: once the user id is given up, the process may no longer change its
        // group.
        if (setgid(kNobody) != 0 || setuid(kNobody) != 0)
            _exit(3);
        if (QFile::remove(lockedFile))
            _exit(2); // the folder was not really locked against this user: the test proves nothing
        // _exit ends the child without running destructors or exit handlers, so the copies of the
        // TempFolder and of the test framework's state do nothing here. The exit code is the sole
        // result the parent sees.
        _exit(DeleteFolderTree(root) ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // A child killed by a signal has no exit code, so this is settled before the code is read.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: not deleted, 2: tree not read-only, 3: could not drop root";
    EXPECT_FALSE(IsPresent(root));
    ExpectOutsideUntouched(outside);
}

TEST(DeleteFolderTree, WorkingDirectoryInsideMovesToTheParent) {
    const WorkingDirectoryGuard guard;
    const TempFolder temp;
    const QString root = temp.file(QStringLiteral("tree"));
    MakeTree(temp, root);
    // The process stands two levels below the root, yet it must end up in the root's parent, the
    // nearest folder that remains.
    ASSERT_TRUE(QDir::setCurrent(root + QStringLiteral("/sub/deeper")));
    EXPECT_TRUE(DeleteFolderTree(root));
    EXPECT_FALSE(IsPresent(root));
    // Canonical paths are compared because the temporary folder may itself be reached through a
    // link.
    EXPECT_EQ(QDir::current().canonicalPath(), QFileInfo(temp.path()).canonicalFilePath());
}

// The window deletes folders off its own thread: the call returns at once, events keep being
// handled, and the answer comes back on the calling thread through its event loop.
TEST(DeleteFolderTree, RunsOffTheCallingThreadAndAnswersThroughTheEventLoop) {
    const TempFolder temp;
    const QString root = temp.file(QStringLiteral("tree"));
    const Outside outside = MakeTree(temp, root);
    QObject context;
    // Written on the worker thread and read here only after the answer has arrived, so the pointer
    // needs no lock.
    QThread* deletedOn = nullptr;
    QThread* answeredOn = nullptr;
    std::optional<bool> answer;
    RunInBackground(
        &context,
        [&] {
            deletedOn = QThread::currentThread();
            return DeleteFolderTree(root);
        },
        [&](bool gone) {
            answeredOn = QThread::currentThread();
            answer = gone;
        });
    // No events have been handled since the call, so an answer present now could only have been
    // given directly.
    EXPECT_FALSE(answer.has_value()) << "the answer never comes from inside the call";
    ASSERT_TRUE(QTest::qWaitFor([&] { return answer.has_value(); }, 10000));
    EXPECT_TRUE(*answer);
    EXPECT_FALSE(IsPresent(root));
    EXPECT_NE(deletedOn, QThread::currentThread());
    EXPECT_EQ(answeredOn, QThread::currentThread());
    ExpectOutsideUntouched(outside);
}

TEST(DeleteFolderTree, AnAnswerForAContextThatHasGoneIsDropped) {
    const TempFolder temp;
    const QString root = temp.file(QStringLiteral("tree"));
    MakeTree(temp, root);
    // Atomic because the worker sets it while this thread polls it. The answer flag is a plain
    // bool, as an answer would come on this thread.
    std::atomic<bool> worked{false};
    bool answered = false;
    {
        // The context dies at the end of this block, before any event is handled, so the answer
        // finds no receiver however quickly the deletion ends.
        QObject context;
        RunInBackground(
            &context,
            [&] {
                const bool gone = DeleteFolderTree(root);
                worked = true;
                return gone;
            },
            [&](bool) { answered = true; });
    }
    // The work holds root by reference, so the test must not leave before the deletion is over.
    ASSERT_TRUE(QTest::qWaitFor([&] { return worked.load(); }, 10000));
    // Handles events a little longer, so that an answer wrongly kept in the queue would show
    // itself.
    QTest::qWait(50);
    EXPECT_FALSE(answered);
    EXPECT_FALSE(IsPresent(root)) << "the work itself still runs to its end";
}

TEST(EmptyFolder, RemovesEverythingInsideAndKeepsTheFolder) {
    const WorkingDirectoryGuard guard;
    const TempFolder temp;
    const QString tmp = temp.file(QStringLiteral("TMP"));
    const Outside outside = MakeTree(temp, tmp);
    // The working directory lies in a subfolder about to vanish. It must move to the emptied
    // folder, which stays, and not to that folder's parent as with DeleteFolderTree.
    ASSERT_TRUE(QDir::setCurrent(tmp + QStringLiteral("/sub")));

    EmptyFolder(tmp);
    EXPECT_TRUE(QFileInfo(tmp).isDir());
    // Hidden and System make the listing include dot files and dangling links, which a plain
    // listing would pass over.
    EXPECT_TRUE(
        QDir(tmp).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot).isEmpty());
    EXPECT_EQ(QDir::current().canonicalPath(), QFileInfo(tmp).canonicalFilePath());
    ExpectOutsideUntouched(outside);

    EmptyFolder(temp.file(QStringLiteral("missing"))); // nothing to do, nothing made
    EXPECT_FALSE(IsPresent(temp.file(QStringLiteral("missing"))));
}

} // namespace
} // namespace lumora
