#pragma once

#include "workbench/history/updatechanges.h"

#include <QByteArray>
#include <QString>

// changes.html in the project folder, beside the review pages: the URLs an update changed, each
// with its earlier and new screenshot (the changed regions outlined on the new one) and an excerpt
// of its text diff; "No page changed" when none did.
namespace lumora {

inline constexpr char kChangesPageFile[] = "changes.html";
// The diff excerpt of each URL shows at most this many changed lines.
inline constexpr int kExcerptLines = 12;

QString ChangesPagePath(const QString& projectFolder);

// historyOn false: the page says that changes are not recorded.
QByteArray ChangesPageHtml(const QString& projectFolder, const UpdateChanges& changes, bool historyOn);
bool WriteChangesPage(const QString& projectFolder, const UpdateChanges& changes, bool historyOn);

} // namespace lumora
