/*
 * Searches rows for a phrase on several threads and brings the result back to the owner's thread.
 * A starting thread runs the finder, which by default shares the rows among up to four workers;
 * each row is tried in its fields and then in its text file. The result is posted through a
 * mailbox shared with the search object, under a lock, and is accepted only while its generation
 * number is current. A shared flag, polled between rows and between file pieces, ends abandoned
 * work early.
 */
#include "workbench/search/urlsearch.h"

#include "common/detachedthreads.h"
#include "common/fixedtext.h"
#include "workbench/store/records.h"
#include "workbench/urls/urlfiles.h"

#include <QFile>
#include <algorithm>
#include <fcntl.h>
#include <sys/stat.h>
#include <system_error>
#include <thread>
#include <unistd.h>
#include <vector>

namespace lumora {

namespace {

// A text is read in pieces that grow from 64 KiB to 1 MiB: a phrase near the start costs little,
// a long text few calls.
constexpr qsizetype kFirstPiece = qsizetype(64) << 10;
constexpr qsizetype kReadPiece = qsizetype(1) << 20;

bool Aborted(const std::atomic<bool>* abort) {
    // Relaxed order is enough because the flag only asks for a stop and publishes no other data; a
    // null pointer means the search cannot be aborted.
    return abort && abort->load(std::memory_order_relaxed);
}

class ReadOnlyFile {
public:
    explicit ReadOnlyFile(const QString& name)
        // Not blocking: a pipe or device in place of a text file must not hold the search.
        : fd_(::open(QFile::encodeName(name).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC)) {}
    ~ReadOnlyFile() {
        if (fd_ >= 0)
            ::close(fd_);
    }
    // A copy would close the same descriptor a second time.
    ReadOnlyFile(const ReadOnlyFile&) = delete;
    ReadOnlyFile& operator=(const ReadOnlyFile&) = delete;

    bool isRegular() const {
        // Asks the open descriptor, not the name, so the file checked is the file read even if the
        // name is replaced meanwhile. A failed open also ends here as false.
        struct stat info {};
        return fd_ >= 0 && ::fstat(fd_, &info) == 0 && S_ISREG(info.st_mode);
    }
    qsizetype read(char* into, qsizetype size) const {
        for (;;) {
            // A signal can interrupt the call before any byte arrives; that is retried, while 0
            // (end) and other errors go to the caller.
            const ssize_t got = ::read(fd_, into, size_t(size));
            if (got >= 0 || errno != EINTR)
                return got;
        }
    }

private:
    int fd_;
};

} // namespace

// Only the address is shortened, so a phrase lying beyond the width shown in the list is not found
// there.
SearchRow SearchRowOf(const QByteArray& record, const QString& projectFolder) {
    SearchRow row;
    // The address as the list shows it: cut on a whole character.
    row.url = Utf8Prefix(TrimValue(ReadUrlField(record, UrlField::Url)), kUrlRowUrlWidth);
    row.title = TrimValue(ReadUrlField(record, UrlField::PageTitle));
    row.keywords = TrimValue(ReadUrlField(record, UrlField::Keywords));
    row.description = TrimValue(ReadUrlField(record, UrlField::PageDescription));
    row.textFile = UrlFilePath(projectFolder, TrimValue(ReadUrlField(record, UrlField::Key)), kUrlFiles[4]);
    return row;
}

bool FileContains(const QString& fileName, const PhraseMatcher& matcher, const std::atomic<bool>* abort) {
    if (fileName.isEmpty() || matcher.isEmpty())
        return false;
    const ReadOnlyFile file(fileName);
    if (!file.isRegular())
        return false;
    // Each piece is searched together with the tail of the one before, which may hold the start
    // of a match that runs into this piece.
    const qsizetype carry = matcher.longestMatch() - 1;
    // Room for the largest tail plus the largest piece, so the read below never runs past the end.
    // With a longest match of 5 bytes the carry is 4: the first 64 KiB piece leaves its last 4
    // bytes at the front, and the next 128 KiB land at offset 4. A match starting in those 4 bytes
    // is then found whole.
    std::vector<char> buffer(std::size_t(carry + kReadPiece));
    qsizetype kept = 0;
    for (qsizetype piece = kFirstPiece; !Aborted(abort); piece = std::min(piece * 2, kReadPiece)) {
        const qsizetype got = file.read(buffer.data() + kept, piece);
        // End of file and a read error both mean no match; the kept tail was already searched with
        // its piece.
        if (got <= 0)
            return false;
        const qsizetype filled = kept + got;
        if (matcher.find(QByteArrayView(buffer.data(), filled)) >= 0)
            return true;
        // The tail is shorter than the longest match, and a small read may fill less than the
        // carry, in which case everything is kept. Source and target can overlap, hence memmove.
        kept = std::min(carry, filled);
        std::memmove(buffer.data(), buffer.data() + filled - kept, std::size_t(kept));
    }
    return false;
}

bool RowMatches(const SearchRow& row, const PhraseMatcher& matcher, const std::atomic<bool>* abort) {
    for (const QByteArray* field : {&row.url, &row.title, &row.keywords, &row.description}) {
        if (matcher.matchesField(*field))
            return true;
    }
    return FileContains(row.textFile, matcher, abort);
}

QList<qsizetype> FindMatchingRows(const QList<SearchRow>& rows, const PhraseMatcher& matcher, int threads,
                                  const std::atomic<bool>* abort) {
    if (matcher.isEmpty())
        return {};
    // One char per row rather than vector<bool>, whose packed bits would make writes to
    // neighbouring rows a data race.
    std::vector<char> matched(std::size_t(rows.size()), 0);
    std::atomic<qsizetype> next{0};
    const auto work = [&] {
        // The shared counter gives each index to one thread only, and a thread held up by a long
        // file does not delay the others' rows.
        for (qsizetype i = next++; i < rows.size() && !Aborted(abort); i = next++)
            matched[std::size_t(i)] = RowMatches(rows[i], matcher, abort) ? 1 : 0;
    };
    std::vector<std::thread> helpers;
    // The caller is a worker too: with threads = 4 three helpers start, with 1 or less none.
    for (int t = 1; t < threads; ++t)
        helpers.emplace_back(work);
    work();
    // After the joins the plain chars in matched can be read without further synchronisation, and
    // the locals captured by reference are no longer in use.
    for (std::thread& helper : helpers)
        helper.join();
    // Rows not reached still hold 0, so a partial result would look like a complete one.
    if (Aborted(abort))
        return {};
    QList<qsizetype> found;
    for (qsizetype i = 0; i < rows.size(); ++i) {
        if (matched[std::size_t(i)])
            found.append(i);
    }
    return found;
}

UrlSearch::UrlSearch(RowFinder finder, QObject* parent)
    : QObject(parent), finder_(std::move(finder)), mailbox_(std::make_shared<Mailbox>()) {
    if (!finder_)
        finder_ = [](const QList<SearchRow>& rows, const PhraseMatcher& matcher,
                     const std::atomic<bool>* abort) {
            return FindMatchingRows(rows, matcher, Threads(), abort);
        };
    mailbox_->owner = this;
}

UrlSearch::~UrlSearch() {
    abandon();
    // The search thread posts under this lock, so it either posts before owner is cleared or sees
    // null afterwards.
    const std::lock_guard<std::mutex> guard(mailbox_->lock);
    mailbox_->owner = nullptr;
}

int UrlSearch::Threads() {
    // hardware_concurrency may return 0 when unknown, which becomes 1; 16 becomes 4.
    return int(std::clamp(std::thread::hardware_concurrency(), 1U, 4U));
}

bool UrlSearch::start(QList<SearchRow> rows, const QString& phrase, bool caseSensitive) {
    if (running_)
        return false;
    // A new flag for each search: an abandoned one may still be running and must keep seeing its
    // own raised flag.
    abort_ = std::make_shared<std::atomic<bool>>(false);
    const quint64 generation = ++generation_;
    {
        const std::lock_guard<std::mutex> guard(mailbox_->lock);
        mailbox_->generation = generation;
    }
    DetachedThreads::Token token = DetachedThreads::Begin();
    try {
        // The thread gets copies and shared pointers, not this, so the object may be destroyed
        // while the search runs.
        std::thread([finder = finder_, mailbox = mailbox_, abort = abort_, rows = std::move(rows), phrase,
                     caseSensitive, generation, token = std::move(token)]() mutable {
            const QList<qsizetype> found = finder(rows, PhraseMatcher(phrase, caseSensitive), abort.get());
            {
                const std::lock_guard<std::mutex> guard(mailbox->lock);
                // Posted while the owner is known to be there; a posted call dies with its object.
                UrlSearch* owner = mailbox->owner;
                if (!abort->load() && owner && mailbox->generation == generation)
                    QMetaObject::invokeMethod(
                        owner, [owner, found, generation] { owner->delivered(found, generation); },
                        Qt::QueuedConnection);
            }
            // Captures would otherwise live until the lambda is destroyed, after the token's
            // release, so these are dropped by hand first.
            rows = {};
            finder = nullptr;
            mailbox.reset();
            token.release(); // last: nothing of the program is used after it
        }).detach();
    } catch (const std::system_error&) {
        return false;
    }
    running_ = true;
    return true;
}

void UrlSearch::delivered(const QList<qsizetype>& matches, quint64 generation) {
    // A result can already be queued when its search is abandoned. If search 1 was abandoned and
    // search 2 started, running_ is true again and only the generation tells them apart.
    if (!running_ || generation != generation_)
        return;
    // Cleared before the signal, so a receiver can start the next search at once.
    running_ = false;
    Q_EMIT finished(matches);
}

void UrlSearch::abandon() {
    // There is no flag before the first start.
    if (abort_)
        abort_->store(true);
    running_ = false;
}

} // namespace lumora
