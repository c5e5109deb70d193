#pragma once

#include "common/loadcommand.h"
#include "common/resultblock.h"
#include "common/secondscounter.h"
#include "common/workerchannel.h"
#include "worker/jobwait.h"

#include <QTimer>
#include <QWidget>
#include <memory>
#include <optional>

class QLabel;
class QProgressBar;
class QPushButton;
class QWebEngineProfile;

namespace lumora {

class BrowserControl;
class TWebResource;

// The worker's form. It lives for one job: it listens for its commands on its slot's socket,
// opens its slot's result block, waits for one load command, runs the capture job, writes the
// result record into the block and closes. It never shows on the user's screen: the worker draws
// on the offscreen platform.
class TQZSaver : public QWidget {
    Q_OBJECT

public:
    // The result block is opened this long after start-up; a job starts as soon as the command's
    // handler has returned.
    static constexpr int kStartDelayMs = 100;
    static constexpr int kCommandWaitMs = 30000;
    static constexpr int kLoadLimitSeconds = 360;
    static constexpr int kWorkerLimitMs = kLoadLimitSeconds * 1000 + 60000;

    // slot: 0 to 9, or -1 when the argument named no slot. workerNamespace names the slot's socket
    // and block (workerslots.h); projectsFolder is where the job may write.
    TQZSaver(int slot, const QString& workerNamespace, const QString& projectsFolder);
    ~TQZSaver() override;

    const QByteArray& slotName() const { return slotName_; }
    // True once the form has closed: its socket, its block and its timers are done with.
    bool hasShutDown() const { return shutDown_; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void FormCreate();
    void CreateBrowser();
    void HandleFrame(const Frame& frame);
    void AppLoadedTmrTimer();
    void StartTmrTimer();
    void BusyControlTimer();
    void TimeOutControlTimer();
    void Button1Click();
    void Button2Click();
    void openBlock();
    void setPanelSize(QSize size);
    void closeWithRecord(const std::optional<QByteArray>& record);
    void shutdown();

    int slot_;
    QByteArray slotName_;
    QString namespace_;
    QString projectsFolder_;
    LoadCommand command_;
    bool busy_ = false;
    bool stopRequest_ = false;
    bool shutDown_ = false;
    bool blockOpened_ = false;

    SecondsCounter ticks_;
    JobWait wait_{ticks_, stopRequest_};
    std::optional<ResultBlock> block_;
    WorkerListener listener_;

    QLabel* Label1 = nullptr;
    QProgressBar* ProgressBar1 = nullptr;
    QWidget* Panel1 = nullptr;
    QWebEngineProfile* profile_ = nullptr;
    BrowserControl* IntWebBr = nullptr;
    std::unique_ptr<TWebResource> webResource_;
    QPushButton* Button1 = nullptr;
    QPushButton* Button2 = nullptr;
    QTimer AppLoadedTmr;
    QTimer StartTmr;
    QTimer BusyControl;
    QTimer TimeOutControl;

    // Set by tests through the environment: a shorter job budget (LUMORA_WORKER_JOB_SECONDS), and
    // a view that never paints a frame (LUMORA_WORKER_HOLD_FRAMES=1).
    qint64 budgetSeconds_;
    bool holdFrames_;
};

} // namespace lumora
