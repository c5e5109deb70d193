/*
 * Answers the styles' questions about one URL row from values filled on first use, so that later
 * styles reuse the outline, title and plain excerpts, while formattedExcerpt is built anew on each
 * call.
 */
#include "workbench/review/reviewitem.h"

#include "common/urltext.h"
#include "workbench/review/excerpt.h"

namespace lumora {

// Only a reference to row is kept, so the row must outlive the item.
ReviewItem::ReviewItem(const QString& projectFolder, const ReviewRow& row, const ReviewFileIndex& index)
    : row_(row), files_(ReviewFilesOf(projectFolder, row.key, index)) {
}

const OutlineFile& ReviewItem::outline() {
    if (!outline_)
        outline_ = ReadOutlineFile(files_.outline);
    return *outline_;
}

QString ReviewItem::title() {
    if (!title_)
        title_ = BreakLongWords(row_.pageTitle);
    return *title_;
}

QString ReviewItem::plainExcerpt(qsizetype limit) {
    for (const auto& [made, text] : plainExcerpts_) {
        if (made == limit)
            return text;
    }
    plainExcerpts_.emplace_back(limit, BreakLongWords(PlainExcerpt(outline(), limit)));
    return plainExcerpts_.back().second;
}

QByteArray ReviewItem::formattedExcerpt(qsizetype limit) {
    return FormattedExcerpt(outline(), limit);
}

} // namespace lumora
