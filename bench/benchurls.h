#pragma once

#include "workbench/store/recordlist.h"

namespace lumora {

// `count` URL records of one project (folder 00000000), with fresh keys and one time stamp; the
// addresses spread over 977 hosts, as a site audit's list does.
RecordList BenchUrlRecords(int count);

} // namespace lumora
