#pragma once

namespace lumora {

// The phases of one worker process, for the benchmarks: when the environment variable
// LUMORA_PHASE_LOG names a file, each mark notes the processor time of the whole process (all its
// threads, the engine's among them) and the wall time since the process was started, and the log
// is appended to that file as one line when the process ends: "phases", then
// "name:cpu-ms:wall-ms" for each mark in order, the last one "exit". Without the variable the
// marks cost nothing.
void MarkPhase(const char* name);
// Marks "exit" and appends the log now, once, for a process that ends without running its exit
// handlers.
void WritePhaseLog();

} // namespace lumora
