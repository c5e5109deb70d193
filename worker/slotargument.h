#pragma once

#include <QString>

namespace lumora {

// The slot number named by the worker's one argument, "qz0" to "qz9" exactly (case-sensitive);
// -1 for anything else.
int SlotFromArgument(const QString& argument);

} // namespace lumora
