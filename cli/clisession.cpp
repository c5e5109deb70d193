/*
 * Carries the steps around a command's own work: printing, opening and locking the data folder,
 * reading the lists, finding the project and saving. openNamedProject runs the opening steps in
 * order, and each builds on the one before: openDataFolder fills paths_ and settings_, the lock
 * comes before the lists are read, and findProject and openProject need the loaded catalogue_. A
 * step that fails prints its own message and returns an exit status or false, so the caller has
 * only to pass that on.
 */
#include "cli/clisession.h"

#include "common/fixedtext.h"
#include "common/screensize.h"
#include "workbench/review/reviewpages.h"
#include "workbench/store/catalogue.h"
#include "workbench/store/listfile.h"
#include "workbench/store/records.h"
#include "workbench/store/secretstore.h"
#include "workbench/store/singleinstance.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <cerrno>
#include <cstring>

namespace lumora::cli {

namespace {

QString Native(const QString& path) {
    return QDir::toNativeSeparators(path);
}

bool IsEmptyFolder(const QString& path) {
    // Hidden and system entries are asked for by name, because Qt leaves them out by default and a
    // folder holding only hidden files would pass for empty.
    return QDir(path).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
}

// Stricter than toLongLong, which would also accept a sign or surrounding spaces. An empty text is
// not a number.
bool AllDigits(const QString& text) {
    if (text.isEmpty())
        return false;
    for (QChar c : text) {
        if (c < u'0' || c > u'9')
            return false;
    }
    return true;
}

} // namespace

void CliStreams::message(const QString& text) {
    // The progress line has no line end yet. Going back to its start and erasing it keeps the
    // message from being written behind it.
    if (progressOpen)
        std::fputs("\r\033[K", err);
    progressOpen = false;
    std::fprintf(err, "lumora: %s\n", qPrintable(text));
    std::fflush(err);
}

void CliStreams::note(const QString& text) {
    if (!quiet)
        message(text);
}

bool CliStreams::writeOut(const QByteArray& bytes) {
    if (outLost())
        return false;
    // The output and the progress line may share one terminal, so the line is erased and flushed
    // before anything goes to out.
    if (progressOpen) {
        std::fputs("\r\033[K", err);
        std::fflush(err);
        progressOpen = false;
    }
    // Cleared so that the value read after a failure comes from this write and not from an earlier
    // call.
    errno = 0;
    // Flushing each time makes a full disk or a closed pipe show up here, while the caller can
    // still react, and gets the bytes to the reader at once.
    const bool written =
        std::fwrite(bytes.constData(), 1, size_t(bytes.size()), out) == size_t(bytes.size()) &&
        std::fflush(out) == 0;
    if (written)
        return true;
    // A reader that closed the pipe, as head does, is no fault worth a message: it is recorded as
    // SIGPIPE, for the exit status 141. If another signal was recorded first, that one stays and
    // only the failed output is noted.
    if (errno == EPIPE) {
        if (stopSignal == 0)
            stopSignal = SIGPIPE;
        else
            outFailed = true;
    } else {
        outFailed = true;
        message(QStringLiteral("unable to write the output: %1")
                    .arg(QString::fromLocal8Bit(std::strerror(errno))));
    }
    if (outputLost)
        outputLost();
    return false;
}

bool CliStreams::writeJson(const QJsonObject& object) {
    QByteArray line = QJsonDocument(object).toJson(QJsonDocument::Compact);
    line += '\n';
    return writeOut(line);
}

// Nobody can be asked here, so a question is printed and answered No; code that asks before a step
// is thus told not to take it. Other messages get Ok.
MessageAnswer StderrMessages::show(MessageKind kind, const QString& text, const QString&) {
    streams_.message(text.trimmed());
    return kind == MessageKind::Confirmation || kind == MessageKind::WarningConfirmation ? MessageAnswer::No
                                                                                         : MessageAnswer::Ok;
}

CliSession::CliSession(const CliOptions& options, CliStreams& streams)
    : options_(options), streams_(streams), messages_(streams) {
}

CliSession::~CliSession() = default;

void CliSession::error(const QString& text) const {
    streams_.message(text);
}

// Goes through note(), so --quiet silences warnings as well, while error() is always printed.
void CliSession::warning(const QString& text) const {
    streams_.note(QStringLiteral("warning: ") + text);
}

void CliSession::note(const QString& text) const {
    streams_.note(text);
}

int CliSession::openDataFolder(bool mayCreate) {
    if (options_.dataFolder.isEmpty()) {
        paths_ = AppPaths::Locate();
    } else {
        const QString folder = QFileInfo(options_.dataFolder).absoluteFilePath();
        // Only the data folder is replaced; the program folder stays the located one. The path is
        // made absolute so that it no longer depends on the current folder.
        paths_ = AppPaths{AppPaths::Locate().programFolder, QDir::cleanPath(folder)};
    }
    const QString folder = paths_.dataFolder;
    const QFileInfo info(folder);
    // The projects file is what marks a data folder, whatever else the folder holds.
    const bool isDataFolder = QFileInfo(paths_.projectsFile()).isFile();
    if (!isDataFolder) {
        // The workbench sets up its own folder at its first start; a folder named on the command
        // line is set up only when there is nothing in it that could be something else.
        // A portable install that kvt has not started in yet holds the programs or the settings.
        const bool fresh = !info.exists() || (info.isDir() && IsEmptyFolder(folder)) ||
                           QFileInfo(folder + QStringLiteral("/kvt")).isFile() ||
                           QFileInfo(paths_.settingsFile()).isFile();
        // This is decided before anything is created, so a mistyped --data leaves no folders
        // behind. Without --data the workbench's own folder may be set up whatever it holds, but
        // only when mayCreate is set.
        if (!mayCreate || !(fresh || options_.dataFolder.isEmpty())) {
            if (info.exists() && !info.isDir())
                error(QStringLiteral("%1 is not a folder").arg(Native(folder)));
            else if (!info.exists())
                error(QStringLiteral("the data folder %1 does not exist").arg(Native(folder)));
            else
                error(QStringLiteral("%1 is not a data folder of the workbench: it has no %2")
                          .arg(Native(folder), QStringLiteral("Projects/projects.dat")));
            return kExitUsage;
        }
    }
    // Runs for an existing data folder too, and puts back a projects or tmp folder that has gone
    // missing.
    for (const QString& path : {folder, paths_.projectsFolder(), paths_.tmpFolder()}) {
        if (!QFileInfo(path).isDir() && !QDir().mkpath(path)) {
            error(QStringLiteral("unable to create the folder %1").arg(Native(path)));
            return kExitFailed;
        }
    }
    settings_ =
        ReadSettings(paths_.settingsFile(), ScreenSize(), SecretStore(SecretStore::DefaultKeyFilePath()));
    return kExitOk;
}

int CliSession::lock(SingleInstance::Mode mode) {
    // The first try does not wait, even with --wait, so the waiting notes appear only when the
    // folder really is in use.
    lock_ = std::make_unique<SingleInstance>(paths_.instanceLockFile(), false, mode);
    if (lock_->acquired())
        return kExitOk;
    // A lock that fails for another reason, such as a file that cannot be opened, would not get
    // better by waiting, so it ends here with its own status.
    if (!lock_->heldElsewhere()) {
        error(QStringLiteral("unable to lock the data folder %1: %2")
                  .arg(Native(paths_.dataFolder), lock_->error()));
        return kExitFailed;
    }
    if (options_.waitSeconds < 0) {
        error(
            QStringLiteral("the data folder %1 is in use by kvt or another lumora; close it, or give --wait")
                .arg(Native(paths_.dataFolder)));
        return kExitLocked;
    }
    if (options_.waitSeconds == 0) {
        note(QStringLiteral("waiting for kvt or another lumora to let go of %1 ...")
                 .arg(Native(paths_.dataFolder)));
        lock_ = std::make_unique<SingleInstance>(paths_.instanceLockFile(), true, mode);
    } else {
        note(QStringLiteral("waiting up to %1 s for kvt or another lumora to let go of %2 ...")
                 .arg(options_.waitSeconds)
                 .arg(Native(paths_.dataFolder)));
        lock_ = std::make_unique<SingleInstance>(paths_.instanceLockFile(),
                                                 SingleInstance::WaitLimit{options_.waitSeconds}, mode);
    }
    if (lock_->acquired())
        return kExitOk;
    // Still held means that the time ran out, which ends with 3 like a run without --wait. Any
    // other failure ends with 1.
    if (lock_->heldElsewhere()) {
        error(QStringLiteral("the data folder %1 is still in use by kvt or another lumora after %2 s")
                  .arg(Native(paths_.dataFolder))
                  .arg(options_.waitSeconds));
        return kExitLocked;
    }
    error(QStringLiteral("unable to lock the data folder %1: %2")
              .arg(Native(paths_.dataFolder), lock_->error()));
    return kExitFailed;
}

// For reading, a missing file is an empty list and an unreadable one is an error. For writing,
// OpenList deals with damage: the message is printed either way, but the command goes on when a
// copy of the damaged file was kept.
int CliSession::openList(const QString& path, RecordList& list, bool forWriting) {
    list.clear();
    if (!forWriting) {
        if (!QFileInfo::exists(path) || LoadList(path, list))
            return kExitOk;
        error(QStringLiteral("the file %1 cannot be read (damaged?); kvt keeps a copy of it when it opens it")
                  .arg(Native(path)));
        return kExitFailed;
    }
    const ListOpening opening = OpenList(path, list, gate_);
    if (!opening.damaged())
        return kExitOk;
    error(DamagedListText(path, opening).trimmed());
    // A damaged file that is still in its place is never saved over.
    return opening.damagedCopy.isEmpty() ? kExitFailed : kExitOk;
}

int CliSession::loadCatalogue(bool forWriting) {
    return openList(paths_.projectsFile(), catalogue_, forWriting);
}

// Looks for a project by number, then by exact title, then by title in any case, and stops at the
// first way that finds something. A title of digits is therefore reached only when no project has
// that number. The position is set only on success.
int CliSession::findProject(const QString& name, qsizetype* position) {
    const QString wanted = name.trimmed();
    QList<qsizetype> found;
    if (AllDigits(wanted) && wanted.size() <= 8) {
        const qint64 number = wanted.toLongLong();
        for (qsizetype i = 0; i < catalogue_.size(); ++i) {
            const QByteArray folder = TrimValue(ReadProjectField(catalogue_[i], ProjectField::Folder));
            // The folder name is the project's number padded to 8 digits, so "12" finds the folder
            // 00000012. Folder names of another form have no number and are found by title only.
            if (folder.size() == 8 && AllDigits(QString::fromLatin1(folder)) && folder.toLongLong() == number)
                found.append(i);
        }
    }
    for (Qt::CaseSensitivity cs : {Qt::CaseSensitive, Qt::CaseInsensitive}) {
        if (!found.isEmpty())
            break;
        for (qsizetype i = 0; i < catalogue_.size(); ++i) {
            const QString title =
                QString::fromUtf8(TrimValue(ReadProjectField(catalogue_[i], ProjectField::Title)));
            if (title.compare(wanted, cs) == 0)
                found.append(i);
        }
    }
    if (found.isEmpty()) {
        error(QStringLiteral("no project \"%1\" in %2 (lumora projects lists them)")
                  .arg(name, Native(paths_.projectsFile())));
        return kExitUsage;
    }
    // With the titles News and news, "News" is settled by the exact comparison, but "NEWS" matches
    // both. The numbers are listed because they can tell the two apart.
    if (found.size() > 1) {
        QString list;
        for (qsizetype i : found)
            list +=
                QStringLiteral("\n  %1  %2")
                    .arg(
                        QString::fromLatin1(TrimValue(ReadProjectField(catalogue_[i], ProjectField::Folder))),
                        QString::fromUtf8(TrimValue(ReadProjectField(catalogue_[i], ProjectField::Title))));
        error(QStringLiteral("\"%1\" names more than one project; give its number:%2").arg(name, list));
        return kExitUsage;
    }
    *position = found.first();
    return kExitOk;
}

// Needs a command with at least one argument, the project. The lock is taken before the catalogue
// is read; the other way round, another process could change the file in between and a later save
// would undo its change.
int CliSession::openNamedProject(ProjectAccess access) {
    const bool forWriting = access == ProjectAccess::Write || access == ProjectAccess::Record;
    if (const int status = openDataFolder(); status != kExitOk)
        return status;
    // Plain reading takes no lock, so it works while the workbench is open. ReadShared keeps
    // writers out but lets other shared readers in.
    if (access != ProjectAccess::Read) {
        const auto mode = access == ProjectAccess::ReadShared ? SingleInstance::Mode::Shared
                                                              : SingleInstance::Mode::Exclusive;
        if (const int status = lock(mode); status != kExitOk)
            return status;
    }
    if (const int status = loadCatalogue(forWriting); status != kExitOk)
        return status;
    qsizetype position = -1;
    if (const int status = findProject(options().arguments.first(), &position); status != kExitOk)
        return status;
    // For work on the catalogue record alone. An empty or missing project folder is no error here,
    // and urlsFile_, urls_ and rows_ are not filled, so saveUrls() and writeReviews() must not
    // follow.
    if (access == ProjectAccess::Record) {
        projectPosition_ = position;
        projectFolder_ = ProjectFolderPath(paths_.projectsFolder(), catalogue_[position]);
        return kExitOk;
    }
    return openProject(position, forWriting);
}

int CliSession::openProject(qsizetype position, bool forWriting) {
    // Set before the checks, because their messages use projectTitle(), which reads the record at
    // this position.
    projectPosition_ = position;
    projectFolder_ = ProjectFolderPath(paths_.projectsFolder(), catalogue_[position]);
    // Without this check the list's path would become /urls.dat, at the root of the file system.
    if (projectFolder_.isEmpty()) {
        error(QStringLiteral("the record of project \"%1\" is damaged: it names no folder")
                  .arg(projectTitle()));
        return kExitFailed;
    }
    urlsFile_ = projectFolder_ + QStringLiteral("/urls.dat");
    if (!QFileInfo(projectFolder_).isDir()) {
        // A writer needs the folder to save into; a reader just sees a project without URLs.
        if (forWriting) {
            error(QStringLiteral("the folder of project \"%1\" is missing: %2")
                      .arg(projectTitle(), Native(projectFolder_)));
            return kExitFailed;
        }
        urls_.clear();
    } else if (const int status = openList(urlsFile_, urls_, forWriting); status != kExitOk) {
        return status;
    }
    sortRows();
    return kExitOk;
}

// Puts the rows in the order the workbench's window was last sorted by, taken from settings_. The
// rows refer to positions in urls_, so they must be rebuilt after records are added or removed.
// Without a known column they stay as rebuilt.
void CliSession::sortRows() {
    rows_.rebuild(urls_);
    const UrlColumn column = UrlColumnFromCaption(settings_.window.sortColURLs);
    if (column != UrlColumn::None)
        rows_.sort(column, settings_.window.sortPlusURLs != 0, urls_);
}

// Reads the record at projectPosition_, so a project must have been opened and its record must
// still be at that position.
QString CliSession::projectTitle() const {
    return QString::fromUtf8(TrimValue(ReadProjectField(catalogue_[projectPosition_], ProjectField::Title)));
}

QByteArray CliSession::projectFolderName() const {
    return TrimValue(ReadProjectField(catalogue_[projectPosition_], ProjectField::Folder));
}

bool CliSession::saveCatalogue() {
    QString why;
    if (SaveList(paths_.projectsFile(), catalogue_, gate_, &why))
        return true;
    error(QStringLiteral("unable to save %1: %2").arg(Native(paths_.projectsFile()), why));
    return false;
}

// Writes to the path that openProject() set, and through the same gate_ that the list was opened
// with.
bool CliSession::saveUrls() {
    QString why;
    if (SaveList(urlsFile_, urls_, gate_, &why))
        return true;
    error(QStringLiteral("unable to save %1: %2").arg(Native(urlsFile_), why));
    return false;
}

// The reviews list the URLs in the order of rows_, not of the file. The lambda names its return
// type because a deduced one would copy each record instead of referring to it in urls_.
bool CliSession::writeReviews() {
    const ReviewInput input =
        MakeReviewInput(projectTitle(), projectFolder_, rows_.size(),
                        [this](qsizetype row) -> const QByteArray& { return urls_[rows_.recordIndex(row)]; });
    QString reason;
    if (GenerateReviews(input, {}, &reason))
        return true;
    error(reason);
    return false;
}

} // namespace lumora::cli
