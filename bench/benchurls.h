#pragma once

#include "workbench/store/recordlist.h"

#include <QString>

namespace lumora {

class SaveGate;

// Saves projects.dat in `projectsFolder` with the one project the benchmarks open: folder
// 00000000, titled "Benchmark".
void SaveBenchCatalogue(const QString& projectsFolder, SaveGate& gate);

// `count` URL records of one project (folder 00000000), with fresh keys and one time stamp; the
// addresses spread over 977 hosts, as a site audit's list does.
RecordList BenchUrlRecords(int count);

} // namespace lumora
