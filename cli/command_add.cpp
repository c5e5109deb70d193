// lumora add and lumora import: new URLs into a project, saved in one go.
#include "cli/commands.h"
#include "cli/inputlines.h"
#include "cli/jsonlines.h"
#include "cli/runstop.h"
#include "common/fixedtext.h"
#include "common/urltext.h"
#include "workbench/store/listcodec.h"
#include "workbench/store/listroom.h"
#include "workbench/store/records.h"
#include "workbench/urls/urlimport.h"
#include "workbench/urls/urlrecordedit.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QSet>
#include <cerrno>
#include <cstring>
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

// What an addition tells: with --json a "url" line for each URL added (the last `added` records
// of the list) and the summary; otherwise one line. total: addresses or links found; skipped:
// those the project had already, or links an import does not take (links says which).
void PrintAdded(CliSession& s, qsizetype total, qsizetype added, qsizetype skipped, const QElapsedTimer& took,
                const SkipCounts& links = {}) {
    CliStreams& streams = s.streams();
    const QString& command = s.options().command;
    if (s.options().json) {
        const UrlList& urls = s.urls();
        for (qsizetype i = urls.size() - added; i < urls.size() && !streams.outLost(); ++i)
            streams.writeJson(UrlLine(command, s.projectFolderName(), urls[i]));
        SummaryCounts counts;
        counts.total = total;
        counts.done = added;
        counts.skipped = skipped;
        counts.skippedWhy = links.total() > 0 ? links.describe() : QString();
        counts.urls = urls.size();
        counts.seconds = double(took.elapsed()) / 1000.0;
        streams.writeJson(SummaryLine(command, s.projectFolderName(), counts));
    } else if (links.total() > 0) {
        streams.writeText(QStringLiteral("%1: %2 URLs added to \"%3\", %4\n")
                              .arg(command)
                              .arg(added)
                              .arg(s.projectTitle(), links.describe()));
    } else {
        streams.writeText(QStringLiteral("%1: %2 URLs added to \"%3\", %4 skipped\n")
                              .arg(command)
                              .arg(added)
                              .arg(s.projectTitle())
                              .arg(skipped));
    }
}

// The addresses of the command line and stdin, trimmed and checked. Once a line is refused the
// rest is only read for its bad lines, and the status says that nothing may be added.
int ReadAddresses(CliSession& s, QList<QByteArray>& addresses) {
    qsizetype refused = 0;
    InputLines source(s.options().arguments, 1, s.streams().in);
    QByteArray line;
    QString where;
    while (source.next(line, where)) {
        const QString address = TrimSpacesAndControls(QString::fromUtf8(line)).toString();
        if (address.isEmpty())
            continue;
        if (!HasLinkScheme(address) || !IsAbsoluteUrl(address)) {
            if (++refused <= 10)
                s.error(QStringLiteral("%1: not a web address: %2").arg(where, address.left(200)));
            continue;
        }
        if (refused == 0)
            addresses.append(address.toUtf8());
    }
    if (!source.readError().isEmpty()) {
        s.error(QStringLiteral("unable to read stdin: %1; nothing was added").arg(source.readError()));
        return kExitUsage;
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
    QElapsedTimer took;
    took.start();
    QList<QByteArray> addresses;
    if (const int status = ReadAddresses(s, addresses); status != kExitOk)
        return status;
    const qsizetype total = addresses.size();
    if (const int status = s.openNamedProject(CliSession::ProjectAccess::Write); status != kExitOk)
        return status;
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
        known.insert(address);
        fresh.append(std::exchange(address, {}));
    }
    addresses = {};
    known = {};
    if (!fresh.isEmpty()) {
        UrlRecordMaker maker(s.projectFolderName());
        s.urls().reserve(s.urls().size() + fresh.size());
        for (QByteArray& address : fresh)
            s.urls().append(maker.make(std::exchange(address, {})));
        if (!s.saveUrls())
            return kExitFailed;
    }
    PrintAdded(s, total, fresh.size(), skipped, took);
    return kExitOk;
}

namespace {

// stdin whole, for import -: read before the data folder is locked, as add reads its addresses.
// False, having said why, when it cannot be read or is larger than any list could take.
bool ReadStdin(CliSession& s, QByteArray& text) {
    constexpr qint64 kLargest = qint64(1) << 30;
    char buffer[1 << 16];
    size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, s.streams().in)) > 0) {
        text.append(buffer, qsizetype(n));
        if (text.size() > kLargest) {
            TooLarge(s);
            return false;
        }
    }
    if (std::ferror(s.streams().in)) {
        s.error(QStringLiteral("unable to read stdin: %1; nothing was added")
                    .arg(QString::fromLocal8Bit(std::strerror(errno != 0 ? errno : EIO))));
        return false;
    }
    if (text.startsWith("\xEF\xBB\xBF"))
        text.remove(0, 3);
    return true;
}

} // namespace

int RunImport(CliSession& s) {
    QElapsedTimer took;
    took.start();
    // "-" is stdin, read as text (as a text taken from the clipboard is); a file by its extension.
    const QStringList files = s.options().arguments.mid(1);
    QByteArray stdinText;
    bool stdinRead = false;
    for (const QString& file : files) {
        if (file == u"-") {
            if (!stdinRead && !ReadStdin(s, stdinText))
                return kExitUsage;
            stdinRead = true;
            continue;
        }
        const QFileInfo info(file);
        if (!info.isFile() || !info.isReadable()) {
            s.error(QStringLiteral("cannot read the file %1").arg(file));
            return kExitUsage;
        }
    }
    if (const int status = s.openNamedProject(CliSession::ProjectAccess::Write); status != kExitOk)
        return status;
    const ProxyCredentials proxy = ProxyCredentialsOf(s.settings());
    RunStop stop(s.streams());
    ListRoom room(s.urls());
    RecordList added;
    SkipCounts skipped;
    for (const QString& file : files) {
        UrlImport job(proxy, s.projectFolderName(), room);
        QEventLoop loop;
        ImportOutcome outcome;
        QObject::connect(&job, &UrlImport::finished, &loop, [&](const ImportOutcome& made) {
            outcome = made;
            loop.quit();
        });
        QObject::connect(&stop, &RunStop::stopRequested, &loop, [&] { job.cancel(); });
        if (file == u"-")
            job.startText(QString::fromUtf8(stdinText)); // a second "-" finds it again
        else
            job.startFile(file);
        loop.exec();
        if (stop.requested()) {
            s.error(QStringLiteral("stopped: nothing was added"));
            return kExitFailed;
        }
        const QString name = file == u"-" ? QStringLiteral("stdin") : file;
        if (!outcome.readable) {
            s.error(QStringLiteral("cannot read the file %1; nothing was added").arg(name));
            return kExitUsage;
        }
        if (outcome.tooLarge) {
            TooLarge(s);
            return kExitUsage;
        }
        for (const QByteArray& record : outcome.records) {
            if (!room.take(record.size())) {
                TooLarge(s);
                return kExitUsage;
            }
        }
        if (!s.options().json) {
            const QString why =
                outcome.skipped.total() > 0 ? QStringLiteral(", ") + outcome.skipped.describe() : QString();
            s.streams().writeText(
                QStringLiteral("%1: %2 links%3\n").arg(name).arg(outcome.records.size()).arg(why));
        }
        skipped.merge(outcome.skipped);
        added.append(std::exchange(outcome.records, {}));
    }
    if (!added.isEmpty()) {
        s.urls().append(added);
        if (!s.saveUrls())
            return kExitFailed;
    }
    PrintAdded(s, added.size() + skipped.total(), added.size(), skipped.total(), took, skipped);
    return kExitOk;
}

} // namespace lumora::cli
