// curveview-png: renders drawing files to PNG pictures as the viewer shows them, one
// each, as one contact sheet of them all, or as a thumbnail of one. The parts by job
// are in png/: the options, the path queue, the workers, export, info, sheet and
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

#include <filesystem>
#include <iostream>
#include <new>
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
    std::vector<std::string> operands = o.files;
    if (o.filesFrom) {
        try {
            for (std::string& name : NamesFrom(*o.filesFrom, o.nulSeparated))
                operands.push_back(std::move(name));
        } catch (const std::runtime_error& e) {
            std::cerr << "curveview-png: --files-from " << tools::Escaped(e.what()) << "\n";
            return 1;
        }
    }
    const Queue q = BuildQueue(o, operands);
    for (const std::string& problem : q.problems)
        std::cerr << "curveview-png: " << tools::Escaped(problem) << "\n";
    int status = q.problems.empty() ? 0 : 1;
    if (o.sheet && !o.info) return std::max(Sheet(o, q), status);
    if (!o.info && !MakeFolders(o, q)) status = 1;
    std::cout << InfoHeader(o.info ? o.format : Format::Text);
    const std::size_t failed = RunJobs(q.entries.size(), o.jobs, [&](std::size_t i) {
        return o.info ? InfoOne(o, q.entries[i]) : ExportOne(o, q.entries[i]);
    });
    if (std::string error = hosts::WriteStandardOutput(""); !error.empty()) {
        std::cerr << "curveview-png: " << error << "\n";
        return 1;
    }
    return failed ? 1 : status;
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
