#pragma once

#include <QByteArray>
#include <QByteArrayView>

namespace lumora {

// How the worker's browser engine spreads over processes. A worker renders one page and ends, so
// the engine's usual separation (a renderer process and a GPU process beside the browser) buys it
// little and costs it process starts.
enum class EngineProcesses {
    Separate,      // the engine's default: renderer and GPU work in processes of their own
    InProcessGpu,  // the GPU work in the worker's process, the renderer apart
    SingleProcess, // renderer and GPU work in the worker's process
};

// The worker's choice; LUMORA_ENGINE_PROCESSES ("separate", "in-process-gpu", "single-process")
// overrides it, so that the benchmarks can set the three side by side.
EngineProcesses WorkerEngineProcesses(QByteArrayView override);

// The engine flags of a choice, to be added to QTWEBENGINE_CHROMIUM_FLAGS.
QByteArray EngineProcessFlags(EngineProcesses processes);

} // namespace lumora
