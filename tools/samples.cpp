// curveview-samples: writes the sample drawings into a folder, with a name-list file.
#include "tools/common/samples.h"
#include "platform/machine/program_end.h"
#include "platform/render/png.h"

#include <filesystem>
#include <fstream>
#include <iostream>
#include <set>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The list of files this tool made in a folder, so it overwrites only its own.
constexpr const char* kManifest = ".curveview-samples";

std::set<std::string> ReadManifest(const fs::path& dir) {
    std::set<std::string> names;
    std::ifstream in(dir / kManifest);
    for (std::string line; std::getline(in, line);)
        if (!line.empty()) names.insert(line);
    return names;
}

void WriteBytes(const fs::path& path, std::span<const std::uint8_t> bytes) {
    render::WriteFile(path.string(), bytes);
}

// Writes one file unless a file of that name is somebody else's.
bool Save(const fs::path& dir, const std::string& name, std::span<const std::uint8_t> bytes,
          const std::set<std::string>& ours, std::set<std::string>& written) {
    std::error_code ec;
    const fs::path path = dir / name;
    if (fs::exists(fs::symlink_status(path, ec)) && !ours.count(name)) {
        std::cerr << "curveview-samples: " << path.string()
                  << " exists and was not made here: left alone\n";
        return false;
    }
    WriteBytes(path, bytes);
    written.insert(name);
    std::cout << path.string() << "\n";
    return true;
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 2 && (std::string(argv[1]) == "-h" || std::string(argv[1]) == "--help")) {
        std::cout << "Usage: curveview-samples DIR\n"
                     "Makes DIR (and its parents) and fills it with sample drawings of\n"
                     "conics, cubics and quartics for every adapter and mode, and a\n"
                     "name-list file SERIE.FIL. Only files it made itself are overwritten.\n";
        return 0;
    }
    if (argc == 2 && std::string(argv[1]) == "--version") {
        std::cout << "curveview-samples " CURVEVIEW_VERSION "\n";
        return 0;
    }
    if (argc != 2) {
        std::cerr << "Usage: curveview-samples DIR\n";
        return 2;
    }
    const fs::path dir = argv[1];
    try {
        fs::create_directories(dir);
        const std::set<std::string> ours = ReadManifest(dir);
        std::set<std::string> written;
        bool allDone = true;

        const auto samples = tools::MakeSamples();
        for (const auto& sample : samples)
            allDone &= Save(dir, sample.name, sample.image, ours, written);
        const std::string list = tools::SampleNameList(samples);
        const std::vector<std::uint8_t> listBytes(list.begin(), list.end());
        allDone &= Save(dir, "SERIE.FIL", listBytes, ours, written);

        std::string manifest;
        for (const auto& n : written)
            manifest += n + "\n";
        for (const auto& n : ours)
            if (!written.count(n)) manifest += n + "\n";
        const std::vector<std::uint8_t> manifestBytes(manifest.begin(), manifest.end());
        WriteBytes(dir / kManifest, manifestBytes);
        return allDone ? 0 : 1;
    } catch (const pc::ProgramEnd& end) {
        std::cerr << "curveview-samples: the graphics library failed: " << end.report << "\n";
    } catch (const std::exception& e) {
        std::cerr << "curveview-samples: " << e.what() << "\n";
    }
    return 1;
}
