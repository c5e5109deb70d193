#include "workbench/update/workerslot.h"

#include "common/workerslots.h"

#include <QSocketNotifier>

namespace lumora {

namespace {

// The search for a new worker's socket tries this often; a worker listens about 0.1 s after its
// start.
constexpr int kSearchIntervalMs = 10;

} // namespace

WorkerSlot::WorkerSlot(int slot, WorkerSlotOptions options, QObject* parent)
    : QObject(parent), slot_(slot), options_(std::move(options)) {
    if (options_.workerProgram.isEmpty())
        options_.workerProgram = options_.programFolder + QStringLiteral("/qzupdate");
    QString workerNamespace =
        WorkerNamespace(options_.dataFolder.isEmpty() ? options_.programFolder : options_.dataFolder);
    if (!options_.shardName.isEmpty())
        workerNamespace = ShardWorkerNamespace(workerNamespace, options_.shardName);
    socketPath_ = WorkerSocketPath(workerNamespace, slot_);
    blockName_ = ResultBlockName(workerNamespace, slot_);

    searchTimer_.setInterval(kSearchIntervalMs);
    checkTimer_.setInterval(kCheckIntervalMs);
    for (QTimer* once : {&answerTimer_, &limitTimer_, &exitGraceTimer_, &killTimer_})
        once->setSingleShot(true);
    connect(&searchTimer_, &QTimer::timeout, this, &WorkerSlot::searchSocket);
    connect(&answerTimer_, &QTimer::timeout, this, &WorkerSlot::dropConnection);
    connect(&checkTimer_, &QTimer::timeout, this, &WorkerSlot::checkBlock);
    connect(&limitTimer_, &QTimer::timeout, this, &WorkerSlot::timeLimitReached);
    connect(&exitGraceTimer_, &QTimer::timeout, this, &WorkerSlot::endWorker);
    connect(&killTimer_, &QTimer::timeout, this, [this] {
        if (process_)
            process_->kill();
    });
}

WorkerSlot::~WorkerSlot() {
    stopTimers();
    dropConnection();
    if (process_) {
        process_->disconnect(this);
        // The program is ending: SIGKILL is reaped at once, and the socket it leaves goes too.
        if (process_->state() != QProcess::NotRunning) {
            process_->kill();
            process_->waitForFinished(kTerminateGraceMs);
        }
        delete process_;
        RemoveStaleSocket(socketPath_);
    }
}

bool WorkerSlot::createBlock() {
    releaseBlock();
    block_ = ResultBlock::Create(blockName_);
    return block_.has_value();
}

void WorkerSlot::releaseBlock() {
    busy_ = false;
    stopTimers();
    dropConnection();
    block_.reset();
}

bool WorkerSlot::available() const {
    return block_ && !busy_ && !process_;
}

bool WorkerSlot::handOver(const LoadCommand& command) {
    if (!available())
        return false;
    block_->fillSpaces();
    busy_ = true;
    commandSent_ = false;
    answered_ = false;
    commandText_ = EncodeLoadCommand(command);
    checkTimer_.start();
    limitTimer_.start(options_.timeLimitMs);
    startWorker();
    return true;
}

void WorkerSlot::startWorker() {
    process_ = new QProcess(this);
    process_->setProgram(options_.workerProgram);
    process_->setArguments({WorkerArgument(slot_)});
    // The worker meets the slot under the names these variables give; values this program
    // inherited would lead it elsewhere.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QString::fromLatin1(kWorkerDataFolderVariable));
    environment.remove(QString::fromLatin1(kWorkerShardVariable));
    if (!options_.dataFolder.isEmpty())
        environment.insert(QString::fromLatin1(kWorkerDataFolderVariable), options_.dataFolder);
    if (!options_.shardName.isEmpty())
        environment.insert(QString::fromLatin1(kWorkerShardVariable), options_.shardName);
    process_->setProcessEnvironment(environment);
    process_->setStandardInputFile(QProcess::nullDevice());
    process_->setStandardOutputFile(QProcess::nullDevice());
    if (options_.errorLog.isEmpty())
        process_->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    else
        process_->setStandardErrorFile(options_.errorLog, QIODevice::Append);
    // An exit, a crash or a start that failed is seen at once.
    connect(process_, &QProcess::finished, this, &WorkerSlot::workerEnded);
    connect(process_, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            workerEnded();
    });
    searchBegan_.start();
    searchTimer_.start();
    process_->start();
}

// Finding the worker means connecting to its socket, which it opens once it is up.
void WorkerSlot::searchSocket() {
    if (!process_ || connection_) {
        searchTimer_.stop();
        return;
    }
    connection_ = WorkerConnection::Connect(socketPath_);
    if (!connection_) {
        if (searchBegan_.elapsed() <= options_.searchLimitMs)
            return;
        // A worker that cannot be found gets no command; it is ended, and its end fails the URL.
        searchTimer_.stop();
        endWorker();
        return;
    }
    searchTimer_.stop();
    if (!connection_->post(kLoadTag, commandText_)) {
        dropConnection();
        endWorker();
        return;
    }
    commandSent_ = true;
    answerNotifier_ = new QSocketNotifier(connection_->descriptor(), QSocketNotifier::Read, this);
    connect(answerNotifier_, &QSocketNotifier::activated, this, &WorkerSlot::readAnswer);
    answerTimer_.start(options_.answerLimitMs);
}

void WorkerSlot::readAnswer() {
    if (!connection_)
        return;
    switch (connection_->takeAnswer()) {
    case WorkerConnection::Answer::Pending:
        return;
    case WorkerConnection::Answer::Received:
        answered_ = true;
        break;
    case WorkerConnection::Answer::Failed:
        break;
    }
    dropConnection();
}

void WorkerSlot::dropConnection() {
    answerTimer_.stop();
    if (answerNotifier_) {
        answerNotifier_->setEnabled(false);
        answerNotifier_->disconnect(this);
        // Never deleted at once: its own signal may be the one running.
        answerNotifier_->deleteLater();
        answerNotifier_ = nullptr;
    }
    connection_.reset();
}

void WorkerSlot::checkBlock() {
    if (busy_ && block_ && block_->isComplete())
        takeResult();
}

// The worker is sent the quit command (one try, no waiting), and its block is taken as it stands.
void WorkerSlot::timeLimitReached() {
    if (!busy_ || !block_)
        return;
    if (commandSent_)
        PostFrame(socketPath_, kQuitTag, QuitCommandData());
    block_->markComplete();
    takeResult();
}

void WorkerSlot::workerEnded() {
    if (!process_)
        return;
    QProcess* ended = process_;
    process_ = nullptr;
    ended->disconnect(this);
    ended->deleteLater();
    searchTimer_.stop();
    exitGraceTimer_.stop();
    killTimer_.stop();
    // A worker ended by a signal had no chance to remove its socket.
    RemoveStaleSocket(socketPath_);
    if (busy_ && block_) {
        // A worker that wrote its result a moment before it ended gives that result; one that
        // died without it leaves the block as it stands, which the merge records as failed.
        if (!block_->isComplete())
            block_->markComplete();
        takeResult();
    }
    if (available())
        Q_EMIT becameAvailable();
}

void WorkerSlot::takeResult() {
    // The answer may be waiting still unread when the result comes this quickly.
    readAnswer();
    const QByteArray text = block_->read();
    block_->fillSpaces();
    busy_ = false;
    stopTimers();
    dropConnection();
    if (process_)
        exitGraceTimer_.start(kExitGraceMs);
    Q_EMIT resultReady(text);
}

void WorkerSlot::abandon() {
    if (!busy_)
        return;
    busy_ = false;
    stopTimers();
    dropConnection();
    // A worker with a job ends by itself once told to quit, and is ended if it has not within the
    // grace time; one without a job has nothing to end.
    if (commandSent_) {
        PostFrame(socketPath_, kQuitTag, QuitCommandData());
        exitGraceTimer_.start(kExitGraceMs);
    } else {
        endWorker();
    }
}

void WorkerSlot::endWorker() {
    exitGraceTimer_.stop();
    if (!process_ || process_->state() == QProcess::NotRunning || killTimer_.isActive())
        return;
    process_->terminate();
    killTimer_.start(kTerminateGraceMs);
}

qint64 WorkerSlot::workerProcessId() const {
    return process_ ? process_->processId() : 0;
}

void WorkerSlot::stopTimers() {
    searchTimer_.stop();
    checkTimer_.stop();
    limitTimer_.stop();
}

} // namespace lumora
