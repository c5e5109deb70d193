#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// The file names lumora export gives the screenshots it writes.
namespace lumora::cli {

// A title (or, for a page without one, its address) as a part of a file name: what no file
// system takes (/ \ : * ? " < > | and control characters) becomes "_", runs of spaces become one,
// dots and spaces at either end go, and the text is cut to 80 characters; "page" when nothing
// is left.
QString SafeFileTitle(const QString& title);

struct ExportItem {
    QByteArray key; // the URL's record key
    QString title;  // the page title, or its address when it has none
};

// One name per item, without the extension, in the same order: the title made safe, a space and
// the end of the key, as many of its last characters (at least 6) as keep all names of this
// export apart. byKey: the key alone.
QStringList ExportFileNames(const QList<ExportItem>& items, bool byKey);

} // namespace lumora::cli
