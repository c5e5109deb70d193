#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <array>

// The 2048-byte result record that a worker leaves in its slot's result block: fixed-width UTF-8
// fields at fixed 1-based positions, each left-aligned and filled with spaces.
namespace lumora {

inline constexpr qsizetype kResultRecordSize = 2048;
// Bytes 1-4 of a record as built; the worker overwrites them with the completion marker only after
// the whole record is in the block.
inline constexpr char kRecordBuiltMark[] = "6193";
inline constexpr char kCompletionMarker[] = "7301";
inline constexpr qsizetype kMarkerWidth = 4;

// The values a worker reports, as text. Absent values are empty.
struct ResultValues {
    QByteArray resultCode;
    QByteArray recordTime; // when the worker built the record
    QByteArray pageStatus; // HTTP status of the page
    QByteArray statusTime; // when the page's status check ended
    QByteArray title;
    QByteArray charset;
    QByteArray description;
    QByteArray keywords;
    QByteArray fileSize;
    QByteArray lastModified;
    QByteArray protocol;

    bool operator==(const ResultValues&) const = default;
};

struct ResultField {
    QByteArray ResultValues::*value;
    qsizetype position; // 1-based
    qsizetype width;
};

// Positions 5-140 and 1046-2048 hold only spaces.
inline constexpr std::array<ResultField, 11> kResultFields = {{
    {&ResultValues::resultCode, 141, 4},
    {&ResultValues::recordTime, 145, 19},
    {&ResultValues::pageStatus, 164, 4},
    {&ResultValues::statusTime, 168, 19},
    {&ResultValues::title, 187, 256},
    {&ResultValues::charset, 443, 24},
    {&ResultValues::description, 467, 256},
    {&ResultValues::keywords, 723, 256},
    {&ResultValues::fileSize, 979, 8},
    {&ResultValues::lastModified, 987, 19},
    {&ResultValues::protocol, 1006, 40},
}};

// The record text: "6193" at 1-4, every value trimmed of spaces and control characters at both
// ends, cut to its width without splitting a UTF-8 character and filled with spaces; line breaks
// inside a value stay.
QByteArray BuildResultRecord(const ResultValues& values);

// The values of a record (or of a block's bytes), each trimmed at both ends. Bytes missing from a
// short text read as spaces.
ResultValues ParseResultRecord(QByteArrayView record);

// How the workbench reads a result code.
enum class ResultOutcome { Failed, HasErrors, Ok };

// The digit the workbench keeps for a trimmed result code: the code itself for "0" to "7", "2" for
// every other text (the codes 200, 302 and 404 of a stopped icon check, and an empty code).
char OutcomeDigit(QByteArrayView resultCode);
// "0": failed; "7": complete; everything else has errors.
ResultOutcome OutcomeOfResultCode(QByteArrayView resultCode);

} // namespace lumora
