#pragma once

#include "cli/clioptions.h"
#include "common/apppaths.h"
#include "common/secondscounter.h"
#include "common/usermessages.h"
#include "workbench/rows/urlrows.h"
#include "workbench/store/recordlist.h"
#include "workbench/store/savegate.h"
#include "workbench/store/settings.h"
#include "workbench/store/singleinstance.h"

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <csignal>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>

namespace lumora::cli {

// Where a command reads and writes: stdin, stdout (results) and stderr (messages, progress).
// Everything that goes to stdout goes through writeOut, which notices when nobody reads it any
// more.
struct CliStreams {
    FILE* in = stdin;
    FILE* out = stdout;
    FILE* err = stderr;
    // True while a progress line without its line break stands on err.
    bool progressOpen = false;
    // --quiet: no progress line and no notes, only errors.
    bool quiet = false;
    // The signal that stopped the command (SIGPIPE: its reader closed stdout); 0 while none did.
    int stopSignal = 0;
    // stdout could not be written for another reason (a full disk): said on err once.
    bool outFailed = false;
    // Called once, when stdout is lost; a command that runs long stops on it.
    std::function<void()> outputLost;

    // "lumora: <text>" on a line of its own on err, in place of a progress line that stands there
    // (the next progress shows again below it).
    void message(const QString& text);
    // The same, unless --quiet: what a command tells that is not an error.
    void note(const QString& text);
    // Writes the bytes to out and flushes them, after clearing a progress line that stands on a
    // terminal; false when out is lost (the bytes and everything later are dropped).
    bool writeOut(const QByteArray& bytes);
    // One compact JSON object and a line break.
    bool writeJson(const QJsonObject& object);
    bool writeText(const QString& text) { return writeOut(text.toUtf8()); }
    bool outLost() const { return stopSignal == SIGPIPE || outFailed; }
};

// Messages of the store's functions, written to stderr.
class StderrMessages final : public UserMessages {
public:
    explicit StderrMessages(CliStreams& streams) : streams_(streams) {}
    MessageAnswer show(MessageKind kind, const QString& text, const QString& caption) override;

private:
    CliStreams& streams_;
};

// One command's hold on the data folder: its paths, lock, settings, catalogue and the one project
// it works on. Every step returns kExitOk or the status the command ends with, having said why
// on stderr.
class CliSession {
public:
    CliSession(const CliOptions& options, CliStreams& streams);
    ~CliSession();
    CliSession(const CliSession&) = delete;
    CliSession& operator=(const CliSession&) = delete;

    // Finds the data folder (--data or the workbench's own) and checks that it is one: a folder
    // with Projects/projects.dat. With mayCreate, a folder that is missing or empty is set up as
    // the workbench sets it up at its first start.
    int openDataFolder(bool mayCreate = false);
    // Takes the data folder's lock, which the workbench holds while it runs: status 3 when it is
    // held elsewhere, unless --wait was given. The shards of one update hold it shared.
    int lock(SingleInstance::Mode mode = SingleInstance::Mode::Exclusive);
    // Reads the catalogue. A command that writes opens it as the workbench does (a damaged file
    // is renamed aside); one that only reads leaves every file as it is.
    int loadCatalogue(bool forWriting);
    // How a command uses the project it names.
    enum class ProjectAccess {
        Read,       // reads only, beside a running workbench
        ReadLocked, // reads the records, writes files of its own under the data folder's lock
        ReadShared, // the same under the lock held shared, beside the other shards of an update
        Write,      // changes the records
        Record,     // changes only the project's catalogue record (rename, delete): no URL list
    };
    // The opening steps of every command on one project: the data folder, its lock unless the
    // access is Read, the catalogue and the project named by the first argument, then its URL list
    // unless the access is Record.
    int openNamedProject(ProjectAccess access);

    bool saveCatalogue();
    bool saveUrls();
    // Writes the project's three review pages from its rows; false, having said why, when they
    // could not be written.
    bool writeReviews();

    // "lumora: <text>" on stderr.
    void error(const QString& text) const;
    void warning(const QString& text) const;
    // The same unless --quiet.
    void note(const QString& text) const;

    const CliOptions& options() const { return options_; }
    CliStreams& streams() { return streams_; }
    const AppPaths& paths() const { return paths_; }
    const Settings& settings() const { return settings_; }
    SecondsCounter& clock() { return counter_; }
    SaveGate& gate() { return gate_; }
    UserMessages& messages() { return messages_; }

    ProjectCatalogue& catalogue() { return catalogue_; }
    qsizetype projectPosition() const { return projectPosition_; }
    const QByteArray& projectRecord() const { return catalogue_[projectPosition_]; }
    QString projectTitle() const;
    const QString& projectFolder() const { return projectFolder_; }
    const QString& urlsFile() const { return urlsFile_; }
    QByteArray projectFolderName() const;
    UrlList& urls() { return urls_; }
    UrlRows& rows() { return rows_; }
    // Sorts the rows as the workbench's URL list shows them (the settings' sort column).
    void sortRows();

private:
    // The catalogue position of the project named by a number or a title; status 2 when none or
    // more than one project answers to it.
    int findProject(const QString& name, qsizetype* position);
    // Opens the project at the catalogue position: its folder and URL list, and the rows in the
    // order of the workbench's URL list.
    int openProject(qsizetype position, bool forWriting);
    int openList(const QString& path, RecordList& list, bool forWriting);

    const CliOptions& options_;
    CliStreams& streams_;
    StderrMessages messages_;
    SecondsCounter counter_;
    SaveGate gate_{counter_};
    AppPaths paths_;
    Settings settings_;
    std::unique_ptr<SingleInstance> lock_;
    ProjectCatalogue catalogue_;
    qsizetype projectPosition_ = -1;
    QString projectFolder_;
    QString urlsFile_;
    UrlList urls_;
    UrlRows rows_;
};

} // namespace lumora::cli
