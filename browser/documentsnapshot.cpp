/*
 * Turns the JSON text that the snapshot script returns into a DocumentSnapshot, applying the size
 * limits again on this side whatever the page sent. ParseDocumentSnapshot checks the outer form
 * and starts the element budget; ReadDocument fills in the top document and then calls itself once
 * per frame, one level deep. Content left out for a limit on elements or frames sets the truncated
 * flag, while texts are cut to length without a mark.
 */
#include "browser/documentsnapshot.h"

#include "browser/protocolname.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>

namespace lumora {

namespace {

using namespace snapshotlimits;

// A missing key or a value that is not text gives an empty string. The limit counts UTF-16 units,
// not bytes.
QString TextOf(const QJsonObject& object, QLatin1StringView key, int limit) {
    return object.value(key).toString().left(limit);
}

SnapshotElement ReadElement(const QJsonObject& object) {
    SnapshotElement element;
    element.tagName = TextOf(object, QLatin1StringView("tag"), kMaxValueLength);
    element.outerText = TextOf(object, QLatin1StringView("text"), kMaxElementText);
    element.href = TextOf(object, QLatin1StringView("href"), kMaxValueLength);
    element.metaName = TextOf(object, QLatin1StringView("name"), kMaxValueLength);
    element.metaContent = TextOf(object, QLatin1StringView("content"), kMaxValueLength);
    return element;
}

// elementsLeft is shared by the top document and its frames, as in the script.
std::optional<DocumentSnapshot> ReadDocument(const QJsonObject& object, bool withFrames, int& elementsLeft) {
    // The address is the one field a document must have; without it the whole document is
    // rejected, while other missing fields just stay empty.
    const QJsonValue address = object.value(QLatin1StringView("address"));
    if (!address.isString())
        return std::nullopt;

    DocumentSnapshot snapshot;
    snapshot.address = address.toString().left(kMaxValueLength);
    snapshot.title = TextOf(object, QLatin1StringView("title"), kMaxValueLength);
    snapshot.domain = TextOf(object, QLatin1StringView("domain"), kMaxValueLength);
    snapshot.charset = TextOf(object, QLatin1StringView("charset"), kMaxValueLength);
    snapshot.lastModified = TextOf(object, QLatin1StringView("lastModified"), kMaxValueLength);
    snapshot.protocolName = ProtocolName(QUrl(snapshot.address).scheme());
    const QJsonValue size = object.value(QLatin1StringView("fileSize"));
    // A missing, non-numeric or negative size leaves the field at its default.
    if (size.isDouble() && size.toDouble() >= 0)
        snapshot.fileSize = static_cast<qint64>(size.toDouble());
    snapshot.rootOuterHtml = TextOf(object, QLatin1StringView("rootOuterHtml"), kMaxRootHtml);
    snapshot.rootOuterText = TextOf(object, QLatin1StringView("rootOuterText"), kMaxRootText);

    const QJsonArray elements = object.value(QLatin1StringView("elements")).toArray();
    for (const QJsonValue& value : elements) {
        // Tested before each entry, so a list that uses up the budget exactly is not marked. With
        // 1 left and two elements, the first is stored and the second sets the flag.
        if (elementsLeft <= 0) {
            snapshot.truncated = true;
            break;
        }
        // An entry that is not an object is passed over and uses none of the budget.
        if (!value.isObject())
            continue;
        snapshot.elements.push_back(ReadElement(value.toObject()));
        --elementsLeft;
    }

    // Frames come after the document's own elements and share what is left: if the top document
    // used the whole budget, a frame with elements keeps none of them and is marked truncated
    // itself.
    const QJsonArray frames = object.value(QLatin1StringView("frames")).toArray();
    if (!withFrames && !frames.isEmpty())
        snapshot.truncated = true; // frames inside frames are not read
    if (withFrames) {
        if (frames.size() > kMaxFrames)
            snapshot.truncated = true;
        for (const QJsonValue& value : frames) {
            // Counts the frames stored, not the entries seen, so an unreadable frame does not take
            // the place of a later one.
            if (static_cast<int>(snapshot.frames.size()) == kMaxFrames)
                break;
            // An entry that is not an object turns into an empty object here, has no address and
            // is left out. The other frames are still read.
            if (std::optional<DocumentSnapshot> frame = ReadDocument(value.toObject(), false, elementsLeft))
                snapshot.frames.push_back(std::move(*frame));
        }
    }
    return snapshot;
}

} // namespace

std::optional<DocumentSnapshot> ParseDocumentSnapshot(QByteArrayView json) {
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json.toByteArray(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonObject object = document.object();
    int elementsLeft = kMaxElements;
    std::optional<DocumentSnapshot> snapshot = ReadDocument(object, true, elementsLeft);
    // The script may have cut content before sending it. Its flag can set the mark but never
    // clears one set while reading.
    if (snapshot && object.value(QLatin1StringView("truncated")).toBool())
        snapshot->truncated = true;
    return snapshot;
}

} // namespace lumora
