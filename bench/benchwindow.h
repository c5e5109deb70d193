#pragma once

#include "workbench/window/lumora.h"

namespace lumora {

// The services of a main window that a benchmark drives over `dataFolder`: messages go to
// `messages`, addresses open nowhere and modal dialogs return at once.
WorkbenchServices BenchWindowServices(const QString& dataFolder, UserMessages& messages);

} // namespace lumora
