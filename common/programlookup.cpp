/*
 * Runs one child process per lookup and turns its output into a program path. find() stores a
 * Query in queries_ and starts the process with a timer; the process's end, its failure to start
 * and the timer all lead to finish(). The first to arrive takes the query out of the list, so a
 * later one finds nothing and each callback runs once.
 */
#include "common/programlookup.h"

#include "common/shellopen.h"

#include <QProcess>
#include <QTimer>
#include <algorithm>

namespace lumora {

ProgramLookup::ProgramLookup(QObject* parent)
    : QObject(parent), queryProgram_(QStringLiteral("xdg-mime")), dataFolders_(DesktopDataFolders()) {
}

// A process still running is ended with its QProcess; its answer is no longer wanted.
ProgramLookup::~ProgramLookup() {
    // Cuts the routes into finish() while queries_ still exists, so a process ending during
    // destruction calls no callback.
    for (Query& query : queries_) {
        query.process->disconnect(this);
        query.limit->disconnect(this);
    }
}

void ProgramLookup::find(const QString& extension, Found found) {
    const QString mimeType = MimeTypeOfExtension(extension);
    if (mimeType.isEmpty()) {
        // Still through the event loop: the caller sees the same order either way.
        QMetaObject::invokeMethod(
            this, [found = std::move(found)] { found(QString()); }, Qt::QueuedConnection);
        return;
    }
    Query query;
    query.process = new QProcess(this);
    query.limit = new QTimer(this);
    query.found = std::move(found);
    // The handlers know their query by this pointer, since the Query itself moves into the list
    // and may shift there.
    QProcess* process = query.process;
    query.limit->setSingleShot(true);
    connect(query.limit, &QTimer::timeout, this, [this, process] { finish(process, false); });
    connect(process, &QProcess::finished, this, [this, process](int exitCode, QProcess::ExitStatus status) {
        finish(process, status == QProcess::NormalExit && exitCode == 0);
    });
    // After a failed start no finished() follows; other errors are left to finished() or the
    // timer.
    connect(process, &QProcess::errorOccurred, this, [this, process](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            finish(process, false);
    });
    // Listed before the start, because finish() ignores a process it cannot find here.
    queries_.append(std::move(query));
    queries_.last().limit->start(limitMs_);
    process->start(queryProgram_, {QStringLiteral("query"), QStringLiteral("default"), mimeType},
                   QIODevice::ReadOnly);
}

void ProgramLookup::finish(QProcess* process, bool answered) {
    const auto at = std::find_if(queries_.begin(), queries_.end(),
                                 [process](const Query& query) { return query.process == process; });
    if (at == queries_.end())
        return;
    // Taken out before the callback runs, so found may call find() again and change queries_.
    Query query = std::move(*at);
    queries_.erase(at);
    query.limit->stop();
    // Otherwise the kill below would signal finished() back to this object.
    query.process->disconnect(this);
    QString program;
    if (answered) {
        const QString entry =
            QString::fromUtf8(query.process->readAllStandardOutput()).section(u'\n', 0, 0).trimmed();
        program = DesktopEntryProgram(entry, dataFolders_);
    } else if (query.process->state() != QProcess::NotRunning) {
        query.process->kill();
    }
    // A killed process is reaped when its QProcess goes, after the event loop has seen it end.
    query.process->deleteLater();
    query.limit->deleteLater();
    query.found(program);
}

} // namespace lumora
