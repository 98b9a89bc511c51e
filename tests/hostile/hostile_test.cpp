// The whole viewer on the headless host against hostile folders, files and typing: one
// table of scenarios, each a folder set up on disk, the keys and what must happen.
// A key script is exact: a drawing that waits where it should not, or a prompt that
// never comes, leaves keys in the wrong place and the run fails with OutOfKeys.
#include "app/viewer.h"
#include "drawing/image.h"
#include "platform/gfx/graph.h"
#include "platform/hosts/headless/headless.h"
#include "platform/machine/machine.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <grp.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <new>
#include <random>
#include <string>
#include <sys/inotify.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

#include "alloc_hook.h"
#include "scan_codes.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
using namespace scan_codes;
constexpr auto kVga = drawing::RowFamily::FourPlane; // the detected VGA's mode 2

// A temporary folder whose every component is a DOS name, so the viewer can reach it.
struct Folder {
    fs::path dir;
    std::string dos; // the path as typed at the prompt, ending in "/"

    Folder() {
        char name[] = "/tmp/hXXXXXX";
        if (mkdtemp(name) == nullptr) throw std::runtime_error("mkdtemp failed");
        dir = name;
        dos = dir.string() + "/";
        // The unprivileged runs must reach the files inside.
        fs::permissions(dir, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                 fs::perms::others_read | fs::perms::others_exec);
    }
    ~Folder() {
        if (opens >= 0) close(opens);
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    // Watches a file for opens: a descriptor that only names it (O_PATH) is no open.
    void WatchOpens(const fs::path& target) const {
        if (opens < 0) opens = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        ASSERT_GE(opens, 0);
        ASSERT_GE(inotify_add_watch(opens, target.c_str(), IN_OPEN), 0) << target;
    }
    bool WasOpened() const {
        char events[4096];
        return opens >= 0 && read(opens, events, sizeof events) > 0;
    }
    mutable int opens = -1;
    void Write(const std::string& name, const Bytes& bytes) const {
        std::ofstream(dir / name, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
    }
    void Write(const std::string& name, const std::string& text) const {
        Write(name, Bytes(text.begin(), text.end()));
    }
};

// A VGA drawing of w x h pixels, a distinct colour pattern per seed.
Bytes Drawing(int w, int h, int seed = 0) {
    Bytes pixels(static_cast<std::size_t>(w * h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            pixels[static_cast<std::size_t>(y * w + x)] =
                static_cast<std::uint8_t>((x * 7 + y * 3 + seed) % 15 + 1);
    return drawing::EncodeImage(pixels, w, h, kVga);
}

// Deterministic noise, bytes of a header and image data or of garbage.
Bytes Noise(std::size_t n, unsigned seed) {
    std::mt19937 rng(seed);
    Bytes out(n);
    for (auto& b : out)
        b = static_cast<std::uint8_t>(rng());
    return out;
}

Bytes WithHeader(std::uint16_t wField, std::uint16_t hField, Bytes rest) {
    rest.insert(rest.begin(), 4, 0);
    rest[0] = static_cast<std::uint8_t>(wField);
    rest[1] = static_cast<std::uint8_t>(wField >> 8);
    rest[2] = static_cast<std::uint8_t>(hField);
    rest[3] = static_cast<std::uint8_t>(hField >> 8);
    return rest;
}

Bytes Prefix(const Bytes& b, std::size_t n) {
    return Bytes(b.begin(), b.begin() + static_cast<std::ptrdiff_t>(n));
}

void Symlink(const Folder& f, const std::string& target, const std::string& name) {
    fs::create_symlink(target, f.dir / name);
}

// A UNIX socket: open() refuses it with ENXIO, a device failure.
void Socket(const Folder& f, const std::string& name) {
    const std::string path = (f.dir / name).string();
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    ASSERT_LT(path.size(), sizeof addr.sun_path);
    path.copy(addr.sun_path, path.size());
    const int s = socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(s, 0);
    ASSERT_EQ(bind(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    close(s); // the socket file stays
}

// The path of a 79-character folder prefix under f: nested 8-letter folders.
std::string LongDir(const Folder& f) {
    std::string dos = f.dos;
    fs::path p = f.dir;
    while (dos.size() + 9 <= 79) {
        dos += "AAAAAAAA/";
        p /= "AAAAAAAA";
    }
    const std::string last(79 - dos.size() - 1, 'B');
    dos += last + "/";
    p /= last;
    fs::create_directories(p);
    return dos;
}

// A host on which Ctrl-Break is pressed while the program is busy outside a key wait:
// the first time the program lets the host take in what was typed.
struct BusyHost : hosts::HeadlessHost {
    bool breakWhenBusy = false;
    void Poll(pc::Machine& m) override {
        if (breakWhenBusy) m.keyboard.ctrlBreak = true;
    }
};

// What one run showed.
struct ProgramRun {
    pc::Machine machine;
    BusyHost host;
    int code = -1;
    std::vector<std::vector<std::uint8_t>> frames; // the frame at each drawing's wait
    std::vector<std::string> textAtWait;           // the text screen at each text wait
    int frameWidth = 0, frameHeight = 0;
};

struct Scenario {
    const char* name;
    std::function<void(const Folder&)> setup;
    std::function<void(hosts::HeadlessHost&, const Folder&)> keys;
    int exitCode;
    std::function<void(const ProgramRun&, const Folder&)> check = nullptr;
    bool unprivileged = false; // run as uid/gid 65534: root reads any file
    int adapter = 9;
    bool breakWhenBusy = false; // Ctrl-Break at the first long file operation
};

// Keys of the start: the folder at the prompt.
hosts::HeadlessHost& At(hosts::HeadlessHost& h, const Folder& f) {
    return h.Type(f.dos).Enter();
}
// One single-drawing request from the menu, at its start position or back there.
hosts::HeadlessHost& Ask(hosts::HeadlessHost& h, const std::string& name) {
    return h.Enter().Type(name).Enter();
}

void RunScenario(const Scenario& s, const Folder& f, ProgramRun& r) {
    r.machine.adapter = s.adapter;
    r.host.breakWhenBusy = s.breakWhenBusy;
    s.keys(r.host, f);
    r.host.onWait = [&r](const pc::Machine& m, int) {
        if (m.screen.graphics) {
            r.frames.emplace_back(m.screen.pixels.begin(), m.screen.pixels.end());
            r.frameWidth = m.screen.width;
            r.frameHeight = m.screen.height;
        } else {
            r.textAtWait.push_back(hosts::ScreenText(m.screen));
        }
    };
    r.code = app::RunProgram(r.machine, r.host);
}

// The exit code of the scenario run as uid and gid 65534 in a child; -2 when the
// user cannot be changed.
int RunUnprivileged(const Scenario& s, const Folder& f) {
    const pid_t child = fork();
    if (child == 0) {
        if (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0) _exit(254);
        int code = 253;
        try {
            ProgramRun r;
            RunScenario(s, f, r);
            code = r.code;
        } catch (...) {
        }
        _exit(code);
    }
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -3;
    return WEXITSTATUS(status) == 254 ? -2 : WEXITSTATUS(status);
}

// Pixel rows [from, to) of a frame.
Bytes Rows(const ProgramRun& r, std::size_t frame, int from, int to) {
    const auto& px = r.frames.at(frame);
    return Bytes(px.begin() + from * r.frameWidth, px.begin() + to * r.frameWidth);
}

void ExpectFramesEqual(const ProgramRun& r, std::size_t a, std::size_t b) {
    ASSERT_GT(r.frames.size(), std::max(a, b));
    const auto& x = r.frames[a];
    const auto& y = r.frames[b];
    ASSERT_EQ(x.size(), y.size());
    for (std::size_t i = 0; i < x.size(); ++i)
        if (x[i] != y[i])
            FAIL() << "frames " << a << " and " << b << " differ first at x "
                   << i % static_cast<std::size_t>(r.frameWidth) << ", y "
                   << i / static_cast<std::size_t>(r.frameWidth) << ": " << int(x[i]) << " against "
                   << int(y[i]);
}

// Every cell of the lower window holds a printable character: no name put a control or
// escape byte on the screen.
void ExpectOnlyPrintableBelowTheMenu(const pc::Screen& s) {
    for (int row = 5; row < 25; ++row)
        for (int col = 0; col < 80; ++col) {
            const auto ch = s.Cell(col, row).ch;
            EXPECT_TRUE(ch >= 0x20 && ch < 0x7F)
                << "cell " << col + 1 << "," << row + 1 << " holds " << int(ch);
        }
}

// The names a listing wrote, in screen order, from its text screen: the rows after
// its header's blank row, up to the next blank row.
std::vector<std::string> ListedNames(const std::string& screen, const std::string& header) {
    std::vector<std::string> names;
    const auto at = screen.find(header);
    if (at == std::string::npos) return names;
    std::size_t pos = screen.find('\n', at);
    pos = screen.find('\n', pos + 1) + 1; // past the blank row
    while (pos < screen.size()) {
        const std::size_t end = std::min(screen.find('\n', pos), screen.size());
        const std::string row = screen.substr(pos, end - pos);
        if (row.empty()) break;
        for (std::size_t col = 0; col < row.size(); col += 20) {
            std::string cell = row.substr(col, 20);
            cell.erase(cell.find_last_not_of(' ') + 1);
            if (!cell.empty()) names.push_back(cell);
        }
        pos = end + 1;
    }
    return names;
}

// The first text screen a key wait showed that holds `text`.
std::string ScreenWith(const ProgramRun& r, const std::string& text) {
    for (const auto& screen : r.textAtWait)
        if (screen.find(text) != std::string::npos) return screen;
    return {};
}

std::vector<std::string> Sorted(std::vector<std::string> v) {
    std::sort(v.begin(), v.end());
    return v;
}

// A file of `size` bytes that holds no data (sparse); false when the file system
// cannot hold one so large.
bool Sparse(const Folder& f, const std::string& name, off_t size) {
    const int fd = open((f.dir / name).c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    const bool sized = ftruncate(fd, size) == 0;
    close(fd);
    return sized;
}

constexpr off_t kTwoTerabytes = off_t{2} << 40;

const char* const kHostileNames[] = {
    "E\x1b[2J.C92", // an escape sequence that would clear a terminal
    "B\x07.C92",    // a control character (bell)
    "\xe9T.C92",    // not UTF-8, not ASCII
    "A B.C92",      // a blank
    "ABCDEFGHI.92", // nine characters before the dot
    "AB.C920",      // four after it
    "\x1b]0;x\x07.FIL", "A\tB.FIL", "ABCDEFGHI.FIL",
};
// The aliases they are listed by: DOS characters only. "A B.C92" comes before
// "AB.C920" in byte order and takes AB~1.C92.
const std::vector<std::string> kHostileConics = {"AB~1.C92", "AB~2.C92", "B_~1.C92", "E__2J~1.C92",
                                                 "_T~1.C92"};
const std::vector<std::string> kHostileLists = {"A_B~1.FIL", "ABCDEF~1.FIL", "__0_X_~1.FIL"};

std::string Lines(const std::string& line, int count) {
    std::string out;
    for (int i = 0; i < count; ++i)
        out += line + "\r\n";
    return out;
}

const std::vector<Scenario>& Scenarios() {
    static const std::vector<Scenario> table = {
        {"ZeroByteDrawingShowsThePromptOnly",
         [](const Folder& f) {
             f.Write("EMPTY.C92", Bytes{});
             f.Write("TINY.C92", Drawing(4, 4));
         },
         [](auto& h, const Folder& f) {
             Ask(At(h, f), "EMPTY.C92").Enter();
             Ask(h, "TINY.C92").Enter().Esc();
         },
         0,
         [](const ProgramRun& r, const Folder&) {
             ASSERT_EQ(r.frames.size(), 2u);
             EXPECT_NE(Rows(r, 0, 0, 4), Rows(r, 1, 0, 4)) << "the empty drawing drew nothing";
             EXPECT_EQ(Rows(r, 0, 4, r.frameHeight), Rows(r, 1, 4, r.frameHeight))
                 << "both show the same prompt";
         }},
        // 65,536 pixels a row are wider than any screen: the library draws nothing.
        {"HeaderClaiming65535By65535DrawsNothing",
         [](const Folder& f) {
             f.Write("HUGE.C92", WithHeader(0xFFFF, 0xFFFF, Noise(65535 - 4, 1)));
             f.Write("EMPTY.C92", Bytes{});
         },
         [](auto& h, const Folder& f) {
             Ask(At(h, f), "HUGE.C92").Enter();
             Ask(h, "EMPTY.C92").Enter().Esc();
         },
         0, [](const ProgramRun& r, const Folder&) { ExpectFramesEqual(r, 0, 1); }},
        // As wide as the screen and 65,535 rows high: the rows the file holds, cut at the
        // screen's bottom.
        {"HeaderClaiming65535RowsIsCutAtTheScreensBottom",
         [](const Folder& f) {
             f.Write("TALL.C92", WithHeader(639, 0xFFFF, Noise(65535 - 4, 9)));
             f.Write("EMPTY.C92", Bytes{});
         },
         [](auto& h, const Folder& f) {
             Ask(At(h, f), "TALL.C92").Enter();
             Ask(h, "EMPTY.C92").Enter().Esc();
         },
         0,
         [](const ProgramRun& r, const Folder& f) {
             ASSERT_EQ(r.frames.size(), 2u);
             Bytes file(65535);
             std::ifstream(f.dir / "TALL.C92", std::ios::binary)
                 .read(reinterpret_cast<char*>(file.data()), 65535);
             const auto header = drawing::ReadHeader(file, kVga);
             ASSERT_TRUE(header);
             const int rows = drawing::CompleteRows(file, *header);
             ASSERT_EQ(rows, 204);
             // Above the prompt, every pixel is the file's; below its rows, the blank.
             for (int y = 0; y < 90; ++y)
                 for (int x = 0; x < r.frameWidth; ++x)
                     ASSERT_EQ(r.frames[0][static_cast<std::size_t>(y * r.frameWidth + x)],
                               drawing::PixelAt(file, *header, kVga, x, y))
                         << "x " << x << ", y " << y;
             EXPECT_EQ(Rows(r, 0, rows, r.frameHeight), Rows(r, 1, rows, r.frameHeight));
         }},
        {"FileOf65535BytesIsReadWhole",
         [](const Folder& f) {
             const Bytes image = WithHeader(639, 479, Noise(65535 - 4, 2));
             f.Write("FULL.C92", image);
             // 131,071 bytes: the low 16 bits of its size are 65,535 as well.
             Bytes twice = image;
             const Bytes tail = Noise(65536, 3);
             twice.insert(twice.end(), tail.begin(), tail.end());
             f.Write("TWICE.C92", twice);
         },
         [](auto& h, const Folder& f) {
             Ask(At(h, f), "FULL.C92").Enter();
             Ask(h, "TWICE.C92").Enter().Esc();
         },
         0,
         [](const ProgramRun& r, const Folder&) {
             ExpectFramesEqual(r, 0, 1);
             // 320 bytes a row: 204 complete rows, more than the prompt's height.
             const Bytes row203 = Rows(r, 0, 203, 204);
             EXPECT_NE(std::count(row203.begin(), row203.end(), 0),
                       static_cast<long>(row203.size()))
                 << "the last complete row is drawn";
         }},
        {"FileOf65536BytesReadsNothingAndDrawsNothing",
         [](const Folder& f) {
             f.Write("BIG.C92", WithHeader(639, 479, Noise(65536 - 4, 4)));
             f.Write("EMPTY.C92", Bytes{});
         },
         [](auto& h, const Folder& f) {
             Ask(At(h, f), "BIG.C92").Enter();
             Ask(h, "EMPTY.C92").Enter().Esc();
         },
         0, [](const ProgramRun& r, const Folder&) { ExpectFramesEqual(r, 0, 1); }},
        {"FileOf70000BytesReadsIts4464FirstBytes",
         [](const Folder& f) {
             const Bytes big = WithHeader(639, 479, Noise(70000 - 4, 5));
             f.Write("BIG.C92", big);
             f.Write("HEAD.C92", Prefix(big, 70000 - 65536));
         },
         [](auto& h, const Folder& f) {
             Ask(At(h, f), "BIG.C92").Enter();
             Ask(h, "HEAD.C92").Enter().Esc();
         },
         0, [](const ProgramRun& r, const Folder&) { ExpectFramesEqual(r, 0, 1); }},
        {"TruncatedLastRowDrawsTheCompleteRowsOnly",
         [](const Folder& f) {
             const Bytes full = Drawing(16, 8, 1);
             f.Write("FULL.C92", full);
             f.Write("CUT.C92", Prefix(full, full.size() - 3));
         },
         [](auto& h, const Folder& f) {
             Ask(At(h, f), "FULL.C92").Enter();
             Ask(h, "CUT.C92").Enter().Esc();
         },
         0,
         [](const ProgramRun& r, const Folder&) {
             ASSERT_EQ(r.frames.size(), 2u);
             EXPECT_EQ(Rows(r, 0, 0, 7), Rows(r, 1, 0, 7));
             const Bytes last = Rows(r, 1, 7, 8);
             EXPECT_EQ(std::count(last.begin(), last.end(), 0), static_cast<long>(last.size()))
                 << "the cut row is not drawn";
         }},
        {"TrailingGarbageIsIgnored",
         [](const Folder& f) {
             const Bytes good = Drawing(16, 8, 2);
             f.Write("GOOD.C92", good);
             Bytes junk = good;
             const Bytes tail = Noise(1000, 6);
             junk.insert(junk.end(), tail.begin(), tail.end());
             f.Write("JUNK.C92", junk);
         },
         [](auto& h, const Folder& f) {
             Ask(At(h, f), "GOOD.C92").Enter();
             Ask(h, "JUNK.C92").Enter().Esc();
         },
         0, [](const ProgramRun& r, const Folder&) { ExpectFramesEqual(r, 0, 1); }},
        // No file to show: no prompt, no wait for Enter, the menu at once.
        {"FolderNamedLikeADrawingIsNoDrawing",
         [](const Folder& f) { fs::create_directory(f.dir / "DIR.C92"); },
         [](auto& h, const Folder& f) { Ask(At(h, f), "DIR.C92").Esc(); }, 0},
        {"LinkToAMissingFileIsNoDrawing",
         [](const Folder& f) { Symlink(f, "GONE.C92", "LINK.C92"); },
         [](auto& h, const Folder& f) { Ask(At(h, f), "LINK.C92").Esc(); }, 0},
        {"LinkLoopIsNoDrawing",
         [](const Folder& f) {
             Symlink(f, "LOOPB.C92", "LOOPA.C92");
             Symlink(f, "LOOPA.C92", "LOOPB.C92");
         },
         [](auto& h, const Folder& f) { Ask(At(h, f), "LOOPA.C92").Esc(); }, 0},
        {"LinkLoopAsNameListIsPathNotFound",
         [](const Folder& f) {
             Symlink(f, "LOOPB.FIL", "LOOPA.FIL");
             Symlink(f, "LOOPA.FIL", "LOOPB.FIL");
         },
         [](auto& h, const Folder& f) { Ask(At(h, f), "LOOPA.FIL"); }, 3},
        {"LinkToADrawingIsShown",
         [](const Folder& f) {
             f.Write("REAL.C92", Drawing(8, 8));
             Symlink(f, "REAL.C92", "ALIAS.C92");
         },
         [](auto& h, const Folder& f) { Ask(At(h, f), "ALIAS.C92").Enter().Esc(); }, 0,
         [](const ProgramRun& r, const Folder&) { EXPECT_EQ(r.frames.size(), 1u); }},
        {"MissingNameListEndsWith2", [](const Folder&) {},
         [](auto& h, const Folder& f) { Ask(At(h, f), "NONE.FIL"); }, 2},
        {"NameListInAMissingFolderEndsWith3", [](const Folder&) {},
         [](auto& h, const Folder& f) {
             At(h, f).Enter().Extended(kUp).Extended(kDown).Type("NODIR\\L.FIL").Enter();
         },
         3},
        {"UnreadableDrawingEndsWith5",
         [](const Folder& f) {
             f.Write("LOCKED.C92", Drawing(8, 8));
             fs::permissions(f.dir / "LOCKED.C92", fs::perms::none);
         },
         [](auto& h, const Folder& f) { Ask(At(h, f), "LOCKED.C92"); }, 5, nullptr, true},
        {"UnreadableNameListEndsWith5",
         [](const Folder& f) {
             f.Write("LOCKED.FIL", "A.C92\r\n");
             fs::permissions(f.dir / "LOCKED.FIL", fs::perms::none);
         },
         [](auto& h, const Folder& f) { Ask(At(h, f), "LOCKED.FIL"); }, 5, nullptr, true},
        {"HostileNamesAreListedByAliasesOfDosCharacters",
         [](const Folder& f) {
             for (const char* n : kHostileNames)
                 f.Write(n, Drawing(8, 8));
             f.Write("OK.C92", Drawing(8, 8));
             f.Write("OK.FIL", "OK.C92\r\n");
         },
         [](auto& h, const Folder& f) {
             // ELENCO CONICHE (Up, Left), then ELENCO FILE DI NOMI (Down).
             At(h, f).Extended(kUp).Extended(kLeft).Enter().Extended(kDown).Enter().Esc();
         },
         0,
         [](const ProgramRun& r, const Folder&) {
             ASSERT_FALSE(r.textAtWait.empty());
             auto conics = kHostileConics;
             conics.push_back("OK.C92");
             EXPECT_EQ(Sorted(ListedNames(r.textAtWait.back(), "Ecco le coniche presenti")),
                       Sorted(conics));
             auto lists = kHostileLists;
             lists.push_back("OK.FIL");
             EXPECT_EQ(Sorted(ListedNames(r.textAtWait.back(), "Ecco i file di nomi presenti")),
                       Sorted(lists));
         }},
        {"HostileNamesListedAloneShowOnlyTheirAliases",
         [](const Folder& f) {
             for (const char* n : kHostileNames)
                 f.Write(n, Drawing(8, 8));
         },
         [](auto& h, const Folder& f) {
             At(h, f).Extended(kUp).Extended(kLeft).Enter().Extended(kDown).Enter().Esc();
         },
         0,
         [](const ProgramRun& r, const Folder&) {
             ASSERT_FALSE(r.textAtWait.empty());
             EXPECT_EQ(Sorted(ListedNames(r.textAtWait.back(), "Ecco le coniche presenti")),
                       Sorted(kHostileConics));
             EXPECT_EQ(Sorted(ListedNames(r.textAtWait.back(), "Ecco i file di nomi presenti")),
                       Sorted(kHostileLists));
             ExpectOnlyPrintableBelowTheMenu(r.machine.screen);
         }},
        {"HostileNamesTypedOrListedAreNotFoundTheirAliasesAre",
         [](const Folder& f) {
             for (const char* n : kHostileNames)
                 f.Write(n, Drawing(8, 8));
             f.Write("OK.C92", Drawing(8, 8));
             std::string list;
             for (const char* n : kHostileNames)
                 list += std::string(n) + "\r\n";
             f.Write("HOSTILE.FIL", list + "OK.C92\r\n");
         },
         [](auto& h, const Folder& f) {
             At(h, f);
             // Typed: a blank, nine characters before the dot, four after it, non-ASCII.
             for (const char* n : {"A B.C92", "ABCDEFGHI.92", "AB.C920", "\xe9T.C92"})
                 Ask(h, n);
             // Listed: only OK.C92 is shown.
             Ask(h, "HOSTILE.FIL").Enter();
             // Their aliases are names like any other.
             Ask(h, "e__2j~1.c92").Enter();
             Ask(h, "AB~2.C92").Enter().Esc();
         },
         0, [](const ProgramRun& r, const Folder&) { EXPECT_EQ(r.frames.size(), 3u); }},
        {"LongFolderAndFileNamesAreReachedByTheirAliases",
         [](const Folder& f) {
             fs::create_directories(f.dir / "My drawings");
             fs::create_directories(f.dir / "Other");
             f.Write("My drawings/ellisse grande.C92", Drawing(8, 8, 5));
         },
         [](auto& h, const Folder& f) {
             // A typed path through a folder and back out of it, then the alias.
             h.Type(f.dos + "OTHER\\..\\mydraw~1\\").Enter();
             // ELENCO CONICHE (Up, Left), back to VEDERE I DISEGNI (Down, Right).
             h.Extended(kUp).Extended(kLeft).Enter().Extended(kDown).Extended(kRight);
             Ask(h, "ELLISS~1.C92").Enter().Esc();
         },
         0,
         [](const ProgramRun& r, const Folder&) {
             ASSERT_FALSE(r.textAtWait.empty());
             EXPECT_EQ(
                 ListedNames(ScreenWith(r, "Ecco le coniche presenti"), "Ecco le coniche presenti"),
                 std::vector<std::string>{"ELLISS~1.C92"});
             ASSERT_EQ(r.frames.size(), 1u);
             EXPECT_EQ(r.frames[0][0], 6) << "the drawing's first pixel";
         }},
        {"NamesThatDifferOnlyInCaseAreListedByAliasesOfTheirOwn",
         [](const Folder& f) {
             f.Write("ELL.C92", Drawing(8, 8, 2));
             f.Write("ell.c92", Drawing(8, 8, 1));
         },
         [](auto& h, const Folder& f) {
             At(h, f).Extended(kUp).Extended(kLeft).Enter().Extended(kDown).Extended(kRight);
             // "ELL.C92" comes first in byte order; an exact spelling finds its file.
             Ask(h, "ELL~1.C92").Enter();
             Ask(h, "ELL~2.C92").Enter();
             Ask(h, "ell.c92").Enter();
             Ask(h, "Ell.C92").Esc();
         },
         0,
         [](const ProgramRun& r, const Folder&) {
             ASSERT_FALSE(r.textAtWait.empty());
             EXPECT_EQ(Sorted(ListedNames(ScreenWith(r, "Ecco le coniche presenti"),
                                          "Ecco le coniche presenti")),
                       (std::vector<std::string>{"ELL~1.C92", "ELL~2.C92"}));
             ASSERT_EQ(r.frames.size(), 3u);
             EXPECT_EQ(r.frames[0][0], 3);
             EXPECT_EQ(r.frames[1][0], 2);
             EXPECT_EQ(r.frames[2][0], 2);
         }},
        {"NameListOf1000LinesShowsItsFirst100",
         [](const Folder& f) {
             f.Write("GOOD.C92", Drawing(8, 8));
             f.Write("MANY.FIL", Lines("GOOD.C92", 1000));
         },
         [](auto& h, const Folder& f) {
             Ask(At(h, f), "MANY.FIL");
             for (int i = 0; i < 100; ++i)
                 h.Enter();
             h.Esc();
         },
         0, [](const ProgramRun& r, const Folder&) { EXPECT_EQ(r.frames.size(), 100u); }},
        {"NameListLineOf10000BytesGivesOneName",
         [](const Folder& f) {
             f.Write("ABCDEFGH.C92", Drawing(8, 8));
             f.Write("GOOD.C92", Drawing(8, 8, 3));
             // The rest of the long line crosses the reader's chunks and names nothing.
             std::string line = "ABCDEFGH.C92" + std::string(10000 - 12, 'X');
             for (std::size_t i = 100; i < line.size(); i += 500)
                 line.replace(i, 8, "GOOD.C92");
             f.Write("LONG.FIL", line + "\r\nGOOD.C92");
         },
         [](auto& h, const Folder& f) { Ask(At(h, f), "LONG.FIL").Enter().Enter().Esc(); }, 0,
         [](const ProgramRun& r, const Folder&) { EXPECT_EQ(r.frames.size(), 2u); }},
        {"NameListOfBinaryGarbageShowsNothing",
         [](const Folder& f) { f.Write("JUNK.FIL", Noise(5000, 7)); },
         [](auto& h, const Folder& f) { Ask(At(h, f), "JUNK.FIL").Esc(); }, 0},
        {"NameListWithCtrlZFirstGivesOneEmptyName",
         [](const Folder& f) {
             f.Write("GOOD.C92", Drawing(8, 8));
             f.Write("EOF.FIL", "\x1aGOOD.C92\r\nGOOD.C92\r\n");
         },
         [](auto& h, const Folder& f) { Ask(At(h, f), "EOF.FIL").Esc(); }, 0},
        // Lists that would never end: read up to the longest line any list has, no further.
        {"NameListThatIsALinkToPagemapIsReadNoFurtherThanItsLongestLine",
         [](const Folder& f) { Symlink(f, "/proc/self/pagemap", "PAGEMAP.FIL"); },
         [](auto& h, const Folder& f) { Ask(At(h, f), "PAGEMAP.FIL").Esc(); }, 0},
        {"NameListOfTwoTerabytesOfNothingIsReadNoFurtherThanItsLongestLine",
         [](const Folder& f) {
             if (!Sparse(f, "BIG.FIL", kTwoTerabytes)) GTEST_SKIP() << "no sparse file of 2 TB";
         },
         [](auto& h, const Folder& f) { Ask(At(h, f), "BIG.FIL").Esc(); }, 0},
        // Ctrl-Break while the program is busy reading ends it there, as at a key wait.
        {"CtrlBreakWhileANameListIsReadEndsWith255",
         [](const Folder& f) { f.Write("MANY.FIL", Lines("NONE.C92", 1000)); },
         [](auto& h, const Folder& f) { Ask(At(h, f), "MANY.FIL"); }, 255,
         [](const ProgramRun& r, const Folder&) { EXPECT_EQ(r.host.report, "^C"); }, false, 9,
         true},
        {"CtrlBreakWhileAFolderIsListedEndsWith255",
         [](const Folder& f) { f.Write("A.C92", Drawing(8, 8)); },
         [](auto& h, const Folder& f) { At(h, f).Extended(kUp).Extended(kLeft).Enter(); }, 255,
         nullptr, false, 9, true},
        {"CtrlBreakWhileADrawingIsReadEndsWith255",
         [](const Folder& f) { f.Write("GOOD.C92", Drawing(8, 8)); },
         [](auto& h, const Folder& f) { Ask(At(h, f), "GOOD.C92"); }, 255, nullptr, false, 9, true},
        // A FIFO or a device named as a drawing or a list is never opened, not even to be
        // refused: opening a serial line raises its DTR and resets boards on USB ports.
        {"FifoOrDeviceNamedAsDrawingOrListIsNeverOpened",
         [](const Folder& f) {
             ASSERT_EQ(mkfifo((f.dir / "PIPE").c_str(), 0600), 0);
             f.WatchOpens(f.dir / "PIPE");
             Symlink(f, "PIPE", "PIPE.C92");
             // A device of its own (the null device's numbers), when nodes can be made.
             if (mknod((f.dir / "DEV").c_str(), S_IFCHR | 0600, makedev(1, 3)) == 0) {
                 f.WatchOpens(f.dir / "DEV");
                 Symlink(f, "DEV", "DEV.C92");
                 Symlink(f, "DEV", "DEV.FIL");
             } else {
                 Symlink(f, "PIPE", "DEV.FIL");
             }
         },
         [](auto& h, const Folder& f) {
             Ask(At(h, f), "PIPE.C92");
             Ask(h, "DEV.C92");
             Ask(h, "DEV.FIL");
         },
         5, [](const ProgramRun&, const Folder& f) { EXPECT_FALSE(f.WasOpened()); }},
        // Kept as DOS had them, stored lists may rely on them.
        {"NameListLineWithAParentFolderReadsBesideTheDrawingFolder",
         [](const Folder& f) {
             fs::create_directories(f.dir / "DIS");
             f.Write("OUT.C92", Drawing(8, 8));
             f.Write("DIS/UP.FIL", "..\\OUT.C92\r\n");
         },
         [](auto& h, const Folder& f) {
             h.Type(f.dos + "DIS").Enter();
             Ask(h, "UP.FIL").Enter().Esc();
         },
         0, [](const ProgramRun& r, const Folder&) { EXPECT_EQ(r.frames.size(), 1u); }},
        {"DeviceNameIsNoDeviceButAMissingFile", [](const Folder&) {},
         [](auto& h, const Folder& f) {
             Ask(At(h, f), "CON.C92");
             Ask(h, "CON.FIL");
         },
         2},
        {"TypedSeriesOf150NamesShowsThe99ItKeeps",
         [](const Folder& f) { f.Write("GOOD.C92", Drawing(8, 8)); },
         [](auto& h, const Folder& f) {
             Ask(At(h, f), "#");
             for (int i = 0; i < 150; ++i)
                 h.Type("GOOD.C92").Enter();
             h.Type("#").Enter();
             for (int i = 0; i < 99; ++i)
                 h.Enter();
             h.Esc();
         },
         0, [](const ProgramRun& r, const Folder&) { EXPECT_EQ(r.frames.size(), 99u); }},
        {"DrawingDirOf79CharactersReachesItsDrawings",
         [](const Folder& f) {
             const std::string dir = LongDir(f);
             std::ofstream(dir + "GOOD.C92", std::ios::binary) << std::string(40, '\x11');
         },
         [](auto& h, const Folder& f) {
             h.Type(LongDir(f)).Enter();
             Ask(h, "GOOD.C92").Enter().Esc();
         },
         0,
         [](const ProgramRun& r, const Folder& f) {
             EXPECT_EQ(app::Viewer().DrawingDir, LongDir(f));
             EXPECT_EQ(app::Viewer().DrawingDir.size(), 79u);
             EXPECT_EQ(r.frames.size(), 1u);
         }},
        {"DrawingDirOf200TypedCharactersKeeps79",
         [](const Folder& f) {
             std::ofstream(LongDir(f) + "GOOD.C92", std::ios::binary) << std::string(40, '\x11');
         },
         [](auto& h, const Folder& f) {
             const std::string dir = LongDir(f);
             h.Type(dir + std::string(200 - dir.size(), '#')).Enter();
             Ask(h, "GOOD.C92").Enter().Esc();
         },
         0,
         [](const ProgramRun& r, const Folder& f) {
             EXPECT_EQ(app::Viewer().DrawingDir, LongDir(f));
             EXPECT_EQ(r.frames.size(), 1u);
             // The line input echoes at most 126 characters: 47 of the padding.
             ASSERT_FALSE(r.textAtWait.empty());
             const std::string& first = r.textAtWait[1];
             EXPECT_EQ(std::count(first.begin(), first.end(), '#'), 126 - 79);
         }},
        // A device failure: a search finds nothing, a file operation ends with 152.
        {"SearchInAFolderThatIsNoFolderFindsNothing", [](const Folder& f) { Socket(f, "SOCK"); },
         [](auto& h, const Folder& f) {
             h.Type(f.dos + "SOCK").Enter().Extended(kUp).Extended(kLeft).Enter().Esc();
         },
         0,
         [](const ProgramRun& r, const Folder&) {
             ASSERT_FALSE(r.textAtWait.empty());
             EXPECT_EQ(ListedNames(r.textAtWait.back(), "Ecco le coniche presenti"),
                       std::vector<std::string>{"Nessun file trovato!"});
         }},
        {"NameListThatTheDeviceRefusesEndsWith152",
         [](const Folder& f) { Socket(f, "DEVICE.FIL"); },
         [](auto& h, const Folder& f) { Ask(At(h, f), "DEVICE.FIL"); }, 152,
         [](const ProgramRun& r, const Folder&) {
             EXPECT_EQ(r.host.report, "Runtime error 152 at 0000:0010.");
         }},
        {"NameListWhoseReadFailsEndsWith152",
         [](const Folder& f) { Symlink(f, "/proc/self/mem", "MEM.FIL"); },
         [](auto& h, const Folder& f) { Ask(At(h, f), "MEM.FIL"); }, 152},
        {"DrawingShorterThanItsSizeEndsWith100",
         [](const Folder& f) {
             // A kernel attribute file: its size says 4,096, a read gives a few bytes.
             Symlink(f, "/sys/kernel/mm/transparent_hugepage/enabled", "SHORT.C92");
         },
         [](auto& h, const Folder& f) { Ask(At(h, f), "SHORT.C92"); }, 100},
        {"DrawingWhoseBlockCannotBeHadEndsWith203",
         [](const Folder& f) { f.Write("FULL.C92", WithHeader(639, 479, Noise(65535 - 4, 8))); },
         [](auto& h, const Folder& f) { Ask(At(h, f), "FULL.C92"); }, 203},
        {"NoAdapterEndsWith1", [](const Folder&) {}, [](auto&, const Folder&) {}, 1, nullptr, false,
         gfx::grNotDetected},
    };
    return table;
}

void PrintTo(const Scenario& s, std::ostream* os) {
    *os << s.name;
}

class Hostile : public ::testing::TestWithParam<Scenario> {};

TEST_P(Hostile, EndsAsItMust) {
    const Scenario& s = GetParam();
    Folder f;
    s.setup(f);
    if (HasFatalFailure() || IsSkipped()) return;
    if (s.unprivileged) {
        if (geteuid() != 0) {
            // Already without the right to read the file: run here.
        } else {
            const int code = RunUnprivileged(s, f);
            if (code == -2) GTEST_SKIP() << "cannot drop to uid 65534 to meet a refused read";
            EXPECT_EQ(code, s.exitCode) << "253: the run did not end (keys ran out)";
            return;
        }
    }
    ProgramRun r;
    hostile::failAllocationOf = std::string_view(s.name).ends_with("203") ? 65535 : 0;
    try {
        RunScenario(s, f, r);
    } catch (const hosts::OutOfKeys& e) {
        hostile::failAllocationOf = 0;
        FAIL() << e.what();
    }
    hostile::failAllocationOf = 0;
    EXPECT_EQ(r.code, s.exitCode) << r.host.report;
    EXPECT_TRUE(r.host.finished);
    EXPECT_EQ(r.host.exitCode, s.exitCode);
    EXPECT_TRUE(r.machine.keyboard.Empty()) << "keys left over: the run ended early";
    if (s.exitCode != 0 && s.exitCode != 1 && s.exitCode != 255) {
        char line[40];
        std::snprintf(line, sizeof line, "Runtime error %03d at ", s.exitCode);
        EXPECT_TRUE(r.host.report.starts_with(line)) << r.host.report;
    }
    ExpectOnlyPrintableBelowTheMenu(r.machine.screen);
    if (s.check) s.check(r, f);
}

INSTANTIATE_TEST_SUITE_P(Scenarios, Hostile, ::testing::ValuesIn(Scenarios()),
                         [](const auto& p) { return std::string(p.param.name); });

} // namespace
