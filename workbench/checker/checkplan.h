#pragma once

#include "workbench/store/recordlist.h"

#include <QByteArray>
#include <QList>
#include <functional>

// What a URL check takes from the URL list and what it leaves in it: the rows it checks, the text a
// row shows while its URL is checked, and the result written into the URL's record.
namespace lumora {

// "  Checking..." filled with spaces to 40: a row's HTTP text while its URL is being checked.
QByteArray CheckingHttpText();

// Which display rows a check takes.
struct CheckChoice {
    bool startFromSelected = false; // from the first selected row on instead of from row 0
    bool checkSelected = false;     // only the selected rows
};

// The rows to check, in display order. With startFromSelected and nothing selected the check
// starts at row 0.
QList<qsizetype> RowsToCheck(qsizetype rowCount, const std::function<bool(qsizetype row)>& isSelected,
                             const CheckChoice& choice);

// 200 and 302 count as reached; every other status, and 0 (no status at all), as failed. A status
// that cannot be checked (negative) is not failed.
bool IsFailedStatus(int status);

// Writes a check's result into the record at the position: the status as decimal text into
// HttpStatus and the time of the check into Updated. A status that cannot be checked (negative)
// leaves HttpStatus blank and Updated as it was. Nothing happens for a position outside the list.
void RecordCheckResult(UrlList& list, qsizetype position, int status, const QByteArray& timeStamp);

} // namespace lumora
