// Photographs the viewer for the README: runs the whole program on the headless
// host in a folder of drawings, types a few keys and writes the screen of the wait
// that follows the last of them as a PNG picture, at the monitor's 4:3 shape.
//
// Usage: curveview-shoot DRAWINGS-DIR OUTPUT-DIR
#include "app/viewer.h"
#include "platform/hosts/headless/headless.h"
#include "platform/machine/machine.h"
#include "platform/render/png.h"
#include "platform/render/render.h"

#include <exception>
#include <filesystem>
#include <functional>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Scan codes of the arrow keys, sent after a 0 byte as the PC keyboard does.
constexpr std::uint8_t kUp = 0x48;
constexpr std::uint8_t kLeft = 0x4B;

struct Shot {
    const char* file;
    std::function<void(hosts::HeadlessHost&)> keys; // one wait of the program per step
};

const std::vector<Shot> kShots = {
    // The prompt at start, an answer typed but not yet sent.
    {"dirprompt.png", [](hosts::HeadlessHost& h) { h.Type("A:"); }},
    // The current folder, then the menu as it opens.
    {"menu.png", [](hosts::HeadlessHost& h) { h.Enter(); }},
    // The conics, then the quartics, written under the menu.
    {"listing.png",
     [](hosts::HeadlessHost& h) {
         h.Enter().Extended(kUp).Extended(kLeft).Enter().Extended(kLeft).Enter();
     }},
    // A VGA drawing as the viewer shows it, waiting for Enter.
    {"viewer-drawing.png",
     [](hosts::HeadlessHost& h) { h.Enter().Enter().Type("ELLISSE.C92").Enter(); }},
};

// Runs the viewer until its key script is spent; the picture is the screen of that
// last wait, rendered without the blinking cursor's off phase.
std::vector<std::uint8_t> Take(const Shot& shot) {
    pc::Machine machine;
    hosts::HeadlessHost host;
    shot.keys(host);
    std::optional<render::Picture> last;
    host.onWait = [&](const pc::Machine& m, int) { last = render::ScreenAtItsShape(m.screen); };
    try {
        const int code = app::RunProgram(machine, host);
        throw std::runtime_error("the viewer ended (exit code " + std::to_string(code) + ": " +
                                 host.report + ") before its keys were spent");
    } catch (const hosts::OutOfKeys&) {
        // The planned end of a shot: the program waits for a key the script has not got.
    }
    if (!last) throw std::runtime_error("the viewer never waited for a key");
    return render::EncodePng(*last);
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "Usage: curveview-shoot DRAWINGS-DIR OUTPUT-DIR\n";
        return 2;
    }
    try {
        const fs::path out = fs::absolute(argv[2]);
        // An empty answer at the directory prompt is the current folder.
        fs::current_path(argv[1]);
        for (const Shot& shot : kShots) {
            render::WriteFile((out / shot.file).string(), Take(shot));
            std::cout << (out / shot.file).string() << "\n";
        }
    } catch (const std::exception& e) {
        std::cerr << "curveview-shoot: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
