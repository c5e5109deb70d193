#pragma once

#include "workbench/review/outlinefile.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

// The excerpt of a page's text that a review item shows, made from the paragraphs (section 2) and
// blocks (section 4) of its outline file, whichever is longer when joined (the blocks when both
// are equally long). Lengths count characters of the unescaped text.
namespace lumora {

// The markup that opens every formatted excerpt, and the markup that follows each line break of
// its blocks.
inline constexpr QByteArrayView kExcerptIndent("&nbsp;&nbsp;&nbsp;&nbsp;");
inline constexpr QByteArrayView kExcerptLineBreak("<br>&nbsp;&nbsp;&nbsp;");

// Lines joined by single spaces, trimmed, cut to the limit, line breaks made spaces. A text that
// reaches the limit (a text of exactly the limit too) is cut back to its last space and gets
// "..."; one without any space becomes just "...". Not escaped: callers break its long words and
// escape it.
QString PlainExcerpt(const OutlineFile& outline, qsizetype limit);

// The same for running text with line breaks, as page HTML: the blocks are joined by line breaks,
// the text starts with kExcerptIndent, which counts towards the limit, and every line break of
// the blocks becomes a space followed by kExcerptLineBreak, which counts towards the length but
// is never a place to cut. The text is escaped; the markup is not.
QByteArray FormattedExcerpt(const OutlineFile& outline, qsizetype limit);

} // namespace lumora
