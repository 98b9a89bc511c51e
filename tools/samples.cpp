// curveview-samples: writes the sample drawings into a folder, with a name-list file.
#include "tools/common/samples.h"
#include "platform/base/descriptors.h"
#include "platform/cli/options.h"
#include "platform/hosts/shared/std_streams.h"
#include "platform/machine/program_end.h"
#include "platform/render/png.h"
#include "platform/render/png_unfinished.h"
#include "tools/common/escaped.h"
#include "tools/common/sha256.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <iostream>
#include <map>
#include <new>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<std::uint8_t>;

// The record of the files this tool wrote in a folder, so that it overwrites only its
// own and only while they hold what it wrote.
constexpr const char* kRecordName = ".curveview-samples";
constexpr const char* kRecordHeading =
    "# curveview-samples: the files it wrote here (size in bytes, SHA-256, name)\n";
// Far more than the record of every sample; a larger file is none of ours.
constexpr off_t kLargestRecord = 1 << 20;

struct Stamp {
    std::uint64_t size = 0;
    std::string sha256;
    bool operator==(const Stamp&) const = default;
    auto operator<=>(const Stamp&) const = default;
};

Stamp StampOf(std::span<const std::uint8_t> bytes) {
    return {bytes.size(), tools::Sha256Hex(bytes)};
}

// Per name, what it was written with. A name with no stamp comes from an older version
// that kept names only: that file's contents are unknown. While files are being
// replaced a name has both its old and its new stamp, so that the record left by a
// run that stopped halfway (a full disk) still knows every file, whichever it holds.
using Record = std::map<std::string, std::set<Stamp>>;

std::string Error(const std::string& what, int err) {
    return what + ": " + std::strerror(err);
}

// A file's bytes, read only when it is an ordinary file (never a FIFO or a device,
// whose open or read may hang or act) of at most `limit` bytes; nullopt otherwise.
std::optional<Bytes> ReadOrdinary(const fs::path& path, off_t limit, bool& ordinary) {
    ordinary = false;
    const pc::Fd fd(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (!fd.IsOpen()) return std::nullopt;
    struct stat st{};
    if (::fstat(fd.Get(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
    ordinary = true;
    if (st.st_size > limit) return std::nullopt;
    Bytes bytes(static_cast<std::size_t>(st.st_size));
    bytes.resize(pc::ReadAll(fd.Get(), bytes.data(), bytes.size()).size);
    return bytes;
}

// What lstat says of a path: 0 when there is nothing there.
mode_t KindOf(const fs::path& path) {
    struct stat st{};
    if (::lstat(path.c_str(), &st) != 0) {
        if (errno == ENOENT) return 0;
        throw std::runtime_error(Error("cannot look at " + path.string(), errno));
    }
    return st.st_mode & S_IFMT;
}

Record ReadRecord(const fs::path& path) {
    Record record;
    const mode_t kind = KindOf(path);
    if (kind == 0) return record;
    bool ordinary = false;
    const auto bytes =
        kind == S_IFREG ? ReadOrdinary(path, kLargestRecord, ordinary) : std::nullopt;
    if (!ordinary)
        throw std::runtime_error(path.string() + " is not an ordinary file: nothing made");
    if (!bytes)
        throw std::runtime_error(path.string() +
                                 " is too large to be this tool's record: nothing made");
    std::istringstream in(std::string(bytes->begin(), bytes->end()));
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        std::string first, hash, name;
        fields >> first >> hash >> name;
        if (hash.empty()) {
            record[first]; // an older version's line: the name alone
            continue;
        }
        std::uint64_t size = 0;
        try {
            size = std::stoull(first);
        } catch (const std::exception&) {
            continue;
        }
        if (!name.empty() && hash.size() == 64) record[name].insert({size, hash});
    }
    return record;
}

void WriteRecord(const fs::path& path, const Record& record) {
    std::string text = kRecordHeading;
    for (const auto& [name, stamps] : record) {
        if (stamps.empty()) text += name + "\n";
        for (const auto& s : stamps)
            text += std::to_string(s.size) + " " + s.sha256 + " " + name + "\n";
    }
    render::WriteFile(path.string(), Bytes(text.begin(), text.end()));
}

struct Target {
    std::string name;
    Bytes bytes;
    bool write = false;
};

// Whether the file at `path` may be replaced: nothing is there, or it holds what this
// tool wrote (by the record) or what it would write now. Says why not on stderr.
bool MayReplace(const fs::path& path, const Target& target, const Record& record) {
    const mode_t kind = KindOf(path);
    if (kind == 0) return true;
    const auto known = record.find(target.name);
    const Stamp wanted = StampOf(target.bytes);
    off_t limit = static_cast<off_t>(wanted.size);
    if (known != record.end())
        for (const auto& s : known->second)
            limit = std::max(limit, static_cast<off_t>(s.size));
    bool ordinary = false;
    const auto bytes = kind == S_IFREG ? ReadOrdinary(path, limit, ordinary) : std::nullopt;
    const char* why = nullptr;
    if (!ordinary) {
        why = "is not an ordinary file";
    } else if (bytes && *bytes == target.bytes) {
        return true;
    } else if (known == record.end()) {
        why = "exists and was not made here";
    } else if (bytes && known->second.count(StampOf(*bytes))) {
        return true;
    } else {
        why = "has changed since it was made here";
    }
    std::cerr << "curveview-samples: " << tools::Escaped(path.string()) << " " << why
              << ": left alone\n";
    return false;
}

int Usage(const std::string& fault) {
    std::cerr << "curveview-samples: " << fault << "\n" << cli::TryHelp("curveview-samples");
    return 2;
}

int Make(const fs::path& dir) {
    fs::create_directories(dir);
    const fs::path recordPath = dir / kRecordName;
    const Record old = ReadRecord(recordPath);

    std::vector<Target> targets;
    const auto samples = tools::MakeSamples();
    for (const auto& sample : samples)
        targets.push_back({sample.name, sample.image});
    const std::string list = tools::SampleNameList(samples);
    targets.push_back({"SERIE.FIL", Bytes(list.begin(), list.end())});

    bool allDone = true;
    // First the record of every file as it is and as it will be, then the files, then
    // the record of what they hold: a stop anywhere leaves every file known.
    Record during = old;
    for (auto& t : targets) {
        t.write = MayReplace(dir / t.name, t, old);
        allDone &= t.write;
        if (t.write) during[t.name].insert(StampOf(t.bytes));
    }
    if (during != old) WriteRecord(recordPath, during);

    Record after = old;
    for (const auto& t : targets) {
        if (!t.write) continue;
        try {
            render::WriteFile((dir / t.name).string(), t.bytes);
        } catch (const std::exception& e) {
            std::cerr << "curveview-samples: " << tools::Escaped(e.what()) << "\n";
            allDone = false;
            break;
        }
        after[t.name] = {StampOf(t.bytes)};
        // A list for scripts; on a terminal, shown safely.
        const std::string written = (dir / t.name).string();
        std::cout << (::isatty(STDOUT_FILENO) ? tools::Escaped(written) : written) << "\n";
    }
    if (after != during) WriteRecord(recordPath, after);
    return allDone ? 0 : 1;
}

// Prints --help or --version: 0, or 1 when standard output cannot take it.
int Print(const std::string& text) {
    if (std::string error = hosts::WriteStandardOutput(text); !error.empty()) {
        std::cerr << "curveview-samples: " << error << "\n";
        return 1;
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (!hosts::KeepStandardStreams()) return 1;
    render::UndoUnfinishedFilesOnSignals();
    enum : int { kHelp, kVersion };
    static const cli::Option kOptions[] = {
        {"--help", 'h', "", "show this help and exit", kHelp},
        {"--version", 0, "", "show the version and exit", kVersion},
    };
    cli::Parsed parsed;
    const std::span<const char* const> args(argv + 1, argc > 0 ? argc - 1 : 0);
    const std::string mistake = cli::Parse(kOptions, args, parsed);
    for (const cli::Given& g : parsed.options) {
        if (g.id == kHelp)
            return Print("Usage: curveview-samples [OPTION]... DIR\n"
                         "Makes DIR (and its parents) and fills it with sample drawings of\n"
                         "conics, cubics and quartics for every adapter and mode, and a\n"
                         "name-list file SERIE.FIL. A file is overwritten only while it holds\n"
                         "what this tool wrote there (recorded in DIR/.curveview-samples).\n"
                         "\n" +
                         cli::OptionsHelp(kOptions) +
                         "\n"
                         "Exit status: 0 all written, 1 some file left alone or not written,\n"
                         "2 usage error.\n");
        if (g.id == kVersion)
            return Print(cli::VersionText("curveview-samples", CURVEVIEW_VERSION));
    }
    if (!mistake.empty()) return Usage(mistake);
    const std::vector<std::string>& operands = parsed.operands;
    if (operands.empty()) return Usage("no folder named");
    if (operands.size() > 1)
        return Usage("one folder only, not " + cli::Quoted(operands[1]) + " too");
    try {
        const int made = Make(operands[0]);
        // The list of the files written is the tool's report: it must reach its reader.
        if (std::string error = hosts::WriteStandardOutput(""); !error.empty()) {
            std::cerr << "curveview-samples: " << error << "\n";
            return 1;
        }
        return made;
    } catch (const pc::ProgramEnd& end) {
        std::cerr << "curveview-samples: the graphics library failed: " << end.report << "\n";
    } catch (const std::bad_alloc&) {
        std::cerr << "curveview-samples: out of memory\n";
    } catch (const std::exception& e) {
        std::cerr << "curveview-samples: " << tools::Escaped(e.what()) << "\n";
    }
    return 1;
}
