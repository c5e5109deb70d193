#include "cli/commands.h"

namespace lumora::cli {

int RunLumora(const QStringList& args, CliStreams& streams) {
    const CliOptions options = ParseCommandLine(args);
    if (options.help) {
        std::fputs(qPrintable(UsageText(options.command)), streams.out);
        return kExitOk;
    }
    if (!options.error.isEmpty()) {
        std::fprintf(streams.err, "lumora: %s\nTry \"lumora --help\".\n", qPrintable(options.error));
        return kExitUsage;
    }
    CliSession session(options, streams);
    const QString& c = options.command;
    if (c == u"projects")
        return RunProjects(session);
    if (c == u"new")
        return RunNew(session);
    if (c == u"add")
        return RunAdd(session);
    if (c == u"import")
        return RunImport(session);
    if (c == u"check")
        return RunCheck(session);
    if (c == u"review")
        return RunReview(session);
    if (c == u"export")
        return RunExport(session);
    if (c == u"merge")
        return RunMerge(session);
    return RunUpdate(session);
}

} // namespace lumora::cli
