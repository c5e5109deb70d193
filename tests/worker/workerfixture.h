#pragma once

#include "common/loadcommand.h"
#include "common/resultrecord.h"
#include "common/secondscounter.h"
#include "tests/support/tempfolder.h"
#include "workbench/update/workerhandover.h"

#include <QString>
#include <memory>
#include <vector>

namespace lumora::test {

// A program folder of its own with the real qzupdate in it and one project folder under its
// Projects folder, as the workbench lays them out before an update.
class WorkerFolder {
public:
    WorkerFolder();

    const QString& programFolder() const { return programFolder_; }
    QString projectFolder() const { return programFolder_ + QStringLiteral("/Projects/00000001"); }
    QString projectFile(const QString& name) const { return projectFolder() + u'/' + name; }

    // A command for the address with the project folder, a key and both images asked for.
    LoadCommand command(const QByteArray& url, const QByteArray& key) const;

private:
    TempFolder folder_;
    QString programFolder_;
};

// Runs jobs through the workbench's side of the protocol: one slot per command, all at once, and
// waits until every block is complete (at most boundSeconds).
std::vector<HandoverPoll> CaptureAll(const WorkerFolder& folder, const std::vector<LoadCommand>& commands,
                                     int boundSeconds = 120);

// The same for one command.
HandoverPoll Capture(const WorkerFolder& folder, const LoadCommand& command);

} // namespace lumora::test
