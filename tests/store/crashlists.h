#pragma once

#include "workbench/store/recordlist.h"

namespace lumora::test {

// Two lists that differ in length and in every record, large enough that a save takes a while.
inline RecordList CrashList(char letter, int count) {
    RecordList list;
    for (int i = 0; i < count; ++i)
        list.append(QByteArray(1400, letter) + QByteArray::number(i));
    return list;
}
inline RecordList CrashListA() {
    return CrashList('a', 3000);
}
inline RecordList CrashListB() {
    return CrashList('b', 2000);
}

} // namespace lumora::test
