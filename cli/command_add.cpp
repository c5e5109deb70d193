// lumora add and lumora import: new URLs into a project, saved in one go.
#include "cli/commands.h"
#include "cli/runreport.h"
#include "common/fixedtext.h"
#include "common/terminationsignals.h"
#include "common/urltext.h"
#include "workbench/store/listcodec.h"
#include "workbench/store/listroom.h"
#include "workbench/store/records.h"
#include "workbench/urls/urlimport.h"
#include "workbench/urls/urlrecordedit.h"

#include <QEventLoop>
#include <QFileInfo>
#include <QJsonObject>
#include <QSet>
#include <cstdlib>
#include <utility>

namespace lumora::cli {

namespace {

// The message promises that nothing was added, so it may only be used before the project's list is
// changed.
void TooLarge(CliSession& s) {
    s.error(QStringLiteral("the URL list of \"%1\" would grow beyond what the workbench opens (%2); "
                           "nothing was added")
                .arg(s.projectTitle(), ListLimitText()));
}

// skipped: addresses the project had already; links: what an import skipped and why.
void PrintAdded(CliSession& s, qsizetype added, qsizetype skipped, const SkipCounts& links = {}) {
    if (s.options().json) {
        QJsonObject o;
        o.insert(QStringLiteral("type"), QStringLiteral("summary"));
        o.insert(QStringLiteral("command"), s.options().command);
        o.insert(QStringLiteral("added"), added);
        // Both counts are summed: add passes only known addresses, import only skipped links. The
        // reasons are left out when there are no skipped links.
        o.insert(QStringLiteral("skipped"), skipped + links.total());
        if (links.total() > 0)
            o.insert(QStringLiteral("skippedWhy"), links.describe());
        // The size of the list after adding, not the number of new URLs.
        o.insert(QStringLiteral("urls"), s.urls().size());
        WriteJsonLine(s.streams().out, o);
    } else if (links.total() > 0) {
        std::fprintf(s.streams().out, "%s: %lld URLs added to \"%s\", %s\n", qPrintable(s.options().command),
                     qlonglong(added), qPrintable(s.projectTitle()), qPrintable(links.describe()));
    } else {
        std::fprintf(s.streams().out, "%s: %lld URLs added to \"%s\", %lld skipped\n",
                     qPrintable(s.options().command), qlonglong(added), qPrintable(s.projectTitle()),
                     qlonglong(skipped));
    }
}

// The addresses of the command line and of stdin, one at a time, with their source line.
class AddressSource {
public:
    // Keeps a reference to the argument list, which must outlive this object.
    AddressSource(const QStringList& arguments, FILE* in) : arguments_(arguments), in_(in) {}
    // getline allocates the buffer with malloc and may enlarge it, so free is the right release. A
    // copy of this object would free it twice, hence no copying.
    ~AddressSource() { std::free(buffer_); }
    AddressSource(const AddressSource&) = delete;
    AddressSource& operator=(const AddressSource&) = delete;

    // False at the end. where: "argument 2" or "line 17".
    bool next(QByteArray& line, QString& where) {
        // Arguments come first and stdin last, wherever the "-" stands: "add 3 a - b" gives a, b
        // and then the lines. A second "-" changes nothing.
        while (index_ < arguments_.size()) {
            // The index has already moved on when the source is named, so the word after the
            // project is "argument 2".
            const QString& argument = arguments_[index_++];
            if (argument == u"-") {
                readingStdin_ = true;
                continue;
            }
            line = argument.toUtf8();
            where = QStringLiteral("argument %1").arg(index_);
            return true;
        }
        if (!readingStdin_)
            return false;
        // Returns a negative length at the end of input or on an error; both end the reading.
        const ssize_t length = ::getline(&buffer_, &capacity_, in_);
        if (length < 0)
            return false;
        ++lineNumber_;
        // Copied, since the next call overwrites the buffer. The line break is still in it and is
        // trimmed by ReadAddresses.
        line = QByteArray(buffer_, qsizetype(length));
        where = QStringLiteral("line %1").arg(lineNumber_);
        return true;
    }

private:
    const QStringList& arguments_;
    FILE* in_;
    qsizetype index_ = 1; // after PROJECT
    bool readingStdin_ = false;
    char* buffer_ = nullptr;
    size_t capacity_ = 0;
    qint64 lineNumber_ = 0;
};

// The addresses of the command line and stdin, trimmed and checked. Once a line is refused the
// rest is only read for its bad lines, and the status says that nothing may be added.
int ReadAddresses(CliSession& s, QList<QByteArray>& addresses) {
    qsizetype refused = 0;
    AddressSource source(s.options().arguments, s.streams().in);
    QByteArray line;
    QString where;
    while (source.next(line, where)) {
        const QString address = TrimSpacesAndControls(QString::fromUtf8(line)).toString();
        // Blank lines are passed over without complaint but still count in the line numbers.
        if (address.isEmpty())
            continue;
        if (!HasLinkScheme(address) || !IsAbsoluteUrl(address)) {
            // Only the first ten are shown, each cut to 200 characters, but all are counted: 25
            // bad lines give ten messages and a total of 25.
            if (++refused <= 10)
                s.error(QStringLiteral("%1: not a web address: %2").arg(where, address.left(200)));
            continue;
        }
        // Addresses kept before the first refusal stay in the list, so the caller must go by the
        // status.
        if (refused == 0)
            addresses.append(address.toUtf8());
    }
    if (refused == 0)
        return kExitOk;
    s.error(QStringLiteral("%1 %2 not web addresses (http://, https://, ftp://, gopher://, res://, file://); "
                           "nothing was added")
                .arg(refused)
                .arg(refused == 1 ? QStringLiteral("line is") : QStringLiteral("lines are")));
    return kExitUsage;
}

} // namespace

int RunAdd(CliSession& s) {
    // All input is read before the project is opened: the data folder's lock is not held while
    // whatever writes to stdin takes its time, and refused input touches no file. Only the
    // addresses are kept: refused input never costs the memory of its records.
    QList<QByteArray> addresses;
    if (const int status = ReadAddresses(s, addresses); status != kExitOk)
        return status;
    if (const int status = s.openNamedProject(CliSession::ProjectAccess::Write); status != kExitOk)
        return status;
    // Holds the addresses as bytes, so two that differ only in case are different URLs.
    QSet<QByteArray> known;
    known.reserve(s.urls().size());
    for (const QByteArray& record : s.urls())
        known.insert(TrimValue(ReadUrlField(record, UrlField::Url)));
    ListRoom room(s.urls());
    QList<QByteArray> fresh;
    qsizetype skipped = 0;
    for (QByteArray& address : addresses) {
        if (known.contains(address)) {
            ++skipped;
            continue;
        }
        // A new record is its fixed part and the address (BuildUrlRecord).
        if (!room.take(kUrlFixedLength + address.size())) {
            TooLarge(s);
            return kExitUsage;
        }
        // Also catches repeats within the input: the same new address given twice is added once
        // and skipped once. It must come before the next line, which empties the address.
        known.insert(address);
        fresh.append(std::exchange(address, {}));
    }
    // Releases the input and the lookup set before the records are built, to keep the peak of
    // memory down.
    addresses = {};
    known = {};
    // With nothing new the file is not written at all. Otherwise all records go in with one save.
    if (!fresh.isEmpty()) {
        UrlRecordMaker maker(s.projectFolderName());
        s.urls().reserve(s.urls().size() + fresh.size());
        for (QByteArray& address : fresh)
            s.urls().append(maker.make(std::exchange(address, {})));
        if (!s.saveUrls())
            return kExitFailed;
    }
    // The strings in this list were moved out, but its size is still the number added.
    PrintAdded(s, fresh.size(), skipped);
    return kExitOk;
}

// Gathers the records of all files first and changes the project's list only at the end, so any
// earlier return leaves its file without new URLs.
int RunImport(CliSession& s) {
    const QStringList files = s.options().arguments.mid(1);
    // All files are checked before the project is opened, so a mistyped name ends the command
    // without taking the lock.
    for (const QString& file : files) {
        const QFileInfo info(file);
        if (!info.isFile() || !info.isReadable()) {
            s.error(QStringLiteral("cannot read the file %1").arg(file));
            return kExitUsage;
        }
    }
    if (const int status = s.openNamedProject(CliSession::ProjectAccess::Write); status != kExitOk)
        return status;
    const ProxyCredentials proxy = ProxyCredentialsOf(s.settings());
    // Created once, before the first file, so that it serves every job in the loop.
    TerminationSignals signals;
    ListRoom room(s.urls());
    RecordList added;
    SkipCounts skipped;
    for (const QString& file : files) {
        UrlImport job(proxy, s.projectFolderName(), room);
        QEventLoop loop;
        ImportOutcome outcome;
        bool stopped = false;
        // Connected before the job starts, so that its result cannot be missed. The outcome is
        // copied because it is used after the signal has returned.
        QObject::connect(&job, &UrlImport::finished, &loop, [&](const ImportOutcome& made) {
            outcome = made;
            loop.quit();
        });
        // Only cancels; the loop ends through the finished handler, so a cancelled job still has
        // to report.
        QObject::connect(&signals, &TerminationSignals::terminationRequested, &loop, [&] {
            stopped = true;
            job.cancel();
        });
        job.startFile(file);
        loop.exec();
        // Checked before the outcome, since what a cancelled job reports says nothing about the
        // file.
        if (stopped) {
            s.error(QStringLiteral("stopped: nothing was added"));
            return kExitFailed;
        }
        if (!outcome.readable) {
            s.error(QStringLiteral("cannot read the file %1; nothing was added").arg(file));
            return kExitUsage;
        }
        if (outcome.tooLarge) {
            TooLarge(s);
            return kExitUsage;
        }
        // Claims the room of this file's records, so the next file is measured against everything
        // gathered so far.
        for (const QByteArray& record : outcome.records) {
            if (!room.take(record.size())) {
                TooLarge(s);
                return kExitUsage;
            }
        }
        // With --json only the final summary is printed.
        if (!s.options().json) {
            const QString why =
                outcome.skipped.total() > 0 ? QStringLiteral(", ") + outcome.skipped.describe() : QString();
            std::fprintf(s.streams().out, "%s: %lld links%s\n", qPrintable(file),
                         qlonglong(outcome.records.size()), qPrintable(why));
        }
        skipped.merge(outcome.skipped);
        // Moves the records out, so their number has to be printed before this.
        added.append(std::exchange(outcome.records, {}));
    }
    if (!added.isEmpty()) {
        s.urls().append(added);
        if (!s.saveUrls())
            return kExitFailed;
    }
    // The known-address count is 0 because this command makes no such comparison here; what was
    // left out is in the merged skip counts.
    PrintAdded(s, added.size(), 0, skipped);
    return kExitOk;
}

} // namespace lumora::cli
