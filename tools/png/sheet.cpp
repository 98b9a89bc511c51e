/*
 * Draws the queued entries one after another as tiles of a single picture. The target is checked
 * before any drawing is loaded. Each entry is then loaded, shown by one shared renderer and added
 * with its label and mode line. A Failure stays within its tile, while other exceptions end the
 * sheet.
 */
#include "tools/png/sheet.h"

#include "graphics/compat.h"
#include "platform/gfx/adapters.h"
#include "tools/common/escaped.h"
#include "tools/common/render_drawing.h"
#include "tools/common/sheet.h"
#include "tools/png/export.h"
#include "tools/png/load.h"
#include "tools/png/progress.h"

#include <iostream>
#include <new>

namespace png_tool {

namespace {

// The adapter and mode as a sheet shows them, "" for a mode no adapter has: the one
// place that reads their facts.
std::string ModeLine(int driver, int mode) {
    const auto info = gfx::ModeOf(driver, mode);
    if (!info) return "";
    return graphics::AdapterName(static_cast<std::int16_t>(driver)) + " mode " +
           std::to_string(mode) + ", " + std::to_string(info->width) + " x " +
           std::to_string(info->height);
}

} // namespace

int Sheet(const Options& o, const Queue& q) {
    const std::string target = (o.output / *o.sheet).string();
    try {
        CheckTarget(target, o.force);
    } catch (const Failure& f) {
        std::cerr << "curveview-png: " << tools::Escaped(f.reason) << "\n";
        return 1;
    }
    int failed = 0;
    try {
        tools::DrawingRenderer renderer;
        tools::SheetWriter sheet(target, q.entries.size(), o.columns.value_or(kDefaultColumns),
                                 o.tile.value_or(kDefaultTile), renderer);
        Progress progress(q.entries.size());
        for (const Entry& e : q.entries) {
            tools::Tile tile;
            tile.name = e.label;
            // Declared outside the inner try because the mode line reads its driver and mode after
            // a failure too.
            Drawing d;
            try {
                Load(o, e, d);
                tile.screen = renderer.Show(d.bytes, d.driver, d.mode, tile.why);
                // Show() gives its reason in tile.why; throwing it sends a drawing that loaded but
                // cannot be shown down the same path as one that did not load.
                if (!tile.screen) throw Failure{tile.why};
            } catch (const Failure& f) {
                progress.Wipe();
                std::cerr << ReportLine(e.file, f.reason);
                tile.screen = nullptr;
                tile.why = f.reason;
                ++failed;
            }
            tile.mode = ModeLine(d.driver, d.mode);
            sheet.Add(tile);
            progress.Done(tile.screen == nullptr);
        }
        sheet.Finish();
    } catch (const std::bad_alloc&) {
        // Passed on to the caller; this handler stands first because the next one would catch it
        // too.
        throw;
    } catch (const std::exception& e) {
        // The progress object is destroyed as the try block is left, so its line is already wiped
        // when this is written.
        std::cerr << "curveview-png: " << tools::Escaped(target) << ": " << tools::Escaped(e.what())
                  << "\n";
        return 1;
    }
    return failed ? 1 : 0;
}

} // namespace png_tool
