#pragma once

#include <QString>

namespace lumora {

// The readable name of an address scheme, as the document values show it: "http" gives
// "HyperText Transfer Protocol". The scheme is matched without regard to case, with or
// without its colon; a scheme not in the table gives "Unknown Protocol".
QString ProtocolName(const QString& scheme);

} // namespace lumora
