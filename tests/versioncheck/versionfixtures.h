#pragma once

#include "common/secondscounter.h"

#include <QByteArray>
#include <QStringList>

namespace lumora::test {

// A seconds clock that moves only when the test moves it.
class ManualClock final : public SecondsClock {
public:
    qint64 seconds() const override { return now; }
    qint64 now = 0;
};

// The bytes lumora-versionlist writes for the entries ("PRODUCT,VERSION,BUILD[,...]"); empty, with
// a test failure, when the tool refused them.
QByteArray VersionListFromTool(const QStringList& entries);

} // namespace lumora::test
