/*
 * Gives worker tests a throwaway program folder holding a copy of the worker program, and runs
 * load commands through WorkerSlot objects against it. A test builds a WorkerFolder, takes
 * commands and slot options from it, and passes them to CaptureAll. That creates one slot per
 * command with a SlotResult listening to it, hands every command over, then spins the event loop
 * until the results are in or the time is up. Failures on the way are recorded as gtest
 * expectations, and the run goes on.
 */
#include "tests/worker/workerfixture.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTest>
#include <algorithm>
#include <gtest/gtest.h>

namespace lumora::test {

// programFolder_ is derived from folder_, so folder_ has to stay declared before it in the class.
WorkerFolder::WorkerFolder() : programFolder_(folder_.file(QStringLiteral("program"))) {
    QDir().mkpath(programFolder_);
    const QString worker = programFolder_ + QStringLiteral("/qzupdate");
    EXPECT_TRUE(QFile::copy(QStringLiteral(QZUPDATE_PROGRAM), worker));
    // mkpath also creates the missing parents, so the first pass makes Projects/00000001 itself.
    for (const char* sub : {"Data", "Icon", "Screenshot"})
        QDir().mkpath(projectFolder() + u'/' + QLatin1String(sub));
}

LoadCommand WorkerFolder::command(const QByteArray& url, const QByteArray& key) const {
    LoadCommand command;
    command.url = url;
    command.projectFolder = QFile::encodeName(projectFolder());
    command.urlKey = key;
    command.screenshotFormat = "PNG";
    command.screenshotWidth = "800";
    command.screenshotHeight = "600";
    command.thumbnailFormat = "JPG";
    return command;
}

WorkerSlotOptions WorkerFolder::slotOptions() const {
    WorkerSlotOptions options;
    options.programFolder = programFolder_;
    return options;
}

WorkerSlotOptions WorkerFolder::busyMachineSlotOptions() const {
    WorkerSlotOptions options = slotOptions();
    options.searchLimitMs = 30000;
    options.answerLimitMs = 30000;
    return options;
}

SlotResult::SlotResult(WorkerSlot& slot) {
    // The lambda writes through this, while the connection lives as long as the slot. A SlotResult
    // must therefore stay at its address while its slot can still emit.
    QObject::connect(&slot, &WorkerSlot::resultReady, &slot, [this](const QByteArray& block) {
        result_.complete = true;
        result_.blockText = block;
        result_.values = ParseResultRecord(block);
    });
}

bool SlotResult::wait(int boundMs) {
    return QTest::qWaitFor([this] { return result_.complete; }, boundMs);
}

std::vector<CaptureResult> CaptureAll(const WorkerFolder& folder, const std::vector<LoadCommand>& commands,
                                      int boundSeconds) {
    return CaptureAll(folder.slotOptions(), commands, boundSeconds);
}

std::vector<CaptureResult> CaptureAll(const WorkerSlotOptions& options,
                                      const std::vector<LoadCommand>& commands, int boundSeconds) {
    std::vector<std::unique_ptr<WorkerSlot>> slots;
    std::vector<std::unique_ptr<SlotResult>> results;
    // The listener is attached before the block is created and the command handed over, so no
    // result can be missed. Both vectors hold pointers, so their growth moves neither a slot nor
    // the SlotResult its connection points to.
    for (size_t i = 0; i < commands.size(); ++i) {
        slots.push_back(std::make_unique<WorkerSlot>(int(i), options));
        results.push_back(std::make_unique<SlotResult>(*slots.back()));
        EXPECT_TRUE(slots.back()->createBlock());
        EXPECT_TRUE(slots.back()->handOver(commands[i])) << commands[i].url.constData();
    }
    // With no commands all_of is true at once, and the returned list is empty.
    const bool done = QTest::qWaitFor(
        [&] {
            return std::all_of(results.begin(), results.end(),
                               [](const auto& result) { return result->result().complete; });
        },
        boundSeconds * 1000);
    EXPECT_TRUE(done) << "workers still running after " << boundSeconds << " s";
    std::vector<CaptureResult> taken;
    // Results keep the order of the commands. A slot that did not answer in time still gets its
    // entry, with complete false.
    for (const auto& result : results)
        taken.push_back(result->result());
    return taken;
}

CaptureResult Capture(const WorkerFolder& folder, const LoadCommand& command) {
    return CaptureAll(folder, {command}).front();
}

} // namespace lumora::test
