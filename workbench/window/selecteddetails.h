#pragma once

#include <QByteArray>
#include <QLocale>
#include <QString>

namespace lumora {

// What the properties pane shows for the selected URL: what its last update captured.
struct SelectedUrlDetails {
    QString title;
    QString keywords;
    QString description;
    QString contentLength; // "1.5 KB"; empty for a length of "0"
    QString protocol;
    QString charset;
    QString lastModified;
    QString screenshotPath; // where the screenshot would be, whether it exists or not
    QString thumbnailPath;  // empty when there is no thumbnail file
    QString html;           // the saved source; empty without a file
    QString text;           // the saved visible text; empty without a file
};

// The content length in kilobytes: the byte count / 1024 rounded to three decimals (halves up),
// in its shortest decimal form with the locale's separator, and " KB". Empty for "0"; a text that
// is not a number counts as 0.
QString ContentLengthText(const QByteArray& contentLength, const QLocale& locale);

// The source and text files are shown up to this size; a larger file shows its beginning.
inline constexpr qint64 kMaxShownFileBytes = 8 * 1024 * 1024;

// Reads the details of a URL row and its files in the project folder.
SelectedUrlDetails ReadSelectedUrl(const QByteArray& urlRow, const QString& projectFolder,
                                   const QLocale& locale);

} // namespace lumora
