#pragma once

#include <QString>

namespace lumora {

// The script that reads a loaded page's document and returns it as JSON text for
// ParseDocumentSnapshot. It is meant for the application's own script world, where it runs
// even when the page's scripts are switched off, and it obeys the limits of documentsnapshot.h.
QString DocumentSnapshotScript();

} // namespace lumora
