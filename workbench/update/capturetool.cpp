// lumora-capture: captures pages by hand through the worker protocol, as an update does, with the
// qzupdate that lies beside this program. For developers: it shows what a worker leaves behind.
//
//   lumora-capture [--text-only] [--size WxH] URL...
//
// Each URL goes to a slot of its own (at most ten at once). The files land in
// <data folder>/Projects/capture-tool/; the record values and the files are printed.
#include "common/apppaths.h"
#include "common/recordkey.h"
#include "common/secondscounter.h"
#include "common/workerslots.h"
#include "workbench/update/workerhandover.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QThread>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

using namespace lumora;

void PrintValues(const QByteArray& url, const ResultValues& v, qint64 ms) {
    std::printf("%s\n  %lld ms  code %s  status %s  size %s\n  title: %s\n  charset %s, %s, modified %s\n"
                "  description: %s\n  keywords: %s\n",
                url.constData(), ms, v.resultCode.constData(), v.pageStatus.constData(),
                v.fileSize.constData(), v.title.constData(), v.charset.constData(), v.protocol.constData(),
                v.lastModified.constData(), v.description.constData(), v.keywords.constData());
}

void PrintFiles(const QString& project, const QByteArray& key) {
    for (const char* pattern : {"Data/%1.dt", "Data/%1.htm", "Data/%1.txt", "Icon/%1.ico",
                                "Screenshot/%1.png", "Screenshot/%1.jpg"}) {
        const QFileInfo file(project + u'/' + QString::fromLatin1(pattern).arg(QString::fromLatin1(key)));
        if (file.exists())
            std::printf("  %s (%lld bytes)\n", qPrintable(file.filePath()), file.size());
    }
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QStringList arguments = QCoreApplication::arguments().mid(1);
    LoadCommand base;
    base.screenshotFormat = "PNG";
    base.thumbnailFormat = "JPG";
    QList<QByteArray> urls;
    for (int i = 0; i < arguments.size(); ++i) {
        if (arguments[i] == u"--text-only") {
            base.screenshotFormat = "0";
            base.thumbnailFormat = "0";
        } else if (arguments[i] == u"--size" && i + 1 < arguments.size()) {
            const QStringList size = arguments[++i].split(u'x');
            base.screenshotWidth = size.value(0).toUtf8();
            base.screenshotHeight = size.value(1).toUtf8();
        } else {
            urls.append(arguments[i].toUtf8());
        }
    }
    if (urls.isEmpty() || urls.size() > kWorkerSlotCount) {
        std::fprintf(stderr, "usage: lumora-capture [--text-only] [--size WxH] URL... (at most %d)\n",
                     kWorkerSlotCount);
        return 2;
    }

    const AppPaths paths = AppPaths::Locate();
    const QString project = paths.projectsFolder() + QStringLiteral("/capture-tool");
    for (const char* sub : {"Data", "Icon", "Screenshot"})
        QDir().mkpath(project + u'/' + QLatin1String(sub));

    SecondsCounter clock;
    QElapsedTimer elapsed;
    elapsed.start();
    std::vector<std::unique_ptr<WorkerHandover>> slots;
    std::vector<QByteArray> keys;
    for (qsizetype i = 0; i < urls.size(); ++i) {
        WorkerHandoverOptions options;
        options.programFolder = paths.programFolder;
        options.clock = &clock;
        auto handover = std::make_unique<WorkerHandover>(int(i), options);
        LoadCommand command = base;
        command.url = urls[i];
        command.projectFolder = QFile::encodeName(project);
        command.urlKey = NewRecordKey();
        keys.push_back(command.urlKey);
        if (!handover->createBlock() || !handover->handOver(command))
            std::fprintf(stderr, "%s: the worker in slot %lld did not take the command\n",
                         urls[i].constData(), i);
        slots.push_back(std::move(handover));
    }
    std::vector<bool> done(slots.size(), false);
    for (size_t open = slots.size(); open > 0;) {
        QThread::msleep(10);
        for (size_t i = 0; i < slots.size(); ++i) {
            if (done[i])
                continue;
            const HandoverPoll poll = slots[i]->poll();
            if (poll.state != HandoverPoll::State::Complete)
                continue;
            done[i] = true;
            --open;
            PrintValues(urls[qsizetype(i)], poll.values, elapsed.elapsed());
            PrintFiles(project, keys[i]);
        }
    }
    return 0;
}
