// The pictures the window must show, made without a window: runs the viewer on the
// headless host with a key script and, at every wait for a key, writes the renderer's
// native picture of the screen to DIR/wait-NN.png (the text cursor in its off phase)
// and DIR/wait-NN-cursor.png (in its on phase), and one line "wait NN W H ASPECT
// GRAPHICS" to standard output. The last line is "end CODE REPORT".
//
// Usage: window_expect DIR STEP...   where each STEP is one wait's keys: "enter",
// "esc", "up", "down", "left", "right", "break", or "text:CHARS" (typed as they stand).
#include "app/viewer.h"
#include "platform/hosts/headless/headless.h"
#include "platform/machine/machine.h"
#include "platform/render/png.h"
#include "platform/render/render.h"

#include <cstdio>
#include <exception>
#include <string>

namespace {

bool AddStep(hosts::HeadlessHost& host, const std::string& step) {
    if (step == "enter") {
        host.Enter();
    } else if (step == "esc") {
        host.Esc();
    } else if (step == "up") {
        host.Extended(0x48);
    } else if (step == "down") {
        host.Extended(0x50);
    } else if (step == "left") {
        host.Extended(0x4B);
    } else if (step == "right") {
        host.Extended(0x4D);
    } else if (step == "break") {
        host.CtrlBreak();
    } else if (step.rfind("text:", 0) == 0) {
        host.Type(step.substr(5));
    } else {
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fputs("usage: window_expect DIR STEP...\n", stderr);
        return 2;
    }
    const std::string dir = argv[1];
    hosts::HeadlessHost host;
    for (int i = 2; i < argc; ++i) {
        if (!AddStep(host, argv[i])) {
            std::fprintf(stderr, "window_expect: unknown step '%s'\n", argv[i]);
            return 2;
        }
    }
    host.onWait = [&dir](const pc::Machine& m, int wait) {
        // The window blinks the cursor, so a photograph may catch either phase.
        const render::Picture pic = render::RenderScreen(m.screen, false);
        const render::Shape shape = render::ScreenShape(m.screen);
        char name[32];
        std::snprintf(name, sizeof name, "/wait-%02d.png", wait);
        render::WriteFile(dir + name, render::EncodePng(pic));
        std::snprintf(name, sizeof name, "/wait-%02d-cursor.png", wait);
        render::WriteFile(dir + name, render::EncodePng(render::RenderScreen(m.screen, true)));
        std::printf("wait %02d %d %d %.6f %d\n", wait, pic.width, pic.height, shape.pixelAspect,
                    m.screen.graphics ? 1 : 0);
        std::fflush(stdout);
    };
    pc::Machine machine;
    try {
        const int code = app::RunProgram(machine, host);
        std::printf("end %d %s\n", code, host.report.c_str());
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "window_expect: %s\n", e.what());
        return 1;
    }
}
