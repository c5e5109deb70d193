#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

// Text helpers of the review pages. Lengths and cuts count characters (code points), so a cut
// never splits a character; escaping turns record and file texts into page text.
namespace lumora {

qsizetype CharacterCount(QStringView text);

// The first n characters of the text (all of it when it is shorter).
QStringView FirstCharacters(QStringView text, qsizetype n);

// The text itself when it has at most n characters; otherwise its first n characters and "...".
QString CutWithEllipsis(QStringView text, qsizetype n);

// Appends the text as UTF-8 with "&", "<", ">" and the double quote written as entities, so that
// nothing a record or a data file holds can become markup. Control characters other than the tab
// become spaces: a page line never breaks inside a text, and no NUL reaches the file.
// A lone half of a surrogate pair is written as the replacement character U+FFFD.
void AppendEscaped(QByteArray& page, QStringView text);
// The same for UTF-8 text, which is copied as it is unless it is no valid UTF-8; then it is read
// with replacement characters first.
void AppendEscapedUtf8(QByteArray& page, QByteArrayView text);
QByteArray EscapeHtml(QStringView text);

// True for an address that runs script when followed: the schemes javascript:, vbscript: and
// data:, recognised the way a browser reads an href (leading spaces and control characters
// skipped, tabs and line breaks ignored, letter case ignored).
bool IsScriptAddress(QStringView address);
bool IsScriptAddress(QByteArrayView address);

// The address as a link target: the address itself, or empty for a script address.
QStringView LinkTarget(QStringView address);

} // namespace lumora
