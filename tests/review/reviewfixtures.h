#pragma once

#include "tests/support/printbytes.h"
#include "tests/support/tempfolder.h"
#include "workbench/review/reviewinput.h"

#include <QByteArray>
#include <QString>

namespace lumora::test {

// The fixture projects whose three pages lie, checked by hand, in tests/data/review/<name>/:
// "full" a URL with icon, screenshot, thumbnail and outline; "bare" a URL without any file;
// "markup" markup and script in the project title, page title, address and outline; "gallery6"
// six URLs with titles that exercise the Gallery's two-line split.
inline constexpr const char* kReviewFixtures[] = {"full", "bare", "markup", "gallery6"};
inline constexpr const char* kReviewPageNames[] = {"preview1.html", "preview2.html", "preview3.html"};

// Writes the fixture's files into the project folder and returns the input of its pages, its
// rows read from URL records as the window reads them.
ReviewInput WriteReviewFixture(const TempFolder& projectFolder, const QString& name);

// An outline file from its four sections, each a list of lines.
QByteArray OutlineText(const QList<QByteArray>& headings, const QList<QByteArray>& paragraphs,
                       const QList<QByteArray>& links, const QList<QByteArray>& blocks);

QByteArray ExpectedReviewPage(const QString& fixture, const char* pageName);

// Compares two pages line by line, naming the first line that differs, and then as bytes.
void ExpectSamePage(const QByteArray& actual, const QByteArray& expected);

} // namespace lumora::test
