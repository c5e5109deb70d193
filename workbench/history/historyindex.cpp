/*
 * Stores the list of a URL's kept captures as JSON and reads it back. WriteHistoryIndex turns each
 * capture into an object through CaptureJson, and ReadHistoryIndex undoes this through ParseIndex
 * and ReadCapture, so a field must be added on both sides under the same name. The order of the
 * array is the order of the captures, and neither side sorts it. An index that fails the checks is
 * moved aside, and the caller goes on with an empty one.
 */
#include "workbench/history/historyindex.h"

#include <QDateTime>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <cstdlib>

namespace lumora {

namespace {

// The version must match exactly: an index with another number, or with none, is treated as
// damaged.
constexpr int kIndexVersion = 1;
// An index larger than this is not one this program wrote.
constexpr qint64 kMostIndexBytes = qint64(64) << 20;

QString Text(const QByteArray& bytes) {
    return QString::fromUtf8(bytes);
}

// A value that is missing or not a string gives an empty array.
QByteArray Bytes(const QJsonValue& value) {
    return value.toString().toUtf8();
}

// A region is stored as [x, y, width, height], the order in which RegionsOf hands the numbers to
// QRect.
QJsonArray RegionsJson(const QList<QRect>& regions) {
    QJsonArray array;
    for (const QRect& region : regions)
        array.append(QJsonArray{region.x(), region.y(), region.width(), region.height()});
    return array;
}

QList<QRect> RegionsOf(const QJsonArray& array) {
    QList<QRect> regions;
    for (const QJsonValue& value : array) {
        const QJsonArray box = value.toArray();
        // A box without exactly four numbers is dropped; it does not make the index damaged.
        if (box.size() == 4)
            regions.append(QRect(box[0].toInt(), box[1].toInt(), box[2].toInt(), box[3].toInt()));
    }
    return regions;
}

QJsonObject CaptureJson(const KeptCapture& capture) {
    // Byte and line counts go in as doubles, which hold whole numbers exactly up to 2^53.
    return QJsonObject{
        {QStringLiteral("folder"), capture.folder},
        {QStringLiteral("captured"), Text(capture.captured)},
        {QStringLiteral("status"), Text(capture.status)},
        {QStringLiteral("title"), Text(capture.title)},
        {QStringLiteral("sizes"), Text(capture.sizes)},
        {QStringLiteral("hash"), Text(capture.hash)},
        {QStringLiteral("bytes"), double(capture.bytes)},
        {QStringLiteral("replacedBy"), Text(capture.replacedBy)},
        {QStringLiteral("textAdded"), double(capture.change.textAdded)},
        {QStringLiteral("textRemoved"), double(capture.change.textRemoved)},
        {QStringLiteral("imageChange"), capture.change.imageChange},
        {QStringLiteral("regions"), RegionsJson(capture.change.regions)},
        {QStringLiteral("imageWidth"), capture.change.imageSize.width()},
        {QStringLiteral("imageHeight"), capture.change.imageSize.height()},
    };
}

// False when the object is not a capture entry: a folder name that could lead out of the URL's
// folder counts as damage too.
bool ReadCapture(const QJsonObject& object, KeptCapture& capture) {
    capture.folder = object.value(QStringLiteral("folder")).toString();
    // A name such as "20240305-140709" passes; "." and ".." fail by their leading dot, and "a/b"
    // by its slash.
    if (capture.folder.isEmpty() || capture.folder.contains(u'/') || capture.folder.startsWith(u'.'))
        return false;
    // From here on nothing is refused: a field that is missing or of the wrong type becomes empty
    // or 0.
    capture.captured = Bytes(object.value(QStringLiteral("captured")));
    capture.status = Bytes(object.value(QStringLiteral("status")));
    capture.title = Bytes(object.value(QStringLiteral("title")));
    capture.sizes = Bytes(object.value(QStringLiteral("sizes")));
    capture.hash = Bytes(object.value(QStringLiteral("hash")));
    capture.bytes = qint64(object.value(QStringLiteral("bytes")).toDouble());
    capture.replacedBy = Bytes(object.value(QStringLiteral("replacedBy")));
    capture.change.textAdded = qint64(object.value(QStringLiteral("textAdded")).toDouble());
    capture.change.textRemoved = qint64(object.value(QStringLiteral("textRemoved")).toDouble());
    capture.change.imageChange = object.value(QStringLiteral("imageChange")).toDouble();
    capture.change.regions = RegionsOf(object.value(QStringLiteral("regions")).toArray());
    // The default -1 gives the same invalid size as QSize(), so an entry without a picture size
    // reads back as one that has none.
    capture.change.imageSize = QSize(object.value(QStringLiteral("imageWidth")).toInt(-1),
                                     object.value(QStringLiteral("imageHeight")).toInt(-1));
    return true;
}

// Captures are appended as they are read, so after a false return index may hold those before the
// bad one; the caller must clear it.
bool ParseIndex(const QByteArray& text, HistoryIndex& index) {
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return false;
    const QJsonObject root = document.object();
    if (root.value(QStringLiteral("version")).toInt() != kIndexVersion ||
        !root.value(QStringLiteral("captures")).isArray())
        return false;
    for (const QJsonValue& value : root.value(QStringLiteral("captures")).toArray()) {
        KeptCapture capture;
        if (!value.isObject() || !ReadCapture(value.toObject(), capture))
            return false;
        index.captures.append(capture);
    }
    return true;
}

// Tries index.json.damaged, then .damaged2 up to .damaged999, and takes the first free name that
// the rename accepts, so earlier damaged files are kept. Returns an empty string when none works.
QString RenameAside(const QString& path) {
    for (int attempt = 1; attempt < 1000; ++attempt) {
        const QString aside = path + u".damaged" + (attempt > 1 ? QString::number(attempt) : QString());
        if (!QFile::exists(aside) && QFile::rename(path, aside))
            return aside;
    }
    return {};
}

} // namespace

QString HistoryRoot(const QString& projectFolder) {
    return projectFolder + u'/' + QLatin1String(kHistoryFolder);
}

IndexRead ReadHistoryIndex(const QString& urlFolder, HistoryIndex& index, QString* renamedTo) {
    index = {};
    const QString path = urlFolder + u'/' + QLatin1String(kHistoryIndexFile);
    QFile file(path);
    if (!file.exists())
        return IndexRead::Missing;
    // The size is tested before readAll, so an oversized file is not loaded into memory.
    if (file.open(QIODevice::ReadOnly) && file.size() <= kMostIndexBytes && ParseIndex(file.readAll(), index))
        return IndexRead::Read;
    // Closed before the rename, because Windows does not rename a file that is held open this way.
    file.close();
    // Drops the captures ParseIndex had read before it failed.
    index = {};
    const QString aside = RenameAside(path);
    if (renamedTo)
        *renamedTo = aside;
    return IndexRead::Damaged;
}

bool WriteHistoryIndex(const QString& urlFolder, const HistoryIndex& index) {
    QJsonArray captures;
    for (const KeptCapture& capture : index.captures)
        captures.append(CaptureJson(capture));
    const QJsonObject root{{QStringLiteral("version"), kIndexVersion},
                           {QStringLiteral("captures"), captures}};
    // urlFolder must already exist, since QSaveFile creates no folders.
    QSaveFile file(urlFolder + u'/' + QLatin1String(kHistoryIndexFile));
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // The result of write needs no test here: QSaveFile remembers a failed write, and commit then
    // returns false and leaves the old index in place.
    file.write(QJsonDocument(root).toJson(QJsonDocument::Indented));
    return file.commit();
}

// "03/05/2024 14:07:09" becomes "20240305-140709". Equal stamps give equal names, and all
// unreadable ones give "undated", so the name alone does not identify a capture.
QString CaptureFolderName(const QByteArray& stamp) {
    const QDateTime time =
        QDateTime::fromString(QString::fromLatin1(stamp.trimmed()), u"MM/dd/yyyy HH:mm:ss");
    return time.isValid() ? time.toString(u"yyyyMMdd-HHmmss") : QStringLiteral("undated");
}

} // namespace lumora
