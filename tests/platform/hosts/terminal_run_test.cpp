// The terminal host run for real: the demo program in a pseudo-terminal (to count the
// bytes it writes and to send it signals) and in tmux (to see what a user sees).
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <poll.h>
#include <pty.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

const std::string kDemo = std::string(CURVEVIEW_BIN_DIR) + "/terminal_demo";

// The demo in a pseudo-terminal of 80 x 25 (or the given size) with the given TERM.
class PtyDemo {
  public:
    explicit PtyDemo(const char* term, unsigned short cols = 80, unsigned short rows = 25) {
        winsize ws{};
        ws.ws_col = cols;
        ws.ws_row = rows;
        pid_ = forkpty(&fd_, nullptr, nullptr, &ws);
        if (pid_ == 0) {
            setenv("TERM", term, 1);
            setenv("LANG", "C.UTF-8", 1);
            execl(kDemo.c_str(), kDemo.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
    }
    ~PtyDemo() {
        if (pid_ > 0 && !exited_) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        if (fd_ >= 0) close(fd_);
    }
    bool Started() const { return pid_ > 0; }
    // What the demo writes until it has been quiet for quietMs (at most 5 s).
    std::string ReadUntilQuiet(int quietMs = 300) {
        std::string out;
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (std::chrono::steady_clock::now() < deadline) {
            pollfd p{fd_, POLLIN, 0};
            if (poll(&p, 1, quietMs) <= 0) break;
            char buf[4096];
            ssize_t n = read(fd_, buf, sizeof buf);
            if (n <= 0) break; // the demo has gone
            out.append(buf, static_cast<std::size_t>(n));
        }
        return out;
    }
    void Type(const std::string& keys) {
        ASSERT_EQ(write(fd_, keys.data(), keys.size()), static_cast<ssize_t>(keys.size()));
    }
    void Signal(int sig) { kill(pid_, sig); }
    // The exit status, after reading all the demo writes on its way out.
    int Wait(std::string& tail) {
        tail += ReadUntilQuiet();
        int status = 0;
        waitpid(pid_, &status, 0);
        exited_ = true;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 1000 + WTERMSIG(status);
    }

  private:
    pid_t pid_ = -1;
    int fd_ = -1;
    bool exited_ = false;
};

// One arrow press in a menu rewrites two 16-character items, and little else.
TEST(TerminalRun, ArrowPressWritesOnlyTheTwoItems) {
    for (const char* term : {"xterm-256color", "xterm"}) {
        PtyDemo demo(term);
        ASSERT_TRUE(demo.Started());
        std::string first = demo.ReadUntilQuiet();
        ASSERT_NE(first.find("VOCE NUMERO 6"), std::string::npos) << term;
        demo.Type("\x1B[B");
        std::string delta = demo.ReadUntilQuiet();
        // The two items, and the rows the demo itself changes: the key bytes and the choice.
        EXPECT_NE(delta.find("VOCE NUMERO 1"), std::string::npos) << term;
        EXPECT_NE(delta.find("VOCE NUMERO 2"), std::string::npos) << term;
        EXPECT_EQ(delta.find("VOCE NUMERO 3"), std::string::npos) << term;
        demo.Type("\x1B[A");
        std::string back = demo.ReadUntilQuiet();
        std::printf("%s: first screen %zu bytes, Down %zu bytes, Up %zu bytes\n", term,
                    first.size(), delta.size(), back.size());
        EXPECT_LT(delta.size(), 200u) << term;
        EXPECT_LT(back.size(), 200u) << term;
        demo.Type("\x1B");
        std::string tail;
        EXPECT_EQ(demo.Wait(tail), 0) << term;
    }
}

TEST(TerminalRun, FastTypingLosesNoKey) {
    PtyDemo demo("xterm-256color");
    ASSERT_TRUE(demo.Started());
    demo.ReadUntilQuiet();
    // All in one write: the demo shows every byte it got from one wait.
    demo.Type("ab\x1B[B\x1BOPz\xC3\xA8");
    std::string out = demo.ReadUntilQuiet();
    EXPECT_NE(out.find("tasti: 61 62 00 50 00 3B 7A 8A"), std::string::npos) << out;
    demo.Type("\x1B");
    std::string tail;
    EXPECT_EQ(demo.Wait(tail), 0);
}

// Ctrl-C is Ctrl-Break; SIGTERM and SIGHUP end the program with 128 + the signal. In
// every case the terminal leaves the alternate screen and the last screen is printed.
TEST(TerminalRun, EveryEndRestoresTheTerminal) {
    struct Case {
        const char* name;
        std::function<void(PtyDemo&)> end;
        int exitCode;
    };
    const Case cases[] = {
        {"Esc", [](PtyDemo& d) { d.Type("\x1B"); }, 0},
        {"Ctrl-C", [](PtyDemo& d) { d.Type("\x03"); }, 255},
        {"SIGINT", [](PtyDemo& d) { d.Signal(SIGINT); }, 255},
        {"SIGTERM", [](PtyDemo& d) { d.Signal(SIGTERM); }, 128 + SIGTERM},
        {"SIGHUP", [](PtyDemo& d) { d.Signal(SIGHUP); }, 128 + SIGHUP},
    };
    for (const Case& c : cases) {
        PtyDemo demo("xterm-256color");
        ASSERT_TRUE(demo.Started());
        demo.ReadUntilQuiet();
        c.end(demo);
        std::string tail;
        EXPECT_EQ(demo.Wait(tail), c.exitCode) << c.name;
        std::size_t leave = tail.rfind("\x1B[?1049l");
        ASSERT_NE(leave, std::string::npos) << c.name << ": alternate screen not left";
        std::string after = tail.substr(leave);
        EXPECT_NE(after.find("Prova del terminale: \u2554\u2550\u2557 \u00E8 \u2192\r\n"),
                  std::string::npos)
            << c.name << ": last screen not printed";
        EXPECT_NE(after.find("VOCE NUMERO 6"), std::string::npos) << c.name;
        if (c.exitCode == 255) {
            EXPECT_NE(after.find("^C"), std::string::npos) << c.name;
        }
    }
}

TEST(TerminalRun, RefusesWhenNotOnATerminal) {
    std::string cmd = kDemo + " </dev/null 2>&1 | cat";
    FILE* p = popen(cmd.c_str(), "r");
    ASSERT_NE(p, nullptr);
    std::string out;
    char buf[256];
    while (std::fgets(buf, sizeof buf, p))
        out += buf;
    pclose(p);
    EXPECT_NE(out.find("not a terminal"), std::string::npos) << out;
}

// tmux, as a user sees it.
std::string Run(const std::string& cmd) {
    std::string out;
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return out;
    char buf[4096];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0)
        out.append(buf, n);
    pclose(p);
    return out;
}

class Tmux {
  public:
    Tmux() : tmux_("tmux -u -f /dev/null -L curveview-terminal-" + std::to_string(getpid())) {}
    ~Tmux() { Run(tmux_ + " kill-server 2>/dev/null"); }
    std::string Cmd(const std::string& args) { return Run(tmux_ + " " + args + " 2>&1"); }
    std::string Pane() { return Cmd("capture-pane -p"); }
    // Waits up to 5 s for the pane to show the text.
    bool WaitFor(const std::string& text) {
        for (int i = 0; i < 100; ++i) {
            if (Pane().find(text) != std::string::npos) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }

    bool WaitForGone(const std::string& text) {
        for (int i = 0; i < 100; ++i) {
            if (Pane().find(text) == std::string::npos) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }

  private:
    std::string tmux_;
};

TEST(TerminalRun, InTmuxTheScreenShowsAndStaysAfterTheEnd) {
    if (std::system("command -v tmux >/dev/null") != 0) GTEST_SKIP() << "no tmux";
    Tmux t;
    t.Cmd("new-session -d -x 90 -y 40 -e LANG=C.UTF-8 sh");
    t.Cmd("send-keys '" + kDemo + "; echo EXIT=$?' Enter");
    ASSERT_TRUE(t.WaitFor("VOCE NUMERO 6")) << t.Pane();
    EXPECT_NE(t.Pane().find("Prova del terminale: \u2554\u2550\u2557 \u00E8 \u2192"),
              std::string::npos)
        << t.Pane();
    t.Cmd("send-keys Down F1 M-a");
    ASSERT_TRUE(t.WaitFor("tasti: 00 50 00 3B 00 1E")) << t.Pane();
    EXPECT_NE(t.Pane().find("selezione: 2"), std::string::npos);

    // Too small: the notice; large again: the screen comes back.
    t.Cmd("resize-window -x 60 -y 20");
    ASSERT_TRUE(t.WaitFor("Finestra troppo piccola")) << t.Pane();
    t.Cmd("resize-window -x 90 -y 40");
    ASSERT_TRUE(t.WaitFor("VOCE NUMERO 6")) << t.Pane();
    EXPECT_EQ(t.Pane().find("Finestra troppo piccola"), std::string::npos) << t.Pane();

    // A blank graphics screen is symbol art of spaces: the menu goes, no notice shows.
    t.Cmd("send-keys g");
    ASSERT_TRUE(t.WaitForGone("VOCE NUMERO 6")) << t.Pane();
    EXPECT_EQ(t.Pane().find("[schermo grafico]"), std::string::npos) << t.Pane();
    t.Cmd("send-keys x");
    ASSERT_TRUE(t.WaitFor("VOCE NUMERO 6")) << t.Pane();

    t.Cmd("send-keys Escape");
    ASSERT_TRUE(t.WaitFor("EXIT=0")) << t.Pane();
    // The normal screen: the command line, the last screen, then the shell again.
    std::string pane = t.Pane();
    std::size_t cmd = pane.find("terminal_demo; echo");
    std::size_t first = pane.find("Prova del terminale: \u2554\u2550\u2557 \u00E8 \u2192\n");
    std::size_t fine = pane.find("\nfine\nEXIT=0");
    ASSERT_NE(cmd, std::string::npos) << pane;
    ASSERT_NE(first, std::string::npos) << pane;
    ASSERT_NE(fine, std::string::npos) << pane;
    EXPECT_LT(cmd, first);
    EXPECT_LT(first, fine);
    EXPECT_NE(pane.find("                              VOCE NUMERO 6\n"), std::string::npos)
        << pane;
}

} // namespace
