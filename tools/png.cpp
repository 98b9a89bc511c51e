// curveview-png: renders drawing files to PNG pictures as the viewer shows them, one
// each, as one contact sheet of them all, or as a thumbnail of one. The parts by job
// are in png/: the options, the walk, the workers, export, info, sheet and
// thumbnail.
#include "platform/hosts/shared/std_streams.h"
#include "platform/render/png_unfinished.h"
#include "tools/common/escaped.h"
#include "tools/png/export.h"
#include "tools/png/info.h"
#include "tools/png/jobs.h"
#include "tools/png/options.h"
#include "tools/png/path_queue.h"
#include "tools/png/sheet.h"
#include "tools/png/thumbnail.h"

#include <deque>
#include <filesystem>
#include <iostream>
#include <memory>
#include <new>
#include <optional>
#include <stdexcept>

namespace fs = std::filesystem;
using namespace png_tool;

namespace {

// The output folder, made when it is not there: false with a line when it cannot be.
bool OutputFolder(const fs::path& output) {
    std::error_code ec;
    fs::create_directories(output, ec);
    if (fs::is_directory(output)) return true;
    std::cerr << "curveview-png: " << tools::Escaped(output.string()) << ": cannot make the folder"
              << (ec ? ": " + ec.message() : std::string()) << "\n";
    return false;
}

int Run(int argc, char** argv) {
    Options o = ParseOptions(argc, argv);
    if (!o.info && !OutputFolder(o.output)) return 2;
    if (o.size) return Thumbnail(o);
    std::unique_ptr<NameReader> listed;
    if (o.filesFrom) {
        try {
            listed = std::make_unique<NameReader>(*o.filesFrom, o.nulSeparated);
        } catch (const std::runtime_error& e) {
            std::cerr << "curveview-png: --files-from " << tools::Escaped(e.what()) << "\n";
            return 1;
        }
    }
    Walk walk(o, o.files, std::move(listed));
    const auto line = [](const std::string& raw) {
        return "curveview-png: " + tools::Escaped(raw) + "\n";
    };
    if (o.sheet && !o.info) {
        // A sheet's size is in its first bytes: all of its drawings are found first.
        const Queue q = WholeQueue(walk);
        for (const std::string& problem : q.problems)
            std::cerr << line(problem);
        return std::max(Sheet(o, q), q.problems.empty() ? 0 : 1);
    }
    std::cout << InfoHeader(o.info ? o.format : Format::Text);
    // The drawings as the walk finds them; the folders they go into made on the way,
    // once each as the walk comes to them.
    std::optional<std::string> folderMade;
    const Source source = [&](std::deque<Task>& tasks) {
        Item item;
        if (!walk.Next(item)) return false;
        if (!item.problem.empty()) {
            tasks.push_back({"", JobResult{true, "", line(item.problem)}});
            return true;
        }
        if (!o.info) {
            std::string folder = fs::path(item.entry.picture).parent_path().string();
            if (folder != folderMade) {
                if (const std::string why = MakeFolder(o, folder); !why.empty())
                    tasks.push_back({"", JobResult{true, "", line(why)}});
                folderMade = std::move(folder);
            }
        }
        tasks.push_back({Packed(item.entry), std::nullopt});
        return true;
    };
    const std::size_t failed = RunJobs(source, o.jobs, [&](const std::string& input) {
        const Entry e = Unpacked(input);
        return o.info ? InfoOne(o, e) : ExportOne(o, e);
    });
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
