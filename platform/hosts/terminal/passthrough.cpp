#include "platform/hosts/terminal/passthrough.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <thread>
#include <vector>

namespace hosts {
namespace {

std::vector<std::string_view> Words(std::string_view line) {
    std::vector<std::string_view> out;
    std::size_t at = 0;
    while (at < line.size()) {
        const std::size_t start = line.find_first_not_of(" \t\r\n", at);
        if (start == std::string_view::npos) break;
        std::size_t end = line.find_first_of(" \t\r\n", start);
        if (end == std::string_view::npos) end = line.size();
        out.push_back(line.substr(start, end - start));
        at = end;
    }
    return out;
}

std::optional<int> Number(std::string_view w) {
    int n = 0;
    const auto [end, ec] = std::from_chars(w.data(), w.data() + w.size(), n);
    if (ec != std::errc{} || end != w.data() + w.size() || n < 0 || n > 100000) return std::nullopt;
    return n;
}

// Where the note's lines may not break: a command the user types.
constexpr char kJoin = '\x01';

// The words as lines of at most `width` columns, each after `first` or, past the
// first, two blanks; kJoin is a blank that does not break.
std::string Wrap(std::string_view first, std::string_view text, std::size_t width) {
    std::string out, line(first);
    bool empty = true;
    for (std::string_view word : Words(text)) {
        std::string w(word);
        std::replace(w.begin(), w.end(), kJoin, ' ');
        if (!empty && line.size() + 1 + w.size() > width) {
            out += line + "\n";
            line = "  ";
            empty = true;
        }
        if (!empty) line += ' ';
        line += w;
        empty = false;
    }
    return out + line + "\n";
}

} // namespace

std::optional<TmuxPane> ParseTmuxPane(std::string_view answer) {
    const std::size_t end = answer.find('\n');
    const std::string_view line = answer.substr(0, end);
    const std::vector<std::string_view> w = Words(line);
    if (w.size() != 10) return std::nullopt;
    TmuxPane p;
    // tmux 3.3 shows the flag as 1 or 0; later ones have "on", "off" and "all".
    p.passthrough = w[0] == "1" || w[0] == "on" || w[0] == "all";
    const std::optional<int> numbers[] = {Number(w[1]), Number(w[2]), Number(w[3]), Number(w[4]),
                                          Number(w[5]), Number(w[6]), Number(w[7])};
    for (const auto& n : numbers)
        if (!n) return std::nullopt;
    p.clients = *numbers[0];
    p.top = *numbers[1];
    p.left = *numbers[2];
    p.windowWidth = *numbers[3];
    p.windowHeight = *numbers[4];
    p.clientWidth = *numbers[5];
    p.clientHeight = *numbers[6];
    // "off", "on", or the number of lines (2 to 5).
    if (w[8] == "off") {
        p.statusLines = 0;
    } else if (w[8] == "on") {
        p.statusLines = 1;
    } else if (const std::optional<int> n = Number(w[8]); n && *n <= 5) {
        p.statusLines = *n;
    } else {
        return std::nullopt;
    }
    if (w[9] != "top" && w[9] != "bottom") return std::nullopt;
    p.statusTop = w[9] == "top";
    // The terminals showing the session, a line each: their features, "a,b,c" (empty
    // when tmux knows none of them).
    std::string_view rest =
        end == std::string_view::npos ? std::string_view{} : answer.substr(end + 1);
    while (!rest.empty()) {
        const std::size_t next = rest.find('\n');
        std::string_view features = rest.substr(0, next);
        rest = next == std::string_view::npos ? std::string_view{} : rest.substr(next + 1);
        if (!features.empty() && features.back() == '\r') features.remove_suffix(1);
        ++p.clientsListed;
        while (!features.empty()) {
            const std::size_t comma = features.find(',');
            if (features.substr(0, comma) == "sixel") {
                ++p.clientsWithSixel;
                break;
            }
            if (comma == std::string_view::npos) break;
            features.remove_prefix(comma + 1);
        }
    }
    return p;
}

PanePlace PlaceOfPane(const TmuxPane& p) {
    PanePlace place;
    // On several terminals (of other sizes, with other status lines) one place for all
    // cannot be; a window larger than the terminal is shown in part, scrolled.
    if (!p.passthrough || p.clients != 1) return place;
    if (p.windowWidth > p.clientWidth || p.windowHeight + p.statusLines > p.clientHeight)
        return place;
    if (p.left >= p.windowWidth || p.top >= p.windowHeight) return place;
    place.known = true;
    place.row = (p.statusTop ? p.statusLines : 0) + p.top;
    place.col = p.left;
    return place;
}

bool ClientsShowSixel(const TmuxPane& p) {
    return p.clientsListed > 0 && p.clientsWithSixel == p.clientsListed;
}

TmuxChoice ChooseInTmux(bool tmuxSixel, const std::optional<TmuxPane>& pane, bool outerSixel) {
    TmuxChoice c;
    if (tmuxSixel && pane && ClientsShowSixel(*pane)) {
        c.way = TmuxWay::Sixel;
        return c;
    }
    if (pane && pane->passthrough && outerSixel) {
        c.place = PlaceOfPane(*pane);
        if (c.place.known) {
            c.way = TmuxWay::Passthrough;
            return c;
        }
        // Where tmux draws sixel itself, its own way is the one to tell of.
        if (!tmuxSixel) {
            c.why = NoPictures::TmuxPlaceUnknown;
            return c;
        }
    }
    if (tmuxSixel) {
        c.why = pane && pane->clientsListed == 0 ? NoPictures::TmuxNoClient
                                                 : NoPictures::TmuxClientNoSixel;
    } else {
        c.why = pane && pane->passthrough ? NoPictures::TmuxOuterHasNone : NoPictures::TmuxClosed;
    }
    return c;
}

std::string SymbolArtNote(std::string_view program, NoPictures why) {
    std::string text = "the drawings were shown as symbol art";
    switch (why) {
    case NoPictures::Terminal:
        text += "; a terminal with sixel or kitty graphics (xterm\001-ti\001vt340, foot, "
                "mlterm, kitty) shows them exactly.";
        break;
    case NoPictures::TmuxClosed:
        text += ": tmux lets no pictures through. 'tmux\001set\001-g\001allow-passthrough\001on' "
                "(tmux 3.3 or later) lets a terminal with sixel graphics show them.";
        break;
    case NoPictures::TmuxOuterHasNone:
        text += ": tmux lets pictures through, but the terminal it runs in has no sixel "
                "graphics; in one that has (xterm\001-ti\001vt340, foot, mlterm) they show.";
        break;
    case NoPictures::TmuxPlaceUnknown:
        text += ": the picture's place on the terminal is not known while the tmux session "
                "is shown on more than one terminal, or its window is larger than the "
                "terminal. With one terminal, which holds the whole window, they show.";
        break;
    case NoPictures::Screen:
        text += ": GNU screen lets no picture through to a place that can be known. The "
                "terminal itself, or tmux with allow-passthrough on, shows them.";
        break;
    case NoPictures::TmuxNoClient:
        text += ": no terminal showed the tmux session, and tmux shows sixel pictures only "
                "on a terminal that has sixel graphics. Attached from one that has "
                "(xterm\001-ti\001vt340, foot, mlterm), they show.";
        break;
    case NoPictures::TmuxClientNoSixel:
        text += ": tmux shows sixel pictures only on a terminal that has sixel graphics, "
                "and not every terminal showing the session has them. In one that has "
                "(xterm\001-ti\001vt340, foot, mlterm) they show.";
        break;
    case NoPictures::AnswerLate:
        text = "the first drawings were shown as symbol art: the terminal's answer to what "
               "it can show came late, after the 250 ms the start waits for it (a slow "
               "link?). The drawings after it were pictures.";
        break;
    }
    return Wrap(std::string(program) + ": ", text, 80);
}

std::string NoticeNote(std::string_view program, std::string_view notice, std::string_view why) {
    return Wrap(std::string(program) + ": ",
                "a drawing was shown as \"" + std::string(notice) +
                    "\" with its words only, not as symbol art: " + std::string(why) + ".",
                80);
}

std::string WrapForTmux(std::string_view sequence) {
    std::string out = "\x1bPtmux;";
    out.reserve(sequence.size() + sequence.size() / 16 + 16);
    for (char c : sequence) {
        if (c == '\x1b') out += '\x1b';
        out += c;
    }
    return out + "\x1b\\";
}

bool AttributesSaySixel(std::string_view r) {
    if (r.size() < 4 || r.substr(0, 3) != "\x1b[?" || r.back() != 'c') return false;
    r = r.substr(3, r.size() - 4);
    while (!r.empty()) {
        const std::size_t semi = r.find(';');
        if (r.substr(0, semi) == "4") return true;
        if (semi == std::string_view::npos) break;
        r.remove_prefix(semi + 1);
    }
    return false;
}

std::optional<TmuxPane> AskTmux() {
    const char* pane = std::getenv("TMUX_PANE");
    if (pane == nullptr || *pane == '\0' || std::getenv("TMUX") == nullptr) return std::nullopt;
    int out[2];
    if (pipe2(out, O_CLOEXEC) != 0) return std::nullopt;
    const pid_t pid = fork();
    if (pid < 0) {
        close(out[0]);
        close(out[1]);
        return std::nullopt;
    }
    if (pid == 0) {
        // The terminal is ours: tmux gets none of it, and dies with us unheard.
        const int null = open("/dev/null", O_RDWR);
        if (null >= 0) {
            dup2(null, STDIN_FILENO);
            dup2(null, STDERR_FILENO);
        }
        dup2(out[1], STDOUT_FILENO);
        sigset_t none;
        sigemptyset(&none);
        sigprocmask(SIG_SETMASK, &none, nullptr);
        execlp("tmux", "tmux", "display-message", "-p", "-t", pane, kTmuxPaneFormat, ";",
               "list-clients", "-t", pane, "-F", kTmuxClientFormat, static_cast<char*>(nullptr));
        _exit(127);
    }
    close(out[1]);
    std::string answer;
    bool ended = false; // tmux closed its output: it is ending
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(1);
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                              deadline - std::chrono::steady_clock::now())
                              .count();
        if (left <= 0) break;
        pollfd p{out[0], POLLIN, 0};
        const int rc = poll(&p, 1, static_cast<int>(left));
        if (rc < 0 && errno == EINTR) continue;
        if (rc <= 0) break;
        char buf[512];
        const ssize_t n = read(out[0], buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            ended = n == 0;
            break;
        }
        answer.append(buf, static_cast<std::size_t>(n));
        if (answer.size() > 4096) break;
    }
    close(out[0]);
    int status = 0;
    // Its output closed, tmux ends at once; one that stays is not waited for past the
    // deadline either, and is ended.
    bool exited = false;
    while (ended && !exited) {
        const pid_t r = waitpid(pid, &status, WNOHANG);
        if (r == pid) {
            exited = true;
        } else if (r < 0 && errno != EINTR) {
            break;
        } else if (std::chrono::steady_clock::now() >= deadline) {
            break;
        } else if (r == 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }
    if (!exited) {
        kill(pid, SIGKILL);
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        return std::nullopt;
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
    return ParseTmuxPane(answer);
}

} // namespace hosts
