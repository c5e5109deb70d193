/*
 * Reads and writes compressed list files and sets damaged ones aside. SaveList checks the limits
 * and compresses before it asks for the gate, so other saves do not wait for that work. LoadList
 * only reads and reports success, while OpenList also creates a missing file and, for a damaged
 * one, renames it before saving the recovered records under the old path. Reads pass through
 * ReadLimited and writes through ReplaceFile.
 */
#include "workbench/store/listfile.h"

#include "workbench/store/listroom.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <fcntl.h>
#include <unistd.h>

namespace lumora {

namespace {

// The buffer grows by this much before each read, so its content exceeds the limit by at most one
// chunk before the size check stops it.
constexpr qint64 kReadChunk = 1 << 20;

// Makes a rename inside the folder durable. QSaveFile syncs the file's data before its rename,
// but not the folder entry that the rename changes.
void SyncFolder(const QString& folder) {
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // A failure is not reported: the rename has already happened and the new file is in place,
    // only less sure to survive a power loss.
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

// Returns false in every case, so a caller can store the reason and leave in one statement; error
// may be null.
bool Fail(QString* error, const QString& reason) {
    if (error)
        *error = reason;
    return false;
}

bool ReplaceFile(const QString& path, const QByteArray& bytes, QString* error) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return Fail(error, file.errorString());
    // Leaving without commit() discards the temporary file and keeps the old one.
    if (file.write(bytes) != bytes.size())
        return Fail(error, file.errorString());
    if (!file.commit())
        return Fail(error, file.errorString());
    // Must follow commit(), which does the rename that this makes durable.
    SyncFolder(QFileInfo(path).absolutePath());
    return true;
}

enum class ReadResult { Read, Missing, Unreadable, TooLarge };

// Reads the whole file in slices, so that neither a lying size nor an endless device can make it
// allocate more than the limit.
ReadResult ReadLimited(const QString& path, qint64 maxBytes, QByteArray& bytes, QString* error = nullptr) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = file.errorString();
        // Keeps a file that is there but cannot be opened from counting as Missing, which OpenList
        // answers by writing an empty list to the path.
        return QFileInfo::exists(path) ? ReadResult::Unreadable : ReadResult::Missing;
    }
    if (file.size() > maxBytes)
        return ReadResult::TooLarge;
    QByteArray content;
    content.reserve(file.size());
    for (;;) {
        const qsizetype before = content.size();
        content.resize(before + kReadChunk);
        const qint64 got = file.read(content.data() + before, kReadChunk);
        if (got < 0) {
            if (error)
                *error = file.errorString();
            return ReadResult::Unreadable;
        }
        // Cuts the buffer back to what arrived. A short read is not the end: a file of 1.5 MiB may
        // give 1 MiB, then 0.5 MiB, and only the following read of 0 bytes ends the loop.
        content.resize(before + got);
        if (content.size() > maxBytes)
            return ReadResult::TooLarge;
        if (got == 0)
            break;
    }
    // The caller's buffer changes only on success.
    bytes = std::move(content);
    return ReadResult::Read;
}

QString DamageText(ListDamage damage) {
    switch (damage) {
    case ListDamage::Truncated:
        return QStringLiteral("the file ends before its list does");
    case ListDamage::Corrupt:
        return QStringLiteral("the file is not a readable list");
    case ListDamage::TooLarge:
        return QStringLiteral("the file holds more than the program can load");
    case ListDamage::None:
        break;
    }
    return {};
}

} // namespace

bool SaveList(const QString& path, const RecordList& list, SaveGate& gate, QString* error,
              const ListLimits& limits) {
    // Checked before any work, so a list that could not be loaded again never replaces a file that
    // can.
    if (!ListWithinLimits(list, limits))
        return Fail(error,
                    QStringLiteral("the list would be larger than the program opens again: a list holds ") +
                        ListLimitText(limits));
    QByteArray packed;
    if (!EncodeList(list, packed))
        return Fail(error, QStringLiteral("the list could not be compressed"));
    // The hold lives until the function returns and so spans the whole replacement, folder sync
    // included.
    const SaveGateHold hold(gate);
    if (!hold.taken())
        return Fail(error, QStringLiteral("another save kept the list files busy"));
    return ReplaceFile(path, packed, error);
}

// Missing, unreadable and damaged files all give false and leave the list as it was; a file of
// zero bytes gives true and an empty list.
bool LoadList(const QString& path, RecordList& list, const ListLimits& limits) {
    QByteArray packed;
    if (ReadLimited(path, limits.maxFileBytes, packed) != ReadResult::Read)
        return false;
    return DecodeList(packed, list, limits.maxTextBytes);
}

QString DamagedListText(const QString& path, const ListOpening& opening) {
    const QString file = QDir::toNativeSeparators(path);
    // An empty damagedCopy means that the rename in OpenList failed and the file is still under
    // its own name.
    if (opening.damagedCopy.isEmpty())
        return QStringLiteral(
                   "The file \"%1\" is damaged (%2).\nIt is left as it is, and nothing is saved over "
                   "it.    ")
            .arg(file, opening.reason);
    return QStringLiteral(
               "The file \"%1\" is damaged (%2).\nIt was kept as \"%3\"; %4 whole records could be "
               "read from it.    ")
        .arg(file, opening.reason, QDir::toNativeSeparators(opening.damagedCopy))
        .arg(opening.recovered);
}

QString DamagedCopyPath(const QString& path, const QDateTime& when) {
    const QString base =
        path + QStringLiteral(".damaged-") + when.toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString candidate = base;
    // exists() follows links and is false for a dangling one, so links are tested separately. The
    // first taken name leads to the suffix "-2", then "-3".
    for (int n = 2; QFileInfo::exists(candidate) || QFileInfo(candidate).isSymLink(); ++n)
        candidate = base + QLatin1Char('-') + QString::number(n);
    return candidate;
}

ListOpening OpenList(const QString& path, RecordList& list, SaveGate& gate, const ListLimits& limits) {
    list.clear();
    ListOpening opening;
    QByteArray packed;
    QString readError;
    ListDamage damage = ListDamage::None;
    switch (ReadLimited(path, limits.maxFileBytes, packed, &readError)) {
    case ReadResult::Missing:
        // An empty list encodes to zero bytes, which the next OpenList decodes as a whole, empty
        // list and not as damage.
        SaveList(path, {}, gate);
        opening.outcome = ListOpening::Outcome::Created;
        return opening;
    case ReadResult::Unreadable:
        opening.reason = readError.isEmpty() ? QStringLiteral("the file cannot be read") : readError;
        break;
    case ReadResult::TooLarge:
        damage = ListDamage::TooLarge;
        break;
    case ReadResult::Read:
        // A truncated stream leaves its whole records in the list; corrupt or too large data
        // leaves it empty.
        damage = DecodeListKeepingWholeRecords(packed, list, limits);
        if (damage == ListDamage::None)
            return opening;
        break;
    }
    packed.clear();
    opening.outcome = ListOpening::Outcome::Damaged;
    // Set before the rename, so the count is right on both ways out below.
    opening.recovered = list.size();
    // An unreadable file already has its reason, and its damage is still None, for which
    // DamageText has no words.
    if (opening.reason.isEmpty())
        opening.reason = DamageText(damage);

    const QString copy = DamagedCopyPath(path, QDateTime::currentDateTime());
    QFile damaged(path);
    // The rename must come before the save below, which would otherwise replace the damaged bytes.
    // When it fails, the function returns without saving, and the list still holds the recovered
    // records.
    if (!damaged.rename(copy)) {
        opening.reason += QStringLiteral("; it could not be renamed aside: ") + damaged.errorString();
        return opening;
    }
    SyncFolder(QFileInfo(path).absolutePath());
    opening.damagedCopy = copy;
    // The file is whole again at once, with what could be read; a failure here is the next save's.
    SaveList(path, list, gate);
    return opening;
}

} // namespace lumora
