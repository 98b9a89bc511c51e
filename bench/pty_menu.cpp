// Drives the real viewer in a pseudo-terminal of 80 x 25, as a terminal would, and
// prints what the terminal host costs: the time from the process's start to the
// directory prompt (in a terminal that answers the viewer's questions, and in one that
// never answers) and from its Enter to the first menu, the bytes written for each
// arrow key in the menu, the exit code and the peak memory (ru_maxrss); beside them
// the same for the anchors: less showing the prompt's text (see RunAnchor), and a minimal
// raw-mode program writing one screen with it (curveview-bench-raw-screen, beside this
// program, when it is there).
//
//   curveview-bench-pty [--runs N] [--] COMMAND [ARGS...]
//
// The viewer and the anchors run in turn (viewer, viewer never answered, less, the raw
// program, viewer, ...). Figures go to standard output as "name value" lines; a time (ms)
// as "median min max" of the runs, and the viewer's time to the prompt over an anchor's
// as the median and range of the ratios of the runs made in turn. Nothing here fails
// because a machine is slow: only a program that never shows its screens, or never ends,
// makes the exit code non-zero.
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

struct Child {
    pid_t pid = -1;
    int master = -1;
    bool answers = true;          // a terminal that answers, or one that never does
    std::string out;              // everything the program wrote to its terminal
    std::size_t answeredUpTo = 0; // where the last device-attributes question was answered
};

// Reads what is there within `waitMs`; false when nothing came (or the terminal closed).
bool ReadSome(Child& c, int waitMs) {
    pollfd p{c.master, POLLIN, 0};
    if (poll(&p, 1, waitMs) <= 0) return false;
    char buf[65536];
    const ssize_t n = read(c.master, buf, sizeof buf);
    if (n <= 0) return false;
    c.out.append(buf, static_cast<std::size_t>(n));
    // Answer the device-attributes question as a terminal does (a VT220-like one with
    // no sixel), so start-up is measured as in a terminal that answers.
    if (const auto q = c.out.find("\x1b[c", c.answeredUpTo); c.answers && q != std::string::npos) {
        c.answeredUpTo = q + 3;
        const std::string reply = "\x1b[?62;1;22c";
        if (write(c.master, reply.data(), reply.size()) != static_cast<ssize_t>(reply.size()))
            std::perror("answer the terminal's question");
    }
    return true;
}

// Reads until `text` appears after offset `from`; the time it arrived, or none.
bool WaitFor(Child& c, std::size_t from, const std::string& text, Clock::time_point& at,
             int timeoutMs = 10000) {
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    while (c.out.find(text, from) == std::string::npos) {
        if (Clock::now() > deadline) return false;
        if (!ReadSome(c, 50)) continue;
        at = Clock::now();
    }
    return true;
}

// Reads until the program has written nothing for `quietMs`.
void Drain(Child& c, int quietMs) {
    while (ReadSome(c, quietMs)) {
    }
}

void Send(Child& c, const std::string& keys) {
    if (write(c.master, keys.data(), keys.size()) != static_cast<ssize_t>(keys.size()))
        std::perror("write to the terminal");
}

// "median min max" of the runs.
std::string Spread(std::vector<double> v) {
    if (v.empty()) return "- - -";
    std::sort(v.begin(), v.end());
    const auto n = v.size();
    const double median = n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
    char out[96];
    std::snprintf(out, sizeof out, "%.3f %.3f %.3f", median, v.front(), v.back());
    return out;
}

struct Run {
    double promptMs = 0, menuAfterEnterMs = 0;
    long right = 0, down = 0, left = 0;
    int exitCode = -1;
    long maxRssKb = 0;
};

// Starts the command in a pseudo-terminal of 80 x 25 with no display.
bool Spawn(char** command, Child& c) {
    winsize ws{};
    ws.ws_row = 25;
    ws.ws_col = 80;
    c.pid = forkpty(&c.master, nullptr, nullptr, &ws);
    if (c.pid < 0) {
        std::perror("forkpty");
        return false;
    }
    if (c.pid == 0) {
        setenv("TERM", "xterm-256color", 1);
        setenv("LC_ALL", "C.UTF-8", 1);
        unsetenv("DISPLAY");
        unsetenv("WAYLAND_DISPLAY");
        execvp(command[0], command);
        std::perror("exec");
        _exit(127);
    }
    return true;
}

// Waits (at most 10 s, then kills it) for the program's end: its exit code and its
// peak memory in KB.
bool Reap(Child& c, int& exitCode, long& maxRssKb) {
    const auto deadline = Clock::now() + std::chrono::seconds(10);
    int status = 0;
    rusage use{};
    bool ended = true;
    for (;;) {
        ReadSome(c, 20);
        const pid_t done = wait4(c.pid, &status, WNOHANG, &use);
        if (done == c.pid) break;
        if (Clock::now() > deadline) {
            kill(c.pid, SIGKILL);
            wait4(c.pid, &status, 0, &use);
            ended = false;
            break;
        }
    }
    close(c.master);
    exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    maxRssKb = use.ru_maxrss;
    return ended;
}

bool RunOnce(char** command, bool answers, Run& r) {
    Child c;
    c.answers = answers;
    const auto start = Clock::now();
    if (!Spawn(command, c)) return false;
    bool ok = true;
    const auto fail = [&](const char* what) {
        std::fprintf(stderr, "curveview-bench-pty: %s; the program wrote %zu bytes\n", what,
                     c.out.size());
        ok = false;
    };
    Clock::time_point at{};
    if (!WaitFor(c, 0, "sono i disegni :", at)) fail("the directory prompt never appeared");
    if (ok) {
        r.promptMs = Ms(at - start);
        Drain(c, 200);
        std::size_t from = c.out.size();
        const auto enter = Clock::now();
        Send(c, "\r");
        if (!WaitFor(c, from, "\u255d", at)) fail("the menu never appeared");
        r.menuAfterEnterMs = Ms(at - enter);
    }
    if (ok) {
        Drain(c, 300);
        // With the keypad in application mode the arrows come as ESC O x.
        const bool app = c.out.find("\x1b[?1h") != std::string::npos;
        const auto arrow = [&](char k) {
            const std::size_t before = c.out.size();
            Send(c, std::string(app ? "\x1bO" : "\x1b[") + k);
            Drain(c, 300);
            return static_cast<long>(c.out.size() - before);
        };
        r.right = arrow('C');
        r.down = arrow('B');
        r.left = arrow('D');
    }
    Send(c, "\x1b");
    if (!Reap(c, r.exitCode, r.maxRssKb)) fail("the program did not end after Esc");
    return ok;
}

// The anchor: less, a terminfo program doing the same work of a start (take the
// terminal, its alternate screen, draw a screen of text), showing a file that holds
// the viewer's first prompt. Start to that text, and its peak memory.
// An anchor program showing `file`: the time to its text on the screen, its peak memory.
bool RunAnchor(std::string program, const std::string& file, double& ms, long& maxRssKb) {
    Child c;
    c.answers = false;
    std::string name = file;
    char* command[] = {program.data(), name.data(), nullptr};
    const auto start = Clock::now();
    if (!Spawn(command, c)) return false;
    Clock::time_point at{};
    const bool shown = WaitFor(c, 0, "sono i disegni :", at);
    ms = Ms(at - start);
    Drain(c, 200);
    Send(c, "q");
    int code = 0;
    return Reap(c, code, maxRssKb) && shown && code == 0;
}

} // namespace

int main(int argc, char** argv) {
    int runs = 5;
    int i = 1;
    for (; i < argc; ++i) {
        if (std::strcmp(argv[i], "--runs") == 0 && i + 1 < argc) {
            runs = std::max(1, std::atoi(argv[++i]));
        } else if (std::strcmp(argv[i], "--") == 0) {
            ++i;
            break;
        } else {
            break;
        }
    }
    if (i >= argc) {
        std::fprintf(stderr, "usage: curveview-bench-pty [--runs N] [--] COMMAND [ARGS...]\n");
        return 2;
    }
    // The anchor's file: the prompt as the viewer writes it, on the first row.
    char path[] = "/tmp/curveview-bench-pty-XXXXXX";
    const int fd = mkstemp(path);
    const std::string prompt0 = "Specifica in quale drive e/o path sono i disegni :\n";
    const bool made = fd >= 0 && write(fd, prompt0.data(), prompt0.size()) ==
                                     static_cast<ssize_t>(prompt0.size());
    if (fd >= 0) close(fd);
    // The raw-mode anchor, beside this program.
    std::string raw = argv[0];
    raw = raw.substr(0, raw.find_last_of('/') + 1) + "curveview-bench-raw-screen";
    std::vector<double> prompt, silent, menu, total, lessMs, overLess, rawMs, overRaw;
    std::vector<long> rss, silentRss, lessRss, rawRss;
    Run last;
    bool lessRuns = made, rawRuns = made && access(raw.c_str(), X_OK) == 0;
    for (int n = 0; n < runs; ++n) {
        Run r;
        if (!RunOnce(argv + i, true, r)) return 1;
        prompt.push_back(r.promptMs);
        menu.push_back(r.menuAfterEnterMs);
        total.push_back(r.promptMs + r.menuAfterEnterMs);
        rss.push_back(r.maxRssKb);
        last = r;
        Run quiet;
        if (!RunOnce(argv + i, false, quiet)) return 1;
        silent.push_back(quiet.promptMs);
        silentRss.push_back(quiet.maxRssKb);
        double ms = 0;
        long kb = 0;
        if (lessRuns && RunAnchor("less", path, ms, kb)) {
            lessMs.push_back(ms);
            lessRss.push_back(kb);
            if (ms > 0) overLess.push_back(r.promptMs / ms);
        } else {
            lessRuns = false;
        }
        if (rawRuns && RunAnchor(raw, path, ms, kb)) {
            rawMs.push_back(ms);
            rawRss.push_back(kb);
            if (ms > 0) overRaw.push_back(r.promptMs / ms);
        } else {
            rawRuns = false;
        }
    }
    if (fd >= 0) unlink(path);

    std::printf("runs %d\n", runs);
    std::printf("start_to_prompt_ms %s\n", Spread(prompt).c_str());
    std::printf("start_to_prompt_silent_ms %s\n", Spread(silent).c_str());
    std::printf("enter_to_menu_ms %s\n", Spread(menu).c_str());
    std::printf("start_to_first_menu_ms %s\n", Spread(total).c_str());
    std::printf("arrow_right_bytes %ld\n", last.right);
    std::printf("arrow_down_bytes %ld\n", last.down);
    std::printf("arrow_left_bytes %ld\n", last.left);
    std::printf("exit_code %d\n", last.exitCode);
    std::printf("max_rss_kb %ld\n", *std::max_element(rss.begin(), rss.end()));
    std::printf("max_rss_silent_kb %ld\n", *std::max_element(silentRss.begin(), silentRss.end()));
    if (!lessMs.empty()) {
        std::printf("less_start_to_text_ms %s\n", Spread(lessMs).c_str());
        std::printf("less_max_rss_kb %ld\n", *std::max_element(lessRss.begin(), lessRss.end()));
        std::printf("prompt_over_less %s\n", Spread(overLess).c_str());
    }
    if (!rawMs.empty()) {
        std::printf("raw_start_to_text_ms %s\n", Spread(rawMs).c_str());
        std::printf("raw_max_rss_kb %ld\n", *std::max_element(rawRss.begin(), rawRss.end()));
        std::printf("prompt_over_raw %s\n", Spread(overRaw).c_str());
    }
    return 0;
}
