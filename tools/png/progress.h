#pragma once
// One line on a terminal that says how far a long run is: redrawn in place, and wiped
// before anything else is written to the terminal and at the end.
#include <chrono>
#include <cstddef>
#include <optional>

namespace png_tool {

class Progress {
  public:
    // Shown only when standard error is a terminal, once the run has taken a second.
    // Without a total, "N done" until Total() says it.
    Progress() = default;
    explicit Progress(std::size_t total);
    ~Progress();
    void Done(bool failed);
    void Total(std::size_t total);
    // Before a message: the line is wiped; it comes back at the next drawing done.
    void Wipe();

  private:
    void Draw();
    using Clock = std::chrono::steady_clock;
    std::optional<std::size_t> total_;
    std::size_t done_ = 0, failed_ = 0;
    bool terminal_ = IsTerminal(), shown_ = false;
    Clock::time_point start_ = Clock::now(), drawn_;
    static bool IsTerminal();
};

} // namespace png_tool
