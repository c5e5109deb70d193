// lumora-capture: captures pages by hand through the worker protocol, as an update does, with the
// qzupdate that lies beside this program. For developers: it shows what a worker leaves behind.
//
//   lumora-capture [--text-only] [--size WxH] URL...
//
// Each URL goes to a slot of its own (at most ten at once), through the update run itself. The files land in
// <data folder>/Projects/capture-tool/; the record values and the files are printed.
#include "common/apppaths.h"
#include "common/recordkey.h"
#include "common/resultrecord.h"
#include "common/workerslots.h"
#include "workbench/update/updaterun.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <cstdio>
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

    // The update run itself, over a list of the given addresses, one slot each.
    std::vector<QByteArray> keys;
    for (qsizetype i = 0; i < urls.size(); ++i)
        keys.push_back(NewRecordKey());
    QElapsedTimer elapsed;
    elapsed.start();
    UpdateRunHost host;
    host.rowCount = [&] {
        return urls.size();
    };
    host.isSelected = [](qsizetype) {
        return false;
    };
    host.commandFor = [&](qsizetype row) {
        LoadCommand command = base;
        command.url = urls[row];
        command.projectFolder = QFile::encodeName(project);
        command.urlKey = keys[size_t(row)];
        return std::optional<LoadCommand>(command);
    };
    host.handedOver = [](qsizetype) {
    };
    host.merge = [&](qsizetype row, const QByteArray& block) {
        PrintValues(urls[row], ParseResultRecord(block), elapsed.elapsed());
        PrintFiles(project, keys[size_t(row)]);
    };
    host.threadCount = [&] {
        return int(urls.size());
    };
    WorkerSlotOptions options;
    options.programFolder = paths.programFolder;
    UpdateRun run(options);
    QObject::connect(&run, &UpdateRun::finished, &app, &QCoreApplication::quit);
    if (run.start(host, UpdateChoice{}) != UpdateRun::Start::Started) {
        std::fprintf(stderr, "lumora-capture: the result blocks cannot be created: %s\n",
                     qPrintable(run.blockError()));
        return 1;
    }
    return app.exec();
}
