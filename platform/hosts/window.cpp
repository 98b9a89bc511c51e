#include "platform/hosts/window.h"

#include "platform/hosts/window_keys.h"
#include "platform/hosts/window_layout.h"
#include "platform/render/render.h"

#include "platform/machine/program_end.h"

#include <SDL.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>

namespace hosts {
namespace {

[[noreturn]] void Fail(const char* what) {
    throw std::runtime_error(std::string("window: ") + what + ": " + SDL_GetError());
}

// A window of 4:3 that fits the desktop: 960 x 720 where there is room, else 720 x 540
// (the text screen's own shown size), else what the desktop has.
void StartSize(int& w, int& h) {
    w = 960;
    h = 720;
    SDL_Rect usable;
    if (SDL_GetDisplayUsableBounds(0, &usable) != 0) return;
    if (usable.w >= w && usable.h >= h) return;
    w = 720;
    h = 540;
    if (usable.w >= w && usable.h >= h) return;
    w = std::max(usable.w, 320);
    h = std::max(usable.h, 240);
}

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
        struct sigaction sa {};
        sa.sa_handler = NoteEndSignal;
        sigemptyset(&sa.sa_mask);
        sigaction(kEndSignals[i], &sa, &g_sdlActions[i]);
    }
}

} // namespace

WindowHost::WindowHost() {
    const char* times = std::getenv("CURVEVIEW_WINDOW_TIMES");
    logTimes_ = times && *times == '1';
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) Fail("SDL cannot start its video");
    WatchEndSignals();
    int w = 0, h = 0;
    StartSize(w, h);
    window_ = SDL_CreateWindow("curveview", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h,
                               SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!window_) {
        SDL_Quit();
        Fail("cannot open the window");
    }
    SDL_SetWindowMinimumSize(window_, 160, 120);
    renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED);
    if (!renderer_) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
    if (!renderer_) {
        SDL_DestroyWindow(window_);
        window_ = nullptr;
        SDL_Quit();
        Fail("no renderer for the window");
    }
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(renderer_, &info) == 0) {
        targets_ = (info.flags & SDL_RENDERER_TARGETTEXTURE) != 0;
        maxTexture_ = std::min(info.max_texture_width, info.max_texture_height);
        if (logTimes_) std::fprintf(stderr, "renderer %s\n", info.name);
    }
    // Zero means the renderer states no limit; the largest picture enlarged to a
    // 8K desktop stays below this.
    if (maxTexture_ <= 0) maxTexture_ = 16384;
    SDL_StartTextInput();
}

WindowHost::~WindowHost() {
    Close();
}

void WindowHost::Close() {
    if (!window_) return;
    SDL_StopTextInput();
    DropTextures();
    SDL_DestroyRenderer(renderer_);
    SDL_DestroyWindow(window_);
    renderer_ = nullptr;
    window_ = nullptr;
    for (int i = 0; i < 2; ++i)
        sigaction(kEndSignals[i], &g_sdlActions[i], nullptr);
    SDL_Quit();
}

void WindowHost::DropTextures() {
    for (Phase& phase : phases_) {
        if (phase.sharp) SDL_DestroyTexture(phase.sharp);
        if (phase.picture) SDL_DestroyTexture(phase.picture);
        phase = Phase{};
    }
}

void WindowHost::Present(const pc::Screen& s) {
    // The cursor blinks on a free-running clock, like the adapter's own.
    const bool blinking = !s.graphics && s.CursorVisible();
    const bool phaseOn = (SDL_GetTicks64() / kBlinkMs) % 2 == 0;
    PictureKey key{s.version,   blinking && phaseOn, s.cursorCol,
                   s.cursorRow, s.cursorShape,       s.graphics};
    const bool pictureDue = !shownOnce_ || !(key == shownKey_);
    if (!pictureDue && !windowDirty_) return;

    // A blink of an unchanged screen shows the other phase's picture as it was kept.
    Phase& phase = phases_[key.cursorOn ? 1 : 0];
    if (!phase.valid || !(phase.key == key)) {
        const render::Picture pic = render::RenderScreen(s, key.cursorOn);
        // The renderer's picture is at most 720 x 480; anything else is a fault upstream.
        if (pic.width < 1 || pic.height < 1 ||
            pic.rgba.size() != static_cast<std::size_t>(pic.width) * pic.height * 4)
            throw std::runtime_error("window: the screen picture is malformed");
        if (!phase.picture || pic.width != phase.width || pic.height != phase.height) {
            if (phase.picture) SDL_DestroyTexture(phase.picture);
            phase.picture = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA32,
                                              SDL_TEXTUREACCESS_STREAMING, pic.width, pic.height);
            if (!phase.picture) Fail("cannot make the screen texture");
            SDL_SetTextureScaleMode(phase.picture, SDL_ScaleModeNearest);
            phase.width = pic.width;
            phase.height = pic.height;
        }
        if (SDL_UpdateTexture(phase.picture, nullptr, pic.rgba.data(), pic.width * 4) != 0)
            Fail("cannot update the screen texture");
        phase.key = key;
        phase.valid = true;
        phase.sharpFresh = false;
    }
    pixelAspect_ = render::ScreenShape(s).pixelAspect;
    shownKey_ = key;
    shownOnce_ = true;
    Compose(phase);
    windowDirty_ = false;
}

void WindowHost::Compose(Phase& phase) {
    int outW = 0, outH = 0;
    if (SDL_GetRendererOutputSize(renderer_, &outW, &outH) != 0)
        Fail("cannot read the window size");
    const Layout layout =
        FitPicture(outW, outH, phase.width, phase.height, pixelAspect_, maxTexture_);
    const SDL_Rect dest{layout.dest.x, layout.dest.y, layout.dest.w, layout.dest.h};

    SDL_Texture* shown = phase.picture;
    if (targets_) {
        const int w = phase.width * layout.factorX;
        const int h = phase.height * layout.factorY;
        if (!phase.sharp || w != phase.sharpW || h != phase.sharpH) {
            if (phase.sharp) SDL_DestroyTexture(phase.sharp);
            phase.sharp = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA32,
                                            SDL_TEXTUREACCESS_TARGET, w, h);
            phase.sharpW = w;
            phase.sharpH = h;
            phase.sharpFresh = false;
            if (phase.sharp) SDL_SetTextureScaleMode(phase.sharp, SDL_ScaleModeLinear);
        }
        if (phase.sharp && !phase.sharpFresh && SDL_SetRenderTarget(renderer_, phase.sharp) == 0) {
            SDL_RenderCopy(renderer_, phase.picture, nullptr, nullptr);
            SDL_SetRenderTarget(renderer_, nullptr);
            phase.sharpFresh = true;
        }
        if (phase.sharp && phase.sharpFresh) shown = phase.sharp;
        // Without the intermediate texture the picture is still shown, only with
        // nearest sampling all the way (uneven pixel widths, but no blur).
    }
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    if (SDL_RenderCopy(renderer_, shown, nullptr, &dest) != 0) Fail("cannot draw the screen");
    SDL_RenderPresent(renderer_);
    if (logTimes_) LogTime("present");
    if (!(SDL_GetWindowFlags(window_) & SDL_WINDOW_SHOWN)) {
        SDL_ShowWindow(window_);
        SDL_RaiseWindow(window_);
    }
}

void WindowHost::ToggleFullscreen() {
    fullscreen_ = !fullscreen_;
    SDL_SetWindowFullscreen(window_, fullscreen_ ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    windowDirty_ = true;
}

void WindowHost::Handle(pc::Machine& m, const SDL_Event& e) {
    switch (e.type) {
    case SDL_QUIT:
        // Closing the window asks the program to stop, as Ctrl-Break does.
        m.keyboard.ctrlBreak = true;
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
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_MAXIMIZED:
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_RESIZED:
            windowDirty_ = true;
            break;
        case SDL_WINDOWEVENT_CLOSE:
            // The close button, taken here and not only as SDL's quit: that one does not
            // come when SDL_QUIT_ON_LAST_WINDOW_CLOSE=0 is in the environment.
            m.keyboard.ctrlBreak = true;
            break;
        default:
            break;
        }
        break;
    case SDL_RENDER_TARGETS_RESET:
        // The enlarged pictures are lost; the native ones stay.
        for (Phase& phase : phases_)
            phase.sharpFresh = false;
        windowDirty_ = true;
        break;
    case SDL_RENDER_DEVICE_RESET:
        // Every texture is gone with the device: build them afresh.
        DropTextures();
        shownOnce_ = false;
        windowDirty_ = true;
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

void WindowHost::Finish(pc::Machine&, int, const char* report) {
    Close();
    if (report && *report) {
        std::fputs(report, stderr);
        std::fputc('\n', stderr);
        std::fflush(stderr);
    }
}

} // namespace hosts
