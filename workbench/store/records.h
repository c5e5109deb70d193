#pragma once

#include "workbench/store/recordlist.h"

#include <QByteArray>
#include <QByteArrayView>

// The four fixed-width record types and their field codec. Positions and widths count bytes of
// UTF-8 text; a fixed field is always exactly its width, filled with spaces on the right. Reading
// returns the raw bytes of a field (spaces included) and never goes past the end of the text, so a
// damaged, short record reads as short or empty fields.
namespace lumora {

inline constexpr qsizetype kProjectRecordLength = 657;
inline constexpr qsizetype kProjectRowLength = 665;
inline constexpr qsizetype kUrlFixedLength = 1403; // the UrlRecord before its address
inline constexpr qsizetype kUrlRowLength = 1783;   // longer only for an address above 512 bytes
inline constexpr qsizetype kUrlRowUrlWidth = 512;

// One project: a line of projects.dat. CatalogueIndex exists in a ProjectRow only: the record
// followed by its 0-based position in the catalogue.
enum class ProjectField {
    Reserved1 = 1,
    Key,
    Folder,
    Created,
    Updated,
    Reserved6,
    Reserved7,
    Title,
    Description,
    CatalogueIndex,
};

// One URL: a line of urls.dat or clip.dat. Url runs from byte 1404 to the end of the line.
enum class UrlField {
    Flags = 1,
    Key,
    ProjectFolder,
    Created,
    Updated,
    Captured,
    Reserved7,
    Reserved8,
    Reserved9,
    HttpStatus,
    Reserved11,
    Reserved12,
    PageTitle,
    Keywords,
    PageDescription,
    HeaderInfo,
    Url,
};

// The four values packed into UrlField::HeaderInfo.
enum class HeaderPart {
    ContentLength = 1,
    Protocol,
    Charset,
    LastModified,
};

// The characters of UrlField::Flags that mean something (1-based); the others stay "0".
enum class UrlFlag {
    ActivityMark = 2, // "1" update run, "2" URL check, "0" idle; only ever set in a row
    LongUrlMark = 4,  // "1" when the address is longer than 512 bytes
    OutcomeDigit = 5, // " " never updated, "0" failed, "1"-"6" with errors, "7" completed
};

// One row of the URL list, built from a UrlRecord by BuildUrlRow.
enum class UrlRowField {
    Flags = 1,
    Index,
    Key,
    Created,
    StatusText,
    Captured,
    HttpText,
    Updated,
    PageTitle,
    Reserved12,
    ProjectFolder,
    Keywords,
    PageDescription,
    HeaderInfo,
    Url,
};

// Reading: a field number outside the type's range reads as empty.
QByteArray ReadProjectField(const QByteArray& record, ProjectField field); // also reads ProjectRows
QByteArray ReadUrlField(const QByteArray& record, UrlField field);
QByteArray ReadUrlRowField(const QByteArray& row,
                           UrlRowField field); // Url: at most 512 bytes, whole characters
// The same as ReadUrlField without a copy: a view into the record, valid while it is unchanged.
QByteArrayView UrlFieldView(const QByteArray& record, UrlField field);
// The record's key without its padding.
QByteArray UrlRecordKey(const QByteArray& record);
QByteArray ReadHeaderPart(const QByteArray& headerInfo, HeaderPart part);
// The flag character of a UrlRecord or UrlRow; a space when the record is too short to hold it.
char ReadUrlFlag(const QByteArray& record, UrlFlag flag);
// The flags field (or a record) with one flag character set; unchanged when it is too short.
QByteArray WithUrlFlag(QByteArray flags, UrlFlag flag, char value);

// Writing replaces one field of the record at a position of the list, in memory only. Nothing
// happens for a position outside the list or a field outside 1-9 (projects) or 1-17 (URLs).
// A fixed field gets the value trimmed, cut to its width on a character boundary and filled with
// spaces; line breaks inside the value become spaces, so the record stays one line. A record too
// short to reach the field is first filled with spaces up to the field's start.
// The last field of each type ends the record: Description keeps bytes 1-401 and adds the fitted
// 256-byte value (a project record is thus 657 bytes again); Url keeps bytes 1-1403 and adds the
// trimmed address, never cut.
void WriteProjectField(ProjectCatalogue& catalogue, qsizetype position, const QByteArray& value,
                       ProjectField field);
void WriteUrlField(UrlList& list, qsizetype position, const QByteArray& value, UrlField field);

// The 91-byte HeaderInfo value: each part trimmed and fitted to its width. An empty content
// length is written as "0".
QByteArray BuildHeaderInfo(const QByteArray& contentLength, const QByteArray& protocol,
                           const QByteArray& charset, const QByteArray& lastModified);

// The project list's row: the record's 657 bytes (a short record filled with spaces) and its
// catalogue position right-aligned in 8.
QByteArray BuildProjectRow(const QByteArray& record, qsizetype position);

// The URL list's row (1783 bytes, more for an address above 512 bytes). A short record gives its
// fields as far as it holds them, each filled with spaces to its width, so the row keeps its layout.
QByteArray BuildUrlRow(const QByteArray& record, qsizetype position);

// The row's StatusText for an OutcomeDigit: "Failed", "Has errors", "Ok" or empty.
QByteArray OutcomeStatusText(char outcomeDigit);
// The row's HttpText for a HttpStatus field: the trimmed status, a space and its reason phrase
// (a status that is not a number counts as 0).
QByteArray HttpStatusText(const QByteArray& httpStatus);

} // namespace lumora
