#pragma once
// curveview-png's command line: its options, their checks, and its help.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace png_tool {

enum class Format { Text, Csv, Jsonl };

struct Options {
    std::filesystem::path output = ".";
    std::optional<std::string> sheet;
    std::optional<int> columns;
    std::optional<int> tile;
    std::optional<int> size;
    std::optional<int> driver;
    std::optional<int> mode;
    std::optional<std::string> filesFrom;
    Format format = Format::Text;
    bool formatGiven = false;
    int jobs = 0; // 0: as many as the processors this process may run on
    bool raw = false;
    bool force = false;
    bool info = false;
    bool recursive = false;
    bool nulSeparated = false;
    std::vector<std::string> files;
};

constexpr int kDefaultColumns = 4;
constexpr int kDefaultTile = 320;

// The options and operands, checked; a usage error, --help and --version end here.
Options ParseOptions(int argc, char** argv);

// A usage error: its line, the line that points at --help, and status 2.
[[noreturn]] void UsageError(const std::string& message);

// The processors this process may run on, at least 1.
int Processors();

} // namespace png_tool
