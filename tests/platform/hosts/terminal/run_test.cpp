// The terminal host run for real: the demo program in a pseudo-terminal (to see the
// bytes it writes, to play the terminal's answers, to send it signals and to read the
// terminal's modes) and in tmux (to see what a user sees).
#include "platform/fonts/fonts.h"
#include "platform/machine/cp437.h"
#include "sanitizer.h"

#include <gtest/gtest.h>

#include <cctype>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <grp.h>
#include <map>
#include <memory>
#include <poll.h>
#include <pty.h>
#include <string>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

const std::string kDemo = std::string(CURVEVIEW_BIN_DIR) + "/host_demo";

struct DemoOptions {
    std::string term = "xterm-256color";
    unsigned short cols = 80, rows = 25, xpixel = 0, ypixel = 0;
    std::vector<std::string> env{}; // more NAME=value
    std::string typedAhead{};       // in the terminal before the demo starts
    rlim_t fileLimit = 0;           // RLIMIT_NOFILE, when not 0
    rlim_t processLimit = 0;        // RLIMIT_NPROC, when not 0, as a user of its own when root
    rlim_t addressLimit = 0;        // RLIMIT_AS, when not 0
};

// The demo in a pseudo-terminal; the far side is the test's.
class PtyDemo {
  public:
    explicit PtyDemo(const DemoOptions& o = {}) {
        std::string demo = kDemo;
        if (o.processLimit > 0 && getuid() == 0) {
            // The build folder may be one only root can enter (a clone under /root).
            char dir[] = "/tmp/curveview-demo-XXXXXX";
            if (!mkdtemp(dir)) return;
            copy_ = dir;
            demo = copy_ + "/host_demo";
            std::filesystem::copy_file(kDemo, demo);
            chmod(dir, 0755);
            chmod(demo.c_str(), 0755);
            uid_ = 3000000000u + static_cast<uid_t>(getpid() & 0xFFFF);
        }
        winsize ws{};
        ws.ws_col = o.cols;
        ws.ws_row = o.rows;
        ws.ws_xpixel = o.xpixel;
        ws.ws_ypixel = o.ypixel;
        int go[2];
        if (pipe(go) != 0) return;
        pid_ = forkpty(&fd_, nullptr, nullptr, &ws);
        if (pid_ == 0) {
            close(go[1]);
            char b;
            // Until the parent has typed ahead: the keys are there before the demo.
            [[maybe_unused]] ssize_t n = read(go[0], &b, 1);
            // Only the terminal: a limit on open files then counts from 3, whatever
            // the test runner left open.
            close_range(3, ~0U, 0);
            setenv("TERM", o.term.c_str(), 1);
            setenv("LANG", "C.UTF-8", 1);
            // A sanitizer build's leak report would add lines of its own to the demo's.
            const char* lsan = std::getenv("LSAN_OPTIONS");
            setenv("LSAN_OPTIONS",
                   (std::string(lsan ? lsan : "") + ":print_suppressions=0").c_str(), 1);
            for (const std::string& e : o.env)
                putenv(const_cast<char*>(e.c_str()));
            rlimit noCore{0, 0}; // the faults' tests leave no core files
            setrlimit(RLIMIT_CORE, &noCore);
            if (o.fileLimit > 0) {
                // Nor lines of its symbolizer, which clang's runtime starts as a process
                // and cannot with the descriptors left (the leaks are known by library).
                const char* asan = std::getenv("ASAN_OPTIONS");
                setenv("ASAN_OPTIONS", (std::string(asan ? asan : "") + ":symbolize=0").c_str(), 1);
                rlimit r{o.fileLimit, o.fileLimit};
                setrlimit(RLIMIT_NOFILE, &r);
            }
            if (o.processLimit > 0) {
                // Root has no process limit: the demo runs as a user of its own, whose
                // count no other program shares (nobody's is anyone's who runs as nobody at
                // the time), from a copy that user may run.
                if (getuid() == 0 && (setgroups(0, nullptr) != 0 || setgid(uid_) != 0 ||
                                      setuid(uid_) != 0 || chdir("/") != 0))
                    _exit(126);
                rlimit r{o.processLimit, o.processLimit};
                setrlimit(RLIMIT_NPROC, &r);
            }
            if (o.addressLimit > 0) {
                rlimit r{o.addressLimit, o.addressLimit};
                setrlimit(RLIMIT_AS, &r);
            }
            execl(demo.c_str(), demo.c_str(), "--terminal", static_cast<char*>(nullptr));
            _exit(127);
        }
        close(go[0]);
        if (pid_ > 0) {
            tcgetattr(fd_, &startModes_);
            if (!o.typedAhead.empty()) Type(o.typedAhead);
        }
        [[maybe_unused]] ssize_t n = write(go[1], "g", 1);
        close(go[1]);
    }
    ~PtyDemo() {
        if (pid_ > 0 && !exited_) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        if (fd_ >= 0) close(fd_);
        if (!copy_.empty()) std::filesystem::remove_all(copy_);
    }
    bool Started() const { return pid_ > 0; }

    // When the demo writes `question` (each time), the terminal answers `reply`.
    void Answer(std::string question, std::string reply) {
        answers_.push_back({std::move(question), std::move(reply), out_.size()});
    }

    // What the demo writes until it has been quiet for quietMs (at most 5 s).
    std::string ReadUntilQuiet(int quietMs = 300) {
        const std::size_t from = out_.size();
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (std::chrono::steady_clock::now() < deadline && ReadSome(quietMs)) {
        }
        return out_.substr(from);
    }
    // Reads until `text` has come (at most 5 s); what came meanwhile.
    std::string ReadUntil(const std::string& text) {
        const std::size_t from = out_.size();
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (out_.find(text, from) == std::string::npos &&
               std::chrono::steady_clock::now() < deadline) {
            ReadSome(50);
        }
        return out_.substr(from);
    }
    const std::string& All() const { return out_; }

    void Type(const std::string& keys) {
        ASSERT_EQ(write(fd_, keys.data(), keys.size()), static_cast<ssize_t>(keys.size()));
    }
    void Signal(int sig) { kill(pid_, sig); }
    void Resize(unsigned short cols, unsigned short rows) {
        winsize ws{};
        ws.ws_col = cols;
        ws.ws_row = rows;
        ioctl(fd_, TIOCSWINSZ, &ws); // the kernel sends SIGWINCH
    }
    // The terminal's modes (the master sees the pair's).
    termios Modes() const {
        termios t{};
        tcgetattr(fd_, &t);
        return t;
    }
    void SetModes(const termios& t) { tcsetattr(fd_, TCSANOW, &t); }
    const termios& StartModes() const { return startModes_; }
    // Waits (at most 5 s) until the demo has stopped; the signal that stopped it, or 0.
    int WaitStopped() {
        for (int i = 0; i < 100; ++i) {
            int status = 0;
            if (waitpid(pid_, &status, WUNTRACED | WNOHANG) == pid_ && WIFSTOPPED(status))
                return WSTOPSIG(status);
            ReadSome(50);
        }
        return 0;
    }
    // The exit status, after reading all the demo writes on its way out; -1 when it
    // has not ended within 10 s (it is killed then).
    int Wait(std::string& tail) {
        const std::size_t from = out_.size();
        ReadUntilQuiet();
        int status = 0;
        // By the clock: once the demo has let its terminal go, reads fail at once.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (waitpid(pid_, &status, WNOHANG) != pid_) {
            if (std::chrono::steady_clock::now() > deadline) {
                kill(pid_, SIGKILL);
                waitpid(pid_, nullptr, 0);
                exited_ = true;
                tail += out_.substr(from);
                return -1;
            }
            if (!ReadSome(50)) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        ReadUntilQuiet(50);
        tail += out_.substr(from);
        exited_ = true;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 1000 + WTERMSIG(status);
    }
    // Types the keys that end the demo; its exit status, as Wait gives it.
    int EndWith(const std::string& keys) {
        Type(keys);
        std::string tail;
        return Wait(tail);
    }

  private:
    bool ReadSome(int waitMs) {
        pollfd p{fd_, POLLIN, 0};
        if (poll(&p, 1, waitMs) <= 0) return false;
        char buf[65536];
        ssize_t n = read(fd_, buf, sizeof buf);
        if (n <= 0) return false; // the demo has gone
        out_.append(buf, static_cast<std::size_t>(n));
        for (Answered& a : answers_) {
            const std::size_t at = out_.find(a.question, a.from);
            if (at == std::string::npos) continue;
            a.from = at + a.question.size();
            Type(a.reply);
        }
        return true;
    }
    struct Answered {
        std::string question, reply;
        std::size_t from;
    };
    pid_t pid_ = -1;
    int fd_ = -1;
    std::string copy_;  // the demo's copy for another user, when there is one
    uid_t uid_ = 65534; // that user
    bool exited_ = false;
    std::string out_;
    std::vector<Answered> answers_;
    termios startModes_{};
};

// The text without the escape sequences (CSI, and the character set choice of sgr0).
std::string Plain(const std::string& s) {
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '\x1b' && i + 1 < s.size() && s[i + 1] == '[') {
            i += 2;
            while (i < s.size() && !(s[i] >= 0x40 && s[i] <= 0x7E))
                ++i;
        } else if (s[i] == '\x1b' && i + 2 < s.size() && s[i + 1] == '(') {
            i += 2;
        } else {
            out += s[i];
        }
    }
    return out;
}

bool Cooked(const termios& t) {
    return (t.c_lflag & ECHO) && (t.c_lflag & ICANON) && (t.c_lflag & ISIG) && (t.c_iflag & ICRNL);
}

// What a shell command writes.
std::string Shell(const std::string& cmd) {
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

const std::string kFirstRow = "Prova del terminale: \u2554\u2550\u2557 \u00E8 \u2192";
const std::string kKeypadOn = "\x1b[?1h\x1b=", kKeypadOff = "\x1b[?1l\x1b>";

// One arrow press in a menu rewrites two 16-character items, and little else.
TEST(TerminalRun, ArrowPressWritesOnlyTheTwoItems) {
    for (const char* term : {"xterm-256color", "xterm"}) {
        PtyDemo demo({.term = term});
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
        EXPECT_EQ(demo.EndWith("\x1B"), 0) << term;
    }
}

TEST(TerminalRun, FastTypingLosesNoKey) {
    PtyDemo demo;
    ASSERT_TRUE(demo.Started());
    demo.ReadUntilQuiet();
    // All in one write: the demo shows every byte it got from one wait.
    demo.Type("ab\x1B[B\x1BOPz\xC3\xA8");
    std::string out = demo.ReadUntilQuiet();
    EXPECT_NE(out.find("tasti: 61 62 00 50 00 3B 7A 8A"), std::string::npos) << out;
    EXPECT_EQ(demo.EndWith("\x1B"), 0);
}

// Typed before the demo set its keys raw, while the terminal still turned Enter into a
// line feed: Enter all the same.
TEST(TerminalRun, EnterTypedAheadIsEnter) {
    PtyDemo demo({.typedAhead = "a\r"});
    ASSERT_TRUE(demo.Started());
    const std::string out = demo.ReadUntil("tasti:");
    EXPECT_NE(demo.ReadUntilQuiet().insert(0, out).find("tasti: 61 0D"), std::string::npos)
        << demo.All();
    EXPECT_EQ(demo.EndWith("\x1B"), 0);
}

// Over a slow link the terminal's answer comes after the start's wait: the first drawing
// is symbol art, and the answer, when it comes, is still the terminal's word: the
// drawing on the screen and the next ones are sixel pictures, and the note at the end
// says the answer came late.
TEST(TerminalRun, AnAnswerThatComesLateStillGivesPictures) {
    PtyDemo demo({.term = "xterm", .xpixel = 800, .ypixel = 400});
    ASSERT_TRUE(demo.Started());
    demo.ReadUntil("VOCE NUMERO 6");
    demo.ReadUntilQuiet(400); // past the start's wait, the terminal silent
    demo.Type("G");
    const std::string art = Plain(demo.ReadUntilQuiet());
    EXPECT_NE(art.find("\u2500"), std::string::npos) << "symbol art first";
    EXPECT_EQ(art.find("\x1bP0;1;0q"), std::string::npos) << "no picture before the answer";
    // Now the answer: sixel, and then its limit, when asked.
    demo.Answer("\x1b[?2;1S\x1b[c", "\x1b[?2;0;480;360S\x1b[?63;1;4c");
    demo.Type("\x1b[?63;1;4c");
    const std::string redrawn = demo.ReadUntilQuiet();
    EXPECT_NE(redrawn.find("\x1bP0;1;0q"), std::string::npos)
        << "the drawing shown again as a picture";
    demo.Type("x");
    demo.ReadUntilQuiet();
    demo.Type("G");
    const std::string next = demo.ReadUntilQuiet();
    EXPECT_NE(next.find("\x1bP0;1;0q"), std::string::npos) << "the next drawing a sixel picture";
    std::string tail;
    demo.Type("x\x1B");
    EXPECT_EQ(demo.Wait(tail), 0);
    std::string note; // its lines joined
    for (char ch : Plain(tail))
        if (!std::isspace(static_cast<unsigned char>(ch)) || (!note.empty() && note.back() != ' '))
            note += std::isspace(static_cast<unsigned char>(ch)) ? ' ' : ch;
    EXPECT_NE(note.find("the terminal's answer to what it can show came late"), std::string::npos)
        << note;
    EXPECT_EQ(note.find("a terminal with sixel"), std::string::npos) << note;
}

// Answers that come at any time (a slow link, a question asked by someone else) are
// dropped whole: in the menu an Esc from one would end the demo, at a prompt its text
// would be typed.
TEST(TerminalRun, LateAnswersAreNeverKeys) {
    PtyDemo demo;
    ASSERT_TRUE(demo.Started());
    demo.ReadUntil("VOCE NUMERO 6");
    demo.ReadUntilQuiet(400); // past every wait of the start
    const std::string answers[] = {
        "\x1b_Gi=31;OK\x1b\\",                      // kitty's graphics
        "\x1bP1$r2 q\x1b\\",                        // the cursor style
        "\x1bP>|xterm(379)\x1b\\",                  // a version
        "\x1b[?64;1;2;6;9;15;16;17;18;21;22;28c",   // xterm's device attributes
        "\x1b[>41;379;0c",                          // its secondary ones
        "\x1b[6;16;8t\x1b[8;25;80t\x1b[4;400;640t", // window reports
        "\x1b[?2;0;1000;1000S",                     // the sixel limit
    };
    for (const std::string& a : answers) {
        demo.Type(a);
        demo.ReadUntilQuiet(100);
    }
    demo.Type("a");
    // The key line drawn whole: it was never drawn before, no answer gave a key.
    const std::string shown = Plain(demo.ReadUntil("tasti: 61"));
    EXPECT_NE(shown.find("tasti: 61"), std::string::npos) << shown;
    EXPECT_EQ(demo.EndWith("\x1B"), 0);
}

// The start does not wait for the terminal: this one answers only once the first screen
// is there, and its answers still decide the pictures. It says sixel, so it is asked
// its sixel limit, which the picture then keeps to.
TEST(TerminalRun, AnswersAfterTheFirstScreenStillCount) {
    PtyDemo demo({.term = "xterm", .xpixel = 800, .ypixel = 400});
    ASSERT_TRUE(demo.Started());
    ASSERT_NE(demo.ReadUntil("VOCE NUMERO 6").find("VOCE NUMERO 6"), std::string::npos);
    EXPECT_EQ(demo.All().find("\x1b[?2;1S"), std::string::npos) << "sixel limit asked unasked";
    demo.Answer("\x1b[?2;1S\x1b[c", "\x1b[?2;0;480;360S\x1b[?63;1;4c");
    demo.Type("\x1b[?63;1;4c");
    demo.ReadUntil("\x1b[?2;1S\x1b[c");
    demo.ReadUntilQuiet();
    demo.Type("p");
    EXPECT_NE(Plain(demo.ReadUntil("immagini: sixel")).find("immagini: sixel"), std::string::npos)
        << Plain(demo.All());
    demo.Type("G");
    const std::string picture = demo.ReadUntil("\x1b\\");
    const std::size_t at = picture.find("\x1bP0;1;0q\"1;1;");
    ASSERT_NE(at, std::string::npos);
    int w = 0, h = 0;
    ASSERT_EQ(std::sscanf(picture.c_str() + at + 13, "%d;%d", &w, &h), 2);
    // 80 x 25 cells of 10 x 16 pixels would hold 512 x 384: the limit makes it 480 x 360.
    EXPECT_EQ(w, 480);
    EXPECT_EQ(h, 360);
    EXPECT_EQ(Plain(demo.All()).find("tasti: 1B"), std::string::npos) << "an answer was typed";
    EXPECT_EQ(demo.EndWith("x\x1B"), 0);
}

// A terminal that reports 65535 x 65535 pixels gets pictures of at most 4096 x 4096,
// in every protocol.
TEST(TerminalRun, PicturesStayInsideTheFixedBound) {
    struct Case {
        const char* what;
        std::vector<std::string> env;
        std::string question, reply; // the terminal's answer to the start
        std::string head;            // what the picture's size follows
    };
    const Case cases[] = {
        {"kitty", {}, "\x1b[c", "\x1b_Gi=31;OK\x1b\\\x1b[?62;22c", "\x1b_Ga=T,f=100,"},
        {"iTerm2", {"TERM_PROGRAM=iTerm.app"}, "\x1b[c", "\x1b[?62;22c", ";width="},
        {"sixel", {}, "\x1b[c", "\x1b[?63;1;4c", "\x1bP0;1;0q\"1;1;"},
    };
    for (const Case& c : cases) {
        PtyDemo demo({.xpixel = 65535, .ypixel = 65535, .env = c.env});
        ASSERT_TRUE(demo.Started());
        demo.Answer(c.question, c.reply);
        // The sixel terminal says its limit is as large as its window.
        demo.Answer("\x1b[?2;1S", "\x1b[?2;0;65535;65535S\x1b[?63;1;4c");
        demo.ReadUntil("VOCE NUMERO 6");
        demo.ReadUntilQuiet();
        demo.Type("G");
        const std::string out = demo.ReadUntilQuiet(1000);
        const std::size_t at = out.find(c.head);
        ASSERT_NE(at, std::string::npos) << c.what;
        int w = 0, h = 0;
        if (std::string(c.what) == "kitty") {
            // The PNG's header, from the first chunk's base64: width and height at 16.
            const std::size_t data = out.find(';', at) + 1;
            std::vector<unsigned> bytes;
            unsigned acc = 0;
            int bits = 0;
            for (std::size_t i = data; bytes.size() < 24 && i < out.size(); ++i) {
                const char ch = out[i];
                const int v = ch >= 'A' && ch <= 'Z'   ? ch - 'A'
                              : ch >= 'a' && ch <= 'z' ? ch - 'a' + 26
                              : ch >= '0' && ch <= '9' ? ch - '0' + 52
                              : ch == '+'              ? 62
                                                       : 63;
                acc = (acc << 6) | static_cast<unsigned>(v);
                bits += 6;
                if (bits >= 8) {
                    bits -= 8;
                    bytes.push_back((acc >> bits) & 0xFF);
                }
            }
            ASSERT_EQ(bytes.size(), 24u);
            w = static_cast<int>(bytes[18] << 8 | bytes[19]);
            h = static_cast<int>(bytes[22] << 8 | bytes[23]);
        } else if (std::string(c.what) == "iTerm2") {
            ASSERT_EQ(std::sscanf(out.c_str() + at, ";width=%dpx;height=%dpx", &w, &h), 2);
        } else {
            ASSERT_EQ(std::sscanf(out.c_str() + at + 13, "%d;%d", &w, &h), 2);
        }
        EXPECT_EQ(w, 4096) << c.what;
        EXPECT_EQ(h, 3072) << c.what;
        EXPECT_EQ(demo.EndWith("x\x1B"), 0) << c.what;
    }
}

// Every end gives the terminal back: its modes, the normal screen, the keypad and the
// user's cursor, with the last screen left on it in the PC's colours; Ctrl-C is
// Ctrl-Break, every other signal whose default ends a process ends the demo with
// 128 + the signal.
TEST(TerminalRun, EveryEndRestoresTheTerminal) {
    struct Case {
        const char* name;
        std::function<void(PtyDemo&)> end;
        int exitCode;
    };
    const auto sig = [](int s) { return [s](PtyDemo& d) { d.Signal(s); }; };
    const Case cases[] = {
        {"Esc", [](PtyDemo& d) { d.Type("\x1B"); }, 0},
        {"Ctrl-C", [](PtyDemo& d) { d.Type("\x03"); }, 255},
        {"SIGINT", sig(SIGINT), 255},
        {"SIGTERM", sig(SIGTERM), 128 + SIGTERM},
        {"SIGHUP", sig(SIGHUP), 128 + SIGHUP},
        {"SIGQUIT", sig(SIGQUIT), 128 + SIGQUIT},
        {"SIGUSR1", sig(SIGUSR1), 128 + SIGUSR1},
        {"SIGUSR2", sig(SIGUSR2), 128 + SIGUSR2},
        {"SIGALRM", sig(SIGALRM), 128 + SIGALRM},
        {"SIGPIPE", sig(SIGPIPE), 128 + SIGPIPE},
        {"SIGXCPU", sig(SIGXCPU), 128 + SIGXCPU},
        {"SIGVTALRM", sig(SIGVTALRM), 128 + SIGVTALRM},
        {"SIGRTMIN", sig(SIGRTMIN), 128 + SIGRTMIN},
    };
    for (const Case& c : cases) {
        PtyDemo demo;
        ASSERT_TRUE(demo.Started());
        demo.ReadUntil("VOCE NUMERO 6");
        demo.ReadUntilQuiet();
        c.end(demo);
        std::string tail;
        EXPECT_EQ(demo.Wait(tail), c.exitCode) << c.name;
        EXPECT_TRUE(Cooked(demo.Modes())) << c.name << ": modes not restored";
        const std::string& all = demo.All();
        std::size_t leave = all.rfind("\x1B[?1049l");
        ASSERT_NE(leave, std::string::npos) << c.name << ": alternate screen not left";
        std::string after = all.substr(leave);
        EXPECT_NE(all.find(kKeypadOn), std::string::npos) << c.name;
        EXPECT_GT(all.rfind(kKeypadOff), all.rfind(kKeypadOn)) << c.name << ": keypad left on";
        EXPECT_NE(after.find("\x1b[0 q"), std::string::npos) << c.name << ": cursor not reset";
        const std::string text = Plain(after);
        // Whole rows, the blanks after the text in their colours too (28 characters).
        EXPECT_NE(text.find(kFirstRow + std::string(80 - 28, ' ') + "\r\n"), std::string::npos)
            << c.name << ": last screen not printed";
        EXPECT_NE(text.find("VOCE NUMERO 6"), std::string::npos) << c.name;
        // In the PC's colours, from the 256-colour cube that themes leave alone: the
        // highlight black (16) on light grey (145), the rest bright white (231) on
        // black; and only then the attributes reset.
        EXPECT_NE(after.find("\x1b[38;5;16m\x1b[48;5;145m VOCE NUMERO 1  "), std::string::npos)
            << c.name;
        EXPECT_NE(after.find("\x1b[38;5;231m\x1b[48;5;16m" + kFirstRow), std::string::npos)
            << c.name;
        EXPECT_EQ(after.substr(after.size() - 6), "\x1b(B\x1b[m") << c.name;
        if (c.exitCode == 255) {
            EXPECT_NE(text.find("^C"), std::string::npos) << c.name;
        }
    }
}

// A fault cannot go on: its handler gives the terminal back (modes, normal screen,
// keypad, cursor) before the signal's own action ends the demo (a sanitizer's report
// may come first and end it its own way: the status only says it did not end well).
TEST(TerminalRun, FaultsGiveTheTerminalBackBeforeTheyEndIt) {
    for (int sig : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT}) {
        PtyDemo demo;
        ASSERT_TRUE(demo.Started());
        demo.ReadUntil("VOCE NUMERO 6");
        demo.ReadUntilQuiet();
        demo.Signal(sig);
        std::string tail;
        const int status = demo.Wait(tail);
        EXPECT_TRUE(status > 1000 || (status > 0 && status < 256))
            << strsignal(sig) << ": " << status;
        EXPECT_TRUE(Cooked(demo.Modes())) << strsignal(sig) << ": modes not restored";
        EXPECT_NE(tail.find("\x1B[?1049l"), std::string::npos) << strsignal(sig);
        EXPECT_NE(tail.find(kKeypadOff), std::string::npos) << strsignal(sig);
        EXPECT_NE(tail.find("\x1b[0 q"), std::string::npos) << strsignal(sig);
    }
}

// Signals right at the start, the first moment the demo writes, before any answer:
// the handlers are there first, and the terminal is given back.
TEST(TerminalRun, SignalsAtTheStartRestoreTheTerminal) {
    const struct {
        int sig, exitCode;
    } cases[] = {{SIGINT, 255}, {SIGTERM, 143}, {SIGQUIT, 131}, {SIGHUP, 129}, {SIGUSR1, 138}};
    for (const auto& c : cases) {
        PtyDemo demo;
        ASSERT_TRUE(demo.Started());
        demo.ReadUntil("\x1b[c"); // the queries: the first bytes written
        demo.Signal(c.sig);
        std::string tail;
        EXPECT_EQ(demo.Wait(tail), c.exitCode) << strsignal(c.sig);
        EXPECT_TRUE(Cooked(demo.Modes())) << strsignal(c.sig);
    }
}

// Continued after a SIGSTOP it cannot catch, while the shell had set the terminal its
// own way: the demo takes the terminal again and draws it all. (The stops it can catch
// are run under a shell in tmux, below: here its process group has no shell, and the
// kernel lets nothing but SIGSTOP stop such a group.)
TEST(TerminalRun, ContinuedAfterSigstopTakesTheTerminalAgain) {
    PtyDemo demo;
    ASSERT_TRUE(demo.Started());
    demo.ReadUntil("VOCE NUMERO 6");
    demo.ReadUntilQuiet();
    demo.Signal(SIGSTOP);
    EXPECT_EQ(demo.WaitStopped(), SIGSTOP);
    demo.SetModes(demo.StartModes()); // as a shell does
    const std::size_t before = demo.All().size();
    demo.Signal(SIGCONT);
    demo.ReadUntil("VOCE NUMERO 6");
    demo.ReadUntilQuiet();
    const std::string redrawn = Plain(demo.All().substr(before));
    EXPECT_NE(redrawn.find(kFirstRow), std::string::npos) << redrawn;
    EXPECT_NE(redrawn.find("VOCE NUMERO 6"), std::string::npos) << redrawn;
    EXPECT_FALSE(demo.Modes().c_lflag & (ECHO | ICANON | ISIG));
    demo.Type("\x1B[B");
    EXPECT_NE(Plain(demo.ReadUntil("tasti: 00 50")).find("tasti: 00 50"), std::string::npos);
    EXPECT_EQ(demo.EndWith("\x1B"), 0);
}

// While the terminal is too small to show the screen, keys would act unseen: they are
// dropped. The notice says the size; Ctrl-C still ends the demo.
TEST(TerminalRun, KeysWhileTooSmallAreDropped) {
    PtyDemo demo;
    ASSERT_TRUE(demo.Started());
    demo.ReadUntil("VOCE NUMERO 6");
    demo.Resize(60, 20);
    EXPECT_NE(Plain(demo.ReadUntil("(ora 60 x 20)")).find("(ora 60 x 20)"), std::string::npos);
    demo.Type("\x1B[B\x1B[B");
    demo.ReadUntilQuiet();
    demo.Resize(70, 30);
    EXPECT_NE(Plain(demo.ReadUntil("(ora 70 x 30)")).find("(ora 70 x 30)"), std::string::npos);
    demo.Type("\x1BOB");
    demo.ReadUntilQuiet();
    demo.Resize(80, 25);
    demo.ReadUntil("VOCE NUMERO 6");
    demo.ReadUntilQuiet();
    EXPECT_EQ(Plain(demo.All()).find("selezione: 2"), std::string::npos) << "a key acted unseen";
    demo.Resize(60, 20);
    demo.ReadUntil("(ora 60 x 20)");
    EXPECT_EQ(demo.EndWith("\x03"), 255);
}

// The terminal's own size wins over LINES and COLUMNS exported for another size.
TEST(TerminalRun, TheTerminalsSizeWinsOverLinesAndColumns) {
    const struct {
        unsigned short cols, rows;
        std::vector<std::string> env;
        const char* shows;
    } cases[] = {
        {60, 20, {"COLUMNS=80", "LINES=25"}, "(ora 60 x 20)"},
        {80, 25, {"COLUMNS=40", "LINES=10"}, "VOCE NUMERO 6"},
    };
    for (const auto& c : cases) {
        PtyDemo demo({.cols = c.cols, .rows = c.rows, .env = c.env});
        ASSERT_TRUE(demo.Started());
        const std::string shown = Plain(demo.ReadUntil(c.shows));
        EXPECT_NE(shown.find(c.shows), std::string::npos)
            << c.cols << "x" << c.rows << ": " << shown;
        EXPECT_EQ(demo.EndWith("\x03"), 255);
        if (c.cols >= 80 && c.rows >= 25) {
            EXPECT_EQ(Plain(demo.All()).find("troppo piccola"), std::string::npos) << c.cols;
        }
    }
}

// The PC's cursor is a blinking underline; at the end the user's own comes back: the
// one the terminal said it had, else the terminal's default. A terminal without cursor
// styles is neither asked nor given one.
TEST(TerminalRun, CursorIsThePcsUnderlineAndTheUsersComesBack) {
    struct Case {
        std::string term, answer, end;
    };
    const Case cases[] = {
        {"xterm-256color", "\x1bP1$r2 q\x1b\\", "\x1b[2 q"},
        {"xterm-256color", "", "\x1b[0 q"},
        {"screen", "", ""},
    };
    for (const Case& c : cases) {
        PtyDemo demo({.term = c.term});
        ASSERT_TRUE(demo.Started());
        if (!c.answer.empty()) demo.Answer("\x1bP$q q\x1b\\", c.answer);
        demo.ReadUntil("VOCE NUMERO 6");
        demo.ReadUntilQuiet();
        demo.Type("c"); // the cursor on
        const std::string on = demo.ReadUntilQuiet();
        EXPECT_EQ(demo.EndWith("\x1B"), 0);
        const std::string& all = demo.All();
        const std::string after = all.substr(all.rfind("\x1B[?1049l"));
        if (c.end.empty()) {
            for (const char* s : {"\x1bP$q", "\x1b[0 q", "\x1b[3 q"})
                EXPECT_EQ(all.find(s), std::string::npos) << c.term << ": " << s + 1;
            continue;
        }
        EXPECT_NE(all.find("\x1bP$q q\x1b\\"), std::string::npos) << c.term;
        const std::size_t visible = on.find("\x1b[?25h");
        ASSERT_NE(visible, std::string::npos) << testing::PrintToString(on);
        EXPECT_NE(on.find("\x1b[3 q", visible), std::string::npos) << testing::PrintToString(on);
        EXPECT_NE(after.find(c.end), std::string::npos) << testing::PrintToString(after);
    }
}

// Refused as the terminal's real shortcoming, in one line, with nothing written to the
// terminal and its modes as they were.
TEST(TerminalRun, RefusalsNameTheirCauseAndTouchNothing) {
    struct Case {
        DemoOptions options;
        const char* says;
    };
    const Case cases[] = {
        {{.term = "dumb"}, "the terminal type \"dumb\" cannot move the cursor or clear the screen"},
        {{.fileLimit = 5}, "Too many open files"},
    };
    for (const Case& c : cases) {
        PtyDemo demo(c.options);
        ASSERT_TRUE(demo.Started());
        std::string out;
        EXPECT_EQ(demo.Wait(out), 2) << c.says;
        EXPECT_NE(out.find(c.says), std::string::npos) << out;
        EXPECT_EQ(out.find('\x1b'), std::string::npos) << testing::PrintToString(out);
        EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 1) << out;
        EXPECT_TRUE(Cooked(demo.Modes())) << c.says;
        if (c.options.fileLimit) {
            EXPECT_EQ(out.find("terminal type"), std::string::npos) << out;
        }
    }
}

// A type with no description here (a newer terminal's, over ssh) is taken for what its
// name suggests, and said so in one line at the end.
TEST(TerminalRun, AnUnknownTypeIsTakenForTheOneItsNameSuggests) {
    const struct {
        const char* term;
        const char* used;
        bool alternateScreen; // xterm's has one, plain ANSI's none
    } cases[] = {
        {"xterm-ghostty", "xterm-256color", true},
        {"no-such-terminal", "ansi", false},
    };
    for (const auto& c : cases) {
        PtyDemo demo({.term = c.term});
        ASSERT_TRUE(demo.Started());
        demo.ReadUntil("VOCE NUMERO 6");
        EXPECT_NE(demo.All().find("VOCE NUMERO 6"), std::string::npos) << c.term;
        EXPECT_EQ(demo.All().find("\x1b[?1049h") != std::string::npos, c.alternateScreen) << c.term;
        EXPECT_EQ(demo.EndWith("\x1B"), 0) << c.term;
        const std::string note = std::string("the terminal type \"") + c.term +
                                 "\" is not known here; it was taken for \"" + c.used + "\"";
        const std::string& all = demo.All();
        const std::size_t at = all.find(note);
        ASSERT_NE(at, std::string::npos) << testing::PrintToString(all.substr(all.size() / 2));
        EXPECT_EQ(all.find(note, at + 1), std::string::npos) << "said once";
        EXPECT_EQ(all.find_first_not_of("\r\n", at + note.size()), std::string::npos)
            << "one line, at the end";
    }
}

// On the Linux console symbol art is made of what its fonts have: none of the eighth
// blocks and quadrants that Lat15, Uni2 and Terminus lack, and (where console-setup's
// fonts are installed) nothing that any of them lacks.
TEST(TerminalRun, OnTheLinuxConsoleSymbolArtUsesOnlyWhatItsFontsHave) {
    PtyDemo demo({.term = "linux"});
    ASSERT_TRUE(demo.Started());
    demo.ReadUntil("VOCE NUMERO 6");
    demo.ReadUntilQuiet();
    demo.Type("G");
    const std::string art = Plain(demo.ReadUntilQuiet());
    EXPECT_EQ(demo.EndWith("x\x1B"), 0); // back to the text screen, and out
    std::map<char32_t, int> used;        // symbols, U+2500 to U+259F, and how often
    for (std::size_t i = 0; i < art.size();) {
        const pc::Utf8Step step = pc::DecodeUtf8(std::string_view(art).substr(i));
        i += std::max<std::size_t>(step.length, 1);
        if (step.ch && *step.ch >= 0x2500 && *step.ch <= 0x259F) ++used[*step.ch];
    }
    int symbols = 0;
    for (const auto& [ch, n] : used)
        symbols += n;
    EXPECT_GT(symbols, 150) << "the demo's lines and circle as symbols";
    for (char32_t missing : std::u32string(U"▀▁▂▅▆▊▋▌▍▎▏▔▕▖▗▘▝"))
        EXPECT_EQ(used.count(missing), 0u) << "U+" << std::hex << int(missing);
    int fonts = 0;
    std::error_code none;
    for (const auto& e : std::filesystem::directory_iterator("/usr/share/consolefonts", none)) {
        const std::string name = e.path().filename().string();
        if (name.rfind("Lat15-", 0) != 0 && name.rfind("Uni2-", 0) != 0) continue;
        const fonts::PsfFont font = fonts::LoadPsfFile(e.path().string());
        ++fonts;
        for (const auto& [ch, n] : used)
            EXPECT_TRUE(font.unicode.count(ch)) << name << " lacks U+" << std::hex << int(ch);
    }
    std::printf("%d symbols, %zu kinds, checked against %d console fonts\n", symbols, used.size(),
                fonts);
}

// The demo's graphics screen (G) and out again: what it showed and what it said at the end.
struct ArtRun {
    int status = -1;
    int symbols = 0;   // U+2500 to U+259F shown
    std::string shown; // the screen, without escape sequences
    std::string note;  // the lines at the end, joined as one text
};

ArtRun ShowTheArt(PtyDemo& demo) {
    ArtRun run;
    demo.ReadUntil("VOCE NUMERO 6");
    demo.ReadUntilQuiet();
    if (demo.All().find("VOCE NUMERO 6") == std::string::npos) return run;
    demo.Type("G");
    // Until the art or the notice is there (a busy machine may be slow to start either).
    const std::size_t from = demo.All().size();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    do {
        demo.ReadUntilQuiet();
        run.shown = Plain(demo.All().substr(from));
        run.symbols = 0;
        for (std::size_t i = 0; i < run.shown.size();) {
            const pc::Utf8Step step = pc::DecodeUtf8(std::string_view(run.shown).substr(i));
            i += std::max<std::size_t>(step.length, 1);
            run.symbols += step.ch && *step.ch >= 0x2500 && *step.ch <= 0x259F;
        }
    } while (run.symbols <= 150 && run.shown.find("[schermo grafico]") == std::string::npos &&
             std::chrono::steady_clock::now() < deadline);
    std::string tail;
    demo.Type("x\x1B");
    run.status = demo.Wait(tail);
    for (char ch : Plain(tail))
        if (!std::isspace(static_cast<unsigned char>(ch)) ||
            (!run.note.empty() && run.note.back() != ' '))
            run.note += std::isspace(static_cast<unsigned char>(ch)) ? ' ' : ch;
    return run;
}

constexpr const char* kArtNote = "shown as symbol art";
constexpr const char* kWordsOnly = "\"[schermo grafico]\" with its words only, not as symbol art: ";
constexpr const char* kNotLoaded = "libchafa, which draws it, cannot be loaded";
constexpr const char* kNoMemory = "there is not the memory left to draw it";

// Where no thread can be started (a process limit, little address space), symbol art
// is drawn all the same, by this thread: libchafa's own pool waited for ever for
// threads it never got, and no signal ended it. Where libchafa itself cannot be
// loaded, the notice stands with the drawing's words, and the end says why.
TEST(TerminalRun, SymbolArtNeedsNoThreadsAndSaysWhyItIsMissing) {
    if (kAddressSanitizer)
        GTEST_SKIP() << "an AddressSanitizer build cannot run in a small address space";
    const struct {
        const char* what;
        DemoOptions options;
        bool art; // symbol art, else the notice and the note's reason
    } cases[] = {
        {"one process", {.processLimit = 1}, true},
        {"16 MB", {.addressLimit = 16000 * 1024}, true},
        {"12 MB", {.addressLimit = 12000 * 1024}, true}, // most likely in bands
        {"8 MB", {.addressLimit = 8000 * 1024}, false},
    };
    for (const auto& c : cases) {
        PtyDemo demo(c.options);
        ASSERT_TRUE(demo.Started());
        const ArtRun run = ShowTheArt(demo);
        ASSERT_NE(demo.All().find("VOCE NUMERO 6"), std::string::npos) << c.what << ": no start";
        EXPECT_EQ(run.status, 0) << c.what << ": ended";
        if (c.art) {
            EXPECT_GT(run.symbols, 150) << c.what;
            EXPECT_NE(run.note.find(kArtNote), std::string::npos) << c.what << ": " << run.note;
        } else {
            EXPECT_NE(run.shown.find("[schermo grafico]"), std::string::npos) << c.what;
            EXPECT_NE(run.note.find(std::string(kWordsOnly) + kNotLoaded), std::string::npos)
                << c.what << ": " << run.note;
        }
    }
}

// Between the address space where libchafa cannot be loaded and the one where the
// picture is drawn, the drawing's memory may not be there: GLib ends the process on an
// allocation that fails (a SIGTRAP, on trixie at 12 MB), so the room is looked for
// first, and without it the notice stands and the end says why. The limits where each
// begins differ with the release's libraries: a sweep, in steps smaller than a drawing
// takes, run side by side.
TEST(TerminalRun, InLittleAddressSpaceSymbolArtIsDrawnOrSaidMissingNeverACrash) {
    if (kAddressSanitizer)
        GTEST_SKIP() << "an AddressSanitizer build cannot run in a small address space";
    std::vector<rlim_t> limits;
    for (rlim_t kb = 8500; kb <= 12500; kb += 250)
        limits.push_back(kb * 1024);
    // Started here, one by one (a fork while other threads run could inherit a held
    // lock), then each watched by a thread of its own.
    std::vector<std::unique_ptr<PtyDemo>> demos;
    for (rlim_t limit : limits)
        demos.push_back(std::make_unique<PtyDemo>(DemoOptions{.addressLimit = limit}));
    std::vector<ArtRun> runs(limits.size());
    std::vector<std::thread> watchers;
    for (std::size_t i = 0; i < limits.size(); ++i)
        watchers.emplace_back([&, i] {
            if (demos[i]->Started()) runs[i] = ShowTheArt(*demos[i]);
        });
    for (std::thread& t : watchers)
        t.join();
    int drawn = 0, noMemory = 0;
    for (std::size_t i = 0; i < limits.size(); ++i) {
        const std::string what = std::to_string(limits[i] / 1024) + " KB";
        const ArtRun& run = runs[i];
        EXPECT_EQ(run.status, 0) << what << ": ended; " << run.note;
        if (run.note.find(kArtNote) != std::string::npos) {
            ++drawn;
            EXPECT_GT(run.symbols, 150) << what;
            continue;
        }
        EXPECT_NE(run.shown.find("[schermo grafico]"), std::string::npos) << what;
        const bool notLoaded =
            run.note.find(std::string(kWordsOnly) + kNotLoaded) != std::string::npos;
        const bool memory = run.note.find(std::string(kWordsOnly) + kNoMemory) != std::string::npos;
        EXPECT_TRUE(notLoaded || memory) << what << ": " << run.note;
        noMemory += memory;
    }
    std::printf("%zu limits: drawn in %d, without the memory in %d\n", limits.size(), drawn,
                noMemory);
    EXPECT_GT(drawn, 0) << "drawn in none";
    EXPECT_GT(noMemory, 0) << "no limit found between loading libchafa and drawing";
}

// A `tmux` helper asked about our pane that closes its output and stays, or never
// answers: the first screen comes within the one-second bound all the same, and the
// helper is ended.
TEST(TerminalRun, ATmuxHelperThatStaysIsEndedWithinTheBound) {
    const std::string dir = "/tmp/curveview-tmux-helper-" + std::to_string(getpid());
    std::filesystem::create_directories(dir);
    const struct {
        const char* what;
        const char* script; // the helper's shell code
    } cases[] = {
        {"closes its output and stays", "exec >&-; exec sleep 30"},
        {"says half, closes and stays", "printf '%s' 80; exec >&-; exec sleep 30"},
        {"stays with its output open", "exec sleep 30"},
    };
    for (const auto& c : cases) {
        const std::string pidFile = dir + "/pid";
        std::remove(pidFile.c_str());
        {
            std::ofstream helper(dir + "/tmux");
            helper << "#!/bin/sh\necho $$ >" << pidFile << "\n" << c.script << "\n";
        }
        std::filesystem::permissions(dir + "/tmux", std::filesystem::perms::owner_all);
        const char* path = std::getenv("PATH");
        const auto start = std::chrono::steady_clock::now();
        PtyDemo demo({.env = {"PATH=" + dir + ":" + (path ? path : "/usr/bin:/bin"),
                              "TMUX=/tmp/no-such-tmux,1,0", "TMUX_PANE=%0"}});
        ASSERT_TRUE(demo.Started());
        demo.ReadUntil("VOCE NUMERO 6");
        const auto took = std::chrono::steady_clock::now() - start;
        ASSERT_NE(demo.All().find("VOCE NUMERO 6"), std::string::npos) << c.what;
        EXPECT_LT(took, std::chrono::milliseconds(2500)) << c.what;
        pid_t helper = 0;
        std::ifstream(pidFile) >> helper;
        ASSERT_GT(helper, 0) << c.what << ": the helper never ran";
        EXPECT_NE(kill(helper, 0), 0) << c.what << ": the helper is still there";
        if (kill(helper, 0) == 0) kill(helper, SIGKILL);
        EXPECT_EQ(demo.EndWith("\x1B"), 0) << c.what;
    }
    std::filesystem::remove_all(dir);
}

TEST(TerminalRun, RefusesWhenNotOnATerminal) {
    const std::string out = Shell(kDemo + " --terminal </dev/null 2>&1 | cat");
    EXPECT_NE(out.find("not a terminal"), std::string::npos) << out;
}

// tmux, as a user sees it.

class Tmux {
  public:
    // A server of its own each time: one just killed may still hold its name.
    Tmux()
        : tmux_("tmux -u -f /dev/null -L curveview-terminal-" + std::to_string(getpid()) + "-" +
                std::to_string(count_++)) {}
    ~Tmux() { Shell(tmux_ + " kill-server 2>/dev/null"); }
    std::string Cmd(const std::string& args) { return Shell(tmux_ + " " + args + " 2>&1"); }
    std::string Pane() { return Cmd("capture-pane -p"); }
    // Wait up to 5 s for the pane to show the text, or no longer to show it.
    bool WaitFor(const std::string& text) { return WaitUntil(text, true); }
    bool WaitForGone(const std::string& text) { return WaitUntil(text, false); }

  private:
    bool WaitUntil(const std::string& text, bool shown) {
        for (int i = 0; i < 100; ++i) {
            if ((Pane().find(text) != std::string::npos) == shown) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }

    static inline int count_ = 0;
    std::string tmux_;
};

// Whether this tmux answers that it has sixel itself (tmux 3.4 and later built with it,
// trixie's). It then draws sixel pictures only on terminals that have sixel too, and a
// detached session has none: symbol art still, with another reason in the note.
bool TmuxHasSixel() {
    const std::string base = "/tmp/curveview-da-" + std::to_string(getpid());
    std::ofstream(base + ".sh") << "stty raw -echo; printf '\\033[c'\n"
                                << "IFS= read -r -s -d c -t 5 r; printf '%s' \"$r\" >" << base
                                << ".reply\n";
    Tmux t;
    t.Cmd("new-session -d -x 80 -y 25 'bash " + base + ".sh'");
    std::string reply;
    for (int i = 0; i < 50 && reply.empty(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        std::ifstream in(base + ".reply");
        std::getline(in, reply);
    }
    std::remove((base + ".sh").c_str());
    std::remove((base + ".reply").c_str());
    return reply.find(";4;") != std::string::npos || reply.ends_with(";4");
}

TEST(TerminalRun, InTmuxTheScreenShowsAndStaysAfterTheEnd) {
    if (std::system("command -v tmux >/dev/null") != 0) GTEST_SKIP() << "no tmux";
    const bool sixel = TmuxHasSixel();
    Tmux t;
    t.Cmd("new-session -d -x 90 -y 40 -e LANG=C.UTF-8 sh");
    t.Cmd("send-keys '" + kDemo + " --terminal; echo EXIT=$?' Enter");
    ASSERT_TRUE(t.WaitFor("VOCE NUMERO 6")) << t.Pane();
    EXPECT_NE(t.Pane().find("Prova del terminale: \u2554\u2550\u2557 \u00E8 \u2192"),
              std::string::npos)
        << t.Pane();
    t.Cmd("send-keys Down F1 M-a");
    ASSERT_TRUE(t.WaitFor("tasti: 00 50 00 3B 00 1E")) << t.Pane();
    EXPECT_NE(t.Pane().find("selezione: 2"), std::string::npos);
    // The keypad in application mode: its Enter, plus, minus and digits as their own.
    EXPECT_EQ(t.Cmd("display-message -p '#{keypad_flag}'"), "1\n");
    t.Cmd("send-keys KPEnter KP+ KP- KP5 KP0");
    ASSERT_TRUE(t.WaitFor("tasti: 0D 2B 2D 35 30")) << t.Pane();

    // Too small: the notice; large again: the screen comes back.
    t.Cmd("resize-window -x 60 -y 20");
    ASSERT_TRUE(t.WaitFor("Finestra troppo piccola: allargala ad almeno 80 x 25\n(ora 60 x 20)"))
        << t.Pane();
    t.Cmd("resize-window -x 90 -y 40");
    ASSERT_TRUE(t.WaitFor("VOCE NUMERO 6")) << t.Pane();
    EXPECT_EQ(t.Pane().find("Finestra troppo piccola"), std::string::npos) << t.Pane();

    // A blank graphics screen is symbol art of spaces: the menu goes, no notice shows.
    t.Cmd("send-keys v");
    ASSERT_TRUE(t.WaitForGone("VOCE NUMERO 6")) << t.Pane();
    EXPECT_EQ(t.Pane().find("[schermo grafico]"), std::string::npos) << t.Pane();
    t.Cmd("send-keys x");
    ASSERT_TRUE(t.WaitFor("VOCE NUMERO 6")) << t.Pane();

    t.Cmd("send-keys Escape");
    ASSERT_TRUE(t.WaitFor("EXIT=0")) << t.Pane();
    EXPECT_EQ(t.Cmd("display-message -p '#{keypad_flag}'"), "0\n");
    // The normal screen: the command line, the last screen, the note that symbol art
    // was shown, then the shell again.
    std::string pane = t.Pane();
    std::size_t cmd = pane.find("host_demo --terminal; echo");
    std::size_t first = pane.find("Prova del terminale: \u2554\u2550\u2557 \u00E8 \u2192\n");
    std::size_t fine = pane.find(
        sixel ? "\nfine\nhost_demo: the drawings were shown as symbol art: no terminal showed"
              : "\nfine\nhost_demo: the drawings were shown as symbol art: tmux lets no");
    ASSERT_NE(cmd, std::string::npos) << pane;
    ASSERT_NE(first, std::string::npos) << pane;
    ASSERT_NE(fine, std::string::npos) << pane;
    EXPECT_LT(cmd, first);
    EXPECT_LT(first, fine);
    EXPECT_NE(pane.find("                              \u2551 VOCE NUMERO 6    \u2551\n"),
              std::string::npos)
        << pane;
    EXPECT_LT(fine, pane.find("EXIT=0"));
    // What the user can do, in lines that fit.
    EXPECT_NE(
        pane.find(sixel ? "Attached from one that has" : "'tmux set -g allow-passthrough on'"),
        std::string::npos)
        << pane;
    // The highlight keeps its colours on the normal screen.
    EXPECT_NE(t.Cmd("capture-pane -p -e").find("\x1b[38;5;16m\x1b[48;5;145m VOCE NUMERO 2"),
              std::string::npos)
        << t.Cmd("capture-pane -p -e");
}

// A stop signal under a shell: the shell gets the terminal back in its own modes, and
// `fg` draws the screen again and the keys work.
TEST(TerminalRun, InTmuxAStopGivesTheShellTheTerminalAndFgRedraws) {
    if (std::system("command -v tmux >/dev/null") != 0) GTEST_SKIP() << "no tmux";
    for (const char* stop : {"TSTP", "TTIN"}) {
        Tmux t;
        t.Cmd("new-session -d -x 90 -y 30 -e LANG=C.UTF-8 sh");
        t.Cmd("send-keys '" + kDemo + " --terminal' Enter");
        ASSERT_TRUE(t.WaitFor("VOCE NUMERO 6")) << t.Pane();
        const std::string shell = t.Cmd("display-message -p '#{pane_pid}'");
        const std::string pid = Shell("pgrep -P " + shell);
        ASSERT_FALSE(pid.empty());
        Shell(std::string("kill -") + stop + " " + pid);
        ASSERT_TRUE(t.WaitFor("Stopped")) << stop << "\n" << t.Pane();
        t.Cmd("send-keys 'stty -a | tr \" ;\" \"\\n\\n\" | grep -x -e echo -e icanon -e isig "
              "| tr \"\\n\" +' Enter");
        EXPECT_TRUE(t.WaitFor("isig+icanon+echo+")) << stop << "\n" << t.Pane();
        t.Cmd("send-keys clear Enter");
        ASSERT_TRUE(t.WaitForGone("Stopped")) << t.Pane();
        t.Cmd("send-keys fg Enter");
        ASSERT_TRUE(t.WaitFor("VOCE NUMERO 6")) << stop << "\n" << t.Pane();
        EXPECT_NE(t.Pane().find("Prova del terminale"), std::string::npos) << t.Pane();
        t.Cmd("send-keys Down");
        EXPECT_TRUE(t.WaitFor("selezione: 2")) << stop << "\n" << t.Pane();
        t.Cmd("send-keys Escape");
        EXPECT_TRUE(t.WaitFor("fine")) << t.Pane();
    }
}

} // namespace
