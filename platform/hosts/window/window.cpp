#include "platform/hosts/window/window.h"

#include "platform/hosts/shared/display_environment.h"
#include "platform/hosts/shared/utf8_locale.h"
#include "platform/hosts/window/layout.h"
#include "platform/hosts/window/module.h"
#include "platform/hosts/window/sdl_keys.h"
#include "platform/machine/program_end.h"
#include "platform/render/render.h"

#include <SDL.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>

namespace hosts {
namespace {

// For bench/window.sh: "EVENT NANOSECONDS" on standard error, on the wall clock so a
// script can set its own times beside them.
void LogTime(const char* event) {
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    std::fprintf(
        stderr, "%s %lld\n", event,
        static_cast<long long>(std::chrono::duration_cast<std::chrono::nanoseconds>(now).count()));
}

// SIGTERM and SIGHUP end the program as they do in the terminal, with 128 plus the
// signal's number: noted here, then handed on to SDL's own handler, which turns it
// into the quit event that wakes the wait.
volatile std::sig_atomic_t g_endSignal = 0;
struct sigaction g_sdlActions[2];
constexpr int kEndSignals[2] = {SIGTERM, SIGHUP};

void NoteEndSignal(int sig) {
    g_endSignal = sig;
    for (int i = 0; i < 2; ++i) {
        if (kEndSignals[i] != sig) continue;
        const auto handler = g_sdlActions[i].sa_handler;
        if (handler != SIG_DFL && handler != SIG_IGN && handler != nullptr) handler(sig);
    }
}

void WatchEndSignals() {
    g_endSignal = 0;
    for (int i = 0; i < 2; ++i) {
        struct sigaction sa{};
        sa.sa_handler = NoteEndSignal;
        sigemptyset(&sa.sa_mask);
        sigaction(kEndSignals[i], &sa, &g_sdlActions[i]);
    }
}

void RestoreEndSignals() {
    for (int i = 0; i < 2; ++i)
        sigaction(kEndSignals[i], &g_sdlActions[i], nullptr);
}

} // namespace

WindowHost::WindowHost(const std::string& folder) {
    const char* times = std::getenv("CURVEVIEW_WINDOW_TIMES");
    logTimes_ = times && *times == '1';
    StartVideo();
    int w = 0, h = 0;
    StartSize(w, h);
    const char* home = std::getenv("HOME");
    const std::string title = WindowTitle(folder, home ? home : "");
    {
        // Xlib converts the title by the C library's locale, and gives the window no
        // UTF-8 title at all under the "C" one.
        const Utf8Locale utf8;
        window_ = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w,
                                   h, SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE);
    }
    if (!window_) {
        const std::string why = std::string("cannot open a window: ") + SDL_GetError();
        SDL_Quit();
        throw std::runtime_error(why);
    }
    SDL_SetWindowMinimumSize(window_, 160, 120);
    WatchEndSignals();
    try {
        // The pixels reached now, not at the first picture: where there are none to be
        // had (no OpenGL ES under Wayland), the chooser still goes on to the terminal.
        if (!TakeSurface()) Fail("cannot reach the window's pixels");
        // SDL falls back to shared-memory pictures where OpenGL gives no renderer, and a
        // forwarded display refuses them: the window would stay black.
        if (forwardedX_ && !SDL_GetRenderer(window_))
            Fail("no OpenGL renderer on a forwarded X display");
        // Pixels drawn by OpenGL come with the window made anew, its title set again
        // by SDL under the C library's locale of the moment: set once more under UTF-8.
        const Utf8Locale utf8;
        SDL_SetWindowTitle(window_, title.c_str());
        SetIcon();
    } catch (...) {
        Close();
        throw;
    }
    SDL_StartTextInput();
}

void WindowHost::Fail(const std::string& what) {
    throw std::runtime_error("window: " + what + ": " + SDL_GetError());
}

WindowHost::~WindowHost() {
    Close();
}

void WindowHost::Close() {
    if (!window_) return;
    SDL_StopTextInput();
    if (shadow_) SDL_FreeSurface(shadow_);
    shadow_ = nullptr;
    surface_ = nullptr;
    SDL_DestroyWindow(window_);
    window_ = nullptr;
    RestoreEndSignals();
    SDL_Quit();
}

void WindowHost::Present(const pc::Screen& s) {
    // The cursor blinks on a free-running clock, like the adapter's own.
    const bool blinking = !s.graphics && s.CursorVisible();
    const bool phaseOn = (SDL_GetTicks64() / kBlinkMs) % 2 == 0;
    const PictureKey key{Presented::Of(s), blinking && phaseOn};
    const int k = key.cursorOn ? 1 : 0;
    Phase& phase = phases_[k];
    const bool current = phase.valid && phase.key == key;
    if (current && shown_ == k && !redrawAll_ && !exposed_ && surface_) return;

    ShowFirstTime();
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (!surface_ || redrawAll_) {
            if (!TakeSurface()) Fail("cannot reach the window's pixels");
            redrawAll_ = true;
        }
        const std::vector<Rect> boxes = UpdatePhase(s, key, phase);
        const double aspect = render::ScreenShape(s).pixelAspect;
        if (shown_ < 0 || aspect != pixelAspect_ || fitter_.pictureWidth() != phase.width ||
            fitter_.pictureHeight() != phase.height)
            redrawAll_ = true;
        pixelAspect_ = aspect;

        const std::vector<Rect> areas = Draw(phase, aspect, boxes);
        const bool all = redrawAll_ || exposed_;
        redrawAll_ = false;
        shown_ = k;
        if (all) {
            Put(nullptr, 0);
        } else if (!areas.empty()) {
            Put(areas.data(), static_cast<int>(areas.size()));
        }
        if (!redrawAll_) break; // else the pixels went stale: once more on the new ones
    }
    exposed_ = false;
    if (logTimes_) LogTime("present");
}

void WindowHost::ToggleFullscreen() {
    fullscreen_ = !fullscreen_;
    SDL_SetWindowFullscreen(window_, fullscreen_ ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    redrawAll_ = true;
}

void WindowHost::Handle(pc::Machine& m, const SDL_Event& e) {
    switch (e.type) {
    case SDL_QUIT:
        // Closing the window asks the program to stop, as Ctrl-Break does.
        m.keyboard.ctrlBreak = true;
        closed_ = true;
        break;
    case SDL_KEYDOWN: {
        if (logTimes_) LogTime("key");
        const WindowKey key = MapKeyDown(e.key.keysym.sym, e.key.keysym.mod);
        for (std::uint8_t b : key.bytes)
            m.keyboard.PushChar(b);
        if (key.ctrlBreak) m.keyboard.ctrlBreak = true;
        if (key.toggleFullscreen && !e.key.repeat) ToggleFullscreen();
        break;
    }
    case SDL_TEXTINPUT:
        for (std::uint8_t b :
             MapTextInput(e.text.text, static_cast<std::uint16_t>(SDL_GetModState())))
            m.keyboard.PushChar(b);
        break;
    case SDL_WINDOWEVENT:
        switch (e.window.event) {
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_RESIZED:
            // SDL makes the window's pixels anew at the next look.
            redrawAll_ = true;
            break;
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_MAXIMIZED:
            exposed_ = true;
            break;
        case SDL_WINDOWEVENT_CLOSE:
            // The close button, taken here and not only as SDL's quit: that one does not
            // come when SDL_QUIT_ON_LAST_WINDOW_CLOSE=0 is in the environment.
            m.keyboard.ctrlBreak = true;
            closed_ = true;
            break;
        default:
            break;
        }
        break;
    default:
        break;
    }
}

void WindowHost::WaitForKey(pc::Machine& m) {
    if (!window_) throw std::logic_error("window: waiting for a key after the window was closed");
    for (;;) {
        Present(m.screen);
        if (!m.keyboard.Empty() || m.keyboard.ctrlBreak) return;
        // Sleep until an event comes; while the cursor blinks, until its next turn too.
        const bool blinking = !m.screen.graphics && m.screen.CursorVisible();
        SDL_Event e;
        int got = 0;
        if (blinking) {
            const auto untilTurn = kBlinkMs - static_cast<int>(SDL_GetTicks64() % kBlinkMs);
            got = SDL_WaitEventTimeout(&e, untilTurn);
        } else {
            got = SDL_WaitEvent(&e);
            if (!got) Fail("waiting for events failed");
        }
        if (!got) continue; // the blink's turn
        Handle(m, e);
        while (SDL_PollEvent(&e))
            Handle(m, e);
        if (g_endSignal != 0) throw pc::ProgramEnd{128 + g_endSignal, ""};
    }
}

void WindowHost::Finish(pc::Machine&, int exitCode, const char* report) {
    Close();
    // The "^C" of a Ctrl-Break is the echo of a key typed; closing the window typed none.
    const bool closedHere = closed_ && exitCode == 255;
    if (report && *report && !closedHere) {
        std::fputs(report, stderr);
        std::fputc('\n', stderr);
        std::fflush(stderr);
    }
}

} // namespace hosts

// The module's entry, the one name it shows to the program that loads it.
extern "C" __attribute__((visibility("default"))) pc::Host*
curveview_open_window(const hosts::WindowRequest& request, std::string& why) {
    try {
        return new hosts::WindowHost(request.folder);
    } catch (const std::exception& e) {
        why = e.what();
        return nullptr;
    }
}
