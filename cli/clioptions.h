#pragma once

#include "workbench/shards/shard.h"

#include <QString>
#include <QStringList>
#include <optional>

// The command line of lumora: the command, its arguments and the options, read without touching
// any file.
namespace lumora::cli {

// The exit statuses every command keeps to. A command ended by a signal ends with 128 + the
// signal's number, as the shell reports a program killed by it: 130 SIGINT, 143 SIGTERM, 129
// SIGHUP, 141 SIGPIPE (stdout was closed by its reader).
enum ExitStatus {
    kExitOk = 0,     // everything was done and every URL went well
    kExitFailed = 1, // some URLs failed, nothing could be done, or a file could not be written
    kExitUsage = 2,  // bad usage or bad input: nothing was changed
    kExitLocked = 3, // the workbench (or another lumora) holds the data folder
    kExitSignal = 128,
};

struct CliOptions {
    QString command;
    QStringList arguments; // after the command, options taken out; "-" is kept as an argument
    QString dataFolder;    // --data; empty: the workbench's own
    // --wait[=SECONDS]: wait for the data folder's lock instead of ending with 3; -1 no waiting,
    // 0 as long as it takes, otherwise at most that many seconds.
    int waitSeconds = -1;
    bool json = false;    // --json: one JSON object a line
    bool quiet = false;   // --quiet, -q: no progress line and no notes on stderr
    bool help = false;    // --help or -h
    bool version = false; // --version
    bool hasDescription = false;
    QString description;        // new, rename --description
    int threads = 0;            // update, check --threads: 1 to 10; 0 when not given
    bool failedOnly = false;    // update --failed-only: the URLs whose HTTP status failed
    bool notOk = false;         // update --not-ok: the URLs whose last update did not end "Ok"
    QStringList selected;       // update --selected KEY...
    std::optional<Shard> shard; // update --shard K/N: one shard of an update split over many runs
    int shardCount = 0;         // merge --shards N: the shards expected; 0 when not given
    QString style;              // review --style
    QString format;             // export --format
    QString exportFolder;       // export --to; diff --to (the newer capture's time)
    QString nameBy;             // export --name key|title; empty: title
    QString outcome;            // urls --status ok|errors|failed|never; empty: every URL
    bool csv = false;           // urls --csv
    bool yes = false;           // delete --yes
    QString since;              // changes --since: ISO 8601
    QString from;               // diff --from: ISO 8601
    QString imageFile;          // diff --image
    QString error;              // what is wrong with the command line; empty when nothing is
};

// args: the arguments after the program name.
CliOptions ParseCommandLine(const QStringList& args);

// True for a command lumora knows.
bool IsCommand(const QString& command);

// The usage text of one command, or of the program for an empty or unknown command.
QString UsageText(const QString& command);

} // namespace lumora::cli
