/*
 * Writes and reads the version list as fixed-width text lines. The column table below serves both
 * directions: encoding puts trimmed values into lines of spaces, sets the signature line in front
 * and packs them, while reading unpacks the lines, checks the signature and cuts the same columns
 * out again. A column changed here moves for writer and reader alike, so lists already published
 * would then be misread.
 */
#include "workbench/versioncheck/versionlist.h"

#include "common/fixedtext.h"
#include "workbench/store/listcodec.h"

#include <QString>

namespace lumora {

namespace {

struct Column {
    qsizetype first; // 1-based
    qsizetype width;
};

constexpr Column kProduct{1, 8};
constexpr Column kVersion{9, 6};
constexpr Column kBuild{15, 4};
constexpr std::array<Column, 3> kFurther{{{19, 10}, {29, 6}, {35, 6}}};

// mid counts from 0, so the version column, first = 9, starts at offset 8.
QByteArray ColumnOf(const QByteArray& line, Column column) {
    return TrimValue(line.mid(column.first - 1, column.width));
}

bool Printable(QByteArrayView value) {
    for (const char c : value) {
        if (c < ' ' || c > '~')
            return false;
    }
    return true;
}

bool Place(QByteArray& line, const QByteArray& value, Column column) {
    const QByteArray trimmed = TrimValue(value);
    if (trimmed.size() > column.width || !Printable(trimmed))
        return false;
    // Overwrites just as many spaces as the value has bytes, so the line keeps its length: version
    // 1.3 fills offsets 8 to 10 and leaves 11 to 13 blank.
    line.replace(column.first - 1, trimmed.size(), trimmed);
    return true;
}

} // namespace

std::optional<ReleaseAddresses> ReleaseAddressesOf(const QString& site) {
    QString base = site.trimmed();
    // Trailing slashes go first because the paths appended below begin with one.
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    const QUrl url(base, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty() || (scheme != u"http" && scheme != u"https") ||
        url.hasQuery() || url.hasFragment())
        return std::nullopt;
    return ReleaseAddresses{QUrl(base + QStringLiteral("/products/updates/index.html")),
                            QUrl(base + QStringLiteral("/files/verdatae.dat"))};
}

bool VersionListLine(const ReleaseEntry& entry, QByteArray& line) {
    // 35 + 6 - 1 gives 40 spaces, up to the end of the last column.
    QByteArray fitted(kFurther.back().first + kFurther.back().width - 1, ' ');
    bool fits = Place(fitted, entry.product, kProduct) && Place(fitted, entry.version, kVersion) &&
                Place(fitted, entry.build, kBuild);
    for (std::size_t i = 0; i < kFurther.size(); ++i)
        fits = fits && Place(fitted, entry.further[i], kFurther[i]);
    // The caller's line changes only when every value fitted.
    if (fits)
        line = fitted;
    return fits;
}

bool EncodeVersionList(const QList<ReleaseEntry>& entries, QByteArray& packed) {
    RecordList lines{QByteArray(kVersionListSignature)};
    for (const ReleaseEntry& entry : entries) {
        QByteArray line;
        if (!VersionListLine(entry, line))
            return false;
        lines.append(line);
    }
    return EncodeList(lines, packed);
}

VersionListReading ReadVersionList(const QByteArray& packed, QByteArrayView product) {
    RecordList lines;
    VersionListReading reading;
    if (!DecodeList(packed, lines, kVersionListTextLimit) || lines.isEmpty() ||
        lines.first() != kVersionListSignature)
        return reading;
    reading.valid = true;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        // The stored number is trimmed but the one asked for is not, so it has to come without
        // padding.
        if (ColumnOf(lines[i], kProduct) == product) {
            reading.version = ColumnOf(lines[i], kVersion);
            reading.build = ColumnOf(lines[i], kBuild);
            break;
        }
    }
    return reading;
}

} // namespace lumora
