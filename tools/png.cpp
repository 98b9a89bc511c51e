// curveview-png: renders drawing files to PNG pictures as the viewer shows them, one
// each, as one contact sheet of them all, or as a thumbnail of one.
#include "platform/render/png.h"
#include "drawing/image.h"
#include "drawing/names.h"
#include "graphics/compat.h"
#include "platform/gfx/adapters.h"
#include "platform/gfx/graph.h"
#include "platform/machine/cp437.h"
#include "platform/render/render.h"
#include "platform/hosts/shared/std_streams.h"
#include "tools/common/name_list.h"
#include "tools/common/render_drawing.h"
#include "tools/common/shown.h"
#include "platform/render/png_unfinished.h"
#include "tools/common/sheet.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <getopt.h>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <new>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr std::uintmax_t kLargestDrawing = 65535;
constexpr int kDefaultColumns = 4;
constexpr int kDefaultTile = 320;
constexpr int kWidestSheet = 32768;
constexpr int kLargestSize = 16384;

const char* const kUsage =
    "Usage: curveview-png [options] FILE...\n"
    "       curveview-png --sheet OUT.png [--columns N] [--tile W] [options] FILE...\n"
    "       curveview-png --size N [options] IN OUT\n"
    "Renders drawing files as the viewer shows them, one PNG per file, named after\n"
    "the file with \".png\" appended; or all of them in one contact sheet; or one\n"
    "as a thumbnail.\n"
    "\n"
    "  -o, --output DIR   write the pictures into DIR (default: the current folder)\n"
    "      --sheet OUT    one picture OUT of all the drawings in a grid, in the order\n"
    "                     given, each with its name, adapter and mode; a name-list\n"
    "                     file (.FIL) stands for the drawings it names\n"
    "      --columns N    tiles in a row of the sheet (default 4)\n"
    "      --tile W       a tile's width in pixels, 32 to 4096 (default 320)\n"
    "      --size N       one picture OUT of the drawing IN at its display shape,\n"
    "                     its longer side N pixels (1 to 16384); an existing OUT is\n"
    "                     replaced (an empty one, as a file manager hands over, is\n"
    "                     filled in place)\n"
    "      --driver D     the drawing's driver, for a name that does not say it\n"
    "      --mode M       the drawing's mode, for a name that does not say it\n"
    "      --raw          one PNG pixel per drawing pixel, as a palette PNG whose\n"
    "                     index is the colour number\n"
    "  -f, --force        overwrite existing pictures\n"
    "      --info         print each file's size and layout; write nothing\n"
    "  -h, --help         show this help\n"
    "      --version      show the version\n"
    "\n"
    "Exit status: 0 when every file was done, 1 when some failed or memory ran out,\n"
    "2 for a usage error.\n";

struct Options {
    fs::path output = ".";
    std::optional<std::string> sheet;
    std::optional<int> columns;
    std::optional<int> tile;
    std::optional<int> size;
    std::optional<int> driver;
    std::optional<int> mode;
    bool raw = false;
    bool force = false;
    bool info = false;
    std::vector<std::string> files;
};

[[noreturn]] void UsageError(const std::string& message) {
    std::cerr << "curveview-png: " << tools::Shown(message) << "\n"
              << "Try 'curveview-png --help' for more information.\n";
    std::exit(2);
}

int ParseNumber(const std::string& option, const std::string& text) {
    try {
        std::size_t used = 0;
        const int value = std::stoi(text, &used);
        if (used == text.size()) return value;
    } catch (const std::exception&) {
    }
    UsageError("option " + option + " wants a number, not '" + text + "'");
}

// Prints --help or --version and ends: 0, or 1 when standard output cannot take it.
[[noreturn]] void Print(const std::string& text) {
    if (std::string error = hosts::WriteStandardOutput(text); !error.empty()) {
        std::cerr << "curveview-png: " << error << "\n";
        std::exit(1);
    }
    std::exit(0);
}

Options Parse(int argc, char** argv) {
    Options o;
    enum : int { kSheet = 256, kColumns, kTile, kSize, kDriver, kMode, kRaw, kInfo, kVersion };
    static const option kLong[] = {
        {"output", required_argument, nullptr, 'o'}, {"sheet", required_argument, nullptr, kSheet},
        {"columns", required_argument, nullptr, kColumns}, {"tile", required_argument, nullptr, kTile},
        {"size", required_argument, nullptr, kSize}, {"driver", required_argument, nullptr, kDriver},
        {"mode", required_argument, nullptr, kMode}, {"raw", no_argument, nullptr, kRaw},
        {"force", no_argument, nullptr, 'f'}, {"info", no_argument, nullptr, kInfo},
        {"help", no_argument, nullptr, 'h'}, {"version", no_argument, nullptr, kVersion},
        {nullptr, 0, nullptr, 0},
    };
    // An option's name as the messages give it: its long name, or the letter typed.
    const auto nameOf = [](int value, bool typedShort) -> std::string {
        if (typedShort) return std::string("-") + static_cast<char>(value);
        for (const option* l = kLong; l->name; ++l)
            if (l->val == value) return std::string("--") + l->name;
        return std::string("-") + static_cast<char>(value);
    };
    opterr = 0; // the messages are ours
    for (;;) {
        const int c = getopt_long(argc, argv, ":o:fh", kLong, nullptr);
        if (c == -1) break;
        const std::string typed = argv[optind - 1] ? argv[optind - 1] : "";
        const bool typedShort = typed.size() >= 2 && typed[0] == '-' && typed[1] != '-';
        if (c == ':') UsageError("option " + nameOf(optopt, typedShort) + " wants a value");
        if (c == '?') {
            if (optopt && !typedShort) UsageError("option " + nameOf(optopt, false) + " takes no value");
            if (optopt)
                UsageError("unknown option '-" + std::string(1, static_cast<char>(optopt)) + "'");
            const std::string name = typed.substr(0, typed.find('='));
            std::string matches;
            for (const option* l = kLong; l->name; ++l)
                if (name.size() > 2 && std::string_view(l->name).starts_with(name.substr(2)))
                    matches += (matches.empty() ? "" : ", ") + std::string("--") + l->name;
            if (matches.find(',') != std::string::npos)
                UsageError("option '" + name + "' is ambiguous (" + matches + ")");
            UsageError("unknown option '" + typed + "'");
        }
        const std::string option = nameOf(c, typedShort);
        switch (c) {
        case 'o': o.output = optarg; break;
        case kSheet: o.sheet = optarg; break;
        case kColumns: o.columns = ParseNumber(option, optarg); break;
        case kTile: o.tile = ParseNumber(option, optarg); break;
        case kSize: o.size = ParseNumber(option, optarg); break;
        case kDriver: o.driver = ParseNumber(option, optarg); break;
        case kMode: o.mode = ParseNumber(option, optarg); break;
        case kRaw: o.raw = true; break;
        case 'f': o.force = true; break;
        case kInfo: o.info = true; break;
        case 'h': Print(kUsage);
        case kVersion: Print("curveview-png " CURVEVIEW_VERSION "\n");
        }
    }
    for (int i = optind; i < argc; ++i) o.files.emplace_back(argv[i]);
    if (o.driver.has_value() != o.mode.has_value()) UsageError("--driver and --mode go together");
    if (o.files.empty()) UsageError("no drawing file given");
    if (o.sheet) {
        if (o.sheet->empty()) UsageError("--sheet wants a file name");
        if (o.raw) UsageError("--sheet and --raw do not go together");
        if (o.size) UsageError("--sheet and --size do not go together");
        if (o.columns && *o.columns < 1) UsageError("--columns wants at least 1");
        if (o.tile && (*o.tile < 32 || *o.tile > 4096)) UsageError("--tile wants 32 to 4096");
        if (static_cast<long long>(o.columns.value_or(kDefaultColumns)) *
                o.tile.value_or(kDefaultTile) >
            kWidestSheet)
            UsageError("a sheet of more than 32,768 pixels across");
    } else if (o.columns || o.tile) {
        UsageError(std::string(o.columns ? "--columns" : "--tile") + " goes with --sheet");
    }
    if (o.size) {
        if (*o.size < 1 || *o.size > kLargestSize) UsageError("--size wants 1 to 16384");
        if (o.raw || o.info) UsageError("--size goes with neither --raw nor --info");
        if (o.files.size() != 2) UsageError("--size wants one drawing and one picture, IN OUT");
    }
    return o;
}

// A failure of one file: its reason, for one line on standard error.
struct Failure {
    std::string reason; // raw: escaped once, where it is written
};

// One drawing to do: a file given, or a name in a name-list file.
struct Entry {
    std::string file;   // as messages name it
    std::string name;   // the DOS name, whose last two characters give the driver and mode
    std::string label;  // code page 437, beneath its tile on a sheet
    std::string folder; // for a name from a list: the list's folder, where it is looked for
    bool fromList = false;
    std::string failure; // set when the list itself could not be read
};

// A name from the command line in the PC's font: a character it lacks shows as "?".
std::string Cp437Label(std::string_view utf8) {
    std::string out;
    while (!utf8.empty()) {
        const pc::Utf8Step step = pc::DecodeUtf8(utf8);
        const std::size_t used = std::max<std::size_t>(step.length, 1);
        const auto b = step.ch ? pc::UnicodeToCp437(*step.ch) : std::nullopt;
        out.push_back(b && *b >= 0x20 ? static_cast<char>(*b) : '?');
        utf8.remove_prefix(std::min(used, utf8.size()));
    }
    return out;
}

Entry FileEntry(const std::string& file) {
    Entry e;
    e.file = file;
    const std::string base = fs::path(file).filename().string();
    // A long name is seen through its alias, as the viewer sees it.
    e.name = tools::DosNameOf(base);
    e.label = Cp437Label(base);
    return e;
}

// The files given; on a sheet, a name-list file stands for the names it holds.
std::vector<Entry> Entries(const Options& o) {
    std::vector<Entry> entries;
    for (const std::string& file : o.files) {
        const std::string name = fs::path(file).filename().string();
        if (!o.sheet || !drawing::IsNameList(name)) {
            entries.push_back(FileEntry(file));
            continue;
        }
        std::vector<std::string> names;
        try {
            names = tools::ReadNameList(file);
        } catch (const std::runtime_error& e) {
            Entry failed = FileEntry(file);
            failed.failure = e.what();
            entries.push_back(std::move(failed));
            continue;
        }
        const std::string folder = fs::path(file).parent_path().string();
        for (const std::string& listed : names) {
            Entry e;
            // The list's bytes are the PC's own characters.
            e.label = listed.empty() ? "(an empty line)" : listed;
            e.file = file + ": " + e.label;
            e.name = listed;
            e.folder = folder;
            e.fromList = true;
            entries.push_back(std::move(e));
        }
    }
    return entries;
}

// The drawing's bytes, the file opened once and looked at through its descriptor: a
// FIFO or a device put under its name is never opened, so nothing can block.
std::vector<std::uint8_t> ReadDrawingFile(const std::string& path) {
    int fd = -1;
    try {
        fd = tools::OpenOrdinaryFile(path);
    } catch (const std::runtime_error& e) {
        throw Failure{e.what()};
    }
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        throw Failure{std::string("cannot read its size: ") + std::strerror(errno)};
    const auto size = static_cast<std::uintmax_t>(st.st_size);
    // The viewer reads a drawing into one block of at most 65,535 bytes.
    if (size > kLargestDrawing)
        throw Failure{"larger than 65,535 bytes (" + std::to_string(size) +
                      "), more than the viewer reads"};
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::read(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) throw Failure{std::string("cannot read it: ") + std::strerror(errno)};
        if (n == 0) throw Failure{"cannot read it whole"};
        done += static_cast<std::size_t>(n);
    }
    return bytes;
}

struct Drawing {
    std::vector<std::uint8_t> bytes;
    int driver = 0;
    int mode = 0;
};

// The file's driver and mode, then its bytes, or the Failure that says why there are
// none; the driver and mode are in `d` once the name has given them.
void Load(const Options& o, const Entry& e, Drawing& d) {
    if (!e.failure.empty()) throw Failure{e.failure};
    d.driver = o.driver ? *o.driver : drawing::DriverFromName(e.name);
    d.mode = o.mode ? *o.mode : drawing::ModeFromName(e.name);
    if (!gfx::Detectable(d.driver))
        throw Failure{"driver " + std::to_string(d.driver) + (o.driver ? "" : " from its name") +
                      " has no adapter the viewer shows"};
    std::string path = e.file;
    if (e.fromList) {
        try {
            path = tools::FindInFolder(e.folder, e.name);
        } catch (const std::runtime_error& error) {
            throw Failure{error.what()};
        }
    }
    d.bytes = ReadDrawingFile(path);
}

// The adapter and mode as a sheet shows them, "" for a mode no adapter has: the one
// place that reads their facts.
std::string ModeLine(int driver, int mode) {
    const auto info = gfx::ModeOf(driver, mode);
    if (!info) return "";
    return graphics::AdapterName(static_cast<std::int16_t>(driver)) + " mode " +
           std::to_string(mode) + ", " + std::to_string(info->width) + " x " +
           std::to_string(info->height);
}

void PrintInfo(const std::string& file, std::span<const std::uint8_t> bytes, int driver, int mode) {
    const gfx::ModeInfo* screen = gfx::ModeOf(driver, mode);
    if (!screen)
        throw Failure{"no such mode on this adapter (driver " + std::to_string(driver) + ", mode " +
                      std::to_string(mode) + ")"};
    const auto header = drawing::ReadHeader(bytes, screen->family);
    if (!header) throw Failure{"shorter than its 4-byte header"};
    std::cout << tools::Shown(file) << ": " << header->width << " x " << header->height << ", "
              << drawing::FamilyName(screen->family) << ", needs " << header->bytesNeeded
              << " bytes, has " << bytes.size() << "\n";
}

// A picture may go where there is nothing, or, with `replace`, over an ordinary file
// or a link (renaming replaces the link itself). A folder, a device or a pipe is never
// replaced.
void CheckTarget(const fs::path& target, bool replace) {
    std::error_code ec;
    const auto status = fs::symlink_status(target, ec);
    if (!fs::exists(status)) return;
    if (!fs::is_regular_file(status) && !fs::is_symlink(status))
        throw Failure{target.string() + " is not an ordinary file: left alone"};
    if (!replace) throw Failure{target.string() + " exists (use --force to overwrite it)"};
}

void Export(const Options& o, const std::string& file, std::span<const std::uint8_t> bytes,
            int driver, int mode) {
    const fs::path target = o.output / (fs::path(file).filename().string() + ".png");
    CheckTarget(target, o.force);
    std::string why;
    const auto rendered = tools::RenderDrawing(bytes, driver, mode, why);
    if (!rendered) throw Failure{why};
    std::vector<std::uint8_t> png;
    if (o.raw) {
        png = render::EncodePalettePng(rendered->indices, rendered->width, rendered->height,
                                       rendered->palette, render::Effort::Small);
    } else {
        // Each pixel as tall as the mode's screen showed it, so a circle stays round.
        const int shownHeight =
            std::max(1, static_cast<int>(rendered->height * rendered->pixelAspect + 0.5));
        png = render::EncodeScreenPng(rendered->indices, rendered->width, rendered->height,
                                      rendered->palette, shownHeight);
    }
    try {
        render::WriteFile(target.string(), png);
    } catch (const std::exception& e) {
        throw Failure{e.what()};
    }
}

void Report(const std::string& file, const std::string& reason) {
    std::cerr << "curveview-png: " << tools::Shown(file) << ": " << tools::Shown(reason) << "\n";
}

// A thumbnail goes into OUT whole. An empty ordinary file there is one a file manager
// made for it and reads through the descriptor it keeps (tumbler does): it is filled in
// place, and emptied again on a failure or a signal. Anything else there is replaced by
// a whole new file renamed over it.
void WriteThumbnail(const std::string& path, std::span<const std::uint8_t> bytes) {
    // Non-blocking: a pipe put there since the check fails instead of waiting.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NOFOLLOW | O_NONBLOCK);
    struct stat st {};
    if (fd < 0 || ::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size != 0) {
        if (fd >= 0) ::close(fd);
        try {
            render::WriteFile(path, bytes);
        } catch (const std::exception& e) {
            throw Failure{e.what()};
        }
        return;
    }
    auto fail = [&](int err) {
        if (::ftruncate(fd, 0) != 0) {
            // Nothing more can be done; the failure is reported all the same.
        }
        ::close(fd);
        throw Failure{"cannot write " + path + ": " + std::strerror(err)};
    };
    {
        const render::UnfinishedFile guard(fd);
        std::size_t done = 0;
        while (done < bytes.size()) {
            const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) fail(errno);
            done += static_cast<std::size_t>(n);
        }
    }
    if (::close(fd) != 0) throw Failure{"cannot write " + path + ": " + std::strerror(errno)};
}

// --size: one picture of the drawing at its display shape, its longer side `size` pixels.
int Thumbnail(const Options& o) {
    const Entry in = FileEntry(o.files[0]);
    const std::string target = (o.output / o.files[1]).string();
    try {
        CheckTarget(target, /*replace=*/true);
        Drawing d;
        Load(o, in, d);
        tools::DrawingRenderer renderer;
        std::string why;
        tools::Rendered size;
        const pc::Screen* screen = renderer.Show(d.bytes, d.driver, d.mode, why, &size);
        if (!screen) throw Failure{why};
        const double shown = size.height * size.pixelAspect;
        const int n = *o.size;
        int w = n, h = n;
        if (size.width >= shown)
            h = std::max(1, static_cast<int>(std::lround(n * shown / size.width)));
        else
            w = std::max(1, static_cast<int>(std::lround(n * size.width / shown)));
        std::vector<std::uint8_t> indices(static_cast<std::size_t>(w) *
                                          static_cast<std::size_t>(h));
        std::array<std::uint8_t, 16> same{};
        for (std::size_t i = 0; i < same.size(); ++i)
            same[i] = static_cast<std::uint8_t>(i);
        tools::Resample(screen->pixels.data(), size.width, size.height,
                        static_cast<std::size_t>(screen->width), indices.data(), w, h,
                        static_cast<std::size_t>(w), same);
        // Level 7, not 8: a thumbnail is read once, and 8 doubles its deflate for some 5-9 %
        // fewer bytes (about 90 of 1,100).
        WriteThumbnail(target, render::EncodePalettePng(indices, w, h, size.palette,
                                                        render::Effort::Quick));
    } catch (const Failure& f) {
        Report(in.file, f.reason);
        return 1;
    } catch (const std::bad_alloc&) {
        throw;
    } catch (const std::exception& e) {
        Report(in.file, e.what());
        return 1;
    }
    return 0;
}

// --sheet: one picture of every drawing; a drawing that cannot be drawn gets a tile
// that says why, and the sheet is written all the same.
int Sheet(const Options& o) {
    const fs::path target = o.output / *o.sheet;
    try {
        CheckTarget(target, o.force);
    } catch (const Failure& f) {
        std::cerr << "curveview-png: " << tools::Shown(f.reason) << "\n";
        return 1;
    }
    const std::vector<Entry> entries = Entries(o);
    int failed = 0;
    try {
        tools::DrawingRenderer renderer;
        tools::SheetWriter sheet(target.string(), entries.size(),
                                 o.columns.value_or(kDefaultColumns), o.tile.value_or(kDefaultTile),
                                 renderer);
        for (const Entry& e : entries) {
            tools::Tile tile;
            tile.name = e.label;
            Drawing d;
            try {
                Load(o, e, d);
                tile.screen = renderer.Show(d.bytes, d.driver, d.mode, tile.why);
                if (!tile.screen) throw Failure{tile.why};
            } catch (const Failure& f) {
                Report(e.file, f.reason);
                tile.screen = nullptr;
                tile.why = f.reason;
                ++failed;
            }
            tile.mode = ModeLine(d.driver, d.mode);
            sheet.Add(tile);
        }
        sheet.Finish();
    } catch (const std::bad_alloc&) {
        throw;
    } catch (const std::exception& e) {
        std::cerr << "curveview-png: " << tools::Shown(target.string()) << ": "
                  << tools::Shown(e.what()) << "\n";
        return 1;
    }
    return failed ? 1 : 0;
}

int Run(int argc, char** argv) {
    const Options o = Parse(argc, argv);
    if (!o.info) {
        std::error_code ec;
        if (!fs::is_directory(o.output, ec)) {
            std::cerr << "curveview-png: " << tools::Shown(o.output.string()) << ": no such folder\n";
            return 2;
        }
    }
    if (o.size) return Thumbnail(o);
    if (o.sheet && !o.info) return Sheet(o);
    int failed = 0;
    for (const Entry& e : Entries(o)) {
        try {
            Drawing d;
            Load(o, e, d);
            if (o.info) {
                PrintInfo(e.file, d.bytes, d.driver, d.mode);
            } else {
                Export(o, e.file, d.bytes, d.driver, d.mode);
            }
        } catch (const Failure& f) {
            Report(e.file, f.reason);
            ++failed;
        }
    }
    if (std::string error = hosts::WriteStandardOutput(""); !error.empty()) {
        std::cerr << "curveview-png: " << error << "\n";
        return 1;
    }
    return failed ? 1 : 0;
}

} // namespace

int main(int argc, char** argv) {
    if (!hosts::KeepStandardStreams()) return 1;
    render::UndoUnfinishedFilesOnSignals();
    try {
        return Run(argc, argv);
    } catch (const std::bad_alloc&) {
        // Anywhere: the files half made are gone with their writers.
        std::cerr << "curveview-png: out of memory\n";
    }
    return 1;
}
