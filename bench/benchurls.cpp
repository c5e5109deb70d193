#include "bench/benchurls.h"

#include "common/recordkey.h"
#include "common/timestamp.h"
#include "workbench/urls/urlrecordedit.h"

namespace lumora {

RecordList BenchUrlRecords(int count) {
    RecordList urls;
    urls.reserve(count);
    RecordKeySequence keys;
    const QByteArray stamp = NewTimeStamp();
    for (int i = 0; i < count; ++i)
        urls.append(BuildUrlRecord("https://www.example" + QByteArray::number(i % 977) + ".test/page/" +
                                       QByteArray::number(i) + "/index.html",
                                   keys.next(), "00000000", stamp));
    return urls;
}

} // namespace lumora
