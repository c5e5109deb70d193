#pragma once

#include "workbench/store/recordlist.h"

#include <QByteArray>
#include <QByteArrayView>

namespace lumora {

// What a merge made of one worker result.
struct MergedResult {
    char outcomeDigit = '0';
    QByteArray statusText;   // "Failed", "Has errors" or "Ok"
    QByteArray httpText;     // the status and its reason phrase: "0 " when the worker found no status
    bool failed = false;     // the digit is '0'
    bool unanswered = false; // the result holds no HTTP status at all
};

// The merge's reading of a result block (CR and LF count as spaces): the outcome digit from the
// result code ("0" to "7" as they are, anything else "2"), then "Failed" unless the HTTP status is
// 200 or 302.
MergedResult ReadMergedResult(QByteArrayView blockText);

// Writes a worker's result into the URL's record: the flags (idle, with the outcome digit), the
// capture and update times, title, keywords, description, header values and HTTP status. The
// address stays as it is, whatever its length. Nothing happens for a position outside the list.
MergedResult MergeResultIntoRecord(UrlList& list, qsizetype position, QByteArrayView blockText);

} // namespace lumora
