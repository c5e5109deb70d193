/*
 * Pins the byte layout of the fixed-width project and URL records and of the rows built from them.
 * Width tables and letter-filled records give the expected bytes without using the writer, and the
 * write tests then store values and read them back. A URL record is a fixed part followed by an
 * address of free length, while a row has an address column of fixed width and two texts derived
 * from the flags and the HTTP status. Bad field numbers, bad positions and short records must lead
 * to empty reads, unchanged data or padding.
 */
#include "common/fixedtext.h"
#include "tests/support/printbytes.h"
#include "workbench/store/reasonphrase.h"
#include "workbench/store/records.h"

#include <QString>
#include <gtest/gtest.h>
#include <vector>

namespace lumora {
namespace {

// The widths of the record types in field order, written out independently of the codec.
const std::vector<qsizetype> kProjectWidths = {8, 19, 8, 19, 19, 100, 100, 128, 256};
// The sixteen widths add up to 1403 bytes. The address has no width here because it runs from
// there to the end of the record. HttpStatus is the tenth entry and covers bytes 224 to 227.
const std::vector<qsizetype> kUrlWidths = {8, 19, 8, 19, 19, 19, 100, 16, 16, 4, 60, 256, 256, 256, 256, 91};
const std::vector<qsizetype> kUrlRowWidths = {8, 8, 19, 19, 16, 19, 40, 19, 256, 256, 8, 256, 256, 91, 512};

// Field 0 gives 'A' and field 15 gives 'P', so a read that is off by one byte picks up a
// neighbour's letter.
char LetterOf(qsizetype fieldIndex) {
    return static_cast<char>('A' + fieldIndex);
}

// A record whose n-th field (from 0) is filled with the n-th capital letter.
QByteArray LetteredRecord(const std::vector<qsizetype>& widths) {
    QByteArray record;
    for (size_t i = 0; i < widths.size(); ++i)
        record += QByteArray(widths[i], LetterOf(static_cast<qsizetype>(i)));
    return record;
}

// A well-formed UrlRecord with the given flags, status and address.
QByteArray UrlRecord(const QByteArray& flags, const QByteArray& httpStatus, const QByteArray& url) {
    // Starting from a blank record of full length leaves the other fields as spaces and lets the
    // three writes come in any order.
    UrlList list{QByteArray(kUrlFixedLength, ' ')};
    WriteUrlField(list, 0, flags, UrlField::Flags);
    WriteUrlField(list, 0, httpStatus, UrlField::HttpStatus);
    WriteUrlField(list, 0, url, UrlField::Url);
    return list[0];
}

// A character cut in the middle decodes to U+FFFD, which the first test catches; the round trip
// catches other bytes that decoding would change.
bool IsWholeUtf8(const QByteArray& bytes) {
    const QString text = QString::fromUtf8(bytes);
    return !text.contains(QChar::ReplacementCharacter) && text.toUtf8() == bytes;
}

TEST(RecordLayout, ProjectFieldsLieAtTheirPositions) {
    const QByteArray record = LetteredRecord(kProjectWidths);
    ASSERT_EQ(record.size(), kProjectRecordLength);
    for (size_t i = 0; i < kProjectWidths.size(); ++i) {
        const auto field = static_cast<ProjectField>(i + 1);
        const auto n = static_cast<qsizetype>(i);
        EXPECT_EQ(ReadProjectField(record, field), QByteArray(kProjectWidths[i], LetterOf(n)))
            << "field " << i + 1;
    }
    // The row is the record followed by the index, right-aligned in 8 characters.
    const QByteArray row = BuildProjectRow(record, 12);
    EXPECT_EQ(row.size(), kProjectRowLength);
    EXPECT_TRUE(row.startsWith(record));
    EXPECT_EQ(ReadProjectField(row, ProjectField::CatalogueIndex), QByteArray("      12"));
}

TEST(RecordLayout, UrlFieldsLieAtTheirPositionsAndTheAddressRunsToTheEnd) {
    const QByteArray record = LetteredRecord(kUrlWidths) + "http://example.org/a b";
    for (size_t i = 0; i < kUrlWidths.size(); ++i) {
        const auto field = static_cast<UrlField>(i + 1);
        const auto n = static_cast<qsizetype>(i);
        EXPECT_EQ(ReadUrlField(record, field), QByteArray(kUrlWidths[i], LetterOf(n))) << "field " << i + 1;
    }
    EXPECT_EQ(ReadUrlField(record, UrlField::Url), QByteArray("http://example.org/a b"));
}

// Row columns have another order than record fields, so the letter found in a column tells where
// it came from: PageTitle must hold 'M', the letter of record field 13. Record fields 7 to 9 and
// 11 are not among the copies, and field 10, the HTTP status, reaches the row through HttpText.
TEST(RecordLayout, UrlRowCopiesTheRecordFieldsIntoItsOwnLayout) {
    const QByteArray record = LetteredRecord(kUrlWidths) + "http://example.org/";
    const QByteArray row = BuildUrlRow(record, 7);
    ASSERT_EQ(row.size(), kUrlRowLength);

    // Row field -> the record field it is copied from (1-based), for the plain copies.
    const std::vector<std::pair<UrlRowField, int>> copies = {
        {UrlRowField::Flags, 1},       {UrlRowField::Key, 2},
        {UrlRowField::Created, 4},     {UrlRowField::Captured, 6},
        {UrlRowField::Updated, 5},     {UrlRowField::PageTitle, 13},
        {UrlRowField::Reserved12, 12}, {UrlRowField::ProjectFolder, 3},
        {UrlRowField::Keywords, 14},   {UrlRowField::PageDescription, 15},
        {UrlRowField::HeaderInfo, 16},
    };
    for (const auto& [rowField, recordField] : copies) {
        const qsizetype width = kUrlRowWidths[static_cast<size_t>(rowField) - 1];
        EXPECT_EQ(ReadUrlRowField(row, rowField), QByteArray(width, LetterOf(recordField - 1)))
            << "row field " << static_cast<int>(rowField);
    }
    EXPECT_EQ(ReadUrlRowField(row, UrlRowField::Index), QByteArray("       7"));
    EXPECT_EQ(ReadUrlRowField(row, UrlRowField::Url), PadRight("http://example.org/", 512));
    // The layout read back from the independent width table.
    qsizetype start = 0;
    // The letters above prove the content, this loop the position: column 1 is bytes 0 to 7,
    // column 2 bytes 8 to 15, column 3 bytes 16 to 34.
    for (size_t i = 0; i < kUrlRowWidths.size(); ++i) {
        EXPECT_EQ(ReadUrlRowField(row, static_cast<UrlRowField>(i + 1)), row.mid(start, kUrlRowWidths[i]))
            << "row field " << i + 1;
        start += kUrlRowWidths[i];
    }
}

// The parts are 8, 40, 24 and 19 bytes wide, which makes the 91 bytes of the HeaderInfo field. The
// length is trimmed before it is padded.
TEST(RecordLayout, HeaderInfoPacksItsFourParts) {
    const QByteArray info =
        BuildHeaderInfo(" 5120 ", "HyperText Transfer Protocol", "utf-8", "02/03/2008 09:05:07");
    ASSERT_EQ(info.size(), 91);
    EXPECT_EQ(ReadHeaderPart(info, HeaderPart::ContentLength), QByteArray("5120    "));
    EXPECT_EQ(ReadHeaderPart(info, HeaderPart::Protocol), PadRight("HyperText Transfer Protocol", 40));
    EXPECT_EQ(ReadHeaderPart(info, HeaderPart::Charset), PadRight("utf-8", 24));
    EXPECT_EQ(ReadHeaderPart(info, HeaderPart::LastModified), QByteArray("02/03/2008 09:05:07"));

    // An empty length is stored as 0. The 50-letter protocol is cut to its 40 bytes, as it would
    // otherwise push the later parts along.
    const QByteArray unknown = BuildHeaderInfo("", QByteArray(50, 'p'), "", "");
    EXPECT_EQ(unknown.size(), 91);
    EXPECT_EQ(ReadHeaderPart(unknown, HeaderPart::ContentLength), QByteArray("0       "));
    EXPECT_EQ(ReadHeaderPart(unknown, HeaderPart::Protocol), QByteArray(40, 'p'));
}

TEST(ReadField, NumbersOutsideTheTypeReadEmpty) {
    const QByteArray project = LetteredRecord(kProjectWidths);
    const QByteArray url = LetteredRecord(kUrlWidths) + "http://example.org/";
    const QByteArray row = BuildUrlRow(url, 0);
    for (int n : {0, -1, 99}) {
        EXPECT_TRUE(ReadProjectField(project, static_cast<ProjectField>(n)).isEmpty()) << n;
        EXPECT_TRUE(ReadUrlField(url, static_cast<UrlField>(n)).isEmpty()) << n;
        EXPECT_TRUE(ReadUrlRowField(row, static_cast<UrlRowField>(n)).isEmpty()) << n;
        EXPECT_TRUE(ReadHeaderPart(QByteArray(91, 'h'), static_cast<HeaderPart>(n)).isEmpty()) << n;
    }
    // One past the last field: the address is UrlField 17, and a row has 15 columns.
    EXPECT_TRUE(ReadUrlField(url, static_cast<UrlField>(18)).isEmpty());
    EXPECT_TRUE(ReadUrlRowField(row, static_cast<UrlRowField>(16)).isEmpty());
    // A plain project record has no catalogue index.
    EXPECT_TRUE(ReadProjectField(project, ProjectField::CatalogueIndex).isEmpty());
}

TEST(ReadField, ShortRecordsGiveOnlyTheBytesPresent) {
    const QByteArray record = LetteredRecord(kProjectWidths).left(30); // ends 3 bytes into Folder
    EXPECT_EQ(ReadProjectField(record, ProjectField::Key), QByteArray(19, 'B'));
    // A partly present field comes back short and unpadded. Title would start at byte 273 and so
    // reads empty.
    EXPECT_EQ(ReadProjectField(record, ProjectField::Folder), QByteArray("CCC"));
    EXPECT_TRUE(ReadProjectField(record, ProjectField::Title).isEmpty());
    EXPECT_TRUE(ReadUrlField(QByteArray(), UrlField::Url).isEmpty());
    EXPECT_TRUE(ReadUrlField(QByteArray(kUrlFixedLength, ' '), UrlField::Url).isEmpty());
    // The outcome digit is byte 4 of the flags; a flag past the end reads as a space.
    EXPECT_EQ(ReadUrlFlag("00", UrlFlag::OutcomeDigit), ' ');
    EXPECT_EQ(ReadUrlFlag("0000700", UrlFlag::OutcomeDigit), '7');
}

// Writing trims, cuts to the width and fills with spaces. The 300-byte title keeps 100 'a' and 28
// 'b'. A line break inside becomes one space per byte, so CR LF gives two.
TEST(WriteField, FixedFieldIsTrimmedCutAndFilled) {
    struct Case {
        const char* name;
        QByteArray value;
        QByteArray stored;
    };
    const QByteArray longTitle = QByteArray(100, 'a') + QByteArray(100, 'b') + QByteArray(100, 'c');
    const Case cases[] = {
        {"300 characters keep the first 128", longTitle, longTitle.left(128)},
        {"spaces around are trimmed", "  x  ", QByteArray("x") + QByteArray(127, ' ')},
        {"empty is all spaces", "", QByteArray(128, ' ')},
        {"control characters around are trimmed", "\t\x01title\x1f", PadRight("title", 128)},
        {"line breaks inside become spaces", "one\r\ntwo", PadRight("one  two", 128)},
    };
    const QByteArray original = LetteredRecord(kProjectWidths);
    for (const Case& c : cases) {
        ProjectCatalogue catalogue{original};
        WriteProjectField(catalogue, 0, c.value, ProjectField::Title);
        const QByteArray& record = catalogue[0];
        EXPECT_EQ(ReadProjectField(record, ProjectField::Title), c.stored) << c.name;
        // Only the title changed.
        EXPECT_EQ(record.size(), kProjectRecordLength) << c.name;
        // Title covers bytes 273 to 400: the seven fields before it add up to 273, and 273 + 128 =
        // 401.
        EXPECT_EQ(record.left(273), original.left(273)) << c.name;
        EXPECT_EQ(record.mid(401), original.mid(401)) << c.name;
    }
}

// The cut moves back to the last whole character and spaces fill the gap, so the field keeps its
// 128 bytes. Cyrillic: 1 + 63 * 2 = 127 bytes fit, as a 64th letter would need byte 129. Japanese:
// 42 * 3 = 126.
TEST(WriteField, Utf8TitlesAreCutOnCharacterBoundaries) {
    // "a" shifts the two-byte Cyrillic letters so that byte 128 falls inside one; the Japanese
    // characters are three bytes each.
    const QByteArray cyrillic = "a" + QString(100, QChar(0x0416)).toUtf8();
    const QByteArray japanese = QString(60, QChar(0x65E5)).toUtf8();
    struct Case {
        QByteArray title;
        qsizetype keptBytes;
    };
    for (const Case& c : {Case{cyrillic, 127}, Case{japanese, 126}}) {
        ProjectCatalogue catalogue{QByteArray(kProjectRecordLength, ' ')};
        WriteProjectField(catalogue, 0, c.title, ProjectField::Title);
        const QByteArray field = ReadProjectField(catalogue[0], ProjectField::Title);
        EXPECT_EQ(field.size(), 128);
        EXPECT_EQ(field.left(c.keptBytes), c.title.left(c.keptBytes));
        EXPECT_EQ(field.mid(c.keptBytes), QByteArray(128 - c.keptBytes, ' '));
        EXPECT_TRUE(IsWholeUtf8(field));
        EXPECT_EQ(catalogue[0].size(), kProjectRecordLength);
    }
}

TEST(WriteField, DescriptionEndsTheProjectRecord) {
    // Writing the last field leaves exactly 657 bytes, so the nine stray bytes behind it are
    // dropped.
    ProjectCatalogue catalogue{LetteredRecord(kProjectWidths) + "left over"};
    WriteProjectField(catalogue, 0, " about ", ProjectField::Description);
    EXPECT_EQ(catalogue[0].size(), kProjectRecordLength);
    EXPECT_EQ(ReadProjectField(catalogue[0], ProjectField::Description), PadRight("about", 256));
    EXPECT_EQ(ReadProjectField(catalogue[0], ProjectField::Title), QByteArray(128, 'H'));
}

TEST(WriteField, AddressIsStoredWholeAndTheRowShowsAtMost512) {
    const QByteArray address = "http://example.org/" + QByteArray(581, 'p');
    ASSERT_EQ(address.size(), 600);
    // The old address is longer than the new one, 923 bytes against 600, so a leftover tail would
    // show in the size check.
    UrlList list{UrlRecord("0000 000", "", "http://old.example.org/" + QByteArray(900, 'o'))};
    WriteUrlField(list, 0, "  " + address + " \r\n", UrlField::Url);
    EXPECT_EQ(list[0].size(), kUrlFixedLength + 600);
    EXPECT_EQ(ReadUrlField(list[0], UrlField::Url), address);

    const QByteArray row = BuildUrlRow(list[0], 0);
    EXPECT_EQ(row.size(), 1871);
    EXPECT_EQ(ReadUrlRowField(row, UrlRowField::Url), address.left(512));
}

// The lists hold one record, so position 1 is the first past the end. Field 10 follows the nine
// project fields, and 18 follows the seventeen URL fields. Comparing with the original also shows
// that no record is added or resized.
TEST(WriteField, BadPositionOrFieldChangesNothing) {
    const ProjectCatalogue projects{LetteredRecord(kProjectWidths)};
    const UrlList urls{LetteredRecord(kUrlWidths) + "http://example.org/"};
    for (qsizetype position : {qsizetype(-1), qsizetype(1), qsizetype(100)}) {
        ProjectCatalogue p = projects;
        WriteProjectField(p, position, "x", ProjectField::Title);
        EXPECT_EQ(p, projects) << position;
        UrlList u = urls;
        WriteUrlField(u, position, "x", UrlField::PageTitle);
        EXPECT_EQ(u, urls) << position;
    }
    for (int field : {0, 10, 99}) {
        ProjectCatalogue p = projects;
        WriteProjectField(p, 0, "x", static_cast<ProjectField>(field));
        EXPECT_EQ(p, projects) << field;
    }
    for (int field : {0, 18, -3}) {
        UrlList u = urls;
        WriteUrlField(u, 0, "x", static_cast<UrlField>(field));
        EXPECT_EQ(u, urls) << field;
    }
}

// HttpStatus ends at byte 228, so writing it stretches the 8-byte record by 220 bytes and leaves
// the flags alone. Writing the address must first stretch the record to its fixed length, or the
// address would lie where an earlier field belongs.
TEST(WriteField, ShortRecordIsFilledUpToTheField) {
    UrlList list{QByteArray("0000 000")};
    WriteUrlField(list, 0, "404", UrlField::HttpStatus);
    EXPECT_EQ(list[0].size(), 228);
    EXPECT_EQ(ReadUrlField(list[0], UrlField::HttpStatus), QByteArray("404 "));
    EXPECT_EQ(ReadUrlField(list[0], UrlField::Flags), QByteArray("0000 000"));

    WriteUrlField(list, 0, "http://example.org/", UrlField::Url);
    EXPECT_EQ(ReadUrlField(list[0], UrlField::Url), QByteArray("http://example.org/"));
    EXPECT_EQ(ReadUrlField(list[0], UrlField::HttpStatus), QByteArray("404 "));
}

// The digit at index 4 of the flags picks the text: 7 gives Ok, 1, 3 and 6 give Has errors, 0
// gives Failed, and the other characters tried give a blank column.
TEST(UrlRow, StatusTextFollowsTheOutcomeDigit) {
    const std::pair<char, QByteArray> cases[] = {
        {'7', "Ok"},     {'3', "Has errors"}, {'1', "Has errors"}, {'6', "Has errors"},
        {'0', "Failed"}, {' ', ""},           {'8', ""},           {'x', ""},
    };
    for (const auto& [digit, text] : cases) {
        QByteArray flags = "0000 000";
        flags[4] = digit;
        const QByteArray row = BuildUrlRow(UrlRecord(flags, "", "http://example.org/"), 0);
        EXPECT_EQ(ReadUrlRowField(row, UrlRowField::StatusText), PadRight(text, 16))
            << "digit '" << digit << "'";
    }
}

// The text is the trimmed status, one space and the phrase. The status need not be a number: 4O4,
// with a capital letter O, is shown as it stands and gets no phrase, like the unlisted code 999.
TEST(UrlRow, HttpTextJoinsTheStatusAndItsPhrase) {
    const std::pair<QByteArray, QByteArray> cases[] = {
        {"404", "404 Not Found"}, {"200", "200 Ok"}, {"302", "302 Found"},
        {"999", "999 "},          {"0", "0 "},       {"", " "},
        {"abc", "abc "},          {"4O4", "4O4 "},
    };
    for (const auto& [status, text] : cases) {
        const QByteArray row = BuildUrlRow(UrlRecord("0000 000", status, "http://example.org/"), 0);
        EXPECT_EQ(ReadUrlRowField(row, UrlRowField::HttpText), PadRight(text, 40)) << status.constData();
        EXPECT_EQ(row.size(), kUrlRowLength);
    }
}

// None of the three records reaches byte 1403, where the address starts, so that column must be
// blank while the index is still set. The 700-byte record ends inside PageTitle, bytes 544 to 799.
TEST(UrlRow, DamagedRecordStillGivesAFullRow) {
    for (const QByteArray& record :
         {QByteArray(), QByteArray("0000700"), LetteredRecord(kUrlWidths).left(700)}) {
        const QByteArray row = BuildUrlRow(record, 3);
        EXPECT_EQ(row.size(), kUrlRowLength) << record.size();
        EXPECT_EQ(ReadUrlRowField(row, UrlRowField::Index), QByteArray("       3"));
        EXPECT_EQ(ReadUrlRowField(row, UrlRowField::Url), QByteArray(512, ' '));
    }
    const QByteArray row = BuildUrlRow("0000700", 0);
    EXPECT_EQ(ReadUrlRowField(row, UrlRowField::Flags), QByteArray("0000700 "));
    EXPECT_EQ(ReadUrlRowField(row, UrlRowField::StatusText), PadRight("Ok", 16));

    // The record is padded to its full 657 bytes before the index is appended; without that the
    // index would land inside the record's fields.
    EXPECT_EQ(BuildProjectRow("00000000", 5), PadRight("00000000", kProjectRecordLength) + "       5");
}

// Lookup is by exact code. Codes without an entry, such as 208 or 506, and negative numbers give
// an empty phrase, which the HttpText column depends on. The expected spelling for 200 is Ok, not
// OK.
TEST(ReasonPhrase, KnownCodesHaveTheirPhraseOthersNone) {
    const std::pair<int, QByteArray> cases[] = {
        {100, "Continue"},
        {200, "Ok"},
        {203, "Non-Authoritative Information"},
        {306, "(Unused)"},
        {404, "Not Found"},
        {416, "Requested Range Not Satisfiable"},
        {505, "HTTP Version Not Supported"},
        {0, ""},
        {199, ""},
        {208, ""},
        {418, ""},
        {506, ""},
        {999, ""},
        {-404, ""},
    };
    for (const auto& [code, phrase] : cases)
        EXPECT_EQ(ReasonPhrase(code), phrase) << code;
}

} // namespace
} // namespace lumora
