/*
 * Stores the outcome of an update run as one compact JSON object, reads it back, and merges
 * several such records into one. Reading and writing by project folder only work out the path and
 * pass it to the functions that take a file path, so a project's record and a separate one share
 * one format. A file is accepted whole or not at all: a refused one is renamed and the caller gets
 * an empty record. The field names in Parse and WriteUpdateChangesFile must stay in step, because
 * an absent field mostly reads as zero or empty text.
 */
#include "workbench/history/updatechanges.h"

#include "common/timestamp.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

namespace lumora {

namespace {

// 256 MiB (268,435,456 bytes), tested before the file is read so that an oversized one is never
// loaded into memory.
constexpr qint64 kMostChangesBytes = qint64(256) << 20;

// Fills the record as it goes, so after false it may hold part of the entries; the caller has to
// reset it.
bool Parse(const QByteArray& text, UpdateChanges& changes) {
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return false;
    const QJsonObject root = document.object();
    changes.run = root.value(QStringLiteral("run")).toString();
    // JSON numbers are doubles, which hold whole numbers exactly up to 2^53.
    changes.compared = qint64(root.value(QStringLiteral("compared")).toDouble());
    // An absent list is refused, unlike an empty one, which is a valid run that changed nothing.
    if (!root.value(QStringLiteral("changed")).isArray())
        return false;
    for (const QJsonValue& value : root.value(QStringLiteral("changed")).toArray()) {
        const QJsonObject object = value.toObject();
        ChangedUrl url;
        url.key = object.value(QStringLiteral("key")).toString().toLatin1();
        url.captured = object.value(QStringLiteral("captured")).toString().toLatin1();
        url.change.textAdded = qint64(object.value(QStringLiteral("textAdded")).toDouble());
        url.change.textRemoved = qint64(object.value(QStringLiteral("textRemoved")).toDouble());
        url.change.imageChange = object.value(QStringLiteral("imageChange")).toDouble();
        url.change.imageSize = QSize(object.value(QStringLiteral("imageWidth")).toInt(),
                                     object.value(QStringLiteral("imageHeight")).toInt());
        url.keptFolder = object.value(QStringLiteral("keptFolder")).toString();
        url.url = object.value(QStringLiteral("url")).toString().toUtf8();
        url.title = object.value(QStringLiteral("title")).toString().toUtf8();
        for (const QJsonValue& box : object.value(QStringLiteral("regions")).toArray()) {
            const QJsonArray b = box.toArray();
            // Each box is x, y, width, height; one of another length is dropped without refusing
            // the file.
            if (b.size() == 4)
                url.change.regions.append(QRect(b[0].toInt(), b[1].toInt(), b[2].toInt(), b[3].toInt()));
        }
        // The key identifies the entry for ChangedKeys and JoinUpdateChanges. A list element that
        // is not an object also ends here, since it reads as an empty object.
        if (url.key.isEmpty())
            return false;
        changes.changed.append(url);
    }
    return true;
}

} // namespace

QString UpdateChangesPath(const QString& projectFolder) {
    return HistoryRoot(projectFolder) + u'/' + QLatin1String(kUpdateChangesFile);
}

bool RemoveUpdateChanges(const QString& projectFolder) {
    const QString path = UpdateChangesPath(projectFolder);
    if (QFileInfo::exists(path) && !QFile::remove(path))
        return false;
    QDir().rmdir(HistoryRoot(projectFolder)); // only when nothing else is left in it
    return true;
}

QSet<QByteArray> ChangedKeys(const UpdateChanges& changes) {
    QSet<QByteArray> keys;
    for (const ChangedUrl& url : changes.changed)
        keys.insert(url.key);
    return keys;
}

UpdateChanges ReadUpdateChanges(const QString& projectFolder, QString* renamedTo) {
    return ReadUpdateChangesFile(UpdateChangesPath(projectFolder), renamedTo);
}

// A file that cannot be opened or is over the limit takes the same path as one that does not
// parse. An absent file returns early and leaves renamedTo untouched.
UpdateChanges ReadUpdateChangesFile(const QString& path, QString* renamedTo) {
    UpdateChanges changes;
    QFile file(path);
    if (!file.exists())
        return changes;
    if (file.open(QIODevice::ReadOnly) && file.size() <= kMostChangesBytes && Parse(file.readAll(), changes))
        return changes;
    // Closed before the rename, because Windows does not rename a file that is held open.
    file.close();
    changes = {};
    const QString aside = path + u".damaged";
    // QFile::rename does not overwrite, so an older set-aside copy has to go first; only the
    // latest one is kept.
    QFile::remove(aside);
    if (QFile::rename(path, aside) && renamedTo)
        *renamedTo = aside;
    return changes;
}

bool WriteUpdateChanges(const QString& projectFolder, const UpdateChanges& changes) {
    return WriteUpdateChangesFile(UpdateChangesPath(projectFolder), changes);
}

bool WriteUpdateChangesFile(const QString& path, const UpdateChanges& changes) {
    QJsonArray changed;
    for (const ChangedUrl& url : changes.changed) {
        QJsonArray regions;
        for (const QRect& r : url.change.regions)
            regions.append(QJsonArray{r.x(), r.y(), r.width(), r.height()});
        changed.append(QJsonObject{
            {QStringLiteral("key"), QString::fromLatin1(url.key)},
            {QStringLiteral("captured"), QString::fromLatin1(url.captured)},
            {QStringLiteral("textAdded"), double(url.change.textAdded)},
            {QStringLiteral("textRemoved"), double(url.change.textRemoved)},
            {QStringLiteral("imageChange"), url.change.imageChange},
            {QStringLiteral("regions"), regions},
            {QStringLiteral("imageWidth"), url.change.imageSize.width()},
            {QStringLiteral("imageHeight"), url.change.imageSize.height()},
            {QStringLiteral("keptFolder"), url.keptFolder},
            {QStringLiteral("url"), QString::fromUtf8(url.url)},
            {QStringLiteral("title"), QString::fromUtf8(url.title)},
        });
    }
    const QJsonObject root{{QStringLiteral("run"), changes.run},
                           {QStringLiteral("compared"), double(changes.compared)},
                           {QStringLiteral("changed"), changed}};
    // QSaveFile does not create missing folders.
    if (!QDir().mkpath(QFileInfo(path).path()))
        return false;
    // The data goes to a temporary file that replaces the target in commit(), so a failed write
    // leaves the former record intact. commit() also reports earlier write errors, which is why
    // the result of write() is not tested.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(QJsonDocument(root).toJson(QJsonDocument::Compact));
    return file.commit();
}

// Entries keep the order in which their keys first appear. If the first part lists A and B and the
// second a later A, the result is the new A, then B.
UpdateChanges JoinUpdateChanges(const QList<UpdateChanges>& parts) {
    UpdateChanges joined;
    QHash<QByteArray, qsizetype> positions;
    for (const UpdateChanges& part : parts) {
        // Run times are compared as text, which follows time order as long as they are written in
        // the same form and offset. An empty one is skipped because it would sort before every
        // real time.
        if (!part.run.isEmpty() && (joined.run.isEmpty() || part.run < joined.run))
            joined.run = part.run;
        joined.compared += part.compared;
        for (const ChangedUrl& url : part.changed) {
            const auto known = positions.constFind(url.key);
            if (known == positions.cend()) {
                positions.insert(url.key, joined.changed.size());
                joined.changed.append(url);
            } else if (TimeStampSortKey(joined.changed[*known].captured) < TimeStampSortKey(url.captured)) {
                joined.changed[*known] = url;
            }
        }
    }
    return joined;
}

} // namespace lumora
