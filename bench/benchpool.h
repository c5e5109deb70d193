#pragma once

#include <functional>

namespace lumora::bench {

// Runs the jobs with at most `concurrency` at once: start(slot, job) begins a job in a free slot,
// finished(slot) says whether the slot's job is done. Answers the wall time in seconds.
double RunPool(int concurrency, int jobs, const std::function<void(int, int)>& start,
               const std::function<bool(int)>& finished);

} // namespace lumora::bench
