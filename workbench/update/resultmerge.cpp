/*
 * Turns the text block a worker leaves into an outcome and, on request, into the fields of a URL's
 * record. Both public functions parse and judge the block through the same helpers, so they reach
 * the same outcome for the same text. Only the merging one touches the list, and it judges first,
 * so a position outside the list still returns the full outcome.
 */
#include "workbench/update/resultmerge.h"

#include "common/fixedtext.h"
#include "common/resultrecord.h"
#include "workbench/store/records.h"

namespace lumora {

namespace {

constexpr qsizetype kHttpTextWidth = 40;

ResultValues ReadBlock(QByteArrayView blockText) {
    QByteArray text = blockText.toByteArray();
    // Each character becomes its own space, so a CR LF pair leaves two.
    text.replace('\r', ' ').replace('\n', ' ');
    return ParseResultRecord(text);
}

MergedResult Merge(const ResultValues& values) {
    MergedResult merged;
    const QByteArray& code = values.resultCode;
    // The length check comes first: an empty code or "12" gives '2', as "8" does.
    merged.outcomeDigit = code.size() == 1 && code[0] >= '0' && code[0] <= '7' ? code[0] : '2';
    merged.unanswered = values.pageStatus.isEmpty();
    merged.httpText = PadRight(HttpStatusText(merged.unanswered ? QByteArrayLiteral("0") : values.pageStatus),
                               kHttpTextWidth);
    const QByteArray status = TrimValue(merged.httpText).left(3);
    if (status != "200" && status != "302")
        merged.outcomeDigit = '0';
    // Must follow the status check, which can turn a '1' into '0'; text and failed flag would
    // otherwise disagree with the digit.
    merged.statusText = OutcomeStatusText(merged.outcomeDigit);
    merged.failed = merged.outcomeDigit == '0';
    return merged;
}

} // namespace

MergedResult ReadMergedResult(QByteArrayView blockText) {
    return Merge(ReadBlock(blockText));
}

MergedResult MergeResultIntoRecord(UrlList& list, qsizetype position, QByteArrayView blockText) {
    const ResultValues values = ReadBlock(blockText);
    const MergedResult merged = Merge(values);
    if (position < 0 || position >= list.size())
        return merged;
    // Starts from the record's current flags, so both changes build on what it already holds.
    QByteArray flags = ReadUrlField(list[position], UrlField::Flags);
    flags = WithUrlFlag(WithUrlFlag(flags, UrlFlag::ActivityMark, '0'), UrlFlag::OutcomeDigit,
                        merged.outcomeDigit);
    WriteUrlField(list, position, flags, UrlField::Flags);
    WriteUrlField(list, position, values.statusTime, UrlField::Updated);
    WriteUrlField(list, position, values.recordTime, UrlField::Captured);
    // Stores the status as parsed: an unanswered page writes an empty value here, though its
    // httpText was built from "0".
    WriteUrlField(list, position, values.pageStatus, UrlField::HttpStatus);
    WriteUrlField(list, position, values.title, UrlField::PageTitle);
    WriteUrlField(list, position, values.keywords, UrlField::Keywords);
    WriteUrlField(list, position, values.description, UrlField::PageDescription);
    WriteUrlField(list, position,
                  BuildHeaderInfo(values.fileSize, values.protocol, values.charset, values.lastModified),
                  UrlField::HeaderInfo);
    return merged;
}

} // namespace lumora
