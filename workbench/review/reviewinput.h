#pragma once

#include <QByteArray>
#include <QList>
#include <QSet>
#include <QString>
#include <functional>

// What the review pages are made from, as plain values: the window gathers them, tests write them
// directly.
namespace lumora {

// One URL of the list, its values trimmed.
struct ReviewRow {
    QString key;
    QString pageTitle;
    QString url;
};

struct ReviewInput {
    QString projectTitle;  // trimmed; empty when no project is selected
    QString projectFolder; // the folder the pages are written into; no trailing "/"
    QList<ReviewRow> rows; // in the URL list's display order
};

// The row of a UrlRecord: its key, page title and address, trimmed. The address is the record's
// whole address, also beyond the 512 bytes that a URL list row shows of it.
ReviewRow ReviewRowOfRecord(const QByteArray& urlRecord);

// The input of a project's pages: its title, its folder and, in the URL list's display order, the
// record behind every display row.
ReviewInput MakeReviewInput(const QString& projectTitle, const QString& projectFolder, qsizetype rowCount,
                            const std::function<const QByteArray&(qsizetype row)>& recordOfRow);

// The files of one URL that a review item refers to, named after its key.
struct ReviewFiles {
    // Paths relative to the page, as the page writes them: "./Icon/<key>.ico" and so on.
    QString icon;
    QString screenshot;
    QString thumbnail;
    QString outline; // the outline file below the project folder; empty for a damaged key
    bool iconExists = false;
    bool thumbnailExists = false;
};

// The files of the project folder's Icon and Screenshot folders, listed once for all rows: a page
// asks for two files of every URL, and one listing costs less than thousands of lookups.
class ReviewFileIndex {
public:
    explicit ReviewFileIndex(const QString& projectFolder);
    bool hasIcon(const QString& fileName) const { return icons_.contains(fileName); }
    bool hasScreenshot(const QString& fileName) const { return screenshots_.contains(fileName); }

private:
    QSet<QString> icons_;
    QSet<QString> screenshots_;
};

// The existence tests look into the project folder's own sub-folders only, and only for a key
// that is a record key: a damaged record never sends them elsewhere.
ReviewFiles ReviewFilesOf(const QString& projectFolder, const QString& key, const ReviewFileIndex& index);

} // namespace lumora
