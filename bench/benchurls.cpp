/*
 * Makes the data the window benchmarks open: a one-project catalogue, written to disk through the
 * caller's gate, and URL records that are only returned, for the caller to save.
 */
#include "bench/benchurls.h"

#include "common/recordkey.h"
#include "common/timestamp.h"
#include "workbench/store/listfile.h"
#include "workbench/store/records.h"
#include "workbench/urls/urlrecordedit.h"

namespace lumora {

void SaveBenchCatalogue(const QString& projectsFolder, SaveGate& gate) {
    ProjectCatalogue catalogue{QByteArray(kProjectRecordLength, ' ')};
    WriteProjectField(catalogue, 0, "benchproject0000000", ProjectField::Key);
    // Must match the folder given to the records below and the directory the benchmarks put
    // urls.dat in.
    WriteProjectField(catalogue, 0, "00000000", ProjectField::Folder);
    WriteProjectField(catalogue, 0, "Benchmark", ProjectField::Title);
    SaveList(projectsFolder + QStringLiteral("/projects.dat"), catalogue, gate);
}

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
