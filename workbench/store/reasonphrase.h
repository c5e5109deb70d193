#pragma once

#include <QByteArray>

namespace lumora {

// The text shown after an HTTP status code; empty for a code outside the table. 200 reads "Ok".
QByteArray ReasonPhrase(int code);

} // namespace lumora
