/*
 * Collects what is shown for a selected URL from two sources: the fields stored in its row, and
 * files in the project folder that are named after its key. Row values are filled first, so they
 * are returned even when there is no folder or key to find the files with.
 */
#include "workbench/window/selecteddetails.h"

#include "common/fixedtext.h"
#include "workbench/store/records.h"

#include <QFile>
#include <cmath>

namespace lumora {

namespace {

QString Field(const QByteArray& row, UrlRowField field) {
    return QString::fromUtf8(TrimValue(ReadUrlRowField(row, field)));
}

QString ReadShownFile(const QString& path) {
    QFile file(path);
    // A file that is missing or cannot be opened gives empty text, with no error raised.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // The read is capped, so a huge page is shown only up to the limit.
    return QString::fromUtf8(file.read(kMaxShownFileBytes));
}

} // namespace

QString ContentLengthText(const QByteArray& contentLength, const QLocale& locale) {
    const QByteArray trimmed = TrimValue(contentLength);
    // Only the exact text "0" gives a blank; text that is not a number comes out as "0 KB".
    if (trimmed == "0")
        return {};
    bool isNumber = false;
    const qint64 bytes = trimmed.toLongLong(&isNumber);
    // Thousandths of a kilobyte, rounded half up, in whole numbers so that nothing drifts.
    const qint64 thousandths = isNumber ? (bytes * 1000 + 512) / 1024 : 0;
    QLocale plain = locale;
    // Without grouping, 1536000 bytes reads "1500 KB" in every locale.
    plain.setNumberOptions(QLocale::OmitGroupSeparator);
    QString text = plain.toString(double(thousandths) / 1000.0, 'f', 3);
    const QString separator = locale.decimalPoint();
    // Trailing zeros go first, then a separator left bare: 1536 bytes gives "1.500" and then "1.5
    // KB", while 2048 gives "2.000", "2." and then "2 KB".
    if (text.contains(separator)) {
        while (text.endsWith(u'0'))
            text.chop(1);
        if (text.endsWith(separator))
            text.chop(separator.size());
    }
    return text + u" KB";
}

SelectedUrlDetails ReadSelectedUrl(const QByteArray& urlRow, const QString& projectFolder,
                                   const QLocale& locale) {
    SelectedUrlDetails details;
    details.title = Field(urlRow, UrlRowField::PageTitle);
    details.keywords = Field(urlRow, UrlRowField::Keywords);
    details.description = Field(urlRow, UrlRowField::PageDescription);
    const QByteArray header = ReadUrlRowField(urlRow, UrlRowField::HeaderInfo);
    details.contentLength = ContentLengthText(ReadHeaderPart(header, HeaderPart::ContentLength), locale);
    details.protocol = QString::fromUtf8(TrimValue(ReadHeaderPart(header, HeaderPart::Protocol)));
    details.charset = QString::fromUtf8(TrimValue(ReadHeaderPart(header, HeaderPart::Charset)));
    details.lastModified = QString::fromUtf8(TrimValue(ReadHeaderPart(header, HeaderPart::LastModified)));
    const QString key = Field(urlRow, UrlRowField::Key);
    if (projectFolder.isEmpty() || key.isEmpty())
        return details;
    // This path is set whether or not the file exists, so users of it must check; the thumbnail
    // path stays empty unless its file is there.
    details.screenshotPath = projectFolder + u"/Screenshot/" + key + u".png";
    const QString thumbnail = projectFolder + u"/Screenshot/" + key + u".jpg";
    if (QFile::exists(thumbnail))
        details.thumbnailPath = thumbnail;
    details.html = ReadShownFile(projectFolder + u"/Data/" + key + u".htm");
    details.text = ReadShownFile(projectFolder + u"/Data/" + key + u".txt");
    return details;
}

} // namespace lumora
