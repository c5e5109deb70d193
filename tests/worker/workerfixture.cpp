#include "tests/worker/workerfixture.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QThread>
#include <gtest/gtest.h>

namespace lumora::test {

WorkerFolder::WorkerFolder() : programFolder_(folder_.file(QStringLiteral("program"))) {
    QDir().mkpath(programFolder_);
    const QString worker = programFolder_ + QStringLiteral("/qzupdate");
    EXPECT_TRUE(QFile::copy(QStringLiteral(QZUPDATE_PROGRAM), worker));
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

std::vector<HandoverPoll> CaptureAll(const WorkerFolder& folder, const std::vector<LoadCommand>& commands,
                                     int boundSeconds) {
    SecondsCounter clock;
    std::vector<std::unique_ptr<WorkerHandover>> slots;
    for (size_t i = 0; i < commands.size(); ++i) {
        WorkerHandoverOptions options;
        options.programFolder = folder.programFolder();
        options.clock = &clock;
        slots.push_back(std::make_unique<WorkerHandover>(int(i), options));
        EXPECT_TRUE(slots.back()->createBlock());
        EXPECT_TRUE(slots.back()->handOver(commands[i])) << commands[i].url.constData();
    }
    std::vector<HandoverPoll> results(commands.size());
    const QDeadlineTimer bound(boundSeconds * 1000);
    size_t open = commands.size();
    while (open > 0 && !bound.hasExpired()) {
        QThread::msleep(20);
        for (size_t i = 0; i < commands.size(); ++i) {
            if (results[i].state == HandoverPoll::State::Complete)
                continue;
            results[i] = slots[i]->poll();
            if (results[i].state == HandoverPoll::State::Complete)
                --open;
        }
    }
    EXPECT_EQ(open, 0u) << "workers still running after " << boundSeconds << " s";
    return results;
}

HandoverPoll Capture(const WorkerFolder& folder, const LoadCommand& command) {
    return CaptureAll(folder, {command}).front();
}

} // namespace lumora::test
