// The viewer's entry in the web page: the program on the web host, run after run as
// the page asks, each run in the folder the page names (the sample drawings first).
#include "app/viewer.h"
#include "graphics/adapter.h"
#include "platform/gfx/adapters.h"
#include "platform/hosts/web/web.h"
#include "platform/machine/cp437.h"
#include "platform/machine/machine.h"

#include <emscripten.h>
#include <unistd.h>

#include <exception>
#include <string>

// clang-format off
EM_JS(void, cv_failed, (const char* why), {
    Module.cvPage.failed(UTF8ToString(why));
});
// clang-format on

namespace {

// The graphics screen in words: the drawing on it, and the adapter and mode it was
// made on (the mode in force: a drawing is shown in the mode its name gives).
std::string DescribeDrawing() {
    const std::string& name = app::Viewer().ShownDrawing;
    const auto& g = graphics::Graphics();
    const gfx::AdapterInfo* adapter = gfx::AdapterOf(g.CurrentDriver);
    const gfx::ModeInfo* mode = gfx::ModeOf(g.CurrentDriver, g.CurrentMode);
    // The name is the PC's, in code page 437; the page reads UTF-8.
    std::string out = name.empty() ? "A graphics screen" : "The drawing " + pc::Cp437ToUtf8(name);
    if (!adapter || !mode) return out + ".";
    out += ", made on " + std::string(adapter->name) + " in its mode " +
           std::to_string(g.CurrentMode) + " (" + std::to_string(mode->width) + " x " +
           std::to_string(mode->height) + ", " + std::to_string(mode->maxColour + 1) + " colours).";
    return out;
}

} // namespace

int main() {
    hosts::WebHost host;
    host.DescribeDrawingWith(DescribeDrawing);
    // One machine for every run, set afresh at each start: the page may read the last
    // run's screen until the next one begins.
    pc::Machine machine;
    std::string folder = host.FirstFolder();
    for (;;) {
        if (chdir(folder.c_str()) != 0) {
            cv_failed(("cannot open the folder " + folder).c_str());
            return 1;
        }
        machine = pc::Machine{};
        try {
            app::RunProgram(machine, host);
        } catch (const std::exception& e) {
            // A fault of the host or of the page, not a way the program ends.
            cv_failed(e.what());
            return 1;
        }
        folder = host.WaitForNewRun();
    }
}
