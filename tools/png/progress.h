#pragma once
// One line on a terminal that says how far a long run is: redrawn in place, and wiped
// before anything else is written to the terminal and at the end.
#include <chrono>
#include <cstddef>

namespace png_tool {

class Progress {
  public:
    // Shown only when standard error is a terminal, once the run has taken a second.
    explicit Progress(std::size_t total);
    ~Progress();
    void Done(bool failed);
    // Before a message: the line is wiped; it comes back at the next drawing done.
    void Wipe();

  private:
    void Draw();
    using Clock = std::chrono::steady_clock;
    std::size_t total_, done_ = 0, failed_ = 0;
    bool terminal_ = false, shown_ = false;
    Clock::time_point start_, drawn_;
};

} // namespace png_tool
