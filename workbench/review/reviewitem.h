#pragma once

#include "workbench/review/outlinefile.h"
#include "workbench/review/reviewinput.h"

#include <QByteArray>
#include <QString>
#include <optional>
#include <utility>
#include <vector>

// What the pages show of one URL row, gathered once for all styles: the existence tests of its
// files, its outline file (read when first needed) and its excerpts.
namespace lumora {

class ReviewItem {
public:
    ReviewItem(const QString& projectFolder, const ReviewRow& row, const ReviewFileIndex& index);

    const ReviewRow& row() const { return row_; }
    const ReviewFiles& files() const { return files_; }
    const OutlineFile& outline();

    // The page title with its long words broken, as every style starts from it.
    QString title();

    // The plain excerpt with its long words broken, as every style shows it; made once per limit.
    QString plainExcerpt(qsizetype limit);
    // The formatted excerpt as page HTML.
    QByteArray formattedExcerpt(qsizetype limit);

private:
    const ReviewRow& row_;
    ReviewFiles files_;
    std::optional<OutlineFile> outline_;
    std::optional<QString> title_;
    std::vector<std::pair<qsizetype, QString>> plainExcerpts_;
};

} // namespace lumora
