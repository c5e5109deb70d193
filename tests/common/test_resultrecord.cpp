/*
 * Pins down a fixed-width text record into which a builder lays eleven values, padded with spaces,
 * and from which a parser cuts them out again. The bytes are first compared with a layout written
 * out by hand; then values go through both directions, among them values too wide for their field
 * and a text that breaks off early. The last test covers how a result code is reduced to one digit
 * and an outcome.
 */
#include "common/resultrecord.h"
#include "tests/support/printbytes.h"

#include <QString>
#include <gtest/gtest.h>

namespace lumora {
namespace {

// Fills each field to its full width with a letter of its own, so that a field shifted, swapped or
// cut one byte short shows up in a comparison.
ResultValues FullWidthValues() {
    ResultValues v;
    v.resultCode = QByteArray(4, 'C');
    v.recordTime = QByteArray(19, 'R');
    v.pageStatus = QByteArray(4, 'S');
    v.statusTime = QByteArray(19, 'U');
    v.title = QByteArray(256, 'T');
    v.charset = QByteArray(24, 'H');
    v.description = QByteArray(256, 'D');
    v.keywords = QByteArray(256, 'K');
    v.fileSize = QByteArray(8, 'Z');
    v.lastModified = QByteArray(19, 'M');
    v.protocol = QByteArray(40, 'P');
    return v;
}

TEST(ResultRecord, LayoutOfABuiltRecord) {
    // The layout both programs rely on, spelled out: positions 1-140, the eleven values from 141 on,
    // then 1003 spaces.
    const QByteArray expected = "6193" + QByteArray(28 + 8 + 100, ' ') + QByteArray(4, 'C') +
                                QByteArray(19, 'R') + QByteArray(4, 'S') + QByteArray(19, 'U') +
                                QByteArray(256, 'T') + QByteArray(24, 'H') + QByteArray(256, 'D') +
                                QByteArray(256, 'K') + QByteArray(8, 'Z') + QByteArray(19, 'M') +
                                QByteArray(40, 'P') + QByteArray(1003, ' ');
    // The mark and the blanks after it take 140 bytes, the values 905 and the tail 1003, which
    // makes 2048.
    ASSERT_EQ(expected.size(), kResultRecordSize);
    EXPECT_EQ(BuildResultRecord(FullWidthValues()), expected);

    const QByteArray empty = BuildResultRecord({});
    EXPECT_EQ(empty, "6193" + QByteArray(kResultRecordSize - 4, ' '));
}

TEST(ResultRecord, ParsesWhatWasBuilt) {
    ResultValues values;
    values.resultCode = "7";
    values.recordTime = "07/24/2007 09:49:16";
    values.pageStatus = "200";
    values.statusTime = "07/24/2007 09:49:01";
    // The literal is split because a hex escape swallows every hex digit that follows: joined up,
    // the "e" would become part of \x9f.
    values.title = "Stra\xc3\x9f"
                   "e \xe2\x80\x93 Home";
    values.charset = "UTF-8";
    values.description = "first line\nsecond line";
    values.keywords = "a, b, c";
    values.fileSize = "12345";
    values.lastModified = "07/20/2007 10:00:00";
    values.protocol = "HyperText Transfer Protocol";
    EXPECT_EQ(ParseResultRecord(BuildResultRecord(values)), values);
    EXPECT_EQ(ParseResultRecord(BuildResultRecord(FullWidthValues())), FullWidthValues());
}

TEST(ResultRecord, ValuesAreTrimmedAndCutToTheirWidth) {
    ResultValues values;
    values.title = QByteArray(300, 'x');
    values.protocol = QByteArray(50, 'p');
    // Blanks and control characters are dropped at the ends only; the line break inside the
    // keywords survives.
    values.charset = " \t\r\nwindows-1252\x01\x1f ";
    values.keywords = "inner\r\nbreaks stay";
    // 255 ASCII bytes and a two-byte character: the character does not fit and goes whole.
    values.description = QByteArray(255, 'd') + "\xc3\xa9";
    const QByteArray record = BuildResultRecord(values);
    ASSERT_EQ(record.size(), kResultRecordSize);

    const ResultValues parsed = ParseResultRecord(record);
    EXPECT_EQ(parsed.title, QByteArray(256, 'x'));
    EXPECT_EQ(parsed.protocol, QByteArray(40, 'p'));
    EXPECT_EQ(parsed.charset, QByteArray("windows-1252"));
    EXPECT_EQ(parsed.keywords, QByteArray("inner\r\nbreaks stay"));
    EXPECT_EQ(parsed.description, QByteArray(255, 'd'));
    // The description starts at offset 466 and is 256 bytes wide. After 255 bytes one is left, too
    // little for the two-byte character, so that last byte is padding instead of half a character.
    EXPECT_EQ(record.mid(466 + 255, 1), QByteArray(" "));
    EXPECT_EQ(record.mid(1045), QByteArray(1003, ' ')) << "a cut value spilled over";
}

TEST(ResultRecord, ParsingABlockTheWorkerNeverWrote) {
    const QByteArray completedByTheWorkbench = "7301" + QByteArray(kResultRecordSize - 4, ' ');
    EXPECT_EQ(ParseResultRecord(completedByTheWorkbench), ResultValues{});
    // A short text: what is there is read, what is missing is empty.
    ResultValues values;
    values.resultCode = "6";
    values.pageStatus = "404";
    // The cut falls inside the status time: the page status ends at 140 + 4 + 19 + 4 = 167, so the
    // code and the status are whole, three blanks of the status time remain and the title is
    // missing altogether.
    const QByteArray shortText = BuildResultRecord(values).left(170);
    const ResultValues parsed = ParseResultRecord(shortText);
    EXPECT_EQ(parsed.resultCode, QByteArray("6"));
    EXPECT_EQ(parsed.pageStatus, QByteArray("404"));
    EXPECT_TRUE(parsed.statusTime.isEmpty() && parsed.title.isEmpty());
}

TEST(ResultRecord, HowTheWorkbenchReadsAResultCode) {
    struct Case {
        const char* code;
        char digit;
        ResultOutcome outcome;
    };
    // The whole code has to match, not its first character: "07" and "200" both fall back to '2',
    // as do "8", a letter and an empty code. The fallback counts as having errors, so an
    // unreadable code is taken neither for success nor for failure.
    const Case cases[] = {
        {"0", '0', ResultOutcome::Failed},      {"1", '1', ResultOutcome::HasErrors},
        {"4", '4', ResultOutcome::HasErrors},   {"5", '5', ResultOutcome::HasErrors},
        {"6", '6', ResultOutcome::HasErrors},   {"7", '7', ResultOutcome::Ok},
        {"200", '2', ResultOutcome::HasErrors}, {"302", '2', ResultOutcome::HasErrors},
        {"404", '2', ResultOutcome::HasErrors}, {"", '2', ResultOutcome::HasErrors},
        {"8", '2', ResultOutcome::HasErrors},   {"07", '2', ResultOutcome::HasErrors},
        {"x", '2', ResultOutcome::HasErrors},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(OutcomeDigit(c.code), c.digit) << '"' << c.code << '"';
        EXPECT_EQ(OutcomeOfResultCode(c.code), c.outcome) << '"' << c.code << '"';
    }
}

} // namespace
} // namespace lumora
