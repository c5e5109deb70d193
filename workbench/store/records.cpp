/*
 * Cuts fixed-width text records into fields by byte position, puts new field values back, and
 * composes the rows the lists show. Span tables map each field number to its place in the line;
 * the read functions look a span up and slice it. The write functions rebuild the whole line from
 * the bytes before the field, the fitted value and, for an inner field, the bytes after it, then
 * store it in the list. BuildUrlRow reads the fields of a record through one table and lays them
 * out for another, so the two tables and its order of appends have to change together.
 */
#include "workbench/store/records.h"

#include "common/fixedtext.h"
#include "workbench/store/reasonphrase.h"

#include <algorithm>
#include <cstddef>

namespace lumora {

namespace {

// A field's 1-based start and its width; a width of kToEnd runs to the end of the line.
struct FieldSpan {
    qsizetype start;
    qsizetype width;
};

// QByteArray::mid takes a length of -1 as "to the end", so ReadSpan can pass this width on
// unchanged.
constexpr qsizetype kToEnd = -1;

// Indexed by field number; entry 0 stands for "no such field".
constexpr FieldSpan kProjectSpans[] = {
    {0, 0},    {1, 8},     {9, 19},    {28, 8},    {36, 19}, {55, 19},
    {74, 100}, {174, 100}, {274, 128}, {402, 256}, {658, 8},
};

// Entries follow the order of UrlField, and each start is the previous start plus its width:
// HeaderInfo at 1313 with 91 bytes puts Url at 1404, one past kUrlFixedLength.
constexpr FieldSpan kUrlSpans[] = {
    {0, 0},     {1, 8},     {9, 19},    {28, 8},     {36, 19},   {55, 19},
    {74, 19},   {93, 100},  {193, 16},  {209, 16},   {225, 4},   {229, 60},
    {289, 256}, {545, 256}, {801, 256}, {1057, 256}, {1313, 91}, {1404, kToEnd},
};

constexpr FieldSpan kHeaderSpans[] = {
    {0, 0}, {1, 8}, {9, 40}, {49, 24}, {73, 19},
};

// Url starts at 1272, so its 512 bytes end at 1783, which is kUrlRowLength.
constexpr FieldSpan kUrlRowSpans[] = {
    {0, 0},    {1, 8},     {9, 8},     {17, 19}, {36, 19},   {55, 16},   {71, 19},   {90, 40},
    {130, 19}, {149, 256}, {405, 256}, {661, 8}, {669, 256}, {925, 256}, {1181, 91}, {1272, kUrlRowUrlWidth},
};

// Keeps writes off CatalogueIndex, which has a span in the table but belongs to rows only.
constexpr int kLastProjectRecordField = static_cast<int>(ProjectField::Description);

// N comes from the table itself, so an added entry widens the accepted range. A number outside it
// gives start 0, which the readers and WriteUrlField take as "no field".
template <typename Field, std::size_t N> FieldSpan SpanOf(const FieldSpan (&table)[N], Field field) {
    const int number = static_cast<int>(field);
    if (number < 1 || number >= static_cast<int>(N))
        return {0, 0};
    return table[number];
}

QByteArray ReadSpan(const QByteArray& text, FieldSpan span) {
    if (span.start < 1 || span.start > text.size())
        return {};
    return text.mid(span.start - 1, span.width);
}

// The record's bytes before the field, filled with spaces when the record stops short of it.
QByteArray BytesBefore(const QByteArray& record, FieldSpan span) {
    // For Description, at 402, a 300-byte record gets 101 spaces, so the value still lands on its
    // own start.
    return PadRight(record.left(span.start - 1), span.start - 1);
}

// Needs a real width, so Url with kToEnd must not come here. For Key (start 9, width 19) it keeps
// 8 bytes, adds 19 and resumes at offset 27; a record that ends earlier adds nothing after the
// value.
QByteArray WithFixedField(const QByteArray& record, FieldSpan span, const QByteArray& value) {
    return BytesBefore(record, span) + FitField(OneLine(value), span.width) +
           record.mid(span.start - 1 + span.width);
}

bool IsInList(const RecordList& list, qsizetype position) {
    return position >= 0 && position < list.size();
}

// A field of the record copied into a row at its full width.
QByteArray FullWidth(const QByteArray& record, UrlField field) {
    const FieldSpan span = SpanOf(kUrlSpans, field);
    return PadRight(ReadSpan(record, span), span.width);
}

} // namespace

QByteArrayView UrlFieldView(const QByteArray& record, UrlField field) {
    const FieldSpan span = SpanOf(kUrlSpans, field);
    if (span.start < 1 || span.start > record.size())
        return {};
    const qsizetype rest = record.size() - (span.start - 1);
    // A 1410-byte record has 7 bytes left from offset 1403, so its Url view is 7 long.
    const qsizetype length = span.width == kToEnd ? rest : std::min(span.width, rest);
    return QByteArrayView(record.constData() + span.start - 1, length);
}

QByteArray UrlRecordKey(const QByteArray& record) {
    // The copy lets the key outlive the record that the view points into.
    return TrimValue(UrlFieldView(record, UrlField::Key)).toByteArray();
}

QByteArray ReadProjectField(const QByteArray& record, ProjectField field) {
    return ReadSpan(record, SpanOf(kProjectSpans, field));
}

QByteArray ReadUrlField(const QByteArray& record, UrlField field) {
    return ReadSpan(record, SpanOf(kUrlSpans, field));
}

QByteArray ReadUrlRowField(const QByteArray& row, UrlRowField field) {
    const FieldSpan span = SpanOf(kUrlRowSpans, field);
    // The address of a row may run on beyond its width; its cut keeps whole characters.
    if (field == UrlRowField::Url && span.start >= 1 && span.start <= row.size())
        return Utf8Prefix(row.mid(span.start - 1), span.width);
    return ReadSpan(row, span);
}

QByteArray ReadHeaderPart(const QByteArray& headerInfo, HeaderPart part) {
    return ReadSpan(headerInfo, SpanOf(kHeaderSpans, part));
}

char ReadUrlFlag(const QByteArray& record, UrlFlag flag) {
    // Flags is the first field of records and rows alike, so the flag number less one is the
    // offset in either.
    const qsizetype index = static_cast<qsizetype>(flag) - 1;
    return index >= 0 && index < record.size() ? record[index] : ' ';
}

QByteArray WithUrlFlag(QByteArray flags, UrlFlag flag, char value) {
    const qsizetype index = static_cast<qsizetype>(flag) - 1;
    if (index >= 0 && flags.size() > index)
        flags[index] = value;
    return flags;
}

void WriteProjectField(ProjectCatalogue& catalogue, qsizetype position, const QByteArray& value,
                       ProjectField field) {
    const int number = static_cast<int>(field);
    if (!IsInList(catalogue, position) || number < 1 || number > kLastProjectRecordField)
        return;
    // The reference points at the element being replaced; the new line is built in full before it
    // is assigned over it.
    const QByteArray& record = catalogue[position];
    const FieldSpan span = kProjectSpans[number];
    if (field == ProjectField::Description)
        catalogue[position] = BytesBefore(record, span) + FitField(OneLine(value), span.width);
    else
        catalogue[position] = WithFixedField(record, span, value);
}

void WriteUrlField(UrlList& list, qsizetype position, const QByteArray& value, UrlField field) {
    const FieldSpan span = SpanOf(kUrlSpans, field);
    if (!IsInList(list, position) || span.start == 0)
        return;
    const QByteArray& record = list[position];
    // Url has no width to fit and nothing after it, so the line simply ends with the address.
    if (field == UrlField::Url)
        list[position] = BytesBefore(record, span) + TrimValue(OneLine(value));
    else
        list[position] = WithFixedField(record, span, value);
}

QByteArray BuildHeaderInfo(const QByteArray& contentLength, const QByteArray& protocol,
                           const QByteArray& charset, const QByteArray& lastModified) {
    // Trimmed before the empty test, so a length of spaces alone also becomes "0".
    const QByteArray length = TrimValue(contentLength);
    const auto fitted = [](const QByteArray& value, HeaderPart part) {
        return FitField(OneLine(value), SpanOf(kHeaderSpans, part).width);
    };
    // The order must match kHeaderSpans: 8 + 40 + 24 + 19 = 91 bytes.
    return fitted(length.isEmpty() ? QByteArrayLiteral("0") : length, HeaderPart::ContentLength) +
           fitted(protocol, HeaderPart::Protocol) + fitted(charset, HeaderPart::Charset) +
           fitted(lastModified, HeaderPart::LastModified);
}

QByteArray BuildProjectRow(const QByteArray& record, qsizetype position) {
    // Cutting to 657 first keeps the position at byte 658, where CatalogueIndex is read, even for
    // an overlong record.
    return PadRight(record.left(kProjectRecordLength), kProjectRecordLength) + RightAligned(position, 8);
}

QByteArray OutcomeStatusText(char outcomeDigit) {
    if (outcomeDigit == '0')
        return QByteArrayLiteral("Failed");
    if (outcomeDigit >= '1' && outcomeDigit <= '6')
        return QByteArrayLiteral("Has errors");
    if (outcomeDigit == '7')
        return QByteArrayLiteral("Ok");
    return {};
}

QByteArray HttpStatusText(const QByteArray& httpStatus) {
    const QByteArray status = TrimValue(httpStatus);
    bool isNumber = false;
    const int code = status.toInt(&isNumber);
    // A padded "200 " becomes "200 Ok".
    return status + ' ' + ReasonPhrase(isNumber ? code : 0);
}

QByteArray BuildUrlRow(const QByteArray& record, qsizetype position) {
    const auto width = [](UrlRowField field) {
        return SpanOf(kUrlRowSpans, field).width;
    };
    QByteArray row;
    row.reserve(kUrlRowLength);
    // From here the appends follow UrlRowField, each piece at its row width, since ReadUrlRowField
    // finds fields by position alone.
    row += FullWidth(record, UrlField::Flags);
    row += RightAligned(position, width(UrlRowField::Index));
    row += FullWidth(record, UrlField::Key);
    row += FullWidth(record, UrlField::Created);
    row += PadRight(OutcomeStatusText(ReadUrlFlag(record, UrlFlag::OutcomeDigit)),
                    width(UrlRowField::StatusText));
    row += FullWidth(record, UrlField::Captured);
    row += PadRight(HttpStatusText(ReadUrlField(record, UrlField::HttpStatus)), width(UrlRowField::HttpText));
    row += FullWidth(record, UrlField::Updated);
    row += FullWidth(record, UrlField::PageTitle);
    row += FullWidth(record, UrlField::Reserved12);
    row += FullWidth(record, UrlField::ProjectFolder);
    row += FullWidth(record, UrlField::Keywords);
    row += FullWidth(record, UrlField::PageDescription);
    row += FullWidth(record, UrlField::HeaderInfo);
    // Padded but not cut: as the last field, a longer address shifts no other.
    row += PadRight(TrimValue(ReadUrlField(record, UrlField::Url)), kUrlRowUrlWidth);
    return row;
}

} // namespace lumora
