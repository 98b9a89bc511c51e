/*
 * Counts finished and failed drawings and shows them as one line on standard error, rewritten in
 * place. Done() counts first, then decides whether a redraw is due; Draw() builds the text and
 * Put() writes it. The shown_ flag records that a line is on the terminal, so Wipe() and the
 * destructor leave an untouched terminal alone.
 */
#include "tools/png/progress.h"

#include <unistd.h>

#include <cstdio>
#include <string>

namespace png_tool {

namespace {

constexpr auto kQuiet = std::chrono::seconds(1);         // a short run shows nothing
constexpr auto kRedraw = std::chrono::milliseconds(100); // at most ten times a second

std::string Duration(double seconds) {
    // Rounded before it is split, so 59.6 seconds prints as 1:00 and not 0:60.
    const long s = static_cast<long>(seconds + 0.5);
    char text[32];
    if (s >= 3600)
        std::snprintf(text, sizeof text, "%ld:%02ld:%02ld", s / 3600, s / 60 % 60, s % 60);
    else
        std::snprintf(text, sizeof text, "%ld:%02ld", s / 60, s % 60);
    return text;
}

void Put(const std::string& text) {
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(STDERR_FILENO, text.data() + done, text.size() - done);
        if (n <= 0) return; // a terminal that takes nothing gets no progress
        done += static_cast<std::size_t>(n);
    }
}

} // namespace

bool Progress::IsTerminal() {
    return ::isatty(STDERR_FILENO) == 1;
}

Progress::Progress(std::size_t total) : total_(total) {}

void Progress::Total(std::size_t total) {
    total_ = total;
}

Progress::~Progress() {
    Wipe();
}

void Progress::Done(bool failed) {
    ++done_;
    failed_ += failed ? 1 : 0;
    if (!terminal_) return;
    const auto now = Clock::now();
    // Past the first second the last drawing is shown even within 100 ms, so the line ends on the
    // full count; without a total, value_or(0) never matches, as done_ is at least 1 here.
    if (now - start_ < kQuiet || (shown_ && now - drawn_ < kRedraw && done_ != total_.value_or(0)))
        return;
    drawn_ = now;
    Draw();
}

void Progress::Draw() {
    const double elapsed = std::chrono::duration<double>(Clock::now() - start_).count();
    const double rate = elapsed > 0 ? static_cast<double>(done_) / elapsed : 0;
    char line[160];
    if (total_) {
        // With 40 of 100 done in 20 seconds the rate is 2, so 30 seconds are left. The subtraction
        // is unsigned: done_ must not exceed the total.
        const double left = rate > 0 ? static_cast<double>(*total_ - done_) / rate : 0;
        std::snprintf(line, sizeof line, "\r\033[K%zu of %zu, %.0f a second, %s left, %zu failed",
                      done_, *total_, rate, Duration(left).c_str(), failed_);
    } else {
        // The drawings are still being found: how many there are is not known yet.
        std::snprintf(line, sizeof line, "\r\033[K%zu done, %.0f a second, %zu failed", done_, rate,
                      failed_);
    }
    Put(line);
    shown_ = true;
}

void Progress::Wipe() {
    if (!shown_) return;
    Put("\r\033[K");
    shown_ = false;
}

} // namespace png_tool
