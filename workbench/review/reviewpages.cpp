#include "workbench/review/reviewpages.h"

#include "workbench/review/reviewstyle.h"

#include <QFile>
#include <QSaveFile>
#include <QStringBuilder>
#include <memory>
#include <vector>

namespace lumora {

namespace {

constexpr const ReviewStyle* kStyles[] = {&kSimpleStyle, &kGalleryStyle, &kGrayGraniteStyle};

// Pages are handed to their files in pieces of about this size, so that the pages of a large
// project never lie in memory whole.
constexpr qsizetype kFlushBytes = 1 << 20;

void SetError(QString* error, const char* what, const QString& path, const QSaveFile& file) {
    if (error)
        *error =
            QLatin1String(what) % QStringLiteral(" \"") % path % QStringLiteral("\". ") % file.errorString();
}

QByteArray BuildPage(const ReviewStyle& style, const ReviewInput& input, const ReviewStep& step) {
    QByteArray page = style.pageStart(input.projectTitle);
    const ReviewFileIndex index(input.projectFolder);
    for (qsizetype i = 0; i < input.rows.size(); ++i) {
        ReviewItem item(input.projectFolder, input.rows[i], index);
        style.appendItem(page, item, i);
        if (step)
            step();
    }
    page += style.pageEnd(input.rows.size());
    return page;
}

// One page on its way into its file: nothing replaces the old page until commit.
struct PageOutput {
    const ReviewStyle& style;
    QString path;
    QSaveFile file;
    QByteArray pending;

    PageOutput(const ReviewStyle& s, const QString& p) : style(s), path(p), file(p) {
        pending.reserve(kFlushBytes + kFlushBytes / 4);
    }
    // Keeps the buffer's memory for the next piece.
    void flush() {
        file.write(pending);
        pending.resize(0);
    }
};

} // namespace

QByteArray SimplePage(const ReviewInput& input, const ReviewStep& step) {
    return BuildPage(kSimpleStyle, input, step);
}

QByteArray GalleryPage(const ReviewInput& input, const ReviewStep& step) {
    return BuildPage(kGalleryStyle, input, step);
}

QByteArray GrayGranitePage(const ReviewInput& input, const ReviewStep& step) {
    return BuildPage(kGrayGraniteStyle, input, step);
}

// The three pages are made in one pass over the rows, so that every URL's files are looked at
// and read once, not once per page. A page that cannot be created leaves out itself and the
// pages after it; a page that cannot be completed keeps the pages after it from replacing theirs.
bool GenerateReviews(const ReviewInput& input, const ReviewStep& step, QString* error) {
    std::vector<std::unique_ptr<PageOutput>> pages;
    bool created = true;
    for (const ReviewStyle* style : kStyles) {
        auto page = std::make_unique<PageOutput>(*style, input.projectFolder % QLatin1Char('/') %
                                                             QLatin1String(style->fileName));
        if (!page->file.open(QIODevice::WriteOnly)) {
            SetError(error, "Cannot create file", page->path, page->file);
            created = false;
            break;
        }
        page->pending += style->pageStart(input.projectTitle);
        pages.push_back(std::move(page));
    }
    if (pages.empty())
        return false;

    const ReviewFileIndex index(input.projectFolder);
    for (qsizetype i = 0; i < input.rows.size(); ++i) {
        ReviewItem item(input.projectFolder, input.rows[i], index);
        for (const auto& page : pages) {
            page->style.appendItem(page->pending, item, i);
            if (page->pending.size() >= kFlushBytes)
                page->flush();
            if (step)
                step();
        }
    }

    for (const auto& page : pages) {
        page->pending += page->style.pageEnd(input.rows.size());
        page->flush();
        if (!page->file.commit()) {
            SetError(error, "Cannot write file", page->path, page->file);
            return false;
        }
    }
    return created;
}

void RemoveReviewPages(const QString& projectFolder) {
    for (const ReviewStyle* style : kStyles)
        QFile::remove(projectFolder % QLatin1Char('/') % QLatin1String(style->fileName));
}

} // namespace lumora
