#include "browser/webenginesetup.h"
#include "common/apppaths.h"
#include "common/workerslots.h"
#include "worker/engineprocesses.h"
#include "worker/phaselog.h"
#include "worker/qzsaver.h"
#include "worker/workerapplication.h"

#include <QFile>
#include <QStringList>
#include <cstdio>
#include <unistd.h>

// qzupdate qzN: captures one page for the workbench in slot N, then ends.
int main(int argc, char** argv) {
    lumora::MarkPhase("main");
    // The worker's window is never seen: it draws on the offscreen platform, whatever the desktop.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    const QByteArray processFlags =
        lumora::EngineProcessFlags(lumora::WorkerEngineProcesses(qgetenv("LUMORA_ENGINE_PROCESSES")));
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS",
            lumora::WithEngineFlags(qgetenv("QTWEBENGINE_CHROMIUM_FLAGS"), {processFlags}));
    lumora::PrepareWebEngineEnvironment();
    lumora::WorkerApplication app(argc, argv);
    lumora::MarkPhase("application");
    lumora::AppPaths paths = lumora::AppPaths::Locate();
    // Started for another data folder: the slots are named after it (see workerslots.h).
    QString slotFolder = paths.programFolder;
    if (const QString dataFolder = qEnvironmentVariable(lumora::kWorkerDataFolderVariable);
        !dataFolder.isEmpty()) {
        paths.dataFolder = dataFolder;
        slotFolder = dataFolder;
    }
    app.setShowErrors(QFile::exists(paths.showErrorsFile()));

    QString workerNamespace = lumora::WorkerNamespace(slotFolder);
    // Started by one shard of a split update: its slots carry the shard's name too.
    if (const QString shard = qEnvironmentVariable(lumora::kWorkerShardVariable); !shard.isEmpty())
        workerNamespace = lumora::ShardWorkerNamespace(workerNamespace, shard);

    const QStringList arguments = QCoreApplication::arguments();
    const int slot = arguments.size() > 1 ? lumora::SlotOfWorkerArgument(arguments.at(1)) : -1;
    lumora::TQZSaver form(slot, workerNamespace, paths.projectsFolder());
    form.show();
    const int code = app.exec();
    // The job has written its record and its files, and the form has closed its socket and its
    // block: taking the engine down (its threads, its caches, an off-the-record profile) costs
    // processor time and keeps nothing. The process ends here.
    if (form.hasShutDown()) {
        lumora::WritePhaseLog();
        std::fflush(nullptr);
        ::_exit(code);
    }
    return code;
}
