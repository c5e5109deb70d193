#pragma once

#include <QByteArray>

namespace lumora {

// The User-Agent that a new profile of this engine sends, made from the engine's version numbers
// and the machine's name as the engine makes it, without starting the engine: a status check may
// go out while the engine is still starting. A profile's httpUserAgent() has the last word.
QByteArray ExpectedEngineUserAgent();

} // namespace lumora
