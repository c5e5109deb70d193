/*
 * Maps the worker's argument to a slot: "qz7" gives 7, while "qz", "qz12" and "QZ7" give -1.
 */
#include "worker/slotargument.h"

namespace lumora {

int SlotFromArgument(const QString& argument) {
    if (argument.size() != 3 || !argument.startsWith(QLatin1String("qz")))
        return -1;
    const QChar digit = argument.at(2);
    if (digit < QLatin1Char('0') || digit > QLatin1Char('9'))
        return -1;
    return digit.unicode() - '0';
}

} // namespace lumora
