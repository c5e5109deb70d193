#pragma once

#include "cli/clisession.h"

// The commands of lumora, one file each (command_*.cpp). Each returns the program's exit status.
namespace lumora::cli {

int RunProjects(CliSession& session);
int RunNew(CliSession& session);
int RunRename(CliSession& session);
int RunDelete(CliSession& session);
int RunAdd(CliSession& session);
int RunImport(CliSession& session);
int RunRemove(CliSession& session);
int RunUrls(CliSession& session);
int RunCheck(CliSession& session);
int RunReview(CliSession& session);
int RunExport(CliSession& session);
int RunUpdate(CliSession& session);
int RunChanges(CliSession& session);
int RunHistory(CliSession& session);
int RunDiff(CliSession& session);
int RunHelp(CliSession& session);
int RunMerge(CliSession& session);

// Reads the command line and runs the command; args without the program name. The command's
// event loop (check, import, update) needs a QCoreApplication.
int RunLumora(const QStringList& args, CliStreams& streams);

} // namespace lumora::cli
