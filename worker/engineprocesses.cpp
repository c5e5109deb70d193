#include "worker/engineprocesses.h"

namespace lumora {

namespace {

constexpr EngineProcesses kWorkerChoice = EngineProcesses::Separate;

} // namespace

EngineProcesses WorkerEngineProcesses(QByteArrayView override) {
    if (override == "separate")
        return EngineProcesses::Separate;
    if (override == "in-process-gpu")
        return EngineProcesses::InProcessGpu;
    if (override == "single-process")
        return EngineProcesses::SingleProcess;
    return kWorkerChoice;
}

QByteArray EngineProcessFlags(EngineProcesses processes) {
    switch (processes) {
    case EngineProcesses::Separate:
        break;
    case EngineProcesses::InProcessGpu:
        return QByteArrayLiteral("--in-process-gpu");
    case EngineProcesses::SingleProcess:
        return QByteArrayLiteral("--single-process");
    }
    return {};
}

} // namespace lumora
