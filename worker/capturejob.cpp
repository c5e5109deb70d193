/*
 * Runs one capture from the command to the result code. run checks the command, lets loadPage
 * check the page's status, navigate and take a snapshot, then makes the files: outline, record
 * values and visible text come from that snapshot, images and HTML source from the live browser.
 * Work on other threads is waited for through s_.wait, so that a stop request can end the wait.
 * run sets command_, proxy_ and folder_ before any step that reads them, and the steps gather into
 * values_ what resultRecord later turns into the record.
 */
#include "worker/capturejob.h"

#include "browser/browsercontrol.h"
#include "browser/webresource.h"
#include "common/requestaddress.h"
#include "common/timestamp.h"
#include "worker/jobwait.h"
#include "worker/navigationaddress.h"
#include "worker/outline.h"
#include "worker/pagevalues.h"
#include "worker/phaselog.h"
#include "worker/siteicon.h"
#include "worker/visibletext.h"

#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QSaveFile>
#include <atomic>
#include <future>

namespace lumora {

namespace {

// The longest wait for the engine to write the page's source; saving a page is quick.
constexpr int kSaveWaitMs = 15000;
// saveSiteIcon waits (20 + 1) * 1000 = 21000 ms, one second more than the download is given, so
// the download's own limit comes first.
constexpr int kIconDownloadSeconds = 20;

QByteArray Utf8(const QString& text) {
    return text.toUtf8();
}

// The match is exact. Any other status, "500" or an empty one say, ends loadPage before the
// browser is asked to navigate.
bool IsLoadedStatus(const QByteArray& status) {
    return status == "200" || status == "302" || status == "404";
}

// An empty or unreadable status gives 0, the same number as jobcode::kStopped, and run ends on it.
int DecimalOrZero(const QByteArray& text) {
    bool ok = false;
    const int value = text.toInt(&ok);
    return ok ? value : 0;
}

} // namespace

CaptureJob::CaptureJob(JobSetting setting) : s_(std::move(setting)) {
    // The check ends on its own thread; the wait on this one hears of it through the event loop.
    const JobWait* wait = &s_.wait;
    statusCheck_.setUserAgent(s_.userAgent);
    // The queued call carries the wake from the check's thread to the thread of the browser
    // object. The lambda keeps a plain pointer to the JobWait that the setting refers to, so that
    // object must outlive the job and its checks.
    statusCheck_.setEndedNotifier([context = QPointer<QObject>(&s_.browser), wait] {
        QMetaObject::invokeMethod(
            context, [wait] { wait->wake(); }, Qt::QueuedConnection);
    });
}

// Usable only once run has set folder_ and command_: with the key "ab12", ".htm" gives
// Data/ab12.htm under the project folder.
QString CaptureJob::dataFile(const char* suffix) const {
    return folder_ + u"/Data/" + QString::fromUtf8(command_.urlKey) + QString::fromLatin1(suffix);
}

int CaptureJob::run(const LoadCommand& command) {
    command_ = command;
    proxy_ = ProxyLogin{command.proxyUser, command.proxyPassword};
    // The command comes from outside: a job that would write anywhere but into a project folder,
    // or under a name that is no record key, does nothing at all.
    if (!IsSafeLoadCommand(command, s_.projectsFolder))
        return jobcode::kNoAddress;
    folder_ = QFileInfo(QFile::decodeName(command.projectFolder)).canonicalFilePath();
    const JobBudget budget(s_.wait.clock(), s_.budgetSeconds);

    // The view gets the screenshot's size before the page loads, so the page is laid out for it
    // from the start. PlanCapture only computes, so asking it again later gives the same plan.
    if (command.screenshotFormat != "0")
        s_.resizeView(PlanCapture(command).screenshotSize);
    s_.showStage(QString::fromUtf8(command.url));
    // With no image wanted, the download options are changed, and this has to come before loadPage
    // starts the navigation.
    if (command.screenshotFormat == "0" && command.thumbnailFormat == "0") {
        s_.webResource.setOptions(TWebResource::kEmptySet);
        s_.webResource.setOptions(TWebResource::kTextOnlySet);
    }

    std::optional<DocumentSnapshot> document;
    int code = loadPage(document, budget);
    s_.showLoadCode(code);
    s_.showStage(QStringLiteral("1111111111111111111"));
    // A stop request outranks whatever loadPage answered.
    if (s_.wait.stopRequested())
        return jobcode::kStopped;
    // loadPage answers either a job code from 0 to 4 or the page's status number. 200 passes this
    // test and the job goes on; 500 passes too, but has no document and ends at the next test as
    // kNoDocument.
    if (code >= jobcode::kStopped && code <= jobcode::kNoDocument)
        return code;
    if (!document)
        return jobcode::kNoDocument;

    saveOutline(*document);
    readDocumentValues(*document);
    MarkPhase("outline");
    s_.showStage(QStringLiteral("2222222222222222222222222"));

    bool stopped = false;
    saveSiteIcon(*document, stopped);
    MarkPhase("icon");
    // code still holds the page's status number here, since the image step is the first to replace
    // it with a job code.
    if (stopped)
        return code;
    s_.showStage(QStringLiteral("333333333333333333333333"));

    // From here on code can only fall from kComplete to kIncomplete; a later success never raises
    // it again.
    code = CaptureImages(s_.browser, s_.resizeView, PlanCapture(command_), s_.wait, budget)
               ? jobcode::kComplete
               : jobcode::kIncomplete;
    MarkPhase("images");

    const QString sourceFile = dataFile(".htm");
    QFile::remove(sourceFile);
    if (saveSource(sourceFile)) {
        // The size the document reported is preferred. When it is missing or "0", the saved file's
        // size stands in: a file of 5120 bytes gives "5120", an empty one changes nothing.
        if (values_.fileSize.trimmed().isEmpty() || values_.fileSize.trimmed() == "0") {
            const qint64 size = QFileInfo(sourceFile).size();
            if (size != 0)
                values_.fileSize = QByteArray::number(size);
        }
    } else {
        code = jobcode::kIncomplete;
    }

    MarkPhase("source");
    const QString textFile = dataFile(".txt");
    QFile::remove(textFile);
    // The text is taken from the snapshot, so resizing the view for the images has no effect on
    // it.
    if (!SaveVisibleText(VisibleTextLines(DocumentVisibleText(*document)), textFile))
        code = jobcode::kIncomplete;
    MarkPhase("text");
    return code;
}

QString CaptureJob::PageAddress(const LoadCommand& command) {
    const QString address = NormalizeNavigationAddress(QString::fromUtf8(command.url));
    return IsBlankAddress(address) ? QString() : address;
}

// Goes through PageAddress as loadPage does, so that checkPageStatus can compare the two addresses
// byte for byte.
QByteArray CaptureJob::CheckedAddress(const LoadCommand& command, const QString& projectsFolder) {
    return IsSafeLoadCommand(command, projectsFolder) ? Utf8(PageAddress(command)) : QByteArray();
}

// The check writes its answer through a pointer into early, so early must stay where it is while
// the check runs. An empty early.address marks that no check was started. The notifier is set
// before the start because the check may end at once on its own thread.
void CaptureJob::StartEarlyCheck(EarlyStatusCheck& early, const LoadCommand& command,
                                 const QString& projectsFolder, const QByteArray& userAgent,
                                 std::function<void()> ended) {
    early.address = CheckedAddress(command, projectsFolder);
    if (early.address.isEmpty())
        return;
    early.userAgent = userAgent;
    early.check.setUserAgent(userAgent);
    early.check.setEndedNotifier(std::move(ended));
    early.check.start(early.address, ProxyLogin{command.proxyUser, command.proxyPassword}, &early.status);
}

// False only when a stop request ended the wait. A check that timed out or brought no answer still
// gives true, with values_.pageStatus left as it was.
bool CaptureJob::checkPageStatus(const QByteArray& address) {
    EarlyStatusCheck* early = s_.earlyCheck;
    if (early && !early->address.isEmpty() && early->address == address && early->userAgent == s_.userAgent) {
        const bool waited = waitForStatusCheck(early->check);
        if (!early->status.isEmpty())
            values_.pageStatus = early->status;
        return waited;
    }
    // Reached for an early check of another address or User-Agent, and also for one that was never
    // started.
    if (early)
        early->check.abandon();
    statusCheck_.start(address, proxy_, &values_.pageStatus);
    return waitForStatusCheck(statusCheck_);
}

int CaptureJob::loadPage(std::optional<DocumentSnapshot>& document, const JobBudget& budget) {
    const QString address = PageAddress(command_);
    if (address.isEmpty())
        return jobcode::kNoAddress;

    if (!checkPageStatus(Utf8(address)))
        return jobcode::kStopped;
    values_.statusTime = NewTimeStamp();
    MarkPhase("status");
    // A status of "500" is answered as 500, an empty one as 0.
    if (!IsLoadedStatus(values_.pageStatus))
        return DecimalOrZero(values_.pageStatus);
    if (s_.wait.stopRequested())
        return jobcode::kStopped;

    // The engine loads the address in the very form that the status check asked for.
    if (!s_.browser.navigate(RequestUrl(address)))
        return jobcode::kRefused;
    const JobWait::End end = s_.wait.untilSeconds(
        [this] { return s_.browser.readyState() == BrowserControl::ReadyState::Complete; }, kLoadWaitSeconds);
    if (end == JobWait::End::Stopped) {
        s_.browser.stop();
        return jobcode::kStoppedLoading;
    }
    // A page still loading at the limit is taken as far as it got.
    s_.browser.stop();
    MarkPhase("loaded");
    // A busy machine may take long to read a big document: the limit comes from the budget. The
    // root's HTML is read only when the engine cannot save the page (saveSource).
    document = s_.browser.snapshot(budget.snapshotWaitMs(), false);
    MarkPhase("snapshot");
    if (!document)
        return jobcode::kNoDocument;
    return DecimalOrZero(values_.pageStatus);
}

// True means that the job may go on, not that the check has answered: after kStatusWaitSeconds the
// check is abandoned and the caller finds its status unchanged.
bool CaptureJob::waitForStatusCheck(StatusCheck& check) {
    const JobWait::End end =
        s_.wait.untilSeconds([&check] { return !check.isRunning(); }, kStatusWaitSeconds);
    if (end == JobWait::End::Stopped)
        return false;
    if (end == JobWait::End::TimedOut)
        check.abandon();
    return true;
}

// QSaveFile puts the file in place only on commit, so a failed write would leave an earlier
// outline standing if it were not removed first. A failure here does not change the result code.
void CaptureJob::saveOutline(const DocumentSnapshot& document) {
    Outline outline;
    CollectOutline(document, outline);
    const QString fileName = dataFile(".dt");
    QFile::remove(fileName);
    QSaveFile file(fileName);
    if (file.open(QIODevice::WriteOnly)) {
        file.write(OutlineFileText(outline));
        file.commit();
    }
}

void CaptureJob::readDocumentValues(const DocumentSnapshot& document) {
    values_.title = Utf8(document.title);
    values_.charset = Utf8(document.charset);
    values_.protocol = Utf8(document.protocolName);
    values_.lastModified = Utf8(document.lastModified);
    // An unknown size becomes an empty value, which makes run fall back on the size of the saved
    // source.
    values_.fileSize = document.fileSize ? QByteArray::number(*document.fileSize) : QByteArray();
    const MetaValues meta = ReadMetaValues(document);
    values_.description = Utf8(meta.description);
    values_.keywords = Utf8(meta.keywords);
}

// Only a stop during the status check is reported to the caller; a missing or rejected icon leaves
// the job's result as it is.
void CaptureJob::saveSiteIcon(const DocumentSnapshot& document, bool& stopped) {
    const QByteArray iconAddress = Utf8(SiteIconAddress(document.address, document.domain));
    const QString iconFile = folder_ + u"/Icon/" + QString::fromUtf8(command_.urlKey) + u".ico";
    QFile::remove(iconFile);
    // Stays "0" when the check brings no answer, so that no download is tried.
    QByteArray iconStatus = "0";
    statusCheck_.start(iconAddress, proxy_, &iconStatus);
    if (!waitForStatusCheck(statusCheck_)) {
        stopped = true;
        return;
    }
    if (iconStatus != "200")
        return;
    // The download runs beside the event loop, so that a quit command still reaches the job.
    auto abort = std::make_shared<std::atomic<bool>>(false);
    auto contentType = std::make_shared<QByteArray>();
    // The task holds copies and shared pointers only, so it touches no member of the job from its
    // own thread.
    std::future<bool> download = std::async(std::launch::async, [iconAddress, iconFile, proxy = proxy_, abort,
                                                                 contentType, userAgent = s_.userAgent] {
        return DownloadToFile(iconAddress, iconFile, proxy, kIconDownloadSeconds, kMaxIconBytes, abort.get(),
                              contentType.get(), userAgent);
    });
    s_.wait.untilMs([&] { return download.wait_for(std::chrono::seconds(0)) == std::future_status::ready; },
                    (kIconDownloadSeconds + 1) * 1000);
    // get blocks until the task has returned, so the abort flag is raised first to cut short a
    // download that outlasted the wait. After a finished download it changes nothing. contentType
    // is read only after get, when the task no longer writes it.
    abort->store(true, std::memory_order_release);
    if (download.get() && QFile::exists(iconFile))
        DropUnlessSiteIcon(iconFile, *contentType);
}

// The engine saves the page as the server sent it. When it cannot (it refuses to save an error
// page, for one), the document as the browser holds it is written instead.
bool CaptureJob::saveSource(const QString& fileName) {
    bool finished = false;
    bool saved = false;
    // Connected before saveAs, so that a signal sent during that call is not missed.
    const QMetaObject::Connection connection =
        QObject::connect(&s_.browser, &BrowserControl::saveFinished, [this, &finished, &saved](bool ok) {
            finished = true;
            saved = ok;
            s_.wait.wake();
        });
    if (s_.browser.saveAs(fileName))
        s_.wait.untilMs([&] { return finished; }, kSaveWaitMs);
    // The lambda refers to the locals finished and saved, so it must be disconnected before they
    // go: a save that ends after the wait would otherwise write to them.
    QObject::disconnect(connection);
    if (saved && QFile::exists(fileName))
        return true;
    // Clears what a failed or late save may have left, before the browser's own HTML is written
    // under the same name.
    QFile::remove(fileName);
    const std::optional<QString> html = s_.browser.rootOuterHtml(kSaveWaitMs);
    if (!html || html->isEmpty())
        return false;
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(html->toUtf8());
    return file.commit();
}

// Works after a run that ended early too: values the job never reached keep their initial state.
// Each call overwrites the code and time of the one before.
QByteArray CaptureJob::resultRecord(int resultCode) {
    values_.resultCode = QByteArray::number(resultCode);
    values_.recordTime = NewTimeStamp();
    return BuildResultRecord(values_);
}

} // namespace lumora
