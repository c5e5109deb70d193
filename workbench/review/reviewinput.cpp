/*
 * Turns stored URL records into plain rows and works out which files belong to each row.
 * MakeReviewInput copies the records' fields into strings, so the pages no longer need the records
 * afterwards. ReviewFilesOf then takes a row's key and answers the existence questions from a
 * ReviewFileIndex, which must be built first and shows the folders as they were at that moment.
 */
#include "workbench/review/reviewinput.h"

#include "common/fixedtext.h"
#include "common/recordkey.h"
#include "workbench/store/records.h"

#include <QDir>
#include <QStringBuilder>

namespace lumora {

namespace {

QString TrimmedField(const QByteArray& record, UrlField field) {
    return QString::fromUtf8(TrimValue(UrlFieldView(record, field)));
}

} // namespace

ReviewRow ReviewRowOfRecord(const QByteArray& urlRecord) {
    return {TrimmedField(urlRecord, UrlField::Key), TrimmedField(urlRecord, UrlField::PageTitle),
            TrimmedField(urlRecord, UrlField::Url)};
}

ReviewInput MakeReviewInput(const QString& projectTitle, const QString& projectFolder, qsizetype rowCount,
                            const std::function<const QByteArray&(qsizetype row)>& recordOfRow) {
    ReviewInput input;
    input.projectTitle = projectTitle;
    input.projectFolder = projectFolder;
    input.rows.reserve(rowCount);
    for (qsizetype row = 0; row < rowCount; ++row)
        input.rows.append(ReviewRowOfRecord(recordOfRow(row)));
    return input;
}

ReviewFileIndex::ReviewFileIndex(const QString& projectFolder) {
    const auto list = [&](const char* folder) {
        // Order doesn't matter, as the names go into a set. A missing folder lists as empty, so
        // its files count as absent.
        const QStringList names = QDir(projectFolder + QLatin1Char('/') + QLatin1String(folder))
                                      .entryList(QDir::Files | QDir::Hidden, QDir::Unsorted);
        return QSet<QString>(names.begin(), names.end());
    };
    icons_ = list("Icon");
    screenshots_ = list("Screenshot");
}

ReviewFiles ReviewFilesOf(const QString& projectFolder, const QString& key, const ReviewFileIndex& index) {
    ReviewFiles files;
    files.icon = QStringLiteral("./Icon/") % key % QStringLiteral(".ico");
    files.screenshot = QStringLiteral("./Screenshot/") % key % QStringLiteral(".png");
    files.thumbnail = QStringLiteral("./Screenshot/") % key % QStringLiteral(".jpg");
    // A damaged key leaves here with its relative paths set, but with both flags false and no
    // outline path, which ReadOutlineFile reads as an empty outline.
    if (!IsRecordKey(key.toLatin1()))
        return files;
    files.outline = projectFolder % QStringLiteral("/Data/") % key % QStringLiteral(".dt");
    files.iconExists = index.hasIcon(key % QStringLiteral(".ico"));
    files.thumbnailExists = index.hasScreenshot(key % QStringLiteral(".jpg"));
    return files;
}

} // namespace lumora
