// The viewer's entry in the web page: the program on the web host, run after run as
// the page asks, each run in the folder the page names (the sample drawings first).
#include "app/viewer.h"
#include "graphics/adapter.h"
#include "platform/gfx/adapters.h"
#include "platform/hosts/web/web.h"
#include "platform/machine/cp437.h"
#include "platform/machine/machine.h"

#include <dirent.h>
#include <emscripten.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <exception>
#include <fstream>
#include <string>
#include <vector>

// clang-format off
EM_JS(void, cv_failed, (const char* why), {
    Module.cvPage.failed(UTF8ToString(why));
});
// clang-format on

namespace {

// The samples' folder in the order of the folder it was packed from: the packager may
// sort a folder's files, and DOS lists a folder in its own order. Each name moved, in
// that order, to a new folder, which then takes the old one's place (the file system
// lists a folder in the order its entries came).
void KeepFolderOrder(const std::string& folder, const char* orderFile) {
    std::ifstream order(orderFile);
    if (!order) return;
    const std::string moved = folder + ".order";
    if (mkdir(moved.c_str(), 0755) != 0) return;
    for (std::string name; std::getline(order, name);)
        if (!name.empty()) std::rename((folder + "/" + name).c_str(), (moved + "/" + name).c_str());
    // Whatever the list did not name comes after, as the folder had it.
    if (DIR* dir = opendir(folder.c_str())) {
        std::vector<std::string> rest;
        while (const dirent* e = readdir(dir))
            if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0)
                rest.emplace_back(e->d_name);
        closedir(dir);
        for (const std::string& name : rest)
            std::rename((folder + "/" + name).c_str(), (moved + "/" + name).c_str());
    }
    if (rmdir(folder.c_str()) == 0) std::rename(moved.c_str(), folder.c_str());
}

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
    KeepFolderOrder(folder, "/usr/share/curveview/samples.order");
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
