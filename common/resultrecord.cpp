/*
 * Turns a worker's values into the fixed-width record and back. Both directions walk the same
 * field table, so a layout change there reaches writer and reader together.
 */
#include "common/resultrecord.h"

#include "common/fixedtext.h"

#include <cstring>

namespace lumora {

QByteArray BuildResultRecord(const ResultValues& values) {
    QByteArray record(kResultRecordSize, ' ');
    std::memcpy(record.data(), kRecordBuiltMark, kMarkerWidth);
    for (const ResultField& field : kResultFields) {
        const QByteArray text = FitField(values.*field.value, field.width);
        // Position 141 becomes offset 140. The record stays at 2048 bytes only while FitField
        // returns exactly the field's width.
        record.replace(field.position - 1, field.width, text);
    }
    return record;
}

ResultValues ParseResultRecord(QByteArrayView record) {
    ResultValues values;
    for (const ResultField& field : kResultFields) {
        const qsizetype begin = field.position - 1;
        // A 150-byte text gives recordTime the 6 bytes from offset 144 and leaves pageStatus and
        // later fields empty.
        if (begin >= record.size())
            continue;
        values.*field.value =
            TrimValue(record.sliced(begin, qMin(field.width, record.size() - begin))).toByteArray();
    }
    return values;
}

char OutcomeDigit(QByteArrayView resultCode) {
    if (resultCode.size() == 1 && resultCode[0] >= '0' && resultCode[0] <= '7')
        return resultCode[0];
    return '2';
}

ResultOutcome OutcomeOfResultCode(QByteArrayView resultCode) {
    switch (OutcomeDigit(resultCode)) {
    case '0':
        return ResultOutcome::Failed;
    case '7':
        return ResultOutcome::Ok;
    default:
        return ResultOutcome::HasErrors;
    }
}

} // namespace lumora
