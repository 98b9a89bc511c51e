// curveview-png: renders drawing files to PNG pictures as the viewer shows them.
#include "platform/render/png.h"
#include "drawing/image.h"
#include "drawing/names.h"
#include "platform/render/render.h"
#include "tools/common/render_drawing.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr std::uintmax_t kLargestDrawing = 65535;

const char* const kUsage =
    "Usage: curveview-png [options] FILE...\n"
    "Renders drawing files as the viewer shows them, one PNG per file, named after\n"
    "the file with \".png\" appended.\n"
    "\n"
    "  -o, --output DIR   write the pictures into DIR (default: the current folder)\n"
    "      --driver D     the drawing's driver, for a name that does not say it\n"
    "      --mode M       the drawing's mode, for a name that does not say it\n"
    "      --raw          one PNG pixel per drawing pixel, as a palette PNG whose\n"
    "                     index is the colour number\n"
    "  -f, --force        overwrite existing pictures\n"
    "      --info         print each file's size and layout; write nothing\n"
    "  -h, --help         show this help\n"
    "      --version      show the version\n"
    "\n"
    "Exit status: 0 when every file was done, 1 when some failed, 2 for a usage error.\n";

struct Options {
    fs::path output = ".";
    std::optional<int> driver;
    std::optional<int> mode;
    bool raw = false;
    bool force = false;
    bool info = false;
    std::vector<std::string> files;
};

[[noreturn]] void UsageError(const std::string& message) {
    std::cerr << "curveview-png: " << message << "\n"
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

Options Parse(int argc, char** argv) {
    Options o;
    bool filesOnly = false;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        auto value = [&](const std::string& name) -> std::string {
            if (i + 1 >= argc) UsageError("option " + name + " wants a value");
            return argv[++i];
        };
        if (filesOnly || a.empty() || a[0] != '-' || a == "-") {
            o.files.push_back(a);
        } else if (a == "--") {
            filesOnly = true;
        } else if (a == "-o" || a == "--output") {
            o.output = value(a);
        } else if (a.rfind("--output=", 0) == 0) {
            o.output = a.substr(9);
        } else if (a == "--driver") {
            o.driver = ParseNumber(a, value(a));
        } else if (a == "--mode") {
            o.mode = ParseNumber(a, value(a));
        } else if (a == "--raw") {
            o.raw = true;
        } else if (a == "-f" || a == "--force") {
            o.force = true;
        } else if (a == "--info") {
            o.info = true;
        } else if (a == "-h" || a == "--help") {
            std::cout << kUsage;
            std::exit(0);
        } else if (a == "--version") {
            std::cout << "curveview-png " CURVEVIEW_VERSION "\n";
            std::exit(0);
        } else {
            UsageError("unknown option '" + a + "'");
        }
    }
    if (o.driver.has_value() != o.mode.has_value()) UsageError("--driver and --mode go together");
    if (o.files.empty()) UsageError("no drawing file given");
    return o;
}

// A file's name as it may be shown on a terminal: control and non-ASCII bytes as \xNN.
std::string Shown(const std::string& name) {
    std::string out;
    for (const char c : name) {
        const auto b = static_cast<unsigned char>(c);
        if (b >= 0x20 && b < 0x7F && b != '\\') {
            out.push_back(c);
        } else {
            char hex[5];
            std::snprintf(hex, sizeof hex, "\\x%02X", b);
            out += hex;
        }
    }
    return out;
}

// A failure of one file: its reason, for one line on standard error.
struct Failure {
    std::string reason;
};

std::vector<std::uint8_t> ReadDrawingFile(const std::string& path) {
    std::error_code ec;
    const auto status = fs::status(path, ec);
    if (ec || !fs::exists(status)) throw Failure{"no such file"};
    if (!fs::is_regular_file(status)) throw Failure{"not an ordinary file"};
    const auto size = fs::file_size(path, ec);
    if (ec) throw Failure{"cannot read its size: " + ec.message()};
    // The viewer reads a drawing into one block of at most 65,535 bytes.
    if (size > kLargestDrawing)
        throw Failure{"larger than 65,535 bytes (" + std::to_string(size) +
                      "), more than the viewer reads"};
    std::ifstream in(path, std::ios::binary);
    if (!in) throw Failure{std::string("cannot open it: ") + std::strerror(errno)};
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (in.gcount() != static_cast<std::streamsize>(bytes.size()))
        throw Failure{"cannot read it whole"};
    return bytes;
}

void PrintInfo(const std::string& file, std::span<const std::uint8_t> bytes, int driver, int mode) {
    const auto family = drawing::FamilyOf(driver, mode);
    if (!family)
        throw Failure{"no such mode on this adapter (driver " + std::to_string(driver) + ", mode " +
                      std::to_string(mode) + ")"};
    const auto header = drawing::ReadHeader(bytes, *family);
    if (!header) throw Failure{"shorter than its 4-byte header"};
    std::cout << Shown(file) << ": " << header->width << " x " << header->height << ", "
              << drawing::FamilyName(*family) << ", needs " << header->bytesNeeded << " bytes, has "
              << bytes.size() << "\n";
}

void Export(const Options& o, const std::string& file, std::span<const std::uint8_t> bytes,
            int driver, int mode) {
    const fs::path target = o.output / (fs::path(file).filename().string() + ".png");
    std::error_code ec;
    if (!o.force && fs::exists(fs::symlink_status(target, ec)))
        throw Failure{Shown(target.string()) + " exists (use --force to overwrite it)"};
    std::string why;
    const auto rendered = tools::RenderDrawing(bytes, driver, mode, why);
    if (!rendered) throw Failure{why};
    std::vector<std::uint8_t> png;
    if (o.raw) {
        png = render::EncodePalettePng(rendered->indices, rendered->width, rendered->height,
                                       rendered->palette);
    } else {
        // Each pixel as tall as the mode's screen showed it, so a circle stays round.
        const render::Shape shape = render::ShapeOf(rendered->screenWidth, rendered->screenHeight);
        const int shownHeight =
            std::max(1, static_cast<int>(rendered->height * shape.pixelAspect + 0.5));
        png = render::EncodeScreenPng(rendered->indices, rendered->width, rendered->height,
                                      rendered->palette, shownHeight);
    }
    try {
        render::WriteFile(target.string(), png);
    } catch (const std::exception& e) {
        throw Failure{e.what()};
    }
}

} // namespace

int main(int argc, char** argv) {
    const Options o = Parse(argc, argv);
    if (!o.info) {
        std::error_code ec;
        if (!fs::is_directory(o.output, ec)) {
            std::cerr << "curveview-png: " << o.output.string() << ": no such folder\n";
            return 2;
        }
    }
    int failed = 0;
    for (const std::string& file : o.files) {
        try {
            const std::string name = fs::path(file).filename().string();
            const int driver = o.driver ? *o.driver : drawing::DriverFromName(name);
            const int mode = o.mode ? *o.mode : drawing::ModeFromName(name);
            if (driver == 0 || driver == 6 || driver == 8 || driver > 10 || driver < 0)
                throw Failure{"driver " + std::to_string(driver) +
                              (o.driver ? "" : " from its name") +
                              " has no adapter the viewer shows"};
            const std::vector<std::uint8_t> bytes = ReadDrawingFile(file);
            if (o.info) {
                PrintInfo(file, bytes, driver, mode);
            } else {
                Export(o, file, bytes, driver, mode);
            }
        } catch (const Failure& f) {
            std::cerr << "curveview-png: " << Shown(file) << ": " << f.reason << "\n";
            ++failed;
        }
    }
    return failed ? 1 : 0;
}
