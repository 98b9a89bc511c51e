#include "platform/hosts/web/web.h"

#include "platform/hosts/shared/screen_text.h"
#include "platform/hosts/web/browser_keys.h"
#include "platform/hosts/web/reading.h"
#include "platform/machine/program_end.h"
#include "platform/render/render.h"

#include <emscripten.h>

#include <stdexcept>

// The page's side of the hand-off, in web/page/ (Module.cvPage, set by main.js).
// clang-format off
EM_JS(void, cv_present, (const std::uint8_t* on, const std::uint8_t* off, int w, int h,
                         double pixelAspect), {
    Module.cvPage.present(on, off, w, h, pixelAspect);
});
EM_ASYNC_JS(void, cv_sleep, (), {
    await Module.cvPage.sleep();
});
EM_JS(void, cv_finished, (int exitCode, const char* report), {
    Module.cvPage.finished(exitCode, UTF8ToString(report));
});
EM_ASYNC_JS(void, cv_wait_new_run, (), {
    await Module.cvPage.waitNewRun();
});
EM_JS(int, cv_run_folder, (char* buffer, int size), {
    return stringToUTF8(Module.cvPage.runFolder(), buffer, size);
});
// clang-format on

namespace hosts {
namespace {

WebHost* g_host = nullptr;

// Long work yields to the browser this often, so that its keys (Ctrl-Break above all)
// come in and the page does not freeze.
constexpr double kYieldMs = 50;

std::string RunFolder() {
    char path[256];
    cv_run_folder(path, sizeof path);
    return path;
}

} // namespace

WebHost::WebHost() {
    if (g_host) throw std::logic_error("web: a second host");
    g_host = this;
}

WebHost::~WebHost() {
    g_host = nullptr;
}

bool WebHost::TakeKey(const char* key, const char* code, unsigned modifiers) {
    const WebKey k = MapWebKey(key ? key : "", code ? code : "", modifiers);
    typed_.insert(typed_.end(), k.bytes.begin(), k.bytes.end());
    if (k.ctrlBreak) ctrlBreak_ = true;
    return !k.bytes.empty() || k.ctrlBreak;
}

void WebHost::Deliver(pc::Machine& m) {
    for (std::uint8_t b : typed_)
        m.keyboard.PushChar(b);
    typed_.clear();
    if (ctrlBreak_) m.keyboard.ctrlBreak = true;
    ctrlBreak_ = false;
    // A folder put in ends this run at once; the page starts the next one there.
    if (stopRequested_) {
        stopRequested_ = false;
        throw pc::ProgramEnd{0, ""};
    }
}

void WebHost::Present(const pc::Screen& s) {
    const Presented key = Presented::Of(s);
    if (key == presented_) return;
    // Both phases of a blinking cursor go to the page, which blinks it on its own clock.
    const bool blinking = !s.graphics && s.CursorVisible();
    const render::Picture on = render::RenderScreen(s, true);
    render::Picture off;
    if (blinking) off = render::RenderScreen(s, false);
    cv_present(on.rgba.data(), blinking ? off.rgba.data() : nullptr, on.width, on.height,
               render::ScreenShape(s).pixelAspect);
    presented_ = key;
}

void WebHost::WaitForKey(pc::Machine& m) {
    shown_ = &m;
    for (;;) {
        Deliver(m);
        Present(m.screen);
        if (!m.keyboard.Empty() || m.keyboard.ctrlBreak) break;
        cv_sleep();
    }
    lastYield_ = emscripten_get_now();
}

void WebHost::Poll(pc::Machine& m) {
    const double now = emscripten_get_now();
    if (now - lastYield_ < kYieldMs) return;
    emscripten_sleep(0);
    lastYield_ = emscripten_get_now();
    Deliver(m);
}

void WebHost::Finish(pc::Machine& m, int exitCode, const char* report) {
    shown_ = &m;
    typed_.clear();
    ctrlBreak_ = false;
    // The PC is back at DOS, whose cursor shows: the last screen keeps it blinking,
    // even where the program had hidden it (an end in the menu).
    m.screen.cursorShape &= static_cast<std::uint16_t>(~0x2000u);
    Present(m.screen);
    cv_finished(exitCode, report ? report : "");
}

std::string WebHost::WaitForNewRun() {
    cv_wait_new_run();
    typed_.clear();
    ctrlBreak_ = false;
    stopRequested_ = false;
    presented_ = Presented{};
    return RunFolder();
}

std::string WebHost::FirstFolder() {
    return RunFolder();
}

const std::string& WebHost::ScreenText() {
    text_ = shown_ ? hosts::ScreenText(shown_->screen) : std::string();
    return text_;
}

const std::string& WebHost::Reading() {
    if (!shown_) {
        reading_ = "null";
        return reading_;
    }
    const pc::Screen& s = shown_->screen;
    reading_ = ScreenReading(s, s.graphics && describeDrawing_ ? describeDrawing_() : "");
    return reading_;
}

} // namespace hosts

// What the page calls.
extern "C" {

EMSCRIPTEN_KEEPALIVE int cv_key(const char* key, const char* code, unsigned modifiers) {
    return hosts::g_host && hosts::g_host->TakeKey(key, code, modifiers) ? 1 : 0;
}

EMSCRIPTEN_KEEPALIVE void cv_stop() {
    if (hosts::g_host) hosts::g_host->RequestStop();
}

EMSCRIPTEN_KEEPALIVE const char* cv_screen_reading() {
    return hosts::g_host ? hosts::g_host->Reading().c_str() : "null";
}

EMSCRIPTEN_KEEPALIVE const char* cv_screen_text() {
    return hosts::g_host ? hosts::g_host->ScreenText().c_str() : "";
}

} // extern "C"
