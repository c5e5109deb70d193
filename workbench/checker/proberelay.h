#pragma once

#include <QObject>

namespace lumora {

// Carries a probe's answer from its thread to the check. It lives as long as any probe thread
// that may still answer, so a thread never signals through a destroyed object; a check that has
// gone simply has no connection left to it.
class ProbeRelay final : public QObject {
    Q_OBJECT
Q_SIGNALS:
    void answered(int slot, quint64 ticket, int status);
};

} // namespace lumora
