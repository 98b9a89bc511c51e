/*
 * Turns one drawing into one PNG file and reports the outcome as a JobResult. ExportOne loads the
 * drawing, checks the target, renders, encodes and writes, in that order, so a refused target
 * costs no rendering. Failures of a single drawing become a report line, and the run can go on.
 */
#include "tools/png/export.h"

#include "platform/render/png.h"
#include "tools/common/escaped.h"
#include "tools/common/render_drawing.h"
#include "tools/png/load.h"

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <new>

namespace fs = std::filesystem;

namespace png_tool {

void CheckTarget(const std::string& target, bool replace) {
    std::error_code ec;
    // The link itself is examined, not what it points to, so a dangling link still counts as
    // existing and needs `replace`.
    const auto status = fs::symlink_status(target, ec);
    if (!fs::exists(status)) return;
    if (!fs::is_regular_file(status) && !fs::is_symlink(status))
        throw Failure{target + " is not an ordinary file: left alone"};
    if (!replace) throw Failure{target + " exists (use --force to overwrite it)"};
}

JobResult ExportOne(const Options& o, const Entry& e) {
    try {
        Drawing d;
        Load(o, e, d);
        const std::string target = (o.output / e.picture).string();
        CheckTarget(target, o.force);
        std::string why;
        const auto rendered = tools::RenderDrawing(d.bytes, d.driver, d.mode, why);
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
        render::WriteFile(target, png);
    } catch (const Failure& f) {
        return {true, "", ReportLine(e.file, f.reason)};
    } catch (const std::bad_alloc&) {
        // bad_alloc is also a std::exception: without this clause the handler below would report
        // it as one drawing's failure instead of letting it end the run.
        throw;
    } catch (const std::exception& error) {
        // The encoder's library that cannot be loaded, a write that fails: one line.
        return {true, "", ReportLine(e.file, error.what())};
    }
    return {};
}

std::string MakeFolder(const Options& o, const std::string& folder) {
    std::error_code ec;
    const fs::path path = o.output / folder;
    fs::create_directories(path, ec);
    // The folder's presence decides, not the call's result, so one that already existed is fine.
    // An empty `folder` stands for the output folder itself.
    if (fs::is_directory(path)) return "";
    return path.string() + ": cannot make the folder" + (ec ? ": " + ec.message() : std::string());
}

} // namespace png_tool
