#include "worker/qzsaver.h"

#include "browser/browsercontrol.h"
#include "browser/engineproxy.h"
#include "browser/engineuseragent.h"
#include "browser/webresource.h"
#include "common/resultrecord.h"
#include "common/timestamp.h"
#include "common/workerslots.h"
#include "worker/capturejob.h"
#include "worker/jobbudget.h"
#include "worker/phaselog.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QWebEngineProfile>
#include <QWebEngineView>

namespace lumora {

namespace {

constexpr int kBusyCheckIntervalMs = TQZSaver::kCommandWaitMs;
constexpr int kTimeOutCloseDelayMs = 1000;
constexpr int kMaxViewSide = 8192;

QSize BoundedViewSize(QSize size) {
    return size.boundedTo(QSize(kMaxViewSide, kMaxViewSide)).expandedTo(QSize(1, 1));
}

} // namespace

TQZSaver::TQZSaver(int slot, const QString& workerNamespace, const QString& projectsFolder)
    : QWidget(nullptr, Qt::FramelessWindowHint), slot_(slot), slotName_(SlotName(slot)),
      namespace_(workerNamespace), projectsFolder_(projectsFolder),
      listener_([this](const Frame& frame) { HandleFrame(frame); }),
      budgetSeconds_(JobBudgetSeconds(qgetenv("LUMORA_WORKER_JOB_SECONDS"))),
      holdFrames_(qgetenv("LUMORA_WORKER_HOLD_FRAMES") == "1") {
    // Finding the worker means connecting to its socket, so it listens before anything slow is
    // made: a connection waits in the socket's queue until the event loop runs. A worker without a
    // slot cannot be found.
    if (!slotName_.isEmpty())
        listener_.listen(WorkerSocketPath(namespace_, slot_));
    setAttribute(Qt::WA_ShowWithoutActivating);
    setGeometry(0, 0, 0, 0);
    setWindowTitle(QString::fromLatin1(slotName_));

    Label1 = new QLabel(QStringLiteral("Label1"), this);
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setValue(50);
    Button1 = new QPushButton(QStringLiteral("B1"), this);
    Button2 = new QPushButton(QStringLiteral("B2"), this);
    for (QWidget* control : {static_cast<QWidget*>(Label1), static_cast<QWidget*>(ProgressBar1),
                             static_cast<QWidget*>(Button1), static_cast<QWidget*>(Button2)})
        control->hide();
    connect(Button1, &QPushButton::clicked, this, &TQZSaver::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TQZSaver::Button2Click);

    Panel1 = new QWidget(this);
    Panel1->setGeometry(0, 0, 162, 57);

    AppLoadedTmr.setSingleShot(true);
    AppLoadedTmr.setInterval(kStartDelayMs);
    StartTmr.setSingleShot(true);
    StartTmr.setInterval(0);
    BusyControl.setInterval(kBusyCheckIntervalMs);
    TimeOutControl.setSingleShot(true);
    TimeOutControl.setInterval(kWorkerLimitMs);
    connect(&AppLoadedTmr, &QTimer::timeout, this, &TQZSaver::AppLoadedTmrTimer);
    connect(&StartTmr, &QTimer::timeout, this, &TQZSaver::StartTmrTimer);
    connect(&BusyControl, &QTimer::timeout, this, &TQZSaver::BusyControlTimer);
    connect(&TimeOutControl, &QTimer::timeout, this, &TQZSaver::TimeOutControlTimer);

    FormCreate();
}

TQZSaver::~TQZSaver() {
    shutdown();
    // The page goes before the profile it was made with.
    delete IntWebBr;
}

// The engine, which takes a while to start, is made when the load command has been answered: the
// workbench waits for that answer before it goes on with its other slots.
void TQZSaver::FormCreate() {
    AppLoadedTmr.start();
}

void TQZSaver::CreateBrowser() {
    if (IntWebBr || shutDown_)
        return;
    // An off-the-record profile: no disk cache, no cookies kept, nothing shared with the other
    // workers.
    profile_ = BrowserControl::NewOffTheRecordProfile(this);
    IntWebBr = new BrowserControl(profile_, Panel1);
    IntWebBr->setGeometry(Panel1->rect());
    IntWebBr->show(); // the form is showing already
    connect(IntWebBr, &BrowserControl::documentComplete, this, [this] { wait_.wake(); });
    connect(IntWebBr, &BrowserControl::progressChanged, this, [this](int progress, int maximum) {
        if (stopRequest_) {
            IntWebBr->stop();
            return;
        }
        if (maximum > 0 && progress < maximum && ProgressBar1->value() < progress) {
            ProgressBar1->setMaximum(maximum);
            ProgressBar1->setValue(progress);
        }
    });

    webResource_ = std::make_unique<TWebResource>(IntWebBr->page());
    // The worker is hidden: a page that plays sound (background sounds are on for captures) must
    // not be heard on the user's desktop.
    webResource_->setAlwaysMuted(true);
    // The job downloads the site icon itself (with the status check's rules and limits).
    webResource_->setLoadsPageIcons(false);
    webResource_->setOptions(TWebResource::kEmptySet);
    webResource_->setOptions(TWebResource::kStartupSet);
    IntWebBr->setScrollBarsHidden(true);
}

void TQZSaver::HandleFrame(const Frame& frame) {
    if (frame.tag == kQuitTag) {
        stopRequest_ = true;
    } else if (frame.tag == kLoadTag && !busy_) {
        MarkPhase("command");
        DecodeLoadCommand(frame.data, command_);
        StartTmr.start();
    }
}

void TQZSaver::AppLoadedTmrTimer() {
    openBlock();
    BusyControl.start();
    TimeOutControl.start();
}

// A command can come before AppLoadedTmr has fired; its job still reports into the block.
void TQZSaver::openBlock() {
    if (blockOpened_ || slotName_.isEmpty())
        return;
    blockOpened_ = true;
    block_ = ResultBlock::Open(ResultBlockName(namespace_, slot_));
}

void TQZSaver::StartTmrTimer() {
    openBlock();
    // A proxy that asks the engine who is there gets the command's user name and password, as the
    // status checks give them to it.
    SetEngineProxyLoginSource(
        [login = ProxyLogin{command_.proxyUser, command_.proxyPassword}] { return login; });
    // The engine takes a while to start: the page's status check runs meanwhile.
    EarlyStatusCheck earlyCheck;
    CaptureJob::StartEarlyCheck(earlyCheck, command_, projectsFolder_, ExpectedEngineUserAgent(),
                                [context = QPointer<QObject>(this), wait = &wait_] {
                                    QMetaObject::invokeMethod(
                                        context, [wait] { wait->wake(); }, Qt::QueuedConnection);
                                });
    CreateBrowser();
    MarkPhase("engine");
    stopRequest_ = false;
    busy_ = true;
    ProgressBar1->setValue(0);
    CaptureJob job(JobSetting{
        *IntWebBr,
        [this](QSize size) { setPanelSize(size); },
        *webResource_,
        wait_,
        projectsFolder_,
        budgetSeconds_,
        profile_->httpUserAgent().toUtf8(),
        [this](const QString& stage) { Label1->setText(stage); },
        [this](int code) { Button1->setText(QString::number(code)); },
        &earlyCheck,
    });
    const int code = job.run(command_);
    if (!shutDown_)
        closeWithRecord(job.resultRecord(code));
}

void TQZSaver::BusyControlTimer() {
    if (busy_)
        return;
    ResultValues idle;
    idle.resultCode = "0";
    idle.recordTime = NewTimeStamp();
    closeWithRecord(BuildResultRecord(idle));
}

// The worker has outlived every limit of the workbench: it ends without a record.
void TQZSaver::TimeOutControlTimer() {
    stopRequest_ = true;
    block_.reset();
    QTimer::singleShot(kTimeOutCloseDelayMs, this, [this] { closeWithRecord(std::nullopt); });
}

void TQZSaver::Button1Click() {
    stopRequest_ = false;
    StartTmr.start();
}

void TQZSaver::Button2Click() {
    stopRequest_ = true;
}

void TQZSaver::setPanelSize(QSize size) {
    // Tests of the frame waits: a view that is not shown gets no frames painted.
    if (holdFrames_ && IntWebBr)
        IntWebBr->view()->hide();
    const QSize bounded = BoundedViewSize(size);
    Panel1->resize(bounded);
    if (IntWebBr)
        IntWebBr->resize(bounded);
    resize(bounded);
}

// "Closing...": the socket goes first, so that the workbench cannot find this worker any more;
// then the record, when there is one and a block to hold it.
void TQZSaver::closeWithRecord(const std::optional<QByteArray>& record) {
    setWindowTitle(QStringLiteral("Closing..."));
    listener_.close();
    if (block_ && record)
        block_->write(*record);
    MarkPhase("record");
    busy_ = false;
    close();
}

void TQZSaver::closeEvent(QCloseEvent* event) {
    shutdown();
    event->accept();
    QCoreApplication::exit(0);
}

void TQZSaver::shutdown() {
    if (shutDown_)
        return;
    shutDown_ = true;
    listener_.close();
    AppLoadedTmr.stop();
    StartTmr.stop();
    BusyControl.stop();
    TimeOutControl.stop();
    ticks_.stop();
    block_.reset();
}

} // namespace lumora
