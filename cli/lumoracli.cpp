/*
 * Parses the command line, runs the command it names and gives the exit status. RunLumora answers
 * help, a usage error and the version itself, in that order, and only then builds a CliSession and
 * looks the command up in kCommands. Apart from a usage error, the status passes through
 * FinalStatus, where a stop signal or a failed stdout recorded in the shared streams can change
 * it.
 */
#include "cli/commands.h"
#include "common/programversion.h"

#include <QJsonObject>

namespace lumora::cli {

namespace {

struct CommandEntry {
    const char* name;
    int (*run)(CliSession&);
};

// One line per command.
constexpr CommandEntry kCommands[] = {
    {"projects", RunProjects}, {"new", RunNew},       {"rename", RunRename},   {"delete", RunDelete},
    {"add", RunAdd},           {"import", RunImport}, {"remove", RunRemove},   {"urls", RunUrls},
    {"update", RunUpdate},     {"merge", RunMerge},   {"check", RunCheck},     {"review", RunReview},
    {"export", RunExport},     {"help", RunHelp},     {"changes", RunChanges}, {"history", RunHistory},
    {"diff", RunDiff},
};

int PrintVersion(const CliOptions& options, CliStreams& streams) {
    // Version and build in one, as the package names itself: 1.3.190.
    const QString version = QLatin1String(kVersion) + u'.' + QLatin1String(kBuild);
    if (options.json) {
        QJsonObject o;
        o.insert(QStringLiteral("type"), QStringLiteral("version"));
        o.insert(QStringLiteral("command"), QStringLiteral("version"));
        o.insert(QStringLiteral("program"), QStringLiteral("lumora"));
        o.insert(QStringLiteral("version"), version);
        streams.writeJson(o);
    } else {
        streams.writeText(QStringLiteral("lumora (%1) %2\n").arg(QLatin1String(kProductName), version));
    }
    return kExitOk;
}

// A command ended by a signal, or by the reader of stdout going away, ends as the shell reports
// a program the signal killed.
int FinalStatus(int status, const CliStreams& streams) {
    // A signal outranks whatever the command returned: a run with failed URLs that SIGINT (2)
    // stopped ends with 128 + 2 = 130. A failed stdout, below, only turns success into failure.
    if (streams.stopSignal > 0)
        return kExitSignal + streams.stopSignal;
    if (streams.outFailed && status == kExitOk)
        return kExitFailed;
    return status;
}

} // namespace

int RunLumora(const QStringList& args, CliStreams& streams) {
    const CliOptions options = ParseCommandLine(args);
    streams.quiet = options.quiet;
    // Tested before the error, so a command line that has both set prints the text and does not
    // fail.
    if (options.help) {
        streams.writeText(UsageText(options.command));
        return FinalStatus(kExitOk, streams);
    }
    if (!options.error.isEmpty()) {
        std::fprintf(streams.err, "lumora: %s\nTry \"lumora --help\".\n", qPrintable(options.error));
        return kExitUsage;
    }
    if (options.version)
        return FinalStatus(PrintVersion(options, streams), streams);
    CliSession session(options, streams);
    for (const CommandEntry& entry : kCommands) {
        if (options.command == QLatin1String(entry.name))
            return FinalStatus(entry.run(session), streams);
    }
    return kExitUsage; // ParseCommandLine knows no other command
}

// Only the first argument picks the text; with none, the empty name makes UsageText give the
// program's text.
int RunHelp(CliSession& session) {
    const QStringList& arguments = session.options().arguments;
    session.streams().writeText(UsageText(arguments.isEmpty() ? QString() : arguments.first()));
    return kExitOk;
}

} // namespace lumora::cli
