#pragma once

#include "workbench/review/reviewinput.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>
#include <functional>
#include <optional>

// The three review pages of a project: "Simple" (preview1.html), "Gallery" (preview2.html) and
// "Gray Granite" (preview3.html), each a static UTF-8 HTML page in the project folder that shows
// every URL with its title, link, images and an excerpt of its text.
namespace lumora {

// Called once for every URL row a page has written.
using ReviewStep = std::function<void()>;

// Each page as the bytes of its file.
QByteArray SimplePage(const ReviewInput& input, const ReviewStep& step = {});
QByteArray GalleryPage(const ReviewInput& input, const ReviewStep& step = {});
QByteArray GrayGranitePage(const ReviewInput& input, const ReviewStep& step = {});

// Builds and writes the three pages, Simple, Gallery and Gray Granite in this order. Each goes
// to a temporary file in the project folder that replaces the old page when it is complete, so a
// reader sees the old page or the new one, never a part of it. A page that cannot be written
// stops the run there: the pages after it are not written, and the error text says which file
// failed and why.
bool GenerateReviews(const ReviewInput& input, const ReviewStep& step = {}, QString* error = nullptr);

// Deletes the three pages where they exist: what a project without URLs keeps of them.
void RemoveReviewPages(const QString& projectFolder);

// The Gallery's two title lines of at most 28 characters each. A line ends at the last space
// within its first 28 characters; a line without such a space is cut after 28 characters. What
// is left after the second line is dropped.
struct GalleryTitle {
    QString line1;
    QString line2;
};
GalleryTitle SplitGalleryTitle(QStringView title);

// A Gray Granite link line of an outline file ("address">text<, UTF-8) as the inside of an anchor, its
// address and text escaped and the quotes, ">" and the final "<" kept, so that the page writes
// <a href= + this + /a>. Nothing for a line without that form or with a script address.
std::optional<QByteArray> GraniteLinkAnchor(QByteArrayView line);

} // namespace lumora
