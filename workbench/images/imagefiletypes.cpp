/*
 * Translates between the image types, their numbers, their dialog filters and their file
 * extensions. One table serves both directions: EntryOf indexes it by type, while the lookups from
 * text scan it and return nothing when no entry fits.
 */
#include "workbench/images/imagefiletypes.h"

#include <QFileInfo>

namespace lumora {

namespace {

struct TypeEntry {
    ImageFileType type;
    const char* filter;
    const char* extension;
};

// The description of PNG has two spaces before its parenthesis.
constexpr TypeEntry kTypes[kImageFileTypeCount] = {
    {ImageFileType::Bmp, "Bitmaps (*.bmp)", "bmp"},
    {ImageFileType::Emf, "Enhanced Metafiles (*.emf)", "emf"},
    {ImageFileType::Gif, "GIF Image File (*.gif)", "gif"},
    {ImageFileType::Jpeg, "JPG Image File (*.jpg)", "jpg"},
    {ImageFileType::Png, "PNG Image File  (*.png)", "png"},
};

const TypeEntry& EntryOf(ImageFileType type) {
    // The table must stay in enum order: Png is 5 and reads kTypes[4]. There is no range check
    // here, so numbers from outside go through ImageFileTypeOfNumber first.
    return kTypes[static_cast<int>(type) - 1];
}

} // namespace

QString ImageFileFilter(ImageFileType type) {
    return QString::fromLatin1(EntryOf(type).filter);
}

QString ImageFileFilters() {
    QStringList filters;
    for (const TypeEntry& entry : kTypes)
        filters.append(QString::fromLatin1(entry.filter));
    return filters.join(QStringLiteral(";;"));
}

std::optional<ImageFileType> ImageFileTypeOfFilter(const QString& filter) {
    for (const TypeEntry& entry : kTypes) {
        // Both sides are simplified, so PNG matches with one space or two.
        if (filter.simplified() == QString::fromLatin1(entry.filter).simplified())
            return entry.type;
    }
    return std::nullopt;
}

ImageFileType ImageFileTypeOfNumber(int number) {
    if (number < 1 || number > kImageFileTypeCount)
        return kDefaultImageFileType;
    return static_cast<ImageFileType>(number);
}

std::optional<ImageFileType> ImageFileTypeOfPath(const QString& path) {
    // Only the part after the last dot counts: "a.b.PNG" gives "png". A name without a dot gives
    // an empty text, which matches no entry.
    const QString extension = QFileInfo(path).suffix().toLower();
    for (const TypeEntry& entry : kTypes) {
        if (extension == QLatin1String(entry.extension))
            return entry.type;
    }
    return std::nullopt;
}

} // namespace lumora
