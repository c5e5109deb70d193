#include "worker/engineprocesses.h"

namespace lumora {

namespace {

// Measured side by side, one engine process per worker renders the same images faster and in less
// memory; a renderer that dies takes the worker with it, which the workbench sees at once.
constexpr EngineProcesses kWorkerChoice = EngineProcesses::SingleProcess;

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
