#pragma once

#include "browser/documentsnapshot.h"
#include "common/loadcommand.h"
#include "common/netrequest.h"
#include "common/resultrecord.h"
#include "worker/capture.h"
#include "worker/jobbudget.h"
#include "worker/statuscheck.h"

#include <QString>
#include <functional>
#include <optional>

namespace lumora {

class BrowserControl;
class JobWait;
class TWebResource;

// The page's status check, started before the engine so that the two run side by side. The job
// takes it over when it asks for the same address with the same User-Agent, else it is abandoned
// and the job checks anew.
struct EarlyStatusCheck {
    StatusCheck check;
    QByteArray address;
    QByteArray userAgent;
    QByteArray status; // the answer, once the check has ended with one
};

// What a capture job works with: the worker's browser and the means to size its view, its
// download options, its waits and time budget, the Projects folder that every written file must
// lie in, the engine's User-Agent (the status checks and the icon download send it too, so that a
// server answers them as it answers the engine), and the worker window's signs of progress.
struct JobSetting {
    BrowserControl& browser;
    ResizeView resizeView;
    TWebResource& webResource;
    const JobWait& wait;
    QString projectsFolder;
    qint64 budgetSeconds = JobBudget::kSeconds;
    QByteArray userAgent;
    std::function<void(const QString&)> showStage = [](const QString&) {
    };
    std::function<void(int)> showLoadCode = [](int) {
    };
    EarlyStatusCheck* earlyCheck = nullptr;
};

// Result codes of a job, as the record reports them. A job stopped during the site icon's status
// check reports the page's status number (200, 302 or 404) instead.
namespace jobcode {
constexpr int kStopped = 0;   // stopped before loading, or no usable page status
constexpr int kNoAddress = 1; // empty or blank address, or a command that names no safe place
constexpr int kStoppedLoading = 2;
constexpr int kRefused = 3;    // the browser refused the navigation
constexpr int kNoDocument = 4; // no document, or a page status other than 200, 302 and 404
constexpr int kIncomplete = 6; // processed, but not every file was made
constexpr int kComplete = 7;   // screenshot, thumbnail, source and text all written
} // namespace jobcode

// The worker's one job: loads the command's page, writes its files (outline, site icon,
// screenshot, thumbnail, HTML source, visible text) into the project's folders and collects the
// values of the result record.
class CaptureJob {
public:
    static constexpr qint64 kStatusWaitSeconds = 20;
    static constexpr qint64 kLoadWaitSeconds = 360;
    static constexpr qint64 kMaxIconBytes = 1024 * 1024;

    explicit CaptureJob(JobSetting setting);

    // The address that the job for this command checks and loads; empty when the job will check
    // nothing (an unsafe command, a blank address).
    static QByteArray CheckedAddress(const LoadCommand& command, const QString& projectsFolder);
    // Starts the status check that the job for this command will make, sending userAgent; nothing
    // when the job will check nothing. ended is called on the check's own thread.
    static void StartEarlyCheck(EarlyStatusCheck& early, const LoadCommand& command,
                                const QString& projectsFolder, const QByteArray& userAgent,
                                std::function<void()> ended);

    // Runs the job and answers its result code.
    int run(const LoadCommand& command);

    // The values gathered so far; resultRecord adds the result code and the record time.
    const ResultValues& values() const { return values_; }
    // The 2048-byte record for a result code, stamped with the current time.
    QByteArray resultRecord(int resultCode);

private:
    // The address the job loads, as the engine is to be given it; empty for a blank one.
    static QString PageAddress(const LoadCommand& command);
    int loadPage(std::optional<DocumentSnapshot>& document, const JobBudget& budget);
    // Waits for the running status check; false when the stop request ended the wait.
    bool waitForStatusCheck(StatusCheck& check);
    // Checks the page's status into values_.pageStatus, or takes over the early check of it.
    bool checkPageStatus(const QByteArray& address);
    void readDocumentValues(const DocumentSnapshot& document);
    void saveOutline(const DocumentSnapshot& document);
    // The icon of an earlier capture goes first, whatever this one finds.
    void saveSiteIcon(const DocumentSnapshot& document, bool& stopped);
    bool saveSource(const QString& fileName);
    QString dataFile(const char* suffix) const;

    JobSetting s_;
    LoadCommand command_;
    ProxyLogin proxy_;
    QString folder_;
    StatusCheck statusCheck_;
    ResultValues values_;
};

} // namespace lumora
