/*
 * Supplies the fixed choices for text encoding and font size, and the file types and suggested
 * name for saving a page. The filter texts serve both ways: they are joined for the file dialog,
 * and the one that comes back is compared with them to find the format.
 */
#include "workbench/loader/loadermenus.h"

namespace lumora {

namespace {

const QString kWebArchiveFilter = QStringLiteral("Web Archive, single file (*.mht)");
// The two HTML filters share their patterns, so only the wording tells them apart.
const QString kHtmlOnlyFilter = QStringLiteral("Web Page, HTML only (*.htm *.html)");
const QString kCompleteFilter = QStringLiteral("Web Page, complete (*.htm *.html)");

} // namespace

const QList<TextEncodingChoice>& TextEncodingChoices() {
    // Built on the first call and kept, so the returned reference stays valid.
    static const QList<TextEncodingChoice> choices = {
        {QStringLiteral("Auto-Select"), QString()},
        {QStringLiteral("Unicode (UTF-8)"), QStringLiteral("utf-8")},
        {QStringLiteral("Western European (Windows)"), QStringLiteral("windows-1252")},
        {QStringLiteral("Western European (ISO)"), QStringLiteral("iso-8859-1")},
        {QStringLiteral("Central European (Windows)"), QStringLiteral("windows-1250")},
        {QStringLiteral("Cyrillic (Windows)"), QStringLiteral("windows-1251")},
        {QStringLiteral("Cyrillic (KOI8-R)"), QStringLiteral("koi8-r")},
        {QStringLiteral("Greek (Windows)"), QStringLiteral("windows-1253")},
        {QStringLiteral("Turkish (Windows)"), QStringLiteral("windows-1254")},
        {QStringLiteral("Hebrew (Windows)"), QStringLiteral("windows-1255")},
        {QStringLiteral("Arabic (Windows)"), QStringLiteral("windows-1256")},
        {QStringLiteral("Baltic (Windows)"), QStringLiteral("windows-1257")},
        {QStringLiteral("Japanese (Shift-JIS)"), QStringLiteral("shift_jis")},
        {QStringLiteral("Chinese Simplified (GBK)"), QStringLiteral("gbk")},
        {QStringLiteral("Chinese Traditional (Big5)"), QStringLiteral("big5")},
        {QStringLiteral("Korean (EUC-KR)"), QStringLiteral("euc-kr")},
    };
    return choices;
}

const QList<FontSizeChoice>& FontSizeChoices() {
    static const QList<FontSizeChoice> choices = {
        {QStringLiteral("Largest"), 1.6},  {QStringLiteral("Larger"), 1.3},   {QStringLiteral("Medium"), 1.0},
        {QStringLiteral("Smaller"), 0.85}, {QStringLiteral("Smallest"), 0.7},
    };
    return choices;
}

QString SaveFormatFilters() {
    // Two semicolons separate the filters in Qt's file dialogs.
    return kCompleteFilter + u";;" + kWebArchiveFilter + u";;" + kHtmlOnlyFilter;
}

BrowserControl::SaveFormat SaveFormatOfFilter(const QString& filter, const QString& path) {
    // The .mht ending wins over the chosen filter: "news.MHT" is saved as an archive even under an
    // HTML filter. An .htm ending decides nothing, as both HTML formats use it.
    if (filter == kWebArchiveFilter || path.endsWith(u".mht", Qt::CaseInsensitive))
        return BrowserControl::SaveFormat::WebArchive;
    if (filter == kHtmlOnlyFilter)
        return BrowserControl::SaveFormat::HtmlOnly;
    return BrowserControl::SaveFormat::Complete;
}

QString SuggestedSaveName(const QString& title) {
    QString name;
    for (const QChar c : title.trimmed()) {
        if (c.unicode() >= 0x20 && !QStringLiteral("\\/:*?\"<>|").contains(c))
            name.append(c);
    }
    return name.isEmpty() ? QStringLiteral("page") : name;
}

} // namespace lumora
