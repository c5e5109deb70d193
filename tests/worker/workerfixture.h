#pragma once

#include "common/loadcommand.h"
#include "common/resultrecord.h"
#include "tests/support/tempfolder.h"
#include "workbench/update/workerslot.h"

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

    // Slot options that start this folder's qzupdate.
    WorkerSlotOptions slotOptions() const;
    // The same for a machine whose processors are busy, where ten engines take long to start: the
    // slots wait for a worker to be found and to take its command as long as lumora's do.
    WorkerSlotOptions busyMachineSlotOptions() const;
    // A command for the address with the project folder, a key and both images asked for.
    LoadCommand command(const QByteArray& url, const QByteArray& key) const;

private:
    TempFolder folder_;
    QString programFolder_;
};

// What a slot gave back for one command: the block's 2048 bytes and their fields.
struct CaptureResult {
    bool complete = false; // false when nothing came within the bound
    QByteArray blockText;
    ResultValues values;
};

// Runs jobs through the workbench's side of the protocol: one slot per command, all at once, and
// runs the event loop until every slot has given its result (at most boundSeconds).
std::vector<CaptureResult> CaptureAll(const WorkerFolder& folder, const std::vector<LoadCommand>& commands,
                                      int boundSeconds = 120);
std::vector<CaptureResult> CaptureAll(const WorkerSlotOptions& options,
                                      const std::vector<LoadCommand>& commands, int boundSeconds);

// The same for one command.
CaptureResult Capture(const WorkerFolder& folder, const LoadCommand& command);

// Takes the result of one slot that the caller drives.
class SlotResult {
public:
    explicit SlotResult(WorkerSlot& slot);
    // Runs the event loop until the result came (at most boundMs); true when it did.
    bool wait(int boundMs);
    const CaptureResult& result() const { return result_; }

private:
    CaptureResult result_;
};

} // namespace lumora::test
