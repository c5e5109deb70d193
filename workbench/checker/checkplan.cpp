/*
 * Decides which rows of the list a URL check visits and how a status is judged and stored. These
 * are plain functions without state; selection comes in through a callback, so nothing here
 * depends on a widget.
 */
#include "workbench/checker/checkplan.h"

#include "workbench/store/records.h"

namespace lumora {

QByteArray CheckingHttpText() {
    return QByteArrayLiteral("  Checking...").leftJustified(40, ' ');
}

QList<qsizetype> RowsToCheck(qsizetype rowCount, const std::function<bool(qsizetype row)>& isSelected,
                             const CheckChoice& choice) {
    qsizetype first = 0;
    if (choice.startFromSelected) {
        while (first < rowCount && !isSelected(first))
            ++first;
        if (first == rowCount)
            first = 0;
    }
    QList<qsizetype> rows;
    for (qsizetype row = first; row < rowCount; ++row) {
        // With 5 rows and rows 1 and 3 selected, startFromSelected alone gives 1, 2, 3, 4;
        // checkSelected gives 1, 3, with or without startFromSelected.
        if (!choice.checkSelected || isSelected(row))
            rows.append(row);
    }
    return rows;
}

bool IsFailedStatus(int status) {
    return status >= 0 && status != 200 && status != 302;
}

void RecordCheckResult(UrlList& list, qsizetype position, int status, const QByteArray& timeStamp) {
    if (status < 0) {
        // The empty value clears a status left by an earlier check.
        WriteUrlField(list, position, QByteArray(), UrlField::HttpStatus);
        return;
    }
    WriteUrlField(list, position, QByteArray::number(status), UrlField::HttpStatus);
    WriteUrlField(list, position, timeStamp, UrlField::Updated);
}

} // namespace lumora
