#pragma once
// Many drawings at once: each done by one of N worker processes (the emulated PC the
// drawing is shown on is one per process), the results written in the order of the
// drawings, so that the output and the exit status are those of one at a time. At
// most some thousands of results a worker (a few bytes each, a message for a failure)
// wait to be written: the memory grows with N, not with the number of drawings.
#include <cstddef>
#include <functional>
#include <string>

namespace png_tool {

struct JobResult {
    bool failed = false;
    std::string out; // for standard output
    std::string err; // for standard error: whole lines
};

using Job = std::function<JobResult(std::size_t index)>;

// Runs jobs 0 to count - 1 on `workers` processes (in this one for 1) and writes their
// results in order; a progress line on standard error while it is a terminal and the
// work takes long. Returns how many failed.
std::size_t RunJobs(std::size_t count, int workers, const Job& job);

} // namespace png_tool
