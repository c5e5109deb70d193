// A stand-in for qzupdate: finds its slot, block and socket exactly as the real worker does, takes
// one load command and answers with a result made from it. LUMORA_FAKE_WORKER picks a behaviour,
// and so does a fragment of the command's address ("http://x/#crash"), which wins:
//   (unset)      write the result, mark it complete and end;
//   dies         end at once, before opening a socket;
//   deaf         never open a socket, and wait;
//   crash        answer the command, then abort without a result;
//   silent       take the load command and never answer it;
//   linger       write the result, mark it complete, and stay;
//   slow         write the result a second after the command;
//   ignore-quit  answer, but never write a result; quit commands are only counted;
//   stubborn     as ignore-quit, and SIGTERM is ignored too.
// Everything it receives is left in the program folder: load.bin (the command text), quits.txt
// (one line per quit command) and terms.txt (one line per SIGTERM that ends it).

#include "common/apppaths.h"
#include "common/loadcommand.h"
#include "common/resultblock.h"
#include "common/resultrecord.h"
#include "common/workerchannel.h"
#include "common/workerslots.h"

#include <QCoreApplication>
#include <QFile>
#include <QStringList>
#include <QThread>
#include <QTimer>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

using namespace lumora;

void AppendToFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Append))
        file.write(bytes);
}

char termsFile[4096];

void NoteTermination(int) {
    const int fd = ::open(termsFile, O_WRONLY | O_CREAT | O_APPEND, 0600);
    if (fd >= 0) {
        [[maybe_unused]] const ssize_t written = ::write(fd, "term\n", 5);
        ::close(fd);
    }
    ::_exit(0);
}

ResultValues ResultFor(const LoadCommand& command) {
    ResultValues values;
    values.resultCode = "7";
    values.recordTime = "01/02/2024 03:04:05";
    values.pageStatus = "200";
    values.statusTime = "01/02/2024 03:04:01";
    values.title = command.url;
    values.charset = "UTF-8";
    values.description = command.projectFolder;
    values.keywords = command.urlKey;
    values.fileSize = "4711";
    values.protocol = "HyperText Transfer Protocol";
    return values;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    const int slot = arguments.size() > 1 ? SlotOfWorkerArgument(arguments.at(1)) : -1;
    if (slot < 0)
        return 2;
    QByteArray behaviour = qgetenv("LUMORA_FAKE_WORKER");
    if (behaviour == "dies")
        return 3;
    if (behaviour == "deaf") {
        QThread::sleep(60);
        return 0;
    }
    const QString programFolder = AppPaths::Locate().programFolder;
    const QByteArray terms = QFile::encodeName(programFolder + QStringLiteral("/terms.txt"));
    std::strncpy(termsFile, terms.constData(), sizeof termsFile - 1);
    std::signal(SIGTERM, behaviour == "stubborn" ? SIG_IGN : NoteTermination);
    const QString workerNamespace = WorkerNamespace(programFolder);
    std::optional<ResultBlock> block = ResultBlock::Open(ResultBlockName(workerNamespace, slot));
    if (!block)
        return 4;

    LoadCommand command;
    bool loaded = false;
    WorkerListener listener([&](const Frame& frame) {
        if (frame.tag == kQuitTag) {
            AppendToFile(programFolder + QStringLiteral("/quits.txt"), "quit\n");
            return;
        }
        if (frame.tag != kLoadTag || loaded)
            return;
        loaded = true;
        AppendToFile(programFolder + QStringLiteral("/load.bin"), frame.data);
        DecodeLoadCommand(frame.data, command);
        if (command.url.contains('#'))
            behaviour = command.url.mid(command.url.indexOf('#') + 1);
        if (behaviour == "stubborn")
            std::signal(SIGTERM, SIG_IGN);
        if (behaviour == "silent") {
            QThread::sleep(30);
            return;
        }
        if (behaviour == "crash") {
            QTimer::singleShot(50, &app, [] { std::abort(); });
            return;
        }
        if (!behaviour.isEmpty() && behaviour != "linger" && behaviour != "slow")
            return;
        // Like the real worker: the job runs after the command has been answered.
        QTimer::singleShot(behaviour == "slow" ? 1000 : 0, &app, [&] {
            block->write(BuildResultRecord(ResultFor(command)));
            listener.close();
            if (behaviour != "linger")
                QCoreApplication::quit();
        });
    });
    if (!listener.listen(WorkerSocketPath(workerNamespace, slot)))
        return 5;
    // No stand-in outlives a broken test for long.
    QTimer::singleShot(60000, &app, &QCoreApplication::quit);
    return app.exec();
}
