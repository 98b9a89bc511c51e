#pragma once
// Many drawings at once: each done by one of N worker processes (the emulated PC the
// drawing is shown on is one per process), the results written in the order of the
// drawings, so that the output and the exit status are those of one at a time. The
// drawings come as they are found (a folder walked, a list read from a pipe): at most
// some thousands a worker are taken ahead of the one written last, so the memory grows
// with N, not with the number of drawings.
#include <cstddef>
#include <deque>
#include <functional>
#include <optional>
#include <string>

namespace png_tool {

struct JobResult {
    bool failed = false;
    std::string out; // for standard output
    std::string err; // for standard error: whole lines
};

// One thing to do, in its place among the others: a drawing for a job (its input, as
// bytes a worker can be sent), or a result had on the way (a folder that cannot be
// read), written in its place but not counted among the drawings.
struct Task {
    std::string input;
    std::optional<JobResult> done;
};

// Adds the next task or tasks to the back of `tasks`; false when there are no more.
using Source = std::function<bool(std::deque<Task>& tasks)>;
using Job = std::function<JobResult(const std::string& input)>;

// Runs the tasks of `source` on `workers` processes (in this one for 1) and writes
// their results in order; a progress line on standard error while it is a terminal
// and the work takes long. Returns how many failed.
std::size_t RunJobs(const Source& source, int workers, const Job& job);

} // namespace png_tool
