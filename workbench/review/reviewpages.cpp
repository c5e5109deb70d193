#include "workbench/review/reviewpages.h"

#include <QSaveFile>
#include <QStringBuilder>

namespace lumora {

namespace {

using PageBuilder = QByteArray (*)(const ReviewInput&, const ReviewStep&);

struct ReviewPage {
    const char* fileName;
    PageBuilder build;
};

constexpr ReviewPage kReviewPages[] = {
    {"preview1.html", SimplePage},
    {"preview2.html", GalleryPage},
    {"preview3.html", GrayGranitePage},
};

void SetError(QString* error, const char* what, const QString& path, const QSaveFile& file) {
    if (error)
        *error =
            QLatin1String(what) % QStringLiteral(" \"") % path % QStringLiteral("\". ") % file.errorString();
}

} // namespace

bool WriteReviewPage(const QString& path, const QByteArray& page, QString* error) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        SetError(error, "Cannot create file", path, file);
        return false;
    }
    if (file.write(page) != page.size() || !file.commit()) {
        SetError(error, "Cannot write file", path, file);
        return false;
    }
    return true;
}

bool GenerateReviews(const ReviewInput& input, const ReviewStep& step, QString* error) {
    for (const ReviewPage& page : kReviewPages) {
        const QString path = input.projectFolder % QLatin1Char('/') % QLatin1String(page.fileName);
        if (!WriteReviewPage(path, page.build(input, step), error))
            return false;
    }
    return true;
}

} // namespace lumora
