/*
 * Serves icon images by URL key from a cache that fills on first request and is emptied through
 * reset() or forget().
 */
#include "workbench/window/siteicons.h"

#include "common/icon16.h"
#include "common/recordkey.h"

#include <QStringBuilder>

namespace lumora {

void SiteIcons::reset(const QString& iconFolder) {
    folder_ = iconFolder;
    icons_.clear();
}

const QImage& SiteIcons::blank() {
    static const QImage square = [] {
        QImage image(16, 16, QImage::Format_RGB888);
        image.fill(Qt::white);
        return image;
    }();
    return square;
}

const QImage& SiteIcons::icon(const QByteArray& key) {
    auto found = icons_.constFind(key);
    if (found == icons_.constEnd()) {
        QImage image;
        // Only a well-formed key may name a file: nothing outside the Icon folder is ever read.
        if (folder_.isEmpty() || !IsRecordKey(key) ||
            !LoadIcon16(folder_ % QLatin1Char('/') % QString::fromLatin1(key) % QStringLiteral(".ico"),
                        image))
            image = QImage();
        // A failed load is stored too, as a null image, so a missing file is not looked for again
        // on every draw.
        found = icons_.insert(key, image);
    }
    // The reference may point into the hash, so it must not be kept across a later insert or
    // removal.
    return found->isNull() ? blank() : *found;
}

} // namespace lumora
