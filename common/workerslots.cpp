/*
 * Turns a slot number, a folder and a user id into the names under which two processes meet: both
 * sides compute the same text from the same inputs, so nothing need be exchanged. WorkerNamespace
 * gives the prefix, ShardWorkerNamespace can extend it, and ResultBlockName and WorkerSocketPath
 * add the slot's name. An empty namespace carries through to an empty name. The socket path also
 * depends on XDG_RUNTIME_DIR, so both processes must see the same value.
 */
#include "common/workerslots.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringBuilder>
#include <algorithm>
#include <array>
#include <unistd.h>

namespace lumora {

namespace {

// Both programs hold this table; changing a name cuts kvt off from older workers.
constexpr std::array<const char*, kWorkerSlotCount> kSlotNames = {
    "036142280092600151636078", "196301257083906753144028", "290358713053830406535720",
    "337637840324967453624753", "456935154574409373860194", "543758488151686011831702",
    "634297442323637957180621", "784708982885940424210266", "848043097427223328268849",
    "983141927471964714410140",
};

bool IsSlot(int slot) {
    return slot >= 0 && slot < kWorkerSlotCount;
}

// Symbolic links are resolved, so one folder reached by two paths gives one hash. The fallback
// only tidies the text and leaves links in place.
QString CanonicalFolder(const QString& folder) {
    const QString canonical = QFileInfo(folder).canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(QFileInfo(folder).absoluteFilePath()) : canonical;
}

} // namespace

QString WorkerArgument(int slot) {
    if (!IsSlot(slot))
        return {};
    return QStringLiteral("qz") + QString::number(slot);
}

int SlotOfWorkerArgument(QStringView argument) {
    if (argument.size() != 3 || !argument.startsWith(QLatin1String("qz")))
        return -1;
    // The length check above makes index 2 valid.
    const QChar digit = argument.at(2);
    if (digit < QLatin1Char('0') || digit > QLatin1Char('9'))
        return -1;
    return digit.unicode() - '0';
}

QByteArray SlotName(int slot) {
    if (!IsSlot(slot))
        return {};
    return QByteArray(kSlotNames[static_cast<size_t>(slot)]);
}

quint32 Fnv1a32(QByteArrayView bytes) {
    quint32 hash = 0x811c9dc5u;
    for (const char c : bytes) {
        // Where char is signed, byte 0xE9 would widen to 0xFFFFFFE9 without the cast and change
        // the upper bits of the hash.
        hash ^= static_cast<unsigned char>(c);
        hash *= 0x01000193u;
    }
    return hash;
}

QString WorkerNamespace(const QString& programFolder, uid_t uid) {
    const quint32 hash = Fnv1a32(QFile::encodeName(CanonicalFolder(programFolder)));
    return QStringLiteral("lumora-") % QString::number(uid) % QLatin1Char('-') %
           QStringLiteral("%1").arg(hash, 8, 16, QLatin1Char('0'));
}

QString WorkerNamespace(const QString& programFolder) {
    return WorkerNamespace(programFolder, ::geteuid());
}

QString ShardWorkerNamespace(const QString& workerNamespace, QStringView shardName) {
    const qsizetype separator = shardName.indexOf(QLatin1String("-of-"));
    const auto digits = [](QStringView part) {
        return !part.isEmpty() && part.size() <= 7 &&
               std::all_of(part.begin(), part.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
    };
    // "3-of-12" has its separator at 1, so "3" and "12" are tested. "1-of-2-of-3" fails because
    // "2-of-3" is not all digits.
    if (workerNamespace.isEmpty() || separator < 0 || !digits(shardName.left(separator)) ||
        !digits(shardName.mid(separator + 4)))
        return {};
    return workerNamespace % QLatin1Char('-') % shardName;
}

QByteArray ResultBlockName(const QString& workerNamespace, int slot) {
    if (!IsSlot(slot) || workerNamespace.isEmpty())
        return {};
    return "/" % QFile::encodeName(workerNamespace) % "-" % SlotName(slot);
}

QString WorkerSocketPath(const QString& workerNamespace, int slot) {
    if (!IsSlot(slot) || workerNamespace.isEmpty())
        return {};
    QString folder = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (folder.isEmpty() || !QDir::isAbsolutePath(folder))
        folder = QStringLiteral("/tmp");
    folder = QDir::cleanPath(folder);
    // After cleanPath only the root still ends in a slash; keeping it would make the path start
    // with "//".
    if (folder.endsWith(QLatin1Char('/')))
        folder.chop(1);
    return folder % QLatin1Char('/') % workerNamespace % QLatin1Char('-') %
           QString::fromLatin1(SlotName(slot));
}

} // namespace lumora
