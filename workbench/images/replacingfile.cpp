/*
 * Collects the written bytes in a temporary file beside the target and renames it over the target
 * on commit. The order is open, writes, then commit; without a successful commit, Discard removes
 * the temporary file, at the latest in the destructor. The first failure is recorded in failure_,
 * blocks later writes and makes commit refuse. WriteReplacing runs this whole sequence around a
 * callback that produces the content.
 */
#include "workbench/images/replacingfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace lumora {

namespace {

constexpr int kTempNameTries = 16;

// The file is opened with O_CREAT, so ENOENT does not mean a missing file but a missing folder.
FileFailure FailureOfOpen(int error) {
    switch (error) {
    case ENOENT:
    case ENOTDIR:
        return FileFailure::NoFolder;
    case EACCES:
    case EPERM:
    case EROFS:
        return FileFailure::NotWritable;
    case ENOSPC:
    case EDQUOT:
        return FileFailure::NoSpace;
    case ENAMETOOLONG:
    case EINVAL:
    case EILSEQ:
        return FileFailure::BadName;
    default:
        return FileFailure::Other;
    }
}

FileFailure FailureOfWrite(int error) {
    switch (error) {
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
        return FileFailure::NoSpace;
    default:
        return FileFailure::Other;
    }
}

// A rename adds EISDIR, when the path names an existing folder. Codes not listed mean the same as
// for opening.
FileFailure FailureOfRename(int error) {
    switch (error) {
    case EINVAL:
    case ENAMETOOLONG:
    case EILSEQ:
    case EISDIR:
        return FileFailure::BadName;
    default:
        return FailureOfOpen(error);
    }
}

// The longest file name the folder's file system takes, in bytes.
qint64 NameLimit(const QString& folder) {
    const long limit = ::pathconf(QFile::encodeName(folder).constData(), _PC_NAME_MAX);
    // pathconf gives -1 for a folder that does not exist. The fallback lets open go on, so that
    // the missing folder is what gets reported.
    return limit > 0 ? limit : NAME_MAX;
}

} // namespace

ReplacingFile::ReplacingFile(const QString& path, QObject* parent) : QIODevice(parent), path_(path) {
}

ReplacingFile::~ReplacingFile() {
    Discard();
}

bool ReplacingFile::open(OpenMode mode) {
    // The mode must be exactly WriteOnly; added flags such as Append or Text are refused.
    if (mode != WriteOnly || isOpen())
        return false;
    // Writing over a link writes the file it points to, as writing in place would.
    const QFileInfo given(path_);
    // Renaming over the link would replace the link itself. From here on path() names the target.
    if (given.isSymLink())
        path_ = given.symLinkTarget();
    const QFileInfo target(path_);
    const QString name = target.fileName();
    // A null character would end the name early in the system calls.
    if (name.isEmpty() || name == u"." || name == u".." || name.contains(QChar(0))) {
        Fail(FileFailure::BadName, EINVAL);
        return false;
    }
    const QString folder = target.absolutePath();
    // The limit counts bytes, not characters: 200 letters of two bytes each are 400 bytes, too
    // long for a limit of 255.
    if (QFile::encodeName(name).size() > NameLimit(folder)) {
        Fail(FileFailure::BadName, ENAMETOOLONG);
        return false;
    }
    // A short hidden name of its own: a long chosen name would not leave room for a suffix.
    for (int attempt = 0; attempt < kTempNameTries; ++attempt) {
        const QString candidate =
            folder + u"/.lumora-" + QString::number(QRandomGenerator::global()->generate64(), 36) + u".tmp";
        // O_EXCL makes the call fail if the name is taken, so no other file is overwritten. Only
        // that case (EEXIST) is worth another random name.
        const int fd =
            ::open(QFile::encodeName(candidate).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            // A file that is replaced keeps its permissions.
            struct stat old;
            if (::stat(QFile::encodeName(path_).constData(), &old) == 0 && S_ISREG(old.st_mode))
                ::fchmod(fd, old.st_mode & 07777);
            fd_ = fd;
            tempPath_ = candidate;
            failure_ = FileFailure::None;
            systemError_ = 0;
            // Unbuffered passes the bytes straight to writeData, so a disk error is known as soon
            // as the write returns.
            return QIODevice::open(WriteOnly | Unbuffered);
        }
        if (errno != EEXIST) {
            Fail(FailureOfOpen(errno), errno);
            return false;
        }
    }
    Fail(FileFailure::Other, EEXIST);
    return false;
}

qint64 ReplacingFile::readData(char*, qint64) {
    return -1;
}

qint64 ReplacingFile::writeData(const char* data, qint64 size) {
    // After one failure nothing more is written, so the file cannot go on with a gap in it.
    if (fd_ < 0 || failure_ != FileFailure::None)
        return -1;
    qint64 written = 0;
    while (written < size) {
        // The system may take fewer bytes than offered: if 4,096 of 10,000 are taken, the next
        // round offers 5,904 from offset 4,096. A call interrupted by a signal is simply repeated.
        const ssize_t n = ::write(fd_, data + written, static_cast<size_t>(size - written));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            Fail(FailureOfWrite(errno), errno);
            return -1;
        }
        written += n;
    }
    return written;
}

bool ReplacingFile::commit() {
    if (fd_ < 0 || failure_ != FileFailure::None) {
        Discard();
        return false;
    }
    // Some file systems report a full disk only when the data reach it.
    if (::fsync(fd_) != 0) {
        Fail(FailureOfWrite(errno), errno);
        Discard();
        return false;
    }
    // fd_ is cleared before closing so that Discard cannot close the same number again; another
    // thread may have been given it by then.
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0) {
        Fail(FailureOfWrite(errno), errno);
        Discard();
        return false;
    }
    QIODevice::close();
    // Both names are in one folder, so the rename stays within a file system and replaces the
    // target in one step: readers see the old file or the complete new one.
    if (::rename(QFile::encodeName(tempPath_).constData(), QFile::encodeName(path_).constData()) != 0) {
        Fail(FailureOfRename(errno), errno);
        Discard();
        return false;
    }
    committed_ = true;
    tempPath_.clear();
    return true;
}

void ReplacingFile::Fail(FileFailure failure, int systemError) {
    // The first failure is the cause; later ones often only follow from it.
    if (failure_ != FileFailure::None)
        return;
    failure_ = failure;
    systemError_ = systemError;
    setErrorString(QString::fromLocal8Bit(std::strerror(systemError)));
}

// May run more than once, as after a failed commit and again in the destructor: each step clears
// the state it acts on.
void ReplacingFile::Discard() {
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
    if (isOpen())
        QIODevice::close();
    if (!committed_ && !tempPath_.isEmpty()) {
        ::unlink(QFile::encodeName(tempPath_).constData());
        tempPath_.clear();
    }
}

QString ReplacingFile::failureText() const {
    const QFileInfo target(path_);
    const QString folder = QDir::toNativeSeparators(target.absolutePath());
    const QString file = QDir::toNativeSeparators(path_);
    switch (failure_) {
    case FileFailure::None:
        return {};
    case FileFailure::BadName:
        return u"The file name is not allowed here: " + target.fileName();
    case FileFailure::NoFolder:
        return u"The folder does not exist: " + folder;
    case FileFailure::NotWritable:
        return u"The folder cannot be written: " + folder;
    case FileFailure::NoSpace:
        return u"There is no space left on the disk for " + file;
    case FileFailure::Other:
        break;
    }
    return file + u" could not be written: " + errorString();
}

bool WriteReplacing(const QString& path, const std::function<bool(QIODevice&, QString*)>& write,
                    QString* error) {
    ReplacingFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        if (error)
            *error = file.failureText();
        return false;
    }
    QString writeError;
    const bool written = write(file, &writeError);
    // The device is asked first because the callback can return true without having noticed a
    // refused write. commit runs only when both are in order.
    if (file.failure() == FileFailure::None && written && file.commit())
        return true;
    if (error)
        *error = file.failure() != FileFailure::None ? file.failureText() : writeError;
    return false;
}

} // namespace lumora
